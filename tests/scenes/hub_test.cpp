// The hub's bar: labels and marks, the settings panel, the video coin bonus and the Back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/io/settings_store.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/platform/ndk_helper.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/life_system.h"
#include "game/progress/settings_keys.h"
#include "tests/scenes/scenes_fixture.h"

using bridge_test::answer;
using scenes_test::centreOf;
using scenes_test::countSprites;
using scenes_test::ScenesFixture;

namespace {

// Plays the platform's answer to the hub's question whether a coin video is ready, through the
// same entry point that native answers use. The tests show that code 1 brings the video button,
// while 0, -1 and 2 do not.
void answerVideoAvailable(int code) {
  CPPNativeCallHandler(
      answer("hasReward", "\"resultCode\":" + std::to_string(code) + ",\"sku\":\"Video_Coin\""));
}

// The tag is on a holder node and the button is one of its children, so the holder is looked up
// first. Returns null when there is no holder, which is the case before an answer with code 1 and
// after the reward.
engine::Button* videoButton(InterFaceLayer* bar) {
  engine::Node* holder = bar->getChildByTag(InterFaceLayer::kTagVideoButton);
  if (!holder) return nullptr;
  for (const auto& child : holder->getChildren())
    if (auto* b = dynamic_cast<engine::Button*>(child.get())) return b;
  return nullptr;
}

}  // namespace

TEST(HubBar, TheTimerShowsTheNextLifeOrTheUnlimitedTimeLeft) {
  ScenesFixture f;
  // The store is filled before the hub opens, and 5 of 8 lives leaves the timer running.
  f.store("life", 5);
  f.store("maxlife", 8);
  f.storeBool("isFirstPlayGame", false);
  f.enterHub();
  InterFaceLayer* bar = f.bar();
  LifeSystem* lives = LifeSystem::getInstance();
  ASSERT_EQ(lives->getMaxLife(), 8);
  // The counter holds seconds already waited: 61 s and the 3:59 shown (239 s) add up to 300 s,
  // five minutes for a life.
  lives->timenow = 61;
  f.harness().advance(0.1);
  EXPECT_EQ(bar->m_timerLabel->getString(), "03:59");
  EXPECT_EQ(bar->m_lifeLabel->getString(), "5");
  // full lives: the tick keeps the counter at 0
  f.store("life", 8);
  lives->timenow = 0;
  // Labels are refreshed by the hub's update, so a little time has to pass after each change
  // before they are read.
  f.harness().advance(0.1);
  EXPECT_EQ(bar->m_timerLabel->getString(), "F");
  EXPECT_EQ(bar->m_lifeLabel->getString(), "8");
  // two hours of unlimited lives, bought just now
  lives->setTwoHour();
  f.harness().advance(0.1);
  // The time left is not there at once: 0.1 s after the purchase the label still reads 00:00. A
  // second later it reads 119:59, which is 7200 s less one.
  EXPECT_EQ(bar->m_timerLabel->getString(), "00:00");
  EXPECT_EQ(bar->m_lifeLabel->getString(), "&");
  f.harness().advance(1.0);
  EXPECT_EQ(bar->m_timerLabel->getString(), "119:59");
  EXPECT_EQ(bar->m_goldLabel->getString(), "100");
  // The amount is changed directly in the gold system, with no call to the bar: the label has to
  // follow by itself.
  GoldPropSystem::getInstance()->goldNumber = 345;
  f.harness().advance(0.1);
  EXPECT_EQ(bar->m_goldLabel->getString(), "345");
}

TEST(HubBar, LongTimesAndAmountsStayBetweenTheirIconAndPlus) {
  ScenesFixture f;
  f.enterHub();
  InterFaceLayer* bar = f.bar();
  // Every label stands in its panel (the label's parent) between the icon at the panel's
  // left edge and the "+" near its right edge.
  auto fits = [](engine::Label* label) {
    engine::Node* panel = label->getParent();
    const engine::Rect box = label->getBoundingBox();
    // Starts from the panel's edges, so a side with no icon is bounded by the panel itself.
    float iconRight = 0, plusLeft = panel->getContentSize().width;
    for (const auto& child : panel->getChildren()) {
      auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
      // The background spans the panel and would count as an icon lying over the label.
      if (!sprite || sprite->getTextureName() == "btn/wkBG.png") continue;  // the panel's own
      const engine::Rect b = child->getBoundingBox();
      // A sprite whose middle is left of the label's middle limits it on the left, the others on
      // the right. The nearest edge on each side wins.
      if (b.getMidX() < box.getMidX())
        iconRight = std::max(iconRight, b.getMaxX());
      else
        plusLeft = std::min(plusLeft, b.getMinX());
    }
    return box.getMinX() >= iconRight && box.getMaxX() <= plusLeft;
  };
  EXPECT_TRUE(fits(bar->m_timerLabel)) << bar->m_timerLabel->getString();
  EXPECT_TRUE(fits(bar->m_goldLabel)) << bar->m_goldLabel->getString();
  // Ten lives stay inside the heart they stand on, so the heart still shows around them; one
  // digit keeps its size.
  const engine::Node* heart = bar->m_lifeLabel->getParent();
  EXPECT_FLOAT_EQ(bar->m_lifeLabel->getScale(), 1.0f) << bar->m_lifeLabel->getString();
  // The maximum is raised first, so that ten lives are a valid count when the label is refreshed.
  LifeSystem::getInstance()->setMaxLife(10);
  settings::write(settings::kLife, 10);
  f.harness().advance(0.1);
  ASSERT_EQ(bar->m_lifeLabel->getString(), "10");
  // The label may take half of the heart's width at most. The 0.01 allows for float rounding.
  EXPECT_LE(bar->m_lifeLabel->getBoundingBox().size.width,
            0.5f * heart->getContentSize().width + 0.01f)
      << bar->m_lifeLabel->getContentSize().width << " scale " << bar->m_lifeLabel->getScale();
  LifeSystem::getInstance()->setTwoHour();
  // More than a second, so that the label has gone from 00:00 to 119:59, the longer text this
  // check needs.
  f.harness().advance(1.1);
  ASSERT_EQ(bar->m_timerLabel->getString(), "119:59");
  EXPECT_TRUE(fits(bar->m_timerLabel));
  // The last value is the largest 32-bit int, ten digits, so no amount the counter can hold has
  // more digits.
  for (int gold : {5100, 12345, 2147483647}) {
    GoldPropSystem::getInstance()->goldNumber = gold;
    f.harness().advance(0.1);
    ASSERT_EQ(bar->m_goldLabel->getString(), std::to_string(gold));
    EXPECT_TRUE(fits(bar->m_goldLabel)) << gold;
  }
  // the short ones keep their size
  GoldPropSystem::getInstance()->goldNumber = 100;
  f.harness().advance(0.1);
  // The label was shrunk for the ten digits just before. A short amount has to bring it back to
  // full size.
  EXPECT_FLOAT_EQ(bar->m_goldLabel->getScale(), 1.0f);
}

TEST(HubBar, TheStarMarkShowsWhenTheNextTierCanBeClaimed) {
  struct Case {
    int tier, stars;
    bool claimed, shown;
  } cases[] = {{3, 49, false, false},   {3, 50, false, true},   {1, 6, false, true},
               {0, 5, false, false},    {0, 6, false, true},    {11, 500, false, true},
               {11, 359, false, false}, {10, 400, true, false}, {10, 400, false, true}};
  for (const Case& c : cases) {
    // A new hub for each case, with the keys stored before it opens.
    ScenesFixture f;
    f.store("lingquxingxignjige", c.tier);
    f.store("star", c.stars);
    // The flag's index is one below the tier: tier 10 is kept under 9.
    if (c.claimed) f.storeBool("isreceivestarreward" + std::to_string(c.tier - 1), true);
    f.enterHub();
    EXPECT_EQ(f.bar()->m_starMark->isVisible(), c.shown) << "tier " << c.tier << ", " << c.stars;
    // the star button hides it (and opens the star rewards)
    f.harness().tap(centreOf(f.bar()->m_starMark->getParent()));
    // Holds for each case, also for those where the mark was not shown before the tap.
    EXPECT_FALSE(f.bar()->m_starMark->isVisible());
  }
}

TEST(HubBar, TheDailyAndBackpackMarks) {
  {
    ScenesFixture f;
    f.enterHub();
    EXPECT_TRUE(f.bar()->m_dailyMark->isVisible()) << "today's reward not taken";
    EXPECT_FALSE(f.bar()->m_backPackMark->isVisible());
    // Stands for a reward that went into the backpack. A claim in the star rewards shows the same
    // mark.
    f.bar()->showBackPackMark();
    EXPECT_TRUE(f.bar()->m_backPackMark->isVisible());
    f.bar()->MyBackPackClick();
    EXPECT_FALSE(f.bar()->m_backPackMark->isVisible());
    bool asked = false;
    // Searches all the requests, since this test does not depend on what else the hub may have
    // asked for.
    for (const flow::Request& r : flow::requests())
      if (r.screen == "PackageLayer" && r.tag == 10004 && r.z == 0) asked = true;
    EXPECT_TRUE(asked);
  }
}

// The daily reward system reads its flag once a process, so each of these is a test of its own.
TEST(HubBar, NoDailyMarkWhenTodaysRewardIsTaken) {
  ScenesFixture taken;
  taken.takeTodaysReward();
  taken.enterHub();
  EXPECT_FALSE(taken.bar()->m_dailyMark->isVisible());
}

TEST(HubBar, TheDailyMarkIsBackOnANewDay) {
  // taken on the day of the last launch, which was another day: a new day's reward waits
  ScenesFixture yesterday;
  yesterday.storeBool("GetTodayReward", true);
  yesterday.store("Reward_day", 200);
  yesterday.enterHub();
  EXPECT_TRUE(yesterday.bar()->m_dailyMark->isVisible());
}

TEST(HubBar, TheBackKeyClosesDialogsInOrderThenThePanelThenAsksToExit) {
  ScenesFixture f;
  f.enterHub();
  engine::Scene* hub = InterFaceScene::myScene;
  InterFaceLayer* bar = f.bar();
  // one stand-in dialog of each kind, added in an order unlike the closing order
  for (int tag : {10000, 10002, 10001}) hub->addChild(engine::Node::create(), 100, tag);
  // Tags 10001 and 10002 are used on both parents, so the record below has to say where a dialog
  // was closed.
  for (int tag : {10004, 10007, 10005, 10003, 10006, 10002, 10001})
    bar->addChild(engine::Node::create(), 100, tag);
  // The panel is open beneath the dialogs, to prove that Back leaves it alone until the last
  // dialog is gone.
  bar->setSettingsOpen(true);
  f.harness().advance(0.3);
  // Opening the panel sends a message as well. It is dropped so that the one for closing can be
  // compared exactly.
  f.takeSent();
  std::vector<std::string> closed;
  // Three dialogs on the hub and seven on the bar need ten presses, one each. If one press closed
  // two, a press would be left over and would close the settings panel, which the check after the
  // loop would catch.
  for (int i = 0; i < 10; ++i) {
    // Whatever was there before the press and is missing after it was closed by that press.
    std::vector<int> hubBefore, barBefore;
    for (int tag : {10000, 10001, 10002})
      if (hub->getChildByTag(tag)) hubBefore.push_back(tag);
    for (int tag : {10001, 10002, 10003, 10004, 10005, 10006, 10007})
      if (bar->getChildByTag(tag)) barBefore.push_back(tag);
    f.harness().pressBack();
    for (int tag : hubBefore)
      if (!hub->getChildByTag(tag)) closed.push_back("hub " + std::to_string(tag));
    for (int tag : barBefore)
      if (!bar->getChildByTag(tag)) closed.push_back("bar " + std::to_string(tag));
  }
  // Dialogs on the hub go before those on the bar, and within each parent the order is fixed and
  // does not follow the order of adding.
  const std::vector<std::string> want = {"hub 10001", "hub 10002", "hub 10000",
                                         "bar 10001", "bar 10002", "bar 10006",
                                         "bar 10003", "bar 10005", "bar 10004",
                                         "bar 10007"};  // the one-time pack too: Back never
                                                        // asks to leave over an open offer
  EXPECT_EQ(closed, want);
  EXPECT_TRUE(bar->isSettingsOpen());
  EXPECT_TRUE(f.takeSentOf("ADmeng").empty());
  // The eleventh press finds no dialog and closes the panel, without asking to exit yet.
  f.harness().pressBack();
  EXPECT_FALSE(bar->isSettingsOpen());
  EXPECT_EQ(f.takeSentOf("user"), std::vector<std::string>{"native/gone"});
  // With nothing left to close, the twelfth press asks the platform to exit.
  f.harness().pressBack();
  EXPECT_EQ(f.takeSentOf("ADmeng"), std::vector<std::string>{"EXIT"});
}

TEST(HubBar, TheSettingsPanelSlidesOutAndTheDimPanelClosesIt) {
  ScenesFixture f;
  f.enterHub();
  InterFaceLayer* bar = f.bar();
  // The closed panel has its buttons stacked on the settings button, so this one position is the
  // start for all the offsets below.
  const engine::Vec2 home = bar->m_helpButton->getPosition();
  engine::Node* settingsButton = nullptr;
  // The settings button is found by its picture among the bar's children.
  for (const auto& child : bar->getChildren())
    if (auto* b = dynamic_cast<engine::Button*>(child.get()))
      if (b->getNormalFile() == "Game_Setting.png") settingsButton = b;
  ASSERT_NE(settingsButton, nullptr);
  EXPECT_EQ(settingsButton->getPosition(), home);
  // While stacked, the hidden buttons must not take the tap meant for the settings button.
  EXPECT_FALSE(bar->m_helpButton->isTouchEnabled());
  f.takeSent();
  f.harness().tap(centreOf(settingsButton));
  f.harness().advance(0.2);
  EXPECT_TRUE(bar->isSettingsOpen());
  // The buttons fan out in steps of 110: music at 110, sound at 220 and help at 330 above the
  // settings button.
  EXPECT_EQ(bar->m_helpButton->getPosition(), home + engine::Vec2(0, 330));
  EXPECT_EQ(bar->m_musicButton->getPosition(), home + engine::Vec2(0, 110));
  EXPECT_EQ(bar->m_soundButton->getPosition(), home + engine::Vec2(0, 220));
  EXPECT_TRUE(bar->m_musicButton->isTouchEnabled());
  EXPECT_TRUE(bar->m_dimPanel->isVisible());
  EXPECT_EQ(bar->m_dimPanel->getOpacity(), 100);
  EXPECT_EQ(f.takeSentOf("user"), std::vector<std::string>{"native/visible"});
  // music off: stored, the switch shows it, the map music stops
  f.harness().tap(centreOf(bar->m_musicButton));
  // The default passed is true, so false can come only from a stored value and not from a missing
  // key.
  EXPECT_FALSE(engine::SettingsStore::getInstance().getBoolForKey("music", true));
  EXPECT_FALSE(AudioSystem::music);
  EXPECT_EQ(bar->m_musicButton->getNormalFile(), "music02.png");
  // a tap anywhere else closes the panel
  f.harness().tap({400, 640});
  f.harness().advance(0.2);
  EXPECT_FALSE(bar->isSettingsOpen());
  EXPECT_EQ(bar->m_helpButton->getPosition(), home);
  EXPECT_FALSE(bar->m_dimPanel->isVisible());
  EXPECT_FALSE(bar->m_soundButton->isTouchEnabled());
  EXPECT_EQ(f.takeSentOf("user"), std::vector<std::string>{"native/gone"});
  // The dim panel has to take this touch. If it went through to the map below, a level's start
  // dialog might open.
  EXPECT_EQ(f.startDialog(), nullptr) << "the tap only closed the panel";
}

TEST(HubBar, TheCoinButtonSitsBelowThePackOrInItsPlace) {
  for (bool bought : {false, true}) {
    ScenesFixture f;
    f.storeBool("FirstBuySuperSell", bought);
    f.enterHub();
    InterFaceLayer* bar = f.bar();
    // The pack is a one-time offer: once bought, its button is gone and leaves the place free.
    EXPECT_EQ(bar->getChildByTag(InterFaceLayer::kTagPackButton) != nullptr, !bought);
    // The hub asks for the coin video by itself on opening. The button appears when the answer
    // comes.
    EXPECT_EQ(f.takeSentOf("Reward"), std::vector<std::string>{"Video_Coin"});
    answerVideoAvailable(1);
    engine::Node* holder = bar->getChildByTag(InterFaceLayer::kTagVideoButton);
    ASSERT_NE(holder, nullptr);
    // 960 is the pack's place. While the pack is still on sale, the coin button goes 140 lower, to
    // 820.
    EXPECT_EQ(holder->getPositionY(), bought ? 960 : 820);
    EXPECT_FLOAT_EQ(videoButton(bar)->getScale(), 1.25f);
    EXPECT_EQ(countSprites(holder, "btn_role01.png"), 1);
  }
}

TEST(HubBar, NoVideoNoButton) {
  // Neither a refusal, an error-like negative nor a code above 1 may bring the button: the answer
  // has to be exactly 1.
  for (int code : {0, -1, 2}) {
    ScenesFixture f;
    f.enterHub();
    answerVideoAvailable(code);
    EXPECT_EQ(f.bar()->getChildByTag(InterFaceLayer::kTagVideoButton), nullptr) << code;
  }
}

TEST(HubBar, AWatchedVideoGivesFiveGoldOnce) {
  ScenesFixture f;
  f.enterHub();
  InterFaceLayer* bar = f.bar();
  answerVideoAvailable(1);
  answerVideoAvailable(1);  // said twice: still one button
  int buttons = 0;
  // Counted over all the children, because a lookup by tag gives one node and would not reveal a
  // second.
  for (const auto& child : bar->getChildren())
    buttons += child->getTag() == InterFaceLayer::kTagVideoButton ? 1 : 0;
  EXPECT_EQ(buttons, 1);
  f.takeSent();
  // The place is kept before the first tap, since that tap hides the button and the second has to
  // hit the same spot.
  const engine::Vec2 at = centreOf(videoButton(bar));
  f.harness().tap(at);
  f.harness().tap(at);  // hidden now: the second tap asks for nothing
  EXPECT_EQ(f.takeSentOf("Video"), std::vector<std::string>{"Video_Coin"});
  // Read before the answer: the reward is measured against it, and so is the repeated answer at
  // the end.
  const int gold = GoldPropSystem::getInstance()->goldNumber;
  CPPNativeCallHandler(answer("VideoCallBack", "\"resultCode\":1,\"sku\":\"Video_Coin\""));
  EXPECT_EQ(bar->getChildByTag(InterFaceLayer::kTagVideoButton), nullptr);
  engine::Node* modal = nullptr;
  // The coin animation's node is found by its layer order, which is also how its removal is
  // checked below.
  for (const auto& child : bar->getChildren())
    if (child->getLocalZOrder() == InterFaceLayer::kZCoinReward) modal = child.get();
  ASSERT_NE(modal, nullptr);
  // The gold is paid when the coin lands, between 0.75 s and 0.85 s after the answer, not when the
  // answer comes in.
  f.harness().advance(0.75);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold) << "the coin is still flying";
  f.harness().advance(0.1);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
  // The new amount is in the store as well as in memory.
  EXPECT_EQ(engine::SettingsStore::getInstance().getIntegerForKey("User_goldNumber", 0), gold + 5);
  EXPECT_EQ(f.takeSentOf("user"), std::vector<std::string>{"bonus/coin_video_map, 1, 5"});
  for (const auto& child : bar->getChildren())
    EXPECT_NE(child->getLocalZOrder(), InterFaceLayer::kZCoinReward);
  // the same answer again grants nothing
  CPPNativeCallHandler(answer("VideoCallBack", "\"resultCode\":1,\"sku\":\"Video_Coin\""));
  // Longer than the flight of the coin, so a second payment would have shown by now.
  f.harness().advance(1.0);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
}

TEST(HubBar, AVideoAnswerAfterTheHubIsGoneIsDropped) {
  ScenesFixture f;
  f.enterHub();
  answerVideoAvailable(1);
  f.harness().tap(centreOf(videoButton(f.bar())));
  f.harness().runScene(engine::Scene::create());  // the player left the hub meanwhile
  // One more step after the change of scene. By then both pointers to the hub must be null, and
  // late answers have nothing to reach.
  f.harness().step();
  EXPECT_EQ(InterFaceScene::myScene, nullptr);
  EXPECT_EQ(InterFaceScene::myInterFaceLayer, nullptr);
  const int gold = GoldPropSystem::getInstance()->goldNumber;
  // Both kinds of answer arrive without a bar: the finished video and the offer of a new one. They
  // are dropped, so the gold stays as it was even after a second.
  CPPNativeCallHandler(answer("VideoCallBack", "\"resultCode\":1,\"sku\":\"Video_Coin\""));
  answerVideoAvailable(1);
  f.harness().advance(1.0);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold);
}

TEST(HubBar, EveryButtonOpensItsDialogThroughTheSeamOnce) {
  ScenesFixture f;
  f.enterHub();
  InterFaceLayer* bar = f.bar();
  struct Case {
    const char* picture;
    const char* screen;
    // Each entry ties a button's picture to the screen it asks for and the tag of the dialog.
    int tag;
  } cases[] = {{"btn/star.png", "InterFaceStarReward", 10003},
               {"superl_mapbtn.png", "SuperSell", 10007},
               {"shop.png", "InterFaceShop", 10001},
               {"Daily_reward.png", "DailyRewardLayer", 10006},
               {"myBackPack.png", "PackageLayer", 10004}};
  for (const Case& c : cases) {
    engine::Button* button = nullptr;
    for (const auto& child : bar->getChildren())
      if (auto* b = dynamic_cast<engine::Button*>(child.get()))
        if (b->getNormalFile() == c.picture) button = b;
    ASSERT_NE(button, nullptr) << c.picture;
    // Emptied for each button, so that a size of 1 proves this tap made one request and not two.
    flow::clearRequests();
    f.harness().clearAudioLog();
    f.harness().tap(centreOf(button));
    ASSERT_EQ(flow::requests().size(), 1u) << c.picture;
    EXPECT_EQ(flow::requests()[0].screen, c.screen);
    EXPECT_EQ(flow::requests()[0].tag, c.tag);
    // The dialogs are opened on the bar, and the removal below looks for them there by tag.
    EXPECT_EQ(flow::requests()[0].parent, "InterFaceLayer");
    EXPECT_EQ(f.harness().audioLog(), std::vector<std::string>{"playEffect Btn_click.mp3"})
        << c.picture;
    bar->removeChildByTag(c.tag);  // a dialog that opened covers the bar
  }
  // the lives and gold panels at the top (a dialog that opens takes every touch: Back closes
  // it before the next tap)
  f.harness().pressBack();
  flow::clearRequests();
  f.harness().tap({150, 1230});
  f.harness().pressBack();
  f.harness().tap({650, 1230});
  // Two panels, two requests: closing with Back in between adds none.
  ASSERT_EQ(flow::requests().size(), 2u);
  EXPECT_EQ(flow::requests()[0].screen, "InterFaceLife");
  EXPECT_EQ(flow::requests()[1].screen, "InterFaceShop");
  // The gold panel leads to the same shop as the shop button, but names the page to open.
  EXPECT_EQ(flow::requests()[1].detail, "page 3");
}
