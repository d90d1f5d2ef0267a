#pragma once
// Test doubles for the bridge: a Java side that records what it was handed, and helpers to
// read the recorded JSON back.
#include <jansson.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/platform/ndk_helper.h"

namespace bridge_test {

class RecordingJavaSide : public JavaSide {
 public:
  bool RecieveCppMessage(const std::string& json) override {
    if (!resolvable) return false;
    sent.push_back(json);
    return true;
  }
  std::vector<std::string> sent;
  bool resolvable = true;  // false: as if RecieveCppMessage could not be found
};

// Installs a fresh recorder as the Java side and returns it.
inline std::shared_ptr<RecordingJavaSide> installRecorder() {
  auto recorder = std::make_shared<RecordingJavaSide>();
  NDKHelper::setJavaSide(recorder);
  return recorder;
}

// An outgoing message read back: its method name, whether it carried params, and every
// params member as text (non-string members are recorded as "<non-string>").
struct SentMessage {
  bool parsed = false;
  std::string method;
  bool hasParams = false;
  std::map<std::string, std::string> params;
};

inline SentMessage readSent(const std::string& json) {
  SentMessage out;
  json_error_t error;
  json_t* root = json_loads(json.c_str(), 0, &error);
  if (!root) return out;
  out.parsed = json_is_object(root);
  if (const json_t* name = json_object_get(root, "calling_method_name")) {
    if (json_is_string(name)) out.method = json_string_value(name);
  }
  if (json_t* params = json_object_get(root, "calling_method_params")) {
    out.hasParams = true;
    const char* key;
    json_t* value;
    json_object_foreach(params, key, value) {
      out.params[key] = json_is_string(value) ? json_string_value(value) : "<non-string>";
    }
  }
  json_decref(root);
  return out;
}

// The answer the Java side sends for a request that named `selector` in "to_be_called".
inline std::string answer(const std::string& selector, const std::string& fields) {
  return "{\"to_group\":\"Ads_Group\",\"calling_method_name\":\"" + selector +
         "\",\"calling_method_params\":{\"" + selector + "\":{" + fields + "}}}";
}

}  // namespace bridge_test
