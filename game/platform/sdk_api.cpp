#include "game/platform/sdk_api.h"

#include <rapidjson/document.h>

#include "engine/core/log.h"
#include "game/platform/ndk_helper.h"

namespace {

const char* const kAdsGroup = "Ads_Group";
const char* const kUserGroup = "User_Group";

const char* const kInterstitialPlacements[] = {
    "Interstitial_Main",      "Interstitial_Map",       "Interstitial_Daily",
    "Interstitial_Mission",   "Interstitial_Success_1", "Interstitial_Success_2",
    "Interstitial_Fail_1",    "Interstitial_Fail_2",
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

SDKApi::ResultMessage SDKApi::readResultMessage(const std::string& text, const char* selector,
                                                bool numericSku) {
  ResultMessage result;  // code -1, sku empty / -1
  if (text.empty()) return result;

  rapidjson::Document doc;
  // Iterative parsing accepts the same texts as the default recursive parser but keeps a
  // deeply nested message from Java from exhausting the stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError() || !doc.IsObject()) return result;
  auto params = doc.FindMember("calling_method_params");
  if (params == doc.MemberEnd() || !params->value.IsObject()) return result;
  auto body = params->value.FindMember(selector);
  if (body == params->value.MemberEnd() || !body->value.IsObject()) return result;
  const auto& fields = body->value;

  int code = 0;
  auto codeMember = fields.FindMember("resultCode");
  if (codeMember != fields.MemberEnd()) {
    // A code that is not a whole 32-bit number cannot be read: the message counts as
    // unreadable rather than being guessed at.
    if (!codeMember->value.IsInt()) return result;
    code = codeMember->value.GetInt();
  }

  auto skuMember = fields.FindMember("sku");
  if (numericSku) {
    int sku = 0;
    if (skuMember != fields.MemberEnd()) {
      // The product number decides which goods are granted: one that cannot be read must
      // not grant anything.
      if (!skuMember->value.IsInt()) return result;
      sku = skuMember->value.GetInt();
    }
    result.skuNumber = sku;
  } else if (skuMember != fields.MemberEnd() && skuMember->value.IsString()) {
    result.sku.assign(skuMember->value.GetString(), skuMember->value.GetStringLength());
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
