#include "game/platform/sdk_api.h"

#include <rapidjson/reader.h>

#include <cstdint>
#include <vector>

#include "engine/core/log.h"
#include "game/platform/ndk_helper.h"

namespace {

const char* const kAdsGroup = "Ads_Group";
const char* const kUserGroup = "User_Group";

const char* const kInterstitialPlacements[] = {
    "Interstitial_Main",    "Interstitial_Map",       "Interstitial_Daily",
    "Interstitial_Mission", "Interstitial_Success_1", "Interstitial_Success_2",
    "Interstitial_Fail_1",  "Interstitial_Fail_2",
};

const char* const kVideoPlacements[] = {"Video_Coin", "Video_Life", "Video_Step", "Video_Spin"};

}  // namespace

const char* InterstitialPlacement(InterstitialType type) {
  const int index = static_cast<int>(type);
  if (index < 0 || index >= static_cast<int>(sizeof kInterstitialPlacements / sizeof(char*))) {
    return "";
  }
  return kInterstitialPlacements[index];
}

const char* VideoPlacement(VideoType type) {
  const int index = static_cast<int>(type);
  if (index < 0 || index >= static_cast<int>(sizeof kVideoPlacements / sizeof(char*))) return "";
  return kVideoPlacements[index];
}

SDKApi::SDKApi() { addSelectors(); }

SDKApi::~SDKApi() { NDKHelper::RemoveSelectorsInGroup(kAdsGroup); }

void SDKApi::addSelectors() {
  // Each callback holds only this object and forwards the text to the member function.
  NDKHelper::AddSelector(kAdsGroup, "VideoCallBack",
                         [this](std::string msg) { VideoCallBack(std::move(msg)); });
  NDKHelper::AddSelector(kAdsGroup, "BuyCallBack",
                         [this](std::string msg) { BuyCallBack(std::move(msg)); });
  NDKHelper::AddSelector(kAdsGroup, "hasReward",
                         [this](std::string msg) { hasRewardCallBack(std::move(msg)); });
}

void SDKApi::sendAdActionOpt(const std::string& type, const std::string& eventcode,
                             const std::string& toBeCalled) {
  engine::ValueMap params;
  params["to_group"] = kAdsGroup;
  params["eventcode"] = eventcode;
  params["type"] = type;
  if (!toBeCalled.empty()) params["to_be_called"] = toBeCalled;
  SendMessageWithParams("sendAdActions", params);
}

void SDKApi::sendUserActions(const std::string& eventcode, const std::string& info) {
  engine::ValueMap params;
  params["to_group"] = kUserGroup;
  params["eventcode"] = eventcode;
  if (!info.empty()) params["info"] = info;
  SendMessageWithParams("userActions", params);
}

void SDKApi::addInterstitialEvent(InterstitialType type) {
  sendAdActionOpt("Interstitial", InterstitialPlacement(type), "");
}

void SDKApi::addVideoEvent(VideoType type) {
  sendAdActionOpt("Video", VideoPlacement(type), "VideoCallBack");
}

void SDKApi::addUserEvent(const std::string& category, const std::string& detail) {
  sendUserActions(category, detail);
}

void SDKApi::addBuyEvent(const engine::Value& productNumber) {
  sendAdActionOpt("Buy", productNumber.asString(), "BuyCallBack");
}

void SDKApi::hasRewardEvent(VideoType type) {
  sendAdActionOpt("Reward", VideoPlacement(type), "hasReward");
}

void SDKApi::addADmengEvent(const std::string& code) { sendAdActionOpt("ADmeng", code, ""); }

namespace {

// Reads the answer of one selector out of a result message in a single pass:
//   {... "calling_method_params": {... X: {"resultCode": int, "sku": ...} ...} ...}
// with the rules of a DOM lookup: the first member of a name counts, and its value must be
// of the expected kind. The parse runs in situ on a private copy with a nesting limit, so
// nothing from the Java side can exhaust the stack, and it needs none of the parser's
// internal stack (whose first use in this RapidJSON release is undefined behaviour).
class ResultHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ResultHandler> {
 public:
  static constexpr int kMaxDepth = 256;

  enum class Kind { Absent, Int, String, Other };
  struct Field {
    Kind kind = Kind::Absent;
    int number = 0;
    std::string text;
  };

  explicit ResultHandler(const char* selector) : selector_(selector) {}

  bool rootIsObject = false;
  bool paramsIsObject = false;
  bool bodyIsObject = false;
  Field code;
  Field sku;

  // Scalars.
  bool Null() { return scalar(Kind::Other, 0, nullptr, 0); }
  bool Bool(bool) { return scalar(Kind::Other, 0, nullptr, 0); }
  bool Int(int i) { return scalar(Kind::Int, i, nullptr, 0); }
  bool Uint(unsigned u) {
    return u <= 2147483647u ? scalar(Kind::Int, static_cast<int>(u), nullptr, 0)
                            : scalar(Kind::Other, 0, nullptr, 0);
  }
  bool Int64(int64_t) { return scalar(Kind::Other, 0, nullptr, 0); }
  bool Uint64(uint64_t) { return scalar(Kind::Other, 0, nullptr, 0); }
  bool Double(double) { return scalar(Kind::Other, 0, nullptr, 0); }
  bool String(const char* str, rapidjson::SizeType length, bool) {
    return scalar(Kind::String, 0, str, length);
  }

  // Containers.
  bool StartObject() { return open(true); }
  bool StartArray() { return open(false); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool EndArray(rapidjson::SizeType) { return close(); }

  bool Key(const char* str, rapidjson::SizeType length, bool) {
    const std::string key(str, length);
    pending_ = Role::Other;
    switch (roles_[depth_ - 1]) {
      case Role::Root:
        if (key == "calling_method_params" && !paramsSeen_) {
          paramsSeen_ = true;
          pending_ = Role::Params;
        }
        break;
      case Role::Params:
        if (key == selector_ && !bodySeen_) {
          bodySeen_ = true;
          pending_ = Role::Body;
        }
        break;
      case Role::Body:
        if (key == "resultCode" && code.kind == Kind::Absent) pending_ = Role::Code;
        if (key == "sku" && sku.kind == Kind::Absent) pending_ = Role::Sku;
        break;
      default:
        break;
    }
    return true;
  }

 private:
  enum class Role { Other, Root, Params, Body, Code, Sku };

  // The role of the value that starts now: the root, or what the last key announced.
  Role take() {
    Role role = depth_ == 0 ? (rootSeen_ ? Role::Other : Role::Root) : pending_;
    rootSeen_ = true;
    pending_ = Role::Other;
    return role;
  }

  bool scalar(Kind kind, int number, const char* str, rapidjson::SizeType length) {
    Role role = take();
    Field* field = role == Role::Code ? &code : role == Role::Sku ? &sku : nullptr;
    if (field) {
      field->kind = kind;
      field->number = number;
      if (str) field->text.assign(str, length);
    }
    return true;
  }

  bool open(bool isObject) {
    Role role = take();
    if (role == Role::Root) rootIsObject = isObject;
    if (role == Role::Params) paramsIsObject = isObject;
    if (role == Role::Body) bodyIsObject = isObject;
    if (role == Role::Code) code.kind = Kind::Other;
    if (role == Role::Sku) sku.kind = Kind::Other;
    if (depth_ >= kMaxDepth) return false;  // ends the parse with an error
    const bool counts =
        isObject && (role == Role::Root || role == Role::Params || role == Role::Body);
    roles_[depth_++] = counts ? role : Role::Other;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  std::string selector_;
  Role roles_[kMaxDepth] = {};
  int depth_ = 0;
  Role pending_ = Role::Other;
  bool rootSeen_ = false;
  bool paramsSeen_ = false;
  bool bodySeen_ = false;
};

}  // namespace

SDKApi::ResultMessage SDKApi::readResultMessage(const std::string& text, const char* selector,
                                                bool numericSku) {
  ResultMessage result;  // code -1, sku empty / -1
  if (text.empty()) return result;
  // A NUL byte would end the in-situ text early; it has no place in a message.
  if (text.find('\0') != std::string::npos) return result;

  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  rapidjson::InsituStringStream stream(buffer.data());
  rapidjson::Reader reader;
  ResultHandler handler(selector);
  if (reader.Parse<rapidjson::kParseInsituFlag>(stream, handler).IsError()) return result;
  if (!handler.rootIsObject || !handler.paramsIsObject || !handler.bodyIsObject) return result;

  using Kind = ResultHandler::Kind;
  // A code that is not a whole 32-bit number cannot be read: the message counts as
  // unreadable rather than being guessed at. Absent, it reads as 0.
  if (handler.code.kind != Kind::Absent && handler.code.kind != Kind::Int) return result;
  const int code = handler.code.number;

  if (numericSku) {
    // The product number decides which goods are granted: one that cannot be read must not
    // grant anything. Absent, it reads as 0.
    if (handler.sku.kind != Kind::Absent && handler.sku.kind != Kind::Int) return result;
    result.skuNumber = handler.sku.number;
  } else if (handler.sku.kind == Kind::String) {
    result.sku = handler.sku.text;
  }
  result.resultCode = code;
  return result;
}

void SDKApi::VideoCallBack(std::string msg) {
  ResultMessage result = readResultMessage(msg, "VideoCallBack", false);
  getVideoResult(result.sku, result.resultCode);
}

void SDKApi::BuyCallBack(std::string msg) {
  ResultMessage result = readResultMessage(msg, "BuyCallBack", true);
  getBuyResult(result.skuNumber, result.resultCode);
}

void SDKApi::hasRewardCallBack(std::string msg) {
  ResultMessage result = readResultMessage(msg, "hasReward", false);
  getRewardResult(result.sku, result.resultCode);
}
