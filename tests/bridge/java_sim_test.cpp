// The desktop runner's simulated Java side: it answers like the app's Java side, later and
// through the game loop, and writes analytics as JSON lines.
#include "desktop/java_sim.h"

#include <gtest/gtest.h>
#include <jansson.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"
#include "game/platform/sdk_util.h"

namespace {

// Receives the answers in these tests. Its callbacks count or store what they are given, so a test
// can tell whether an answer came, how often and with which value.
class ShopDialog : public engine::Ref {
 public:
  // A new object already holds one reference and the Ptr adds its own, so release() gives back the
  // first and leaves the Ptr as the sole owner. Releasing before the Ptr had taken hold would
  // destroy the dialog.
  static engine::Ptr<ShopDialog> make() {
    engine::Ptr<ShopDialog> dialog(new ShopDialog());
    dialog->release();
    return dialog;
  }
  void videoResult() { ++rewards; }
  bool hasVideo(int code) {
    codes.push_back(code);
    return true;
  }
  bool buySuccessCallBack(int product, int code) {
    bought.push_back(product);
    return true;
  }
  static bool grantWhenClosed(int product) { return product >= 0; }
  int rewards = 0;
  std::vector<int> codes;
  std::vector<int> bought;
};

class Sim : public testing::Test {
 protected:
  // The process id keeps test programs that run side by side off each other's file. Events are
  // appended, so a leftover file of the same name has to go first, or the line counts would be too
  // high.
  void SetUp() override {
    analytics_ = testing::TempDir() + "analytics_" + std::to_string(getpid()) + ".jsonl";
    std::remove(analytics_.c_str());
    harness_.runScene(engine::Scene::create());
  }
  void TearDown() override { std::remove(analytics_.c_str()); }

  // Delay and path are overwritten whatever the caller passed; the outcomes are left as chosen.
  // The advance() calls below rely on the 0.5 s: 0.4 s falls short of it, 0.6 s is past it.
  std::shared_ptr<JavaSim> install(JavaSim::Options options = {}) {
    options.answerDelay = 0.5;
    options.analyticsPath = analytics_;
    return JavaSim::install(options);
  }
  std::vector<std::string> analyticsLines() const {
    std::vector<std::string> lines;
    std::ifstream in(analytics_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  engine::Harness harness_;
  std::string analytics_;
};

}  // namespace

TEST_F(Sim, VideoIsWatchedAfterAShortWaitNeverInsideTheRequest) {
  auto sim = install();
  auto shop = ShopDialog::make();
  SDKUtil* sdk = SDKUtil::getInstance();

  sdk->hasVideo(shop.get(), &ShopDialog::hasVideo);
  // hasVideo() has only named the receiver; the request goes out here, so the receiver must be set
  // first.
  SDKApi::hasRewardEvent(Video_Coin);
  EXPECT_TRUE(shop->codes.empty());  // not answered inside the send
  harness_.advance(0.6);
  EXPECT_EQ(shop->codes, (std::vector<int>{1}));

  sdk->playVideo(shop.get(), &ShopDialog::videoResult, Video_Coin);
  EXPECT_EQ(sim->pendingAnswers(), 1u);
  harness_.advance(0.4);
  EXPECT_EQ(shop->rewards, 0);
  EXPECT_TRUE(sdk->loadingOverlay);
  harness_.advance(0.2);
  EXPECT_EQ(shop->rewards, 1);
  EXPECT_FALSE(sdk->loadingOverlay);  // the answer took the overlay away before its 5 s
  EXPECT_EQ(sim->pendingAnswers(), 0u);
}

TEST_F(Sim, PurchasesAndVideosFollowTheChosenOutcome) {
  // In a row, availability is the code that hasVideo() receives and rewards the count after
  // playing. Skipped shows why both are needed: a video is there (1), but it earns nothing (0).
  const struct {
    JavaSim::PurchaseOutcome purchase;
    JavaSim::VideoOutcome video;
    std::vector<int> bought;
    int availability;
    int rewards;
    size_t journalLines;
  } cases[] = {
      {JavaSim::PurchaseOutcome::Succeed, JavaSim::VideoOutcome::Watched, {5}, 1, 1, 3},
      {JavaSim::PurchaseOutcome::Fail, JavaSim::VideoOutcome::NoneAvailable, {}, 0, 0, 3},
      {JavaSim::PurchaseOutcome::Cancel, JavaSim::VideoOutcome::Skipped, {}, 1, 0, 3},
      // Never answered: nothing, and nothing waits on it. Answered twice: granted once.
      {JavaSim::PurchaseOutcome::Never, JavaSim::VideoOutcome::Watched, {}, 1, 1, 3},
      {JavaSim::PurchaseOutcome::Twice, JavaSim::VideoOutcome::Watched, {5}, 1, 1, 4},
  };
  for (const auto& c : cases) {
    JavaSim::Options options;
    options.purchase = c.purchase;
    options.video = c.video;
    auto sim = install(options);
    auto shop = ShopDialog::make();
    SDKUtil* sdk = SDKUtil::getInstance();
    sdk->buyCoin(shop.get(), &ShopDialog::buySuccessCallBack, 5, &ShopDialog::grantWhenClosed);
    // Running past the delay after a request lets its answer arrive before the next request goes
    // out.
    harness_.advance(0.6);
    sdk->hasVideo(shop.get(), &ShopDialog::hasVideo);
    SDKApi::hasRewardEvent(Video_Life);
    harness_.advance(0.6);
    sdk->playVideo(shop.get(), &ShopDialog::videoResult, Video_Life);
    harness_.advance(0.6);
    EXPECT_EQ(shop->bought, c.bought);
    EXPECT_EQ(shop->codes, (std::vector<int>{c.availability}));
    EXPECT_EQ(shop->rewards, c.rewards);
    // Three requests give three lines, the unanswered purchase included; the purchase answered
    // twice adds a fourth. A new simulation per row keeps earlier rows out of the count.
    EXPECT_EQ(sim->journal().size(), c.journalLines);
    EXPECT_EQ(sim->pendingAnswers(), 0u);
  }
}

TEST_F(Sim, InterstitialsAndExitAreNotedAndEventsAppendedAsJsonLines) {
  auto sim = install();
  bool exitAsked = false;
  sim->onExitRequest = [&exitAsked] { exitAsked = true; };
  // The SDKApi:: qualifier calls the base version and so skips the level check that SDKUtil puts
  // in front of it; this test stores no max level.
  SDKUtil::getInstance()->SDKApi::addInterstitialEvent(Interstitial_Map);
  SDKApi::addADmengEvent("EXIT");
  EXPECT_TRUE(exitAsked);
  SDKUtil::addUserEvent("start_level", "12");
  SDKUtil::addUserEvent("native", "");
  SDKUtil::addUserEvent("bonus", "\xE4\xB8\xAD, 1, 5");
  EXPECT_EQ(sim->journal().front(), "interstitial Interstitial_Map");
  EXPECT_EQ(sim->pendingAnswers(), 0u);

  const auto lines = analyticsLines();
  ASSERT_EQ(lines.size(), 3u);
  // nullptr means that the info member must be absent: an empty detail is left out, not written as
  // empty text.
  const char* expected[][2] = {
      {"start_level", "12"}, {"native", nullptr}, {"bonus", "\xE4\xB8\xAD, 1, 5"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    json_error_t error;
    json_t* line = json_loads(lines[i].c_str(), 0, &error);
    ASSERT_NE(line, nullptr) << lines[i];
    EXPECT_STREQ(json_string_value(json_object_get(line, "eventcode")), expected[i][0]);
    if (expected[i][1]) {
      EXPECT_STREQ(json_string_value(json_object_get(line, "info")), expected[i][1]);
    } else {
      EXPECT_EQ(json_object_get(line, "info"), nullptr);
    }
    // An exact match is possible only because the time written here does not follow the machine's
    // clock.
    EXPECT_EQ(json_integer_value(json_object_get(line, "time")), 1704110400);
    json_decref(line);
  }
}

TEST_F(Sim, AnAnswerDueAfterTheSimulationIsReplacedIsNotDelivered) {
  auto shop = ShopDialog::make();
  {
    auto sim = install();
    SDKUtil::getInstance()->buyCoin(shop.get(), &ShopDialog::buySuccessCallBack, 1,
                                    &ShopDialog::grantWhenClosed);
    // The answer, due at 0.5 s, is still pending when the Java side is taken away. The shop
    // outlives the block, so the empty list below cannot be put down to a closed dialog.
    NDKHelper::setJavaSide(nullptr);
  }
  harness_.advance(1.0);
  EXPECT_TRUE(shop->bought.empty());
}

TEST(SimChoices, TheRunnerChecksEveryFlagBeforeItStarts) {
  const struct {
    const char* arg;
    bool usable;
  } flags[] = {
      {"--sim-video=ok", true},       {"--sim-purchase=cancel", true}, {"--sim-delay=0", true},
      {"--sim-delay=2.5", true},      {"--sim-silent", true},          {"--sim-silent=off", true},
      {"--sim-delay=-5", false},      {"--sim-delay=nan", false},      {"--sim-delay=inf", false},
      {"--sim-delay=3601", false},    {"--sim-delay=", false},         {"--sim-video=bogus", false},
      {"--sim-video", false},         {"--sim-other=1", false},        {"--level", false},
  };
  for (const auto& f : flags) {
    std::string error;
    // A refused flag must also come with a message, and a usable one must leave error empty, so
    // the two results can never disagree.
    EXPECT_EQ(JavaSim::checkFlag(f.arg, error), f.usable) << f.arg;
    EXPECT_EQ(error.empty(), f.usable) << f.arg << ": " << error;
  }
}

TEST(SimChoices, FlagsAndEnvironment) {
  setenv("SPROUT_SIM_PURCHASE", "cancel", 1);
  setenv("SPROUT_SIM_VIDEO", "sideways", 1);  // not understood: ignored
  setenv("SPROUT_SIM_DELAY", "0.25", 1);
  JavaSim::Options options = JavaSim::optionsFromEnvironment();
  EXPECT_EQ(options.purchase, JavaSim::PurchaseOutcome::Cancel);
  EXPECT_EQ(options.video, JavaSim::VideoOutcome::Watched);
  EXPECT_DOUBLE_EQ(options.answerDelay, 0.25);

  const struct {
    const char* arg;
    bool consumed;
  } flags[] = {
      {"--sim-purchase=fail", true}, {"--sim-video=none", true}, {"--sim-delay=2", true},
      {"--sim-delay=-1", true},      {"--sim-delay=nan", true},  {"--level", false},
      {"--sim-other=1", false},      {"--sim-video", false},
  };
  // Consumed means that the name was recognised, not that the value was taken: -1 and nan return
  // true, yet the delay stays at the 2 set just before them.
  for (const auto& f : flags) EXPECT_EQ(JavaSim::applyFlag(f.arg, options), f.consumed) << f.arg;
  EXPECT_EQ(options.purchase, JavaSim::PurchaseOutcome::Fail);
  EXPECT_EQ(options.video, JavaSim::VideoOutcome::NoneAvailable);
  EXPECT_DOUBLE_EQ(options.answerDelay, 2.0);

  std::vector<std::string> args{"--level", "12", "--sim-purchase=ok", "--headless"};
  // Starts again from the environment, then applies the flags and takes those it used out of args.
  // So cancel gives way to ok, while the delay goes back from 2 to 0.25.
  options = JavaSim::optionsFromArgs(args);
  EXPECT_EQ(args, (std::vector<std::string>{"--level", "12", "--headless"}));
  EXPECT_EQ(options.purchase, JavaSim::PurchaseOutcome::Succeed);  // the flag beats the variable
  EXPECT_DOUBLE_EQ(options.answerDelay, 0.25);
}
