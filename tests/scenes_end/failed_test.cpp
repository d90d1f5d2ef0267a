// The level failed dialog: what opening it does, its video of 5 gold, Retry, Close and Back.
#include <gtest/gtest.h>

#include "engine/runtime/scheduler.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/scenes/inter_face_fail.h"
#include "game/scenes/inter_face_scene.h"
#include "tests/scenes_end/end_fixture.h"

using end_test::EndGame;

namespace {

// Opens the dialog on the game scene through the flow, with no failed level played first. The cast
// gives null when nothing opened or the node is of another class, so callers assert the result
// before using it.
InterFaceFail* openFailed(EndGame& g) {
  return dynamic_cast<InterFaceFail*>(flow::openLevelFailed(g.scene(), flow::place::kLevelFailed));
}

// Counts hub requests whether or not they opened. EndGame::hubRequest gives just the last detail,
// so it could not tell one request from two equal ones.
int hubRequests() {
  int n = 0;
  for (const flow::Request& r : flow::requests()) n += r.screen == "InterFaceScene";
  return n;
}

}  // namespace

TEST(FailedDialog, OpeningItEndsTheLevelAndStopsTheBoardsRefresh) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  // Level 7 differs from the fixture's level 1, so the "fail_level" event checked below shows that
  // its detail comes from this setting and not from the board's level.
  settings::write(settings::kCarLevel, 7);
  settings::write(settings::kLife, 3);
  // The EndGame constructor clears this flag, so it is raised here to prove that opening the
  // dialog lowers it.
  SDKUtil::getInstance()->successAdPending = true;
  engine::Scheduler* scheduler = g.harness().director().getScheduler();
  // Without this check the later one, that the board is no longer scheduled, would also pass for a
  // board that never was.
  ASSERT_TRUE(scheduler->isUpdateScheduled(g.board()));
  InterFaceFail* d = openFailed(g);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getParent(), g.scene());
  EXPECT_EQ(d->getLocalZOrder(), 10001);
  EXPECT_FALSE(SDKUtil::getInstance()->successAdPending);
  EXPECT_EQ(SDKUtil::getInstance()->failDialogCount, 1);
  EXPECT_TRUE(g.sentEvent("fail_level", "7"));
  EXPECT_FALSE(scheduler->isUpdateScheduled(g.board()));
  EXPECT_STREQ(g.board()->levelStateName(), "ended");
  EXPECT_FALSE(g.board()->isLevelWon());
  EXPECT_EQ(g.effects("fail.mp3"), 1);
  EXPECT_EQ(settings::read(settings::kLife), 3);  // the life stays spent
  // The panel drops in to the centre.
  g.harness().advance(1.05);
  engine::Node* panel = g.picture("btn/BG01.png");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getPosition(), level_end::visibleCentre());
  EXPECT_NE(g.picture("level faild.png"), nullptr);
  EXPECT_NE(g.picture("btn/failpose.png"), nullptr);
}

TEST(FailedDialog, EverySecondFailedDialogAsksForAnInterstitialFromLevelFive) {
  struct Case {
    // count is the number of failed dialogs before this one, and opening adds one. From 1 it
    // becomes 2, which is even, so the ad is asked for; from 4 it becomes 5 and is not. The pair 4
    // and 1 has an even result too, but its level is below five.
    int maxLevel, count;
    bool asked;
  } cases[] = {{5, 0, false}, {5, 1, true}, {4, 1, false}, {9, 3, true}, {9, 4, false}};
  for (const Case& c : cases) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kMaxLevel, c.maxLevel);
    // This must follow the EndGame constructor, which sets the count back to 0 for each case.
    SDKUtil::getInstance()->failDialogCount = c.count;
    ASSERT_NE(openFailed(g), nullptr);
    // Nothing may be asked for at 1.95 s, and the request must be there at 2.05 s, which pins the
    // delay to about two seconds after opening.
    g.harness().advance(1.95);
    EXPECT_TRUE(g.adRequests("Interstitial").empty());
    g.harness().advance(0.1);
    const std::vector<std::string> asked = g.adRequests("Interstitial");
    EXPECT_EQ(asked, c.asked ? std::vector<std::string>{"Interstitial_Fail_1"}
                             : std::vector<std::string>{})
        << c.maxLevel << "/" << c.count;
  }
}

TEST(FailedDialog, TheFirstLevelsHaveNoVideoNoCloseAndTheHandOnRetry) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  // One below the level at which the other tests expect the video, so the "Video_Coin"
  // availability request must not go out either.
  settings::write(settings::kMaxLevel, 4);
  InterFaceFail* d = openFailed(g);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(g.adRequests("Reward").empty());
  EXPECT_FALSE(d->m_videoButton->isVisible());
  EXPECT_FALSE(d->m_closeButton->isVisible());
  ASSERT_NE(end_test::findArmature(d, "NewAnimation"), nullptr);
  EXPECT_EQ(end_test::findArmature(d, "NewAnimation")->getAnimation()->getCurrentMovementIndex(),
            1);
}

TEST(FailedDialog, OnlyAnAnswerOfZeroHidesTheVideo) {
  // The -1 is never sent: it selects the answer whose params are a plain number instead of an
  // object. Such an answer must leave the video button shown, just as 1 does.
  for (int code : {1, 0, -1}) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kMaxLevel, 5);
    InterFaceFail* d = openFailed(g);
    ASSERT_NE(d, nullptr);
    // The dialog asks whether a video is available as it opens, before any tap. The button's state
    // is then settled by the answer.
    EXPECT_EQ(g.adRequests("Reward"), std::vector<std::string>{"Video_Coin"});
    if (code == -1)
      EndGame::answerUnreadableReward();
    else
      EndGame::answerReward(code);
    EXPECT_EQ(d->m_videoButton->isVisible(), code != 0) << code;
    EXPECT_TRUE(d->m_closeButton->isVisible());
    EXPECT_EQ(end_test::findArmature(d, "NewAnimation"), nullptr);
  }
}

TEST(FailedDialog, AWatchedVideoGivesFiveGold) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  settings::write(settings::kMaxLevel, 5);
  InterFaceFail* d = openFailed(g);
  ASSERT_NE(d, nullptr);
  EndGame::answerReward(1);
  // The tap goes to the button's position at that moment, so the panel is first given time to
  // finish dropping in.
  g.harness().advance(1.1);
  const int gold = GoldPropSystem::getInstance()->goldNumber;
  g.tap(d->m_videoButton);
  EXPECT_EQ(g.adRequests("Video"), std::vector<std::string>{"Video_Coin"});
  // The answer comes twice for one video. The second must change nothing: the sound plays once and
  // the gold rises by 5, not 10.
  EndGame::answerVideo(1);
  EndGame::answerVideo(1);
  EXPECT_TRUE(d->m_videoWatched);
  EXPECT_FALSE(d->m_videoButton->isVisible());
  EXPECT_EQ(g.effects("AddGold.mp3"), 1);
  // The gold is compared only after this wait, while the hidden button and the sound are checked
  // right after the answers.
  g.harness().advance(0.85);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
  EXPECT_EQ(settings::read(settings::kUserGoldNumber), gold + 5);
  EXPECT_TRUE(g.sentEvent("bonus", "coin_video_fail, 1, 5"));
}

TEST(FailedDialog, RetryOpensTheSameLevelsStartDialogCloseAndBackLeaveTheHubAsItWas) {
  struct Case {
    const char* how;
    int carLevel;
    const char* hub;
  } cases[] = {{"retry", 7, "next level 7, pop"},
               {"retry", 500, "next level 120, pop"},  // never beyond the last level
               {"close", 7, "next level 33"},          // as the hub had it
               {"back", 7, "next level 33"}};
  for (const Case& c : cases) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kMaxLevel, 8);
    settings::write(settings::kCarLevel, c.carLevel);
    // 33 without the pop flag is a state no button would produce from these settings, so the hub's
    // request shows whether the dialog changed it. Retry must write its own level and raise the
    // flag; Close and Back must leave both alone.
    InterFaceScene::NextLevel = 33;
    InterFaceScene::IsPopBegin = false;
    InterFaceFail* d = openFailed(g);
    ASSERT_NE(d, nullptr);
    // The buttons are still read after the hub has taken over, so this reference has to keep the
    // dialog alive until the end of the case.
    const engine::Ptr<InterFaceFail> keep(d);  // the hub replaces the scene under it
    const std::string how = c.how;
    if (how == "back") {
      g.harness().advance(0.3);                      // before the panel has even landed
      const engine::Ptr<GameScene> game(g.scene());  // the hub replaces it
      g.harness().pressBack();
      EXPECT_FALSE(game->m_settingOpen) << "the settings bar heard the key";
    } else {
      g.harness().advance(1.1);
      g.tap(how == "retry" ? static_cast<engine::Node*>(d->m_retryButton)
                           : static_cast<engine::Node*>(d->m_closeButton));
    }
    EXPECT_EQ(EndGame::hubRequest(), c.hub) << c.how << " " << c.carLevel;
    // Whichever way out was taken, both buttons are disabled, and the further Back press below
    // must not add a second hub request.
    EXPECT_FALSE(d->m_retryButton->isEnabled());
    EXPECT_FALSE(d->m_closeButton->isEnabled());
    g.harness().pressBack();
    EXPECT_EQ(hubRequests(), 1) << c.how;
  }
}
