// ci-runs: 50000
//
// Text from the Java side is outside input. This target feeds arbitrary bytes to the
// bridge's incoming entry point (parse, route, and the three result handlers behind it), to
// the result readers directly, and, read as UTF-16 code units, to the conversion the JNI
// layer applies to every Java string. Nothing may crash, leak or trip a sanitizer, and the
// conversion must always give valid UTF-8. (The bridge prints a line on stderr for each
// unparseable text; run with -close_fd_mask=2 to keep the fuzzer's output readable.)
#include <jansson.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/platform/ndk_helper.h"
#include "game/platform/sdk_api.h"

namespace {

// The SDK vocabulary with result operations that only look at what they are given.
class FuzzApi : public SDKApi {
 public:
  void getVideoResult(std::string sku, int code) override { touch(sku, code); }
  void getBuyResult(int sku, int code) override { touch(std::to_string(sku), code); }
  void getRewardResult(std::string sku, int code) override { touch(sku, code); }
  size_t seen = 0;

 private:
  void touch(const std::string& sku, int code) {
    seen += sku.size() + static_cast<size_t>(code & 1);
  }
};

std::string wrap(const char* selector, const std::string& fields) {
  return std::string("{\"to_group\":\"Ads_Group\",\"calling_method_name\":\"") + selector +
         "\",\"calling_method_params\":{\"" + selector + "\":" + fields + "}}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzApi* api = new FuzzApi();  // registers the three selectors once, for the run
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The whole incoming path, with the text as the message and as a selector's body.
  CPPNativeCallHandler(text);
  for (const char* selector : {"VideoCallBack", "BuyCallBack", "hasReward"}) {
    CPPNativeCallHandler(wrap(selector, text));
    SDKApi::readResultMessage(text, selector, std::strcmp(selector, "BuyCallBack") == 0);
  }

  // The JNI layer's conversion of a Java string: always valid UTF-8, which the JSON parser
  // accepts as the content of a string.
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(&units[0], data, units.size() * 2);
  const std::string utf8 = Utf16ToUtf8(units.data(), units.size());
  json_t* asString = json_stringn(utf8.data(), utf8.size());
  if (!asString) std::abort();  // the conversion produced invalid UTF-8
  json_decref(asString);
  CPPNativeCallHandler(utf8);

  return api->seen == SIZE_MAX ? 1 : 0;
}
