#pragma once
// The message bridge between the game and the app's Java side.
//
// Every request the game makes of the Java side (ads, rewarded videos, purchases, analytics,
// the rate and exit requests) leaves as one JSON text built by SendMessageWithParams; every
// answer comes back as one JSON text through CPPNativeCallHandler and is routed to the first
// selector registered under its "to_group" and "calling_method_name". The bridge knows
// nothing of ads: SDKApi (sdk_api.h) is its only client.
//
// Where the text goes is a JavaSide: the JNI layer on Android and in the JVM test
// (android/jni_bridge.cpp), the simulated Java side in the desktop runner
// (desktop/java_sim.h), a recording fake in unit tests. With none installed nothing is sent.
//
// Everything here runs on the engine's main thread; there are no locks.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/value.h"

typedef struct json_t json_t;

// One registered selector.
struct NDKCallbackNode {
  std::function<void(std::string)> callback;  // gets the whole raw text of the message
  std::string name;                           // compared with "calling_method_name"
  std::string groupName;                      // compared with "to_group"
};

// The receiving end of outgoing messages: the Java bridge class's static
// RecieveCppMessage(String), or something standing in for it.
class JavaSide {
 public:
  virtual ~JavaSide() = default;
  // Hands one JSON text (pure ASCII) to the Java side. Returns false when the Java method
  // could not be resolved, in which case nothing was sent.
  virtual bool RecieveCppMessage(const std::string& json) = 0;
};

class NDKHelper {
 public:
  // Appends a node (copies of both names and of the callable). No duplicate check: the same
  // group and name may be registered again, and only the first registration is ever called.
  static void AddSelector(const std::string& groupName, const std::string& name,
                          std::function<void(std::string)> callback);

  // Erases every node of the group; the others keep their relative order.
  static void RemoveSelectorsInGroup(const std::string& groupName);

  // Calls the first node whose group and name equal the two JSON strings (exact,
  // case-sensitive) with a copy of the raw text. Missing or non-string values, or no match,
  // and the message is ignored.
  static void HandleMessageNew(const json_t* group, const json_t* method, std::string msg);

  // The process-wide ordered list, empty at start.
  static std::vector<NDKCallbackNode>& selectorList();

  // Where outgoing messages go; null sends nothing. Returns the previous one.
  static std::shared_ptr<JavaSide> setJavaSide(std::shared_ptr<JavaSide> side);
  static std::shared_ptr<JavaSide> javaSide();
};

// Builds {"calling_method_name": methodName, "calling_method_params": <params>} and hands it
// to the Java side, serialised compactly with every non-ASCII character escaped as \uXXXX.
// An empty method name sends nothing; params may be null, and params that convert to no
// value leave "calling_method_params" out.
void SendMessageWithParams(const std::string& methodName, const engine::Value* params);
void SendMessageWithParams(const std::string& methodName, const engine::ValueMap& params);

// The parameter conversion: a map becomes a JSON object, a vector a JSON array (members and
// elements converted recursively, those that yield no value left out), a string a JSON
// string. Null, numbers, booleans and anything else yield no value (nullptr). The caller
// owns the returned reference.
json_t* ConvertValueToJson(const engine::Value& value);

// The bridge's incoming entry point, after the JNI layer has turned the Java string into
// UTF-8. Parses the text (an error prints "error: on line %d: %s" on stderr and stops),
// then dispatches it by "to_group" and "calling_method_name" through HandleMessageNew.
void CPPNativeCallHandler(const std::string& json);

// Java strings are UTF-16; the bridge works on standard UTF-8. Surrogate pairs become one
// four-byte sequence and an unpaired surrogate becomes U+FFFD, so the result is always valid
// UTF-8 (unlike the JVM's "modified UTF-8", which the JSON parser would reject).
std::string Utf16ToUtf8(const char16_t* text, size_t length);
