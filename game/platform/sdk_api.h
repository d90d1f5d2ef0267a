#pragma once
// The message vocabulary of the Java side: every request the game makes (interstitials,
// rewarded videos, video availability, store purchases, the rate and exit requests,
// analytics events) becomes one bridge message here, and the three kinds of result that
// come back ("VideoCallBack", "BuyCallBack", "hasReward") are read here and handed to the
// virtual result operations. SDKUtil (sdk_util.h) is the one concrete SDKApi the game uses.
//
// Outgoing "calling_method_params" are objects of string members:
//   sendAdActions: "to_group" "Ads_Group", "type", "eventcode" (the placement, product
//                  number or code), "to_be_called" (the selector the answer must use; absent
//                  when no answer is expected)
//   userActions:   "to_group" "User_Group", "eventcode" (the category), "info" (the detail;
//                  absent when empty)
// An answer is {"to_group":"Ads_Group","calling_method_name":X,
//               "calling_method_params":{X:{"resultCode":int,"sku":...}}}.
#include <string>

#include "engine/core/value.h"

// Where in the game an interstitial may be shown; sent as "eventcode". Both enumerations are
// ints underneath, so a number that names no placement (from a message, say) is still a value
// the placement functions can turn down.
enum InterstitialType : int {
  Interstitial_Main = 0,
  Interstitial_Map = 1,
  Interstitial_Daily = 2,
  Interstitial_Mission = 3,
  Interstitial_Success_1 = 4,
  Interstitial_Success_2 = 5,
  Interstitial_Fail_1 = 6,
  Interstitial_Fail_2 = 7,
};

// Where in the game a rewarded video may be offered; sent as "eventcode".
enum VideoType : int {
  Video_Coin = 0,
  Video_Life = 1,
  Video_Step = 2,
  Video_Spin = 3,
};

// The placement strings, spelled like the enumerators ("" for a value outside the range).
const char* InterstitialPlacement(InterstitialType type);
const char* VideoPlacement(VideoType type);

class SDKApi {
 public:
  // What a result message says, after the reading rules: an unreadable message has code -1
  // (and, for a purchase, sku -1).
  struct ResultMessage {
    int resultCode = -1;
    std::string sku;     // "VideoCallBack" and "hasReward"
    int skuNumber = -1;  // "BuyCallBack"
  };

  // Registers the three "Ads_Group" selectors.
  SDKApi();
  // Removes every "Ads_Group" selector.
  virtual ~SDKApi();

  SDKApi(const SDKApi&) = delete;
  SDKApi& operator=(const SDKApi&) = delete;

  virtual void addInterstitialEvent(InterstitialType type);
  virtual void addVideoEvent(VideoType type);
  virtual void getVideoResult(std::string sku, int resultCode) = 0;
  virtual void getBuyResult(int sku, int resultCode) = 0;
  virtual void getRewardResult(std::string sku, int resultCode) = 0;

  // Requests that expect no answer, or whose answer goes to whoever is registered for it.
  static void addUserEvent(const std::string& category, const std::string& detail);
  static void addBuyEvent(const engine::Value& productNumber);
  static void hasRewardEvent(VideoType type);
  static void addADmengEvent(const std::string& code);

  // Builders of the two message shapes.
  static void sendAdActionOpt(const std::string& type, const std::string& eventcode,
                              const std::string& toBeCalled);
  static void sendUserActions(const std::string& eventcode, const std::string& info);

  // The bridge handlers: read the raw message text and call the result operation, also
  // when the code is -1.
  void VideoCallBack(std::string msg);
  void BuyCallBack(std::string msg);
  void hasRewardCallBack(std::string msg);

  // The reading rules shared by the three handlers. `selector` is the member of
  // "calling_method_params" to read; `numericSku` reads "sku" as an integer (purchases).
  static ResultMessage readResultMessage(const std::string& text, const char* selector,
                                         bool numericSku);

 protected:
  void addSelectors();
};
