#include "game/platform/ndk_helper.h"

#include <jansson.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/core/assert.h"
#include "engine/core/log.h"

namespace {

std::shared_ptr<JavaSide>& javaSideSlot() {
  static std::shared_ptr<JavaSide> side;
  return side;
}

// Frees a jansson value when it goes out of scope.
struct JsonRef {
  json_t* value;
  explicit JsonRef(json_t* v) : value(v) {}
  ~JsonRef() { json_decref(value); }
  JsonRef(const JsonRef&) = delete;
  JsonRef& operator=(const JsonRef&) = delete;
};

}  // namespace

std::vector<NDKCallbackNode>& NDKHelper::selectorList() {
  // Function-local so it exists before the first registration and outlives the SDK
  // singleton, whose destructor removes its selectors at process exit.
  static std::vector<NDKCallbackNode> list;
  return list;
}

void NDKHelper::AddSelector(const std::string& groupName, const std::string& name,
                            std::function<void(std::string)> callback) {
  selectorList().push_back(NDKCallbackNode{std::move(callback), name, groupName});
}

void NDKHelper::RemoveSelectorsInGroup(const std::string& groupName) {
  auto& list = selectorList();
  std::vector<NDKCallbackNode> kept;
  kept.reserve(list.size());
  for (auto& node : list) {
    if (node.groupName != groupName) kept.push_back(std::move(node));
  }
  list.swap(kept);
}

void NDKHelper::HandleMessageNew(const json_t* group, const json_t* method, std::string msg) {
  if (!group || !method || !json_is_string(group) || !json_is_string(method)) return;
  // Compare the full length: a name with an embedded NUL must not match its prefix.
  const std::string groupText(json_string_value(group), json_string_length(group));
  const std::string methodText(json_string_value(method), json_string_length(method));
  for (const auto& node : selectorList()) {
    if (node.groupName == groupText && node.name == methodText) {
      // The handler may add or remove selectors (a result can close the dialog that owns
      // them); call a copy so the list may change under it.
      auto callback = node.callback;
      if (callback) callback(std::move(msg));
      return;
    }
  }
}

std::shared_ptr<JavaSide> NDKHelper::setJavaSide(std::shared_ptr<JavaSide> side) {
  std::shared_ptr<JavaSide> previous = std::move(javaSideSlot());
  javaSideSlot() = std::move(side);
  return previous;
}

std::shared_ptr<JavaSide> NDKHelper::javaSide() { return javaSideSlot(); }

json_t* ConvertValueToJson(const engine::Value& value) {
  switch (value.type()) {
    case engine::Value::Type::Map: {
      json_t* object = json_object();
      if (!object) return nullptr;
      for (const auto& [key, member] : value.asMap()) {
        json_t* converted = ConvertValueToJson(member);
        if (!converted) continue;
        // json_object_setn_new takes the key's full length and rejects invalid UTF-8 (it
        // releases the value itself when it refuses).
        if (json_object_setn_new(object, key.data(), key.size(), converted) != 0) {
          SPROUT_LOGW("bridge", "parameter key is not valid UTF-8; member left out");
        }
      }
      return object;
    }
    case engine::Value::Type::Vector: {
      json_t* array = json_array();
      if (!array) return nullptr;
      for (const auto& element : value.asVector()) {
        json_t* converted = ConvertValueToJson(element);
        if (converted) json_array_append_new(array, converted);
      }
      return array;
    }
    case engine::Value::Type::String: {
      const std::string text = value.asString();
      json_t* string = json_stringn(text.data(), text.size());
      if (!string) SPROUT_LOGW("bridge", "parameter text is not valid UTF-8; member left out");
      return string;
    }
    default:
      return nullptr;
  }
}

void SendMessageWithParams(const std::string& methodName, const engine::Value* params) {
  if (methodName.empty()) return;
  json_t* name = json_stringn(methodName.data(), methodName.size());
  if (!name) {
    SPROUT_LOGW("bridge", "method name is not valid UTF-8; nothing sent");
    return;
  }
  JsonRef message(json_object());
  if (!message.value) {
    json_decref(name);
    return;
  }
  json_object_set_new(message.value, "calling_method_name", name);
  if (params) {
    if (json_t* converted = ConvertValueToJson(*params)) {
      json_object_set_new(message.value, "calling_method_params", converted);
    }
  }

  std::shared_ptr<JavaSide> side = NDKHelper::javaSide();
  if (!side) return;  // no Java side to resolve: silently not sent

  char* text = json_dumps(message.value, JSON_COMPACT | JSON_ENSURE_ASCII);
  if (!text) return;
  std::string json(text);
  free(text);
  side->RecieveCppMessage(json);
}

void SendMessageWithParams(const std::string& methodName, const engine::ValueMap& params) {
  const engine::Value value(params);
  SendMessageWithParams(methodName, &value);
}

void CPPNativeCallHandler(const std::string& json) {
  // Messages are handled on the thread that delivers them, which must be the game's.
  SPROUT_ASSERT_MAIN_THREAD("a message from the Java side");
  json_error_t error;
  JsonRef root(json_loadb(json.data(), json.size(), 0, &error));
  if (!root.value) {
    // The reason can quote the message's own bytes: printed as log lines are.
    std::fprintf(stderr, "error: on line %d: %s\n", error.line,
                 engine::escapeForLog(error.text).c_str());
    return;
  }
  // "calling_method_params" is the handler's business: it gets the raw text and parses it.
  const json_t* group = json_object_get(root.value, "to_group");
  const json_t* method = json_object_get(root.value, "calling_method_name");
  NDKHelper::HandleMessageNew(group, method, json);
}

std::string Utf16ToUtf8(const char16_t* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone half of a surrogate pair
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
