// The SDK vocabulary: the requests each operation sends, the reading of result messages, the
// interstitial gate, and the hand-back of results to the dialog that asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/io/settings_store.h"
#include "game/platform/ndk_helper.h"
#include "game/platform/sdk_api.h"
#include "game/platform/sdk_util.h"
#include "game/progress/settings_keys.h"
#include "tests/bridge/bridge_fakes.h"

using bridge_test::answer;
using bridge_test::installRecorder;
using bridge_test::readSent;
using Params = std::map<std::string, std::string>;

namespace {

// Stands in for a dialog that asks for videos and purchases.
class FakeDialog : public engine::Ref {
 public:
  static engine::Ptr<FakeDialog> make() {
    engine::Ptr<FakeDialog> dialog(new FakeDialog());
    dialog->release();  // the Ptr is the only owner
    return dialog;
  }
  void videoResult() { ++videos; }
  bool hasVideo(int code) {
    codes.push_back(code);
    return true;
  }
  // Keeps the product beside the code, since the product comes from the answer and may differ from
  // the one asked for.
  bool buySuccessCallBack(int product, int code) {
    buys.emplace_back(product, code);
    return true;
  }
  // The class-level grant of a purchase answered after its dialog closed.
  static bool grantWhenClosed(int product) {
    grantedWhenClosed().push_back(product);
    return true;
  }
  // The list lives as long as the process and is not cleared between tests. A test that compares
  // its whole content counts on no earlier grant in the same process.
  static std::vector<int>& grantedWhenClosed() {
    static std::vector<int> products;
    return products;
  }
  int videos = 0;
  std::vector<int> codes;
  std::vector<std::pair<int, int>> buys;
};

// Every test gets a settings store of its own.
class Sdk : public testing::Test {
 protected:
  // Starting from an empty store means that no max level is set until a test writes one, which the
  // interstitial gate depends on.
  void SetUp() override {
    path_ = testing::TempDir() + "sdk_test_" + std::to_string(getpid()) + ".db";
    std::remove(path_.c_str());
    engine::SettingsStore::getInstance().open(path_);
    java_ = installRecorder();
  }
  void TearDown() override {
    // The store is closed before its files go. The -wal and -shm files are those SQLite may keep
    // beside a database, so they are removed with it.
    engine::SettingsStore::getInstance().close();
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path_ + suffix).c_str());
  }
  std::string path_;
  std::shared_ptr<bridge_test::RecordingJavaSide> java_;
};

// A concrete SDKApi that records what the handlers hand to the result operations.
class RecordingApi : public SDKApi {
 public:
  void getVideoResult(std::string sku, int code) override { video.emplace_back(sku, code); }
  // A purchase answer names its product by number, the other two by text, hence a list of its own
  // type for purchases.
  void getBuyResult(int sku, int code) override { buy.emplace_back(sku, code); }
  void getRewardResult(std::string sku, int code) override { reward.emplace_back(sku, code); }
  std::vector<std::pair<std::string, int>> video, reward;
  std::vector<std::pair<int, int>> buy;
};

const Params kVideoCoin{{"to_group", "Ads_Group"},
                        {"type", "Video"},
                        {"eventcode", "Video_Coin"},
                        {"to_be_called", "VideoCallBack"}};

}  // namespace

TEST_F(Sdk, EveryRequestSendsItsMessage) {
  // Level 5 opens the interstitial gate; without it the first case would send nothing.
  settings::write(settings::kMaxLevel, 5);
  SDKUtil* sdk = SDKUtil::getInstance();
  // Each case holds one call and the exact message it must produce. Product numbers are expected
  // as text ("0", "8"), because the bridge leaves number parameters out of a message; product 0
  // has to be sent like the others.
  struct Case {
    std::function<void()> send;
    std::string method;
    Params params;
  } cases[] = {
      {[&] { sdk->addInterstitialEvent(Interstitial_Fail_2); },
       "sendAdActions",
       {{"to_group", "Ads_Group"}, {"type", "Interstitial"}, {"eventcode", "Interstitial_Fail_2"}}},
      {[&] { sdk->addVideoEvent(Video_Coin); }, "sendAdActions", kVideoCoin},
      {[] { SDKApi::addBuyEvent(engine::Value(0)); },
       "sendAdActions",
       {{"to_group", "Ads_Group"},
        {"type", "Buy"},
        {"eventcode", "0"},
        {"to_be_called", "BuyCallBack"}}},
      {[] { SDKApi::addBuyEvent(engine::Value(8)); },
       "sendAdActions",
       {{"to_group", "Ads_Group"},
        {"type", "Buy"},
        {"eventcode", "8"},
        {"to_be_called", "BuyCallBack"}}},
      {[] { SDKApi::hasRewardEvent(Video_Life); },
       "sendAdActions",
       {{"to_group", "Ads_Group"},
        {"type", "Reward"},
        {"eventcode", "Video_Life"},
        {"to_be_called", "hasReward"}}},
      {[] { SDKApi::addADmengEvent("RATE"); },
       "sendAdActions",
       {{"to_group", "Ads_Group"}, {"type", "ADmeng"}, {"eventcode", "RATE"}}},
      {[] { SDKUtil::addUserEvent("bonus", "coin_video_shop, 1, 5"); },
       "userActions",
       {{"to_group", "User_Group"}, {"eventcode", "bonus"}, {"info", "coin_video_shop, 1, 5"}}},
      {[] { SDKUtil::addUserEvent("start_level", ""); },
       "userActions",  // empty detail: no "info"
       {{"to_group", "User_Group"}, {"eventcode", "start_level"}}},
      {[] { SDKApi::sendAdActionOpt("Video", "Video_Spin", ""); },
       "sendAdActions",
       {{"to_group", "Ads_Group"}, {"type", "Video"}, {"eventcode", "Video_Spin"}}},
  };
  for (const auto& c : cases) {
    java_->sent.clear();
    c.send();
    ASSERT_EQ(java_->sent.size(), 1u) << c.method;
    auto sent = readSent(java_->sent[0]);
    EXPECT_EQ(sent.method, c.method);
    // Whole maps are compared, so a member too many fails as well, such as an "info" with empty
    // text.
    EXPECT_EQ(sent.params, c.params) << java_->sent[0];
  }
}

TEST(SdkPlacements, StringsAreSpelledLikeTheEnumerators) {
  const char* interstitials[] = {"Interstitial_Main",      "Interstitial_Map",
                                 "Interstitial_Daily",     "Interstitial_Mission",
                                 "Interstitial_Success_1", "Interstitial_Success_2",
                                 "Interstitial_Fail_1",    "Interstitial_Fail_2"};
  // The loop turns 0 to 7 into enumerators, so this table must follow the order of the enum; a
  // value inserted in the middle shifts the names after it.
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(InterstitialPlacement(static_cast<InterstitialType>(i)), interstitials[i]);
  }
  const char* videos[] = {"Video_Coin", "Video_Life", "Video_Step", "Video_Spin"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(VideoPlacement(static_cast<VideoType>(i)), videos[i]);
  // A value outside the enum gives empty text and not a null pointer, which EXPECT_STREQ would
  // tell apart.
  EXPECT_STREQ(VideoPlacement(static_cast<VideoType>(9)), "");
}

TEST_F(Sdk, InterstitialsWaitForLevelFive) {
  const struct {
    int maxlevel;  // 0: never written, the default 1 applies
    bool sent;
  } cases[] = {{0, false}, {1, false}, {4, false}, {5, true}, {37, true}};
  // A stored level lasts into the next row, so the row that writes nothing has to come first.
  // Levels 4 and 5 are the two sides of the limit.
  for (const auto& c : cases) {
    if (c.maxlevel) settings::write(settings::kMaxLevel, c.maxlevel);
    java_->sent.clear();
    SDKUtil::getInstance()->addInterstitialEvent(Interstitial_Success_1);
    EXPECT_EQ(java_->sent.size(), c.sent ? 1u : 0u) << "maxlevel " << c.maxlevel;
  }
}

TEST(SdkApiSelectors, RegisteredInOrderAndRemovedWithTheApi) {
  NDKHelper::AddSelector("User_Group", "keep", [](std::string) {});
  {
    // Constructing the api registers its three selectors behind the one already there; its
    // destruction at the end of the block takes out the Ads_Group ones and leaves "keep".
    RecordingApi api;
    std::vector<std::string> names;
    for (const auto& node : NDKHelper::selectorList())
      names.push_back(node.groupName + "/" + node.name);
    EXPECT_EQ(names, (std::vector<std::string>{"User_Group/keep", "Ads_Group/VideoCallBack",
                                               "Ads_Group/BuyCallBack", "Ads_Group/hasReward"}));
  }
  ASSERT_EQ(NDKHelper::selectorList().size(), 1u);
  EXPECT_EQ(NDKHelper::selectorList()[0].name, "keep");
}

TEST(SdkApiSelectors, AMessageBeforeTheSingletonExistsIsDropped) {
  // Needs a process in which SDKUtil::getInstance() has not run yet. The message is not kept for
  // later and does not create the singleton; the selectors appear with the getInstance() call
  // below.
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1)"));
  EXPECT_TRUE(NDKHelper::selectorList().empty());
  SDKUtil::getInstance();
  EXPECT_EQ(NDKHelper::selectorList().size(), 3u);
}

TEST(SdkResultReading, TextsAndWhatTheyAreReadAs) {
  // So many open brackets go far beyond the depth limit. The expected -1 shows that the reader
  // gives up there and does not descend once per bracket, which could exhaust the stack.
  const std::string deep(100000, '[');
  // An unrelated member nested 100 deep is fine; the reader stops at 256 levels.
  const std::string nested100 = std::string(100, '[') + std::string(100, ']');
  // Past the limit the whole text counts as unreadable: the row using it expects -1 although its
  // resultCode of 1 stands before the deep part.
  const std::string nested300 = std::string(300, '[') + std::string(300, ']');
  // A sku of the wrong type is treated in two ways. For hasReward it reads as empty text and the
  // code still counts (-7 with sku 3); for BuyCallBack it makes the whole answer -1, since without
  // a product number nothing can be granted.
  const struct {
    std::string selector;
    std::string text;
    // -1 stands for an unreadable answer, while a missing code reads as 0. Text, 1.0 and numbers
    // too large for an int are unreadable: 4294967297 is 2^32 + 1, and cut to 32 bits it would
    // become 1, a success.
    int code;
    std::string sku;  // "VideoCallBack" / "hasReward"
    int skuNumber;    // "BuyCallBack"
  } cases[] = {
      {"hasReward", answer("hasReward", R"("resultCode":1,"sku":"Video_Coin")"), 1, "Video_Coin",
       -1},
      {"hasReward", answer("hasReward", R"("resultCode":0)"), 0, "", -1},
      {"hasReward", answer("hasReward", R"("sku":"x")"), 0, "x", -1},  // code absent: 0
      {"hasReward", answer("hasReward", R"("resultCode":-7,"sku":3)"), -7, "", -1},
      {"hasReward", "", -1, "", -1},
      {"hasReward", "{", -1, "", -1},
      {"hasReward", "[]", -1, "", -1},
      {"hasReward", deep, -1, "", -1},
      {"hasReward", R"({"to_group":"Ads_Group","calling_method_name":"hasReward"})", -1, "", -1},
      {"hasReward", R"({"calling_method_params":[1]})", -1, "", -1},
      {"hasReward", R"({"calling_method_params":{"VideoCallBack":{"resultCode":1}}})", -1, "", -1},
      {"hasReward", R"({"calling_method_params":{"hasReward":1}})", -1, "", -1},
      {"hasReward", answer("hasReward", R"("resultCode":"1")"), -1, "", -1},
      {"hasReward", answer("hasReward", R"("resultCode":1.0)"), -1, "", -1},
      {"hasReward", answer("hasReward", R"("resultCode":4294967297)"), -1, "", -1},
      {"VideoCallBack", answer("VideoCallBack", R"("resultCode":1,"sku":"\u4e2d")"), 1,
       "\xE4\xB8\xAD", -1},
      {"BuyCallBack", answer("BuyCallBack", R"("resultCode":1,"sku":5)"), 1, "", 5},
      {"BuyCallBack", answer("BuyCallBack", R"("resultCode":1)"), 1, "", 0},  // sku absent: 0
      {"BuyCallBack", answer("BuyCallBack", R"("resultCode":1,"sku":"5")"), -1, "", -1},
      {"BuyCallBack", answer("BuyCallBack", R"("resultCode":1,"sku":5.5)"), -1, "", -1},
      {"BuyCallBack", "", -1, "", -1},
      // The first member of a name counts, as in a lookup; nested look-alikes do not.
      {"hasReward", R"({"calling_method_params":{"hasReward":1,"hasReward":{"resultCode":1}}})", -1,
       "", -1},
      {"hasReward", R"({"calling_method_params":{"hasReward":{"resultCode":0,"resultCode":1}}})", 0,
       "", -1},
      {"hasReward", R"({"x":{"calling_method_params":{"hasReward":{"resultCode":1}}}})", -1, "",
       -1},
      {"hasReward",
       R"({"calling_method_params":{"hasReward":{"inner":{"resultCode":1,"sku":"no"}}}})", 0, "",
       -1},
      {"hasReward",
       R"({"calling_method_params":{"hasReward":{"resultCode":1,"junk":)" + nested100 + "}}}", 1,
       "", -1},
      {"hasReward",
       R"({"calling_method_params":{"hasReward":{"resultCode":1,"junk":)" + nested300 + "}}}", -1,
       "", -1},
      {"hasReward", answer("hasReward", R"("resultCode":1)") + std::string("\0", 1), -1, "", -1},
      {"BuyCallBack", "garbage", -1, "", -1},
  };
  for (const auto& c : cases) {
    // The last argument asks for the sku as a number, which goes with purchases. The text is read
    // to its full length, so even a zero byte after a complete object makes it unreadable.
    auto read = SDKApi::readResultMessage(c.text, c.selector.c_str(), c.selector == "BuyCallBack");
    // Keeps a failure report short; one of the texts has 100000 characters.
    const std::string shown = c.text.size() > 80 ? c.text.substr(0, 80) + "..." : c.text;
    EXPECT_EQ(read.resultCode, c.code) << shown;
    if (c.selector == "BuyCallBack") {
      EXPECT_EQ(read.skuNumber, c.skuNumber) << shown;
    } else {
      EXPECT_EQ(read.sku, c.sku) << shown;
    }
  }
}

TEST(SdkResultReading, HandlersPassEveryCodeOnIncludingUnreadable) {
  RecordingApi api;
  CPPNativeCallHandler(answer("hasReward", R"("resultCode":0)"));
  // Routing alone is enough to reach the handler. With no params to read, the result operation is
  // still called, with -1 and an empty sku.
  CPPNativeCallHandler(R"({"to_group":"Ads_Group","calling_method_name":"hasReward"})");
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1,"sku":"Video_Coin")"));
  CPPNativeCallHandler(answer("BuyCallBack", R"("resultCode":"oops")"));
  EXPECT_EQ(api.reward, (std::vector<std::pair<std::string, int>>{{"", 0}, {"", -1}}));
  EXPECT_EQ(api.video, (std::vector<std::pair<std::string, int>>{{"Video_Coin", 1}}));
  EXPECT_EQ(api.buy, (std::vector<std::pair<int, int>>{{-1, -1}}));
}

TEST_F(Sdk, PurchaseGrantsTheProductInTheAnswerOnlyOnSuccess) {
  auto shop = FakeDialog::make();
  SDKUtil* sdk = SDKUtil::getInstance();

  sdk->buyCoin(shop.get(), &FakeDialog::buySuccessCallBack, 2, &FakeDialog::grantWhenClosed);
  ASSERT_EQ(java_->sent.size(), 1u);
  EXPECT_EQ(readSent(java_->sent[0]).params["eventcode"], "2");
  // Product 2 was asked for but the answer names 5, and 5 is what the dialog gets: the answer
  // decides, not the request.
  CPPNativeCallHandler(answer("BuyCallBack", R"("resultCode":1,"sku":5)"));
  EXPECT_EQ(shop->buys, (std::vector<std::pair<int, int>>{{5, 1}}));

  // Code 1 alone is success. 0 and 2 grant nothing, and neither does an answer without a code,
  // which reads as 0.
  for (const char* failed :
       {R"("resultCode":0,"sku":3)", R"("resultCode":2,"sku":3)", R"("sku":3)"}) {
    sdk->buyCoin(shop.get(), &FakeDialog::buySuccessCallBack, 3, &FakeDialog::grantWhenClosed);
    CPPNativeCallHandler(answer("BuyCallBack", failed));
  }
  sdk->buyCoin(shop.get(), &FakeDialog::buySuccessCallBack, 3, &FakeDialog::grantWhenClosed);
  // This text cannot be parsed, so no handler runs at all and the one earlier grant remains the
  // only one.
  CPPNativeCallHandler("{broken");
  EXPECT_EQ(shop->buys.size(), 1u);
}

TEST_F(Sdk, AvailabilityAnswersReachTheDialogWithTheirCode) {
  auto hub = FakeDialog::make();
  SDKUtil* sdk = SDKUtil::getInstance();
  const std::pair<std::string, int> cases[] = {
      {answer("hasReward", R"("resultCode":1,"sku":"Video_Coin")"), 1},
      {answer("hasReward", R"("resultCode":0)"), 0},
      {answer("hasReward", R"("resultCode":3)"), 3},
      {R"({"to_group":"Ads_Group","calling_method_name":"hasReward","calling_method_params":{}})",
       -1},
      {R"({"to_group":"Ads_Group","calling_method_name":"hasReward","calling_method_params":"x"})",
       -1},
  };
  std::vector<int> expected;
  for (const auto& [text, code] : cases) {
    // The receiver is set again in each round because an answer uses it up. Codes other than 0 and
    // 1 arrive unchanged, and unreadable params arrive as -1.
    sdk->hasVideo(hub.get(), &FakeDialog::hasVideo);
    SDKApi::hasRewardEvent(Video_Coin);
    CPPNativeCallHandler(text);
    expected.push_back(code);
  }
  EXPECT_EQ(hub->codes, expected);
}

TEST_F(Sdk, AClosedDialogsVideoIsDroppedButItsPurchaseIsGranted) {
  SDKUtil* sdk = SDKUtil::getInstance();
  {
    auto shop = FakeDialog::make();
    sdk->hasVideo(shop.get(), &FakeDialog::hasVideo);
    sdk->buyCoin(shop.get(), &FakeDialog::buySuccessCallBack, 4, &FakeDialog::grantWhenClosed);
    // All three requests are open when the block ends. The SDK does not keep the dialog alive, so
    // the Ptr's end destroys it and target reads as empty.
    sdk->playVideo(shop.get(), &FakeDialog::videoResult, Video_Coin);
  }  // the shop closes before the Java side answers
  EXPECT_FALSE(sdk->target);
  CPPNativeCallHandler(answer("hasReward", R"("resultCode":1)"));
  CPPNativeCallHandler(answer("BuyCallBack", R"("resultCode":1,"sku":4)"));
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1)"));
  // An answer that found no dialog still uses up its callback, so nothing is left that could fire
  // for a dialog opened later.
  EXPECT_FALSE(sdk->onVideoSuccess.isSet());
  EXPECT_FALSE(sdk->onRewardResult.isSet());
  // The paid goods are the player's: the class grants them without the dialog.
  EXPECT_EQ(FakeDialog::grantedWhenClosed(), (std::vector<int>{4}));
  EXPECT_TRUE(sdk->purchases.empty());
}

// Purchases are never lost and never granted twice, whatever order and number the answers
// come in and whoever is the target by then.
TEST_F(Sdk, EveryPurchaseIsGrantedExactlyOnce) {
  SDKUtil* sdk = SDKUtil::getInstance();
  auto shop = FakeDialog::make();
  auto pack = FakeDialog::make();
  auto hub = FakeDialog::make();
  auto buy = [&](FakeDialog* d, int product) {
    sdk->buyCoin(d, &FakeDialog::buySuccessCallBack, product, &FakeDialog::grantWhenClosed);
  };
  auto ok = [](int sku) {
    CPPNativeCallHandler(answer("BuyCallBack", "\"resultCode\":1,\"sku\":" + std::to_string(sku)));
  };
  // Two in flight, answered in the other order, each twice.
  buy(shop.get(), 7);
  buy(pack.get(), 8);
  ok(8);
  // Purchase 7 is still open here. The repeated 8 must not be taken as its answer, or the shop
  // would get a product its player has not paid for yet.
  ok(8);
  ok(7);
  ok(7);
  EXPECT_EQ(shop->buys, (std::vector<std::pair<int, int>>{{7, 1}}));
  EXPECT_EQ(pack->buys, (std::vector<std::pair<int, int>>{{8, 1}}));
  // Another screen asks about videos before the answer: the purchase is granted all the same.
  buy(shop.get(), 3);
  // This makes hub the target. A purchase remembers its own dialog, so the answer still goes to
  // the shop.
  sdk->hasVideo(hub.get(), &FakeDialog::hasVideo);
  ok(3);
  EXPECT_EQ(shop->buys.size(), 2u);
  // Failures, cancels and unreadable answers grant nothing; a failure ends its purchase, so
  // a late success for it finds nothing to grant.
  buy(shop.get(), 5);
  CPPNativeCallHandler(answer("BuyCallBack", R"("resultCode":0,"sku":5)"));
  ok(5);
  buy(shop.get(), 6);
  // The broken text reaches no handler, so purchase 6 stays open; the next answer, with code -1,
  // is the one that ends it. Any code but 1 closes a purchase without a grant.
  CPPNativeCallHandler("{broken");
  CPPNativeCallHandler(answer("BuyCallBack", R"("resultCode":-1,"sku":6)"));
  EXPECT_EQ(shop->buys.size(), 2u);
  EXPECT_TRUE(sdk->purchases.empty());
  // The dialogs stayed open throughout, so the class-level grant was never needed.
  EXPECT_TRUE(FakeDialog::grantedWhenClosed().empty());
  // Nothing in flight: a stray success grants nothing.
  ok(2);
  EXPECT_EQ(shop->buys.size(), 2u);
}

TEST_F(Sdk, UnansweredPurchasesAreForgottenBeyondABound) {
  SDKUtil* sdk = SDKUtil::getInstance();
  auto shop = FakeDialog::make();
  // Five purchases more than the limit, with products running 0 to 7 over and over. The oldest
  // five, products 0 to 4, are dropped, so the front is the sixth with product 5, whatever the
  // limit is.
  for (size_t i = 0; i < SDKUtil::kMaxPurchasesInFlight + 5; ++i)
    sdk->buyCoin(shop.get(), &FakeDialog::buySuccessCallBack, static_cast<int>(i % 8),
                 &FakeDialog::grantWhenClosed);
  EXPECT_EQ(sdk->purchases.size(), SDKUtil::kMaxPurchasesInFlight);
  EXPECT_EQ(sdk->purchases.front().product, 5);
}

TEST_F(Sdk, EachAnswerIsHandedBackOnce) {
  auto dialog = FakeDialog::make();
  SDKUtil* sdk = SDKUtil::getInstance();
  sdk->playVideo(dialog.get(), &FakeDialog::videoResult, Video_Step);
  EXPECT_EQ(readSent(java_->sent.at(0)).params["eventcode"], "Video_Step");
  // These answers carry nothing that ties them to a request. What stops a second reward is that
  // the first answer uses up the callback.
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1)"));
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1)"));  // a repeated answer
  EXPECT_EQ(dialog->videos, 1);

  // A video not watched to the end answers the request too: a late success grants nothing.
  sdk->playVideo(dialog.get(), &FakeDialog::videoResult, Video_Step);
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":0)"));
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1)"));
  EXPECT_EQ(dialog->videos, 1);
}

TEST_F(Sdk, ALaterRequesterTakesOverTheTarget) {
  // The hub asks whether a video is there, then the shop opens over it and starts a
  // purchase before the hub's answer came: the hub's answer must not reach the shop, and
  // is not delivered to the hub, which is no longer the target.
  auto hub = FakeDialog::make();
  auto shop = FakeDialog::make();
  SDKUtil* sdk = SDKUtil::getInstance();
  sdk->hasVideo(hub.get(), &FakeDialog::hasVideo);
  // Buying moves the target from hub to shop, and with that the hub's pending question is given
  // up. The purchase is kept apart from the target and is answered as usual.
  sdk->buyCoin(shop.get(), &FakeDialog::buySuccessCallBack, 6, &FakeDialog::grantWhenClosed);
  EXPECT_EQ(sdk->target.get(), shop.get());
  CPPNativeCallHandler(answer("hasReward", R"("resultCode":1)"));
  CPPNativeCallHandler(answer("BuyCallBack", R"("resultCode":1,"sku":6)"));
  EXPECT_TRUE(hub->codes.empty());
  EXPECT_TRUE(shop->codes.empty());
  EXPECT_EQ(shop->buys, (std::vector<std::pair<int, int>>{{6, 1}}));
}

TEST_F(Sdk, TheDialogMayCloseItselfInsideItsCallback) {
  SDKUtil* sdk = SDKUtil::getInstance();
  struct ClosingDialog : engine::Ref {
    void videoResult() { release(); }  // the last reference goes: the dialog is destroyed
  };
  // No Ptr here: the reference from new is the only one, so the release() in the callback destroys
  // the dialog while the answer is still being handled.
  auto* dialog = new ClosingDialog();
  engine::WeakPtr<ClosingDialog> watch(dialog);
  sdk->playVideo(dialog, &ClosingDialog::videoResult, Video_Life);
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1)"));
  // Holds only if the SDK keeps no reference of its own past the callback. Code that runs after
  // the callback must not touch the dialog any more.
  EXPECT_TRUE(watch.expired());
  // The repeated answer must find no callback left; calling through it would reach the destroyed
  // dialog.
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1)"));
}
