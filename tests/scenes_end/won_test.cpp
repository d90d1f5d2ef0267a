// The level won dialog: what it records, the life it gives back, its stars, its buttons and
// Back key, its interstitials and its video of 5 gold; the banner and the celebration before
// it.
#include <gtest/gtest.h>

#include "engine/scene/armature.h"
#include "engine/scene/label.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/scenes/inter_face_end_game.h"
#include "game/scenes/level_complete.h"
#include "game/scenes/you_are_so_cool.h"
#include "tests/scenes_end/end_fixture.h"

using end_test::EndGame;

namespace {

// Takes stars before score, while openCelebration() takes score before stars; all are ints, so a
// mix-up compiles. The result is null when the flow refuses to open the dialog, as it does once
// the level has ended.
InterFaceEndGame* openWon(EndGame& g, int level, int stars, int score) {
  return dynamic_cast<InterFaceEndGame*>(
      flow::openLevelWon(g.board(), level, stars, score, flow::place::kLevelWon));
}

int stored(const settings::IntKey& key) { return settings::read(key); }

}  // namespace

// ---- What a win records -------------------------------------------------------------------
TEST(WonRecord, BestsAreOnlyRaisedAndTheTotalFollows) {
  // The stored values are in place before the win, stars and score are the win itself, and the
  // want values are expected afterwards. The total is a setting of its own that grows by the rise
  // of the level's best, so each row may start from any total: with a best of -2 counted as 0,
  // winning 1 star turns 12 into 13.
  struct Case {
    int level, storedStars, stars, storedScore, score, storedTotal;
    int wantStars, wantScore, wantTotal;
  } cases[] = {
      {7, 3, 2, 4000, 9000, 10, 3, 9000, 10},  // fewer stars than stored: the stars stay
      {7, 0, 0, 0, 300, 4, 0, 300, 4},         // no star: nothing to add
      {3, 1, 3, 5000, 4000, 6, 3, 5000, 8},    // 1 -> 3 adds 2; a lower score stays
      {9, 5, 3, 100, 200, 12, 5, 200, 12},     // an absurd best above 3 is never lowered
      {9, -2, 1, -50, 200, 12, 1, 200, 13},    // a negative best counts as none
  };
  for (const Case& c : cases) {
    // A fresh game for each row, because a board accepts only one win.
    EndGame g;
    ASSERT_TRUE(g.ok());
    // The settings have to be written before openWon(), which records the win while opening; no
    // time is advanced before the checks.
    settings::write(settings::levelStar(c.level), c.storedStars);
    settings::write(settings::levelScore(c.level), c.storedScore);
    settings::write(settings::kStar, c.storedTotal);
    ASSERT_NE(openWon(g, c.level, c.stars, c.score), nullptr);
    EXPECT_EQ(stored(settings::levelStar(c.level)), c.wantStars) << c.level << "/" << c.stars;
    EXPECT_EQ(stored(settings::levelScore(c.level)), c.wantScore) << c.level << "/" << c.stars;
    EXPECT_EQ(stored(settings::kStar), c.wantTotal) << c.level << "/" << c.stars;
  }
}

TEST(WonRecord, TheLifeComesBackUpToTheStoredMaximumAndIsNeverLowered) {
  // One life is added only while life is below maxLife: 3 of 5 becomes 4, 5 of 5 stays, and 7 of 5
  // stays at 7 instead of being cut down to 5.
  struct Case {
    int life, maxLife, want;
  } cases[] = {
      {3, 5, 4}, {5, 5, 5},  {7, 5, 7},  // the first launch allows 8 while "maxlife" is 5
      {2, 0, 2}, {2, -3, 2},             // an absurd maximum gives nothing and takes nothing
      {0, 8, 1},
  };
  for (const Case& c : cases) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kLife, c.life);
    settings::write(settings::kMaxLife, c.maxLife);
    settings::write(settings::kUserConjianLife, 4);
    ASSERT_NE(openWon(g, 7, 0, 100), nullptr);  // with 0 stars too
    EXPECT_EQ(stored(settings::kLife), c.want) << c.life << " of " << c.maxLife;
    // This counter rises from 4 to 5 in every row, also in those where kLife gains nothing.
    EXPECT_EQ(stored(settings::kUserConjianLife), 5);
  }
}

TEST(WonRecord, OnceALevelHoweverOftenItIsAskedFor) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  settings::write(settings::kLife, 2);
  ASSERT_NE(openWon(g, 7, 2, 5000), nullptr);
  EXPECT_EQ(g.board()->phase(), KernelGame::LevelPhase::Ended);
  // The second win is better on purpose: had it been recorded, the stored stars would be 3 and not
  // 2.
  EXPECT_EQ(openWon(g, 7, 3, 9000), nullptr);  // the level has ended
  // A failure is refused after a win as well, so the two endings of a level exclude each other.
  EXPECT_EQ(flow::openLevelFailed(g.scene(), flow::place::kLevelFailed), nullptr);
  EXPECT_EQ(stored(settings::kLife), 3);
  EXPECT_EQ(stored(settings::levelStar(7)), 2);
  EXPECT_EQ(SDKUtil::getInstance()->winDialogCount, 1);
  EXPECT_TRUE(SDKUtil::getInstance()->successAdPending);
  // Two calls were made but one request is counted: the refused call must not show up as an opened
  // dialog.
  EXPECT_EQ(EndGame::requested("InterFaceEndGame"), 1);
  EXPECT_TRUE(g.sentEvent("finish_level", "7"));
}

// ---- What it shows ------------------------------------------------------------------------
TEST(WonDialog, TheStarsWonFallOntoTheirPlacesAndSparkle) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  // A highest level of 8 is past the first levels, so the close button is shown and the guiding
  // hand is not.
  settings::write(settings::kMaxLevel, 8);
  InterFaceEndGame* d = openWon(g, 7, 2, 5000);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getParent(), g.board());
  EXPECT_EQ(d->getLocalZOrder(), 1111112);
  EXPECT_EQ(d->getName(), "InterFaceEndGame");
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(d->m_goldStars[i], nullptr);
    // With 2 stars won, the first two gold stars are opaque and the third is fully transparent.
    EXPECT_EQ(d->m_goldStars[i]->getOpacity(), i < 2 ? 255 : 0) << i;
  }
  // The grey stars mark the places where the gold ones land, so they give the target positions.
  const engine::Vec2 leftPlace = d->m_greyStars[0]->getPosition();
  g.harness().advance(0.69);
  // At 0.69 s the left star is still more than 500 units above its place.
  EXPECT_GT(d->m_goldStars[0]->getPosition().y, leftPlace.y + 500);
  EXPECT_EQ(g.effects("pingStar.mp3"), 0);
  g.harness().advance(0.22);  // 0.91 s: the left star has landed, the middle one is falling
  EXPECT_EQ(d->m_goldStars[0]->getPosition(), leftPlace);
  EXPECT_NE(d->m_goldStars[1]->getPosition(), d->m_greyStars[1]->getPosition());
  EXPECT_EQ(g.effects("pingStar.mp3"), 1);
  EXPECT_NE(g.picture("btn/xx_1.png"), nullptr);  // the sparkle
  g.harness().advance(1.0);
  // At 1.91 s the middle star has landed too. Positions are compared exactly, so a star has to end
  // on its place and not merely near it.
  EXPECT_EQ(d->m_goldStars[1]->getPosition(), d->m_greyStars[1]->getPosition());
  EXPECT_NE(d->m_goldStars[2]->getPosition(), d->m_greyStars[2]->getPosition());  // not won
  // Still one sound although two stars are down: the second landing adds none.
  EXPECT_EQ(g.effects("pingStar.mp3"), 1);
  EXPECT_EQ(g.picture("btn/xx_6.png"), nullptr);  // the sparkles are gone
  // The score and the level on the panel; the close button; no hand from level 5 on.
  EXPECT_NE(g.picture("btn/role01.png"), nullptr);
  EXPECT_TRUE(d->m_closeButton->isVisible());
  EXPECT_FALSE(d->m_shareButton->isVisible());
  EXPECT_EQ(end_test::findArmature(d, "NewAnimation"), nullptr);
}

TEST(WonDialog, TheFirstLevelsShowTheHandOnContinueAndNoClose) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  InterFaceEndGame* d = openWon(g, 1, 1, 800);  // a fresh store: "maxlevel" 1
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->m_closeButton->isVisible());
  engine::Armature* hand = end_test::findArmature(d, "NewAnimation");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->getAnimation()->getCurrentMovementIndex(), 1);
}

TEST(WonDialog, ContinueCanBeTouchedFromOnePointTwoSeconds) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  InterFaceEndGame* d = openWon(g, 7, 1, 800);
  ASSERT_NE(d, nullptr);
  engine::MenuItemImage* button = d->m_continueButton;
  // Three moments are checked: at 1.05 s the button is disabled with scale 0, at 1.25 s it is
  // enabled, and at 1.6 s it has reached its full size.
  g.harness().advance(1.05);  // the panel is in place, the button not yet
  // Taken while the button is still at scale 0. Its centre does not move as it grows, so the same
  // point serves for the early tap and for the later one that must work.
  const engine::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->getScale(), 0.f);
  g.harness().tap(at);
  // The early tap is dropped, not remembered: no hub request may follow from it.
  EXPECT_EQ(EndGame::hubRequest(), "<none>");
  g.harness().advance(0.2);
  EXPECT_TRUE(button->isEnabled());
  g.harness().advance(0.35);
  EXPECT_EQ(button->getScale(), 1.f);
  g.harness().tap(at);
  EXPECT_EQ(EndGame::hubRequest(), "next level 8, pop");
}

TEST(WonDialog, ContinueCloseAndBackChooseTheHubsNextLevel) {
  // The hub goes to the level after the one won, up to 120: 119 leads to 120, and 120 stays at
  // 120. Only Continue adds the pop, and only when there is a further level, so on 120 all three
  // ways give the same request.
  struct Case {
    int level;
    const char* how;
    const char* hub;
  } cases[] = {
      {7, "continue", "next level 8, pop"}, {7, "close", "next level 8"},
      {7, "back", "next level 8"},          {119, "continue", "next level 120, pop"},
      {119, "close", "next level 120"},     {119, "back", "next level 120"},
      {120, "continue", "next level 120"},  {120, "close", "next level 120"},
      {120, "back", "next level 120"},
  };
  for (const Case& c : cases) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kMaxLevel, 8);
    InterFaceEndGame* d = openWon(g, c.level, 2, 5000);
    ASSERT_NE(d, nullptr);
    // The buttons are still read after the choice, when the scene may have let go of the dialog;
    // this reference keeps it alive until then.
    const engine::Ptr<InterFaceEndGame> keep(d);  // the hub replaces the scene under it
    const std::string how = c.how;
    if (how == "back") {
      g.harness().advance(0.5);  // Back is Close at any moment, also before Continue
      const engine::Ptr<GameScene> game(g.scene());  // the hub replaces it
      // Back must reach the dialog alone, so the flag is compared with its value before the key
      // and not with a fixed one.
      const bool settingOpen = game->m_settingOpen;
      g.harness().pressBack();
      EXPECT_EQ(game->m_settingOpen, settingOpen) << "the settings bar heard the key";
    } else {
      // By 1.6 s Continue is enabled and at full size, so the tap finds it.
      g.harness().advance(1.6);
      g.tap(how == "continue" ? static_cast<engine::Node*>(d->m_continueButton)
                              : static_cast<engine::Node*>(d->m_closeButton));
    }
    EXPECT_EQ(EndGame::hubRequest(), c.hub) << c.level << " " << c.how;
    EXPECT_EQ(g.effects("Btn_click.mp3"), 1) << c.level << " " << c.how;
    // The first tap settles it: nothing else answers any more.
    EXPECT_FALSE(d->m_continueButton->isEnabled());
    EXPECT_FALSE(d->m_closeButton->isEnabled());
    // A further Back after the choice must not ask for the hub again, which the count below shows.
    g.harness().pressBack();
    int hubs = 0;
    for (const flow::Request& r : flow::requests()) hubs += r.screen == "InterFaceScene";
    EXPECT_EQ(hubs, 1) << c.level << " " << c.how;
  }
}

// ---- Interstitials and the gold video ------------------------------------------------------
TEST(WonDialog, EverySecondWonDialogAsksForAnInterstitialFromLevelFive) {
  // Opening the dialog adds one to winDialogCount, and an even result asks: a count of 1 becomes 2
  // and asks, a count of 2 becomes 3 and does not. At a highest level of 4 nothing is asked even
  // when the count is right.
  struct Case {
    int maxLevel, count;  // winDialogCount before this dialog
    bool asked;
  } cases[] = {{5, 0, false}, {5, 1, true}, {5, 2, false}, {4, 1, false}, {30, 3, true}};
  for (const Case& c : cases) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kMaxLevel, c.maxLevel);
    // Set before opening, since the dialog counts itself as it opens.
    SDKUtil::getInstance()->winDialogCount = c.count;
    ASSERT_NE(openWon(g, 7, 1, 800), nullptr);
    // The request is due 2 s after opening; the checks at 1.95 s and 2.05 s lie on either side of
    // it.
    g.harness().advance(1.95);
    EXPECT_TRUE(g.adRequests("Interstitial").empty());
    g.harness().advance(0.1);
    const std::vector<std::string> asked = g.adRequests("Interstitial");
    EXPECT_EQ(asked.size(), c.asked ? 1u : 0u) << c.maxLevel << "/" << c.count;
    // The expectation above does not stop the test, so the list is checked again before its first
    // entry is read.
    if (c.asked && !asked.empty()) {
      EXPECT_EQ(asked[0], "Interstitial_Success_1");
    }
  }
}

TEST(WonDialog, TheGoldVideoIsOfferedOnOddWinsFromLevelFiveSevenTimesInTen) {
  // Here count already includes the current dialog. It has to be odd, the highest level at least
  // 5, and the last two digits of the roll at least 30: 129 gives 29 and is refused, 1030 gives 30
  // and is accepted. Interstitials go with even counts, so one win does not ask for both.
  struct Case {
    int maxLevel, count;
    long roll;
    bool offered;
  } cases[] = {{5, 1, 30, true},  {5, 1, 129, false}, {5, 1, 99, true},
               {5, 2, 50, false}, {4, 1, 50, false},  {120, 3, 1030, true}};
  for (const Case& c : cases)
    EXPECT_EQ(InterFaceEndGame::offersVideo(c.maxLevel, c.count, c.roll), c.offered)
        << c.maxLevel << " " << c.count << " " << c.roll;

  // In the dialog: asked for 1.4 s after it opened, for the coin placement, when the draw
  // says so.
  for (bool lucky : {true, false}) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kMaxLevel, 6);
    ASSERT_NE(openWon(g, 7, 1, 800), nullptr);
    // 1.35 s is just before the draw at 1.4 s, which leaves time to set the random seed for it.
    g.harness().advance(1.35);
    EXPECT_TRUE(g.adRequests("Reward").empty());
    // The loop tries seeds until the first number drawn gives the wanted answer, for example a
    // remainder of 30 or more for the lucky pass.
    long seed = 1;
    for (;; ++seed) {  // a seed whose next draw offers the video (or does not)
      srand48(seed);
      if ((lrand48() % 100 >= 30) == lucky) break;
    }
    // The search used up the number it looked at, so the seed is set again and the dialog draws
    // that same number. This holds only as long as nothing else calls lrand48() before the dialog
    // does.
    srand48(seed);
    g.harness().advance(0.1);
    EXPECT_EQ(g.adRequests("Reward").size(), lucky ? 1u : 0u);
    if (lucky) {
      EXPECT_EQ(g.adRequests("Reward"), std::vector<std::string>{"Video_Coin"});
    }
  }
}

TEST(WonDialog, AnAvailableVideoShowsItsDarkPanelAndGivesFiveGold) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  settings::write(settings::kMaxLevel, 6);
  InterFaceEndGame* d = openWon(g, 7, 1, 800);
  ASSERT_NE(d, nullptr);
  g.harness().advance(1.6);
  // The test asks for itself, so the panel does not depend on the random draw the dialog makes at
  // 1.4 s.
  SDKUtil::getInstance()->hasVideo(d, &InterFaceEndGame::hasVideo);
  EndGame::answerReward(1);
  engine::Node* dark = d->getChildByTag(InterFaceEndGame::kVideoPanelTag);
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ(dark->getLocalZOrder(), 100);
  ASSERT_NE(d->m_videoButton, nullptr);
  g.harness().advance(0.25);
  // The panel fades in to 150 of 255, so the won dialog still shows through it.
  EXPECT_EQ(dark->getOpacity(), 150);
  const engine::Size vs = level_end::visibleSize();
  EXPECT_EQ(d->m_videoButton->getPosition(), engine::Vec2(vs.width / 2, vs.height / 2));
  EndGame::answerReward(1);  // a second answer shows nothing more
  int darkPanels = 0;
  for (const auto& c : d->getChildren()) darkPanels += c->getTag() == 999;
  EXPECT_EQ(darkPanels, 1);

  // A tap beside the button puts the offer aside.
  g.harness().tap(engine::Vec2(vs.width / 2, vs.height - 60));
  // The dark panel goes at once, while the button stays and slides down to y 140 within 0.55 s, so
  // the offer can still be taken.
  EXPECT_EQ(d->getChildByTag(999), nullptr);
  g.harness().advance(0.55);
  EXPECT_EQ(d->m_videoButton->getPosition(), engine::Vec2(vs.width / 2, 140));
  EXPECT_EQ(EndGame::hubRequest(), "<none>");  // the tap went to the panel, not the dialog

  // The video, watched to the end; the answer comes twice.
  const int gold = GoldPropSystem::getInstance()->goldNumber;
  // Tapped at its new place, the button asks for the video; the gold has to wait for the answer.
  g.tap(d->m_videoButton);
  EXPECT_EQ(g.adRequests("Video"), std::vector<std::string>{"Video_Coin"});
  EndGame::answerVideo(1);
  EndGame::answerVideo(1);
  EXPECT_TRUE(d->m_videoWatched);
  // Opening the dialog set this flag; a watched video clears it.
  EXPECT_FALSE(SDKUtil::getInstance()->successAdPending);
  EXPECT_FALSE(d->m_videoButton->isVisible());
  EXPECT_EQ(g.effects("AddGold.mp3"), 1);
  g.harness().advance(0.75);
  // The gold is added when the coin arrives, not with the answer: still unchanged at 0.75 s, there
  // at 0.85 s.
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold);  // the coin is still flying
  g.harness().advance(0.1);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
  // The amount is written to the settings together with the count in memory.
  EXPECT_EQ(stored(settings::kUserGoldNumber), gold + 5);
  EXPECT_TRUE(g.sentEvent("bonus", "coin_video_win, 1, 5"));
  // Two more seconds give a second coin, started by the repeated answer, time to land; the gold
  // must still have grown by just 5.
  g.harness().advance(2);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
}

TEST(WonDialog, NoVideoOnAnyOtherAnswer) {
  // 0 and 2 are sent as answer codes, but -1 is only this test's mark for an answer that cannot be
  // read.
  for (int code : {0, -1, 2}) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    InterFaceEndGame* d = openWon(g, 7, 1, 800);
    ASSERT_NE(d, nullptr);
    SDKUtil::getInstance()->hasVideo(d, &InterFaceEndGame::hasVideo);
    if (code == -1)
      EndGame::answerUnreadableReward();
    else
      EndGame::answerReward(code);
    EXPECT_EQ(d->getChildByTag(999), nullptr) << code;
    EXPECT_EQ(d->m_videoButton, nullptr) << code;
  }
}

TEST(WonDialog, LeavingWhileTheCoinFliesGivesTheGoldAtOnce) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  InterFaceEndGame* d = openWon(g, 7, 1, 800);
  ASSERT_NE(d, nullptr);
  const engine::Ptr<InterFaceEndGame> keep(d);  // the hub replaces the scene under it
  const int gold = GoldPropSystem::getInstance()->goldNumber;
  // Called directly, as if a video had just been watched, to start the coin without going through
  // the offer.
  d->videoResult();
  // 0.2 s is well short of the coin's flight of about 0.8 s, so the gold has not been added when
  // Back is pressed.
  g.harness().advance(0.2);
  g.harness().pressBack();
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
  // Long enough for the coin to have landed: gold given on leaving must not be given a second time
  // by the flight.
  g.harness().advance(1.0);
  d->videoResult();  // a late second answer
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
}

TEST(WonDialog, AnAnswerAfterTheDialogWentGrantsNothing) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  InterFaceEndGame* d = openWon(g, 7, 1, 800);
  ASSERT_NE(d, nullptr);
  // The request is made for this dialog and its videoResult method, which must not be called once
  // the dialog is gone.
  SDKUtil::getInstance()->playVideo(d, &InterFaceEndGame::videoResult, Video_Coin);
  const int gold = GoldPropSystem::getInstance()->goldNumber;
  // No reference is kept here, unlike in the test above, so removal can destroy the dialog; d must
  // not be used from here on.
  d->removeFromParent();
  g.harness().step();
  EndGame::answerVideo(1);
  g.harness().advance(1.0);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold);
}

// ---- Before it: the banner and the celebration ---------------------------------------------
TEST(LevelEndLayers, TheBannerGoesAfterOneSecondAndStartsTheWinSequence) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  engine::Node* banner = flow::openLevelComplete(g.board(), flow::place::kLevelComplete);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->getLocalZOrder(), 1111111);
  EXPECT_EQ(g.effects("LevelComplete.mp3"), 1);
  EXPECT_NE(g.picture("win/rewardTimeWord.png"), nullptr);
  // The banner lasts 1 s, so 0.98 s finds it still there and the 0.05 s after that finds it gone.
  g.harness().advance(0.98);
  // Checked before the banner goes, so that the false found below can be put down to the
  // hand-over.
  EXPECT_TRUE(g.scene()->m_menuEnabled);
  EXPECT_NE(g.picture("win/rewardTimeWord.png"), nullptr);
  g.harness().advance(0.05);
  EXPECT_EQ(g.picture("win/rewardTimeWord.png"), nullptr);
  EXPECT_EQ(g.dialog("LevelComplete"), nullptr);
  EXPECT_FALSE(g.scene()->m_menuEnabled);  // GameScene::MasjingAction ran
}

TEST(LevelEndLayers, TheCelebrationHandsOverAfterOneAndAHalfSeconds) {
  // Levels 10, 15, 20 ... show the rate dialog first while "comment" is false.
  struct Case {
    int level;
    bool comment;
    // Whether the rate dialog is expected. Level 5 is a multiple of five but does not ask, since
    // the rule starts at 10; 12 shows that levels in between do not ask either, and once comment
    // is true none does.
    bool rate;
  } cases[] = {{5, false, false}, {10, false, true}, {12, false, false}, {15, false, true},
               {20, false, true}, {5, true, false},  {10, true, false},  {12, true, false},
               {15, true, false}, {20, true, false}};
  for (const Case& c : cases) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kComment, c.comment);
    // Takes only the level and reads the setting itself, so the setting has to be written first.
    EXPECT_EQ(YouAreSoCool::asksForRating(c.level), c.rate) << c.level << " " << c.comment;
    engine::Node* party =
        flow::openCelebration(g.board(), c.level, 4321, 2, flow::place::kCelebration);
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(g.effects("YouAreSoCool.mp3"), 1);
    g.harness().advance(1.48);
    // At 1.48 s neither dialog has been requested; the 0.05 s below crosses the 1.5 s mark.
    EXPECT_EQ(EndGame::requested("InterFaceEndGame") + EndGame::requested("CommentDialog"), 0);
    // The music may have been stopped before, so the stops are counted just ahead of the hand-over
    // and have to grow across it.
    const size_t stops = g.fixture().audio().count(engine::AudioEvent::StopMusic, "");
    g.harness().advance(0.05);
    EXPECT_EQ(g.dialog("YouAreSoCool"), nullptr);
    EXPECT_GT(g.fixture().audio().count(engine::AudioEvent::StopMusic, ""), stops);
    const flow::Request& last = flow::requests().back();
    EXPECT_EQ(last.screen, c.rate ? "CommentDialog" : "InterFaceEndGame") << c.level;
    EXPECT_EQ(last.parent, "KernelGame");
    // Both dialogs open on the board at the same depth when the celebration is what opens them.
    EXPECT_EQ(last.z, 1111112);
    EXPECT_TRUE(last.opened);
    // The victory sound belongs to the won dialog, so it stays silent while the rate dialog is in
    // between.
    EXPECT_EQ(g.effects("Victory.mp3"), c.rate ? 0 : 1) << c.level;
  }
}
