#pragma once
// The engine's value objects: what property lists read into, what layouts and particle files
// are described with, and what the message bridge turns into JSON.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
 public:
  enum class Type { Null, Bool, Int, Float, String, Vector, Map };

  Value() = default;
  Value(bool v) : type_(Type::Bool), i_(v ? 1 : 0) {}
  Value(int v) : type_(Type::Int), i_(v) {}
  Value(long long v) : type_(Type::Int), i_(v) {}
  Value(double v) : type_(Type::Float), d_(v) {}
  Value(float v) : type_(Type::Float), d_(v) {}
  Value(const char* v) : type_(Type::String), s_(v ? v : "") {}
  Value(std::string v) : type_(Type::String), s_(std::move(v)) {}
  Value(ValueVector v);
  Value(ValueMap v);

  Value(const Value& o);
  Value(Value&& o) noexcept = default;
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept = default;
  ~Value() = default;

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isString() const { return type_ == Type::String; }
  bool isMap() const { return type_ == Type::Map; }
  bool isVector() const { return type_ == Type::Vector; }
  bool isNumber() const { return type_ == Type::Int || type_ == Type::Float; }

  // Conversions are lenient in the way property-list readers need: a string "12" reads as
  // 12, a number reads as its decimal text, "true"/"yes"/non-zero read as true.
  bool asBool() const;
  int asInt() const;
  long long asInt64() const;
  double asDouble() const;
  float asFloat() const { return static_cast<float>(asDouble()); }
  std::string asString() const;

  // Container access; on a value of another type these return a shared empty container.
  const ValueVector& asVector() const;
  const ValueMap& asMap() const;
  ValueVector& asVector();  // turns a Null into an empty vector first
  ValueMap& asMap();        // turns a Null into an empty map first

  // Map lookup: the member or a Null value.
  const Value& operator[](const std::string& key) const;
  bool has(const std::string& key) const;

  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

  // A compact, readable rendering for logs and test failures.
  std::string describe() const;

  static const Value& null();

 private:
  Type type_ = Type::Null;
  long long i_ = 0;
  double d_ = 0;
  std::string s_;
  std::unique_ptr<ValueVector> vec_;
  std::unique_ptr<ValueMap> map_;
};

}  // namespace engine
