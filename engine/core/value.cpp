/*
 * Holds one tagged value and converts it on request. type_ decides which member counts: Bool and
 * Int share i_, Float uses d_, String uses s_, and the two containers sit behind owning pointers.
 * The scalar conversions switch on type_ and fall back to false, zero or an empty string instead
 * of failing. Reading through the const accessors never changes the value, while the non-const
 * container accessors may replace it. Equality and describe() recurse through nested containers.
 */
#include "engine/core/value.h"

#include <strings.h>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace engine {

Value::Value(ValueVector v)
    : type_(Type::Vector), vec_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::Map), map_(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& o) : type_(o.type_), i_(o.i_), d_(o.d_), s_(o.s_) {
  // The containers are owned through unique_ptr, so a copy clones the whole tree and later edits
  // to one side never show in the other.
  if (o.vec_) vec_ = std::make_unique<ValueVector>(*o.vec_);
  if (o.map_) map_ = std::make_unique<ValueMap>(*o.map_);
}

Value& Value::operator=(const Value& o) {
  if (this != &o) {
    // Copying first keeps an assignment from the value's own child working, as in v = v["a"]: the
    // move then frees the old map, but the child has already been cloned.
    Value copy(o);
    *this = std::move(copy);
  }
  return *this;
}

const Value& Value::null() {
  // One static object, so the references operator[] returns for a missing key stay valid after the
  // call.
  static const Value v;
  return v;
}

bool Value::asBool() const {
  switch (type_) {
    case Type::Bool:
    case Type::Int:
      return i_ != 0;
    case Type::Float:
      return d_ != 0.0;
    case Type::String:
      if (strcasecmp(s_.c_str(), "true") == 0 || strcasecmp(s_.c_str(), "yes") == 0) return true;
      if (strcasecmp(s_.c_str(), "false") == 0 || strcasecmp(s_.c_str(), "no") == 0) return false;
      // Other text counts by its leading number: "2x" is true, "0.0" and "abc" are false.
      return std::atof(s_.c_str()) != 0.0;
    default:
      return false;
  }
}

long long Value::asInt64() const {
  switch (type_) {
    case Type::Bool:
    case Type::Int:
      return i_;
    case Type::Float:
      // Converting a NaN, an infinity or a double beyond the range to an integer is undefined, so
      // those are caught before the cast. The limit 9.2e18 lies just under 2^63.
      if (!std::isfinite(d_)) return 0;
      if (d_ >= 9.2e18) return 9223372036854775807LL;
      if (d_ <= -9.2e18) return -9223372036854775807LL;
      return static_cast<long long>(d_);
    case Type::String:
      return std::strtoll(s_.c_str(), nullptr, 10);
    default:
      return 0;
  }
}

int Value::asInt() const {
  long long v = asInt64();
  if (type_ == Type::String) {
    // plain decimal conversion as atoi does: leading number, 0 when there is none
    return static_cast<int>(std::strtol(s_.c_str(), nullptr, 10));
  }
  // Int and Float values saturate instead of wrapping: 3000000000 reads as 2147483647.
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483648LL) return -2147483647 - 1;
  return static_cast<int>(v);
}

double Value::asDouble() const {
  switch (type_) {
    case Type::Bool:
    case Type::Int:
      return static_cast<double>(i_);
    case Type::Float:
      return d_;
    case Type::String:
      return std::atof(s_.c_str());
    default:
      return 0.0;
  }
}

std::string Value::asString() const {
  switch (type_) {
    case Type::String:
      return s_;
    case Type::Bool:
      return i_ ? "true" : "false";
    case Type::Int:
      return std::to_string(i_);
    case Type::Float: {
      std::ostringstream os;
      // The stream's default precision is six significant digits, so 3.14159265 gives "3.14159".
      os << d_;
      return os.str();
    }
    default:
      return std::string();
  }
}

const ValueVector& Value::asVector() const {
  static const ValueVector empty;
  return vec_ ? *vec_ : empty;
}

const ValueMap& Value::asMap() const {
  static const ValueMap empty;
  return map_ ? *map_ : empty;
}

ValueVector& Value::asVector() {
  // Any other type is replaced, not just Null: calling this on a String drops its text.
  if (type_ != Type::Vector) {
    *this = Value(ValueVector{});
  }
  return *vec_;
}

ValueMap& Value::asMap() {
  if (type_ != Type::Map) {
    *this = Value(ValueMap{});
  }
  return *map_;
}

const Value& Value::operator[](const std::string& key) const {
  if (!map_) return null();
  auto it = map_->find(key);
  return it == map_->end() ? null() : it->second;
}

// Tells a missing key from a key stored with a Null value, which operator[] returns alike.
bool Value::has(const std::string& key) const { return map_ && map_->count(key) > 0; }

bool Value::operator==(const Value& o) const {
  // No conversion takes place between types: Int 1 and Float 1.0 are unequal.
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::Null:
      return true;
    case Type::Bool:
    case Type::Int:
      return i_ == o.i_;
    case Type::Float:
      return d_ == o.d_;
    case Type::String:
      return s_ == o.s_;
    case Type::Vector:
      return asVector() == o.asVector();
    case Type::Map:
      return asMap() == o.asMap();
  }
  return false;
}

std::string Value::describe() const {
  switch (type_) {
    case Type::Null:
      return "null";
    case Type::String:
      return "\"" + s_ + "\"";
    case Type::Vector: {
      std::string out = "[";
      bool first = true;
      for (const auto& v : asVector()) {
        if (!first) out += ", ";
        first = false;
        out += v.describe();
      }
      return out + "]";
    }
    case Type::Map: {
      std::string out = "{";
      bool first = true;
      for (const auto& kv : asMap()) {
        if (!first) out += ", ";
        first = false;
        out += "\"" + kv.first + "\": " + kv.second.describe();
      }
      return out + "}";
    }
    default:
      return asString();
  }
}

}  // namespace engine
