/*
 * Converts between XML property lists and Value trees. Both parse functions end in parseLabeled,
 * which has pugixml build a node tree, checks the outer <plist> element and hands its single value
 * to a Reader that descends recursively. The first problem is stored in the Reader, false returns
 * unwind the recursion, and the caller gets one log line and a null Value instead of a partial
 * tree. Writing goes the other way: writeValue builds the nodes, writePlist turns them into text,
 * and writePlistFile stores that text through FileUtils.
 */
#include "engine/io/plist.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"

namespace engine {

namespace {

const char* kTag = "plist";

// One Reader serves one parse. Its methods return false to stop the whole descent, with the reason
// left in `error`; an empty `error` is how parseLabeled recognises success.
struct Reader {
  std::string error;

  static bool isBlank(const char* s) {
    // The cast matters for UTF-8 text: isspace is undefined for the negative values that bytes
    // above 127 can have as plain char.
    for (; *s; ++s)
      if (!std::isspace(static_cast<unsigned char>(*s))) return false;
    return true;
  }
  static bool isText(const pugi::xml_node& n) {
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
  }

  // Returns false so that callers can write "return fail(...)". The first message is kept, since
  // it names the actual cause.
  bool fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }

  // All text of an element (pcdata and cdata); false when it has element children.
  bool textOf(const pugi::xml_node& node, std::string& out) {
    out.clear();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
        out += child.value();
      else if (child.type() == pugi::node_element)
        return fail(std::string("<") + node.name() + "> holds an element <" + child.name() + ">");
    }
    return true;
  }

  static std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
  }

  // Accepts an optional sign, then decimal or 0x digits: "-0x10" gives -16. Without the 0x prefix
  // the base is fixed at 10, so "010" is 10 and not octal 8.
  bool readInteger(const std::string& raw, Value& out) {
    std::string s = trim(raw);
    if (s.empty()) return fail("empty <integer>");
    const char* p = s.c_str();
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
      base = 16;
      p += 2;
    }
    // strtoull itself would skip blanks and take another sign, so the first character must already
    // be a digit; this refuses "--5" and "+ 5".
    if (!*p || !(base == 16 ? std::isxdigit(static_cast<unsigned char>(*p))
                            : std::isdigit(static_cast<unsigned char>(*p))))
      return fail("bad <integer> '" + s + "'");
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    unsigned long long mag = std::strtoull(p, &end, base);
    if (errno == ERANGE || *end != '\0') return fail("bad <integer> '" + s + "'");
    if (negative) {
      // The magnitude is parsed unsigned because the negative range reaches one further than the
      // positive: 9223372036854775808 is valid only with a minus sign. That one value is built as
      // a constant, since the magnitude does not fit a long long and could not be negated after
      // the cast.
      if (mag > 9223372036854775808ULL) return fail("<integer> out of range '" + s + "'");
      out = Value(mag == 9223372036854775808ULL ? static_cast<long long>(-9223372036854775807LL - 1)
                                                : -static_cast<long long>(mag));
    } else {
      if (mag > 9223372036854775807ULL) return fail("<integer> out of range '" + s + "'");
      out = Value(static_cast<long long>(mag));
    }
    return true;
  }

  bool readReal(const std::string& raw, Value& out) {
    std::string s = trim(raw);
    if (s.empty()) return fail("empty <real>");
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // Requires the whole text to be used, so "1.5x" fails. The isfinite test refuses "inf" and
    // "nan", which strtod accepts, and also "1e999", which overflows to infinity.
    if (end == s.c_str() || *end != '\0' || !std::isfinite(d))
      return fail("bad <real> '" + s + "'");
    out = Value(d);
    return true;
  }

  // `depth` is 1 for the top container and grows by one for each level, which bounds the recursion
  // on deeply nested input. `out` is assigned only once the element has been read completely.
  bool readValue(const pugi::xml_node& node, int depth, Value& out) {
    if (depth > kPlistMaxDepth)
      return fail("nesting deeper than " + std::to_string(kPlistMaxDepth));
    const std::string name = node.name();
    std::string text;
    if (name == "dict") {
      ValueMap map;
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (isText(child) && !isBlank(child.value())) return fail("text inside <dict>");
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "key") != 0)
          return fail(std::string("<") + child.name() + "> in <dict> where a <key> belongs");
        std::string key;
        if (!textOf(child, key)) return false;
        // Looks past blank text and other non-element nodes for the element that belongs to this
        // key.
        pugi::xml_node valueNode = child.next_sibling();
        while (valueNode && valueNode.type() != pugi::node_element) {
          if (isText(valueNode) && !isBlank(valueNode.value())) return fail("text inside <dict>");
          valueNode = valueNode.next_sibling();
        }
        // Two keys in a row are an error; otherwise the second <key> would be taken as the value
        // of the first.
        if (!valueNode || std::strcmp(valueNode.name(), "key") == 0)
          return fail("key '" + key + "' has no value");
        Value v;
        if (!readValue(valueNode, depth + 1, v)) return false;
        if (map.count(key))
          SPROUT_LOGW(kTag, "key '%s' appears twice in one dict; the later value wins",
                      key.c_str());
        map[key] = std::move(v);
        // Moves the loop to the value just read, so its next step lands on the following key
        // instead of seeing the value where a key belongs.
        child = valueNode;
      }
      out = Value(std::move(map));
      return true;
    }
    if (name == "array") {
      ValueVector vec;
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (isText(child) && !isBlank(child.value())) return fail("text inside <array>");
        if (child.type() != pugi::node_element) continue;
        Value v;
        if (!readValue(child, depth + 1, v)) return false;
        vec.push_back(std::move(v));
      }
      out = Value(std::move(vec));
      return true;
    }
    if (name == "string") {
      // Text is kept untrimmed, because spaces in a <string> are content; the number, date and
      // boolean branches trim theirs.
      if (!textOf(node, text)) return false;
      out = Value(text);
      return true;
    }
    if (name == "integer") return textOf(node, text) && readInteger(text, out);
    if (name == "real") return textOf(node, text) && readReal(text, out);
    if (name == "true" || name == "false") {
      if (!textOf(node, text)) return false;
      if (!trim(text).empty()) return fail("<" + name + "> with content");
      out = Value(name == "true");
      return true;
    }
    if (name == "date") {
      if (!textOf(node, text)) return false;
      text = trim(text);
      if (text.empty()) return fail("empty <date>");
      // The date stays a string and its format is not checked. As the Value no longer knows it was
      // a date, writeValue would write it as a <string>.
      out = Value(text);
      return true;
    }
    if (name == "data") {
      if (!textOf(node, text)) return false;
      std::string bytes;
      // Decoding only checks the content; `bytes` is then dropped. The Value holds the base64 text
      // without white space, so a user of the value has to decode it.
      if (!decodeBase64(text, bytes)) return fail("bad base64 in <data>");
      std::string compact;
      for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
      out = Value(compact);
      return true;
    }
    return fail("unknown element <" + name + ">");
  }
};

Value parseLabeled(const std::string& xml, const std::string& label, std::string* error) {
  Reader reader;
  Value result;
  pugi::xml_document doc;
  pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                      pugi::encoding_utf8);
  if (!parsed) {
    reader.fail(std::string("not well-formed XML (") + parsed.description() + " at byte " +
                std::to_string(parsed.offset) + ")");
  } else {
    pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "plist") != 0) {
      reader.fail(std::string("root element is <") + (root ? root.name() : "") + ">, not <plist>");
    } else {
      pugi::xml_node top;
      // Goes on after the first element is found, so that a second value or stray text is reported
      // rather than ignored.
      for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (Reader::isText(child) && !Reader::isBlank(child.value())) {
          reader.fail("text inside <plist>");
          break;
        }
        if (child.type() != pugi::node_element) continue;
        if (top) {
          reader.fail("more than one value inside <plist>");
          break;
        }
        top = child;
      }
      if (reader.error.empty()) {
        if (!top)
          reader.fail("empty <plist>");
        else if (std::strcmp(top.name(), "dict") != 0 && std::strcmp(top.name(), "array") != 0)
          reader.fail(std::string("<plist> holds <") + top.name() + ">, not a dict or an array");
        else
          reader.readValue(top, 1, result);
      }
    }
  }
  if (!reader.error.empty()) {
    SPROUT_LOGE(kTag, "%s: %s", label.c_str(), reader.error.c_str());
    if (error) *error = reader.error;
    return Value();
  }
  // Clears a message left from an earlier call, so the caller can test the string for emptiness.
  if (error) error->clear();
  return result;
}

// Shortest decimal text that reads back as the same double.
std::string formatReal(double v) {
  char buf[40];
  // 0.1 already succeeds with one digit, while 1.0/3 needs 16. Seventeen significant digits are
  // enough for any finite double, so the last round always reads back equal. The result may use an
  // exponent: 100000 becomes "1e+05", which readReal accepts.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

void writeValue(pugi::xml_node parent, const Value& v) {
  switch (v.type()) {
    case Value::Type::Null:
      // The format has no null element, so a null is written as an empty <string> and reads back
      // as an empty string.
      parent.append_child("string");
      break;
    case Value::Type::Bool:
      parent.append_child(v.asBool() ? "true" : "false");
      break;
    case Value::Type::Int:
      parent.append_child("integer")
          .append_child(pugi::node_pcdata)
          .set_value(std::to_string(v.asInt64()).c_str());
      break;
    case Value::Type::Float: {
      double d = v.asDouble();
      if (!std::isfinite(d)) {
        SPROUT_LOGW(kTag, "writing a non-finite number as 0");
        // readReal refuses infinities and NaN, so writing one would make the whole list
        // unreadable.
        d = 0;
      }
      parent.append_child("real").append_child(pugi::node_pcdata).set_value(formatReal(d).c_str());
      break;
    }
    case Value::Type::String: {
      pugi::xml_node s = parent.append_child("string");
      const std::string text = v.asString();
      // An empty string leaves the element without a text node; textOf finds no children there and
      // gives back "".
      if (!text.empty()) s.append_child(pugi::node_pcdata).set_value(text.c_str());
      break;
    }
    case Value::Type::Vector: {
      pugi::xml_node a = parent.append_child("array");
      for (const auto& item : v.asVector()) writeValue(a, item);
      break;
    }
    case Value::Type::Map: {
      pugi::xml_node d = parent.append_child("dict");
      for (const auto& kv : v.asMap()) {
        // Key and value are written as neighbouring siblings, the order in which readValue pairs
        // them.
        d.append_child("key").append_child(pugi::node_pcdata).set_value(kv.first.c_str());
        writeValue(d, kv.second);
      }
      break;
    }
  }
}

}  // namespace

Value parsePlist(const std::string& xml, std::string* error) {
  return parseLabeled(xml, "property list", error);
}

// Resolves the name through the resource roots first. A name that is not found and a file that
// cannot be read give the same error text.
Value parsePlistFile(const std::string& name, std::string* error) {
  FileUtils& fu = FileUtils::getInstance();
  std::string full = fu.fullPathForFilename(name);
  std::string text;
  if (full.empty() || !FileUtils::readFile(full, text)) {
    SPROUT_LOGE(kTag, "%s: file not found or unreadable", name.c_str());
    if (error) *error = "file not found";
    return Value();
  }
  return parseLabeled(text, name, error);
}

std::string writePlist(const Value& root) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node plist = doc.append_child("plist");
  plist.append_attribute("version") = "1.0";
  // A null root becomes an empty dict so that the output can be parsed again. For the same reason
  // any other root should be a map or a vector: parseLabeled refuses a plain value at the top.
  if (root.isNull())
    plist.append_child("dict");
  else
    writeValue(plist, root);
  std::ostringstream out;
  doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// `fullPath` is used as given, without resource lookup. The text is complete in memory before the
// file is touched, and a failed write leaves an existing file as it was.
bool writePlistFile(const Value& root, const std::string& fullPath) {
  bool ok = FileUtils::writeFileAtomic(fullPath, writePlist(root));
  if (!ok) SPROUT_LOGE(kTag, "%s: cannot write the property list", fullPath.c_str());
  return ok;
}

}  // namespace engine
