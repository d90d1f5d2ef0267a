// Whole level ends as a player plays them: a swap through the touch handlers, then the
// layers the board opens, up to the hub.
#include <gtest/gtest.h>

#include <functional>

#include "engine/runtime/director.h"
#include "game/progress/gold_prop_system.h"
#include "game/scenes/inter_face_end_game.h"
#include "tests/scenes/screen_edges.h"
#include "tests/scenes_end/end_fixture.h"
#include "tools/bot/touch_play.h"

using end_test::EndGame;

namespace {

// Swapping the top right 11 down makes a line of three 01: it collects two tomatoes.
void winningSwap(EndGame& g) { touch_play::dragCell(g.harness(), 2, 2, 's'); }

InterFaceEndGame* waitForWonDialog(EndGame& g) {
  g.harness().advanceUntil([&] { return g.dialog("InterFaceEndGame") != nullptr; }, 60);
  return dynamic_cast<InterFaceEndGame*>(g.dialog("InterFaceEndGame"));
}

}  // namespace

TEST(LevelEndFlow, WinningOnTheLastMoveGoesFromTheCelebrationToTheHub) {
  EndGame g(end_test::kBoard, end_test::collectEntry("0:2", "1"));
  ASSERT_TRUE(g.ok());
  settings::write(settings::kLife, 4);
  winningSwap(g);
  InterFaceEndGame* won = waitForWonDialog(g);
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(EndGame::requested("LevelComplete"), 0);  // no banner on the last move
  EXPECT_EQ(EndGame::requested("YouAreSoCool"), 1);
  EXPECT_STREQ(g.board()->levelStateName(), "ended");
  EXPECT_TRUE(g.board()->isLevelWon());
  const int stars = KernelGame::GetStarNumber;
  EXPECT_EQ(won->m_stars, stars);
  EXPECT_EQ(won->m_score, KernelGame::Game_Score);
  EXPECT_EQ(settings::read(settings::levelStar(1)), stars);
  EXPECT_EQ(settings::read(settings::kStar), stars);
  EXPECT_EQ(settings::read(settings::levelScore(1)), KernelGame::Game_Score);
  EXPECT_EQ(settings::read(settings::kUserConjianLife), 1);
  EXPECT_EQ(settings::read(settings::kLife), 5);
  g.harness().advance(1.6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(won->m_goldStars[i]->getOpacity(), i < stars ? 255 : 0);
  g.tapPicture("btn/contitnue.png");
  EXPECT_EQ(EndGame::hubRequest(), "next level 2, pop");
}

TEST(LevelEndFlow, WinningWithAMoveLeftShowsTheBannerFirst) {
  EndGame g(end_test::kBoard, end_test::collectEntry("0:2", "2"));
  ASSERT_TRUE(g.ok());
  winningSwap(g);
  ASSERT_TRUE(g.harness().advanceUntil([&] { return g.dialog("LevelComplete") != nullptr; }, 10));
  EXPECT_NE(g.picture("win/rewardTimeWord.png"), nullptr);
  ASSERT_NE(waitForWonDialog(g), nullptr);
  EXPECT_EQ(KernelGame::Game_Moves, 0);  // the move left went into the bonus
  const std::vector<flow::Request>& all = flow::requests();
  std::vector<std::string> order;
  for (const flow::Request& r : all)
    if (r.screen != "InterFaceScene") order.push_back(r.screen);
  EXPECT_EQ(order, (std::vector<std::string>{"LevelComplete", "YouAreSoCool", "InterFaceEndGame"}));
}

TEST(LevelEndFlow, OutOfMovesWithFortyGoldBuysFiveMovesAndPlayGoesOn) {
  for (int gold : {40, 39}) {
    EndGame g(end_test::kBoard, end_test::collectEntry("0:99", "1"));
    ASSERT_TRUE(g.ok());
    GoldPropSystem::getInstance()->goldNumber = gold;
    winningSwap(g);  // the only move: a line, but the target is far away
    ASSERT_TRUE(g.harness().advanceUntil([&] { return g.dialog("OutOfMove") != nullptr; }, 30));
    g.harness().advance(0.3);
    g.tapPicture("5moves01.png");
    if (gold == 40) {
      EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, 0);
      EXPECT_EQ(KernelGame::Game_Moves, 5);
      EXPECT_EQ(g.dialog("OutOfMove"), nullptr);
      EXPECT_TRUE(KernelGame::ControlTouch);
      // The player swaps again and the board hears it (the refilled board laid out anew).
      const int swaps = g.board()->m_swapsAccepted;
      const int codes[3][3] = {{41, 51, 21}, {21, 31, 01}, {01, 01, 11}};  // bottom row first
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          PepperBox* p = KernelGame::getPepperItem(r, c);
          ASSERT_NE(p, nullptr);
          p->m_code = codes[r][c];
          p->m_grade = 1;
        }
      winningSwap(g);
      g.harness().advanceUntil([] { return touch_play::atRest(); }, 30);
      KernelGame* board = g.board();
      EXPECT_GT(board->m_swapsAccepted, swaps);
    } else {
      EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, 39);
      EXPECT_EQ(KernelGame::Game_Moves, 0);
      EXPECT_NE(g.dialog("OutOfMove"), nullptr);
    }
  }
}

TEST(LevelEndFlow, GivingUpThenRetryGoesBackToTheSameLevel) {
  EndGame g(end_test::kBoard, end_test::collectEntry("0:99", "1"));
  ASSERT_TRUE(g.ok());
  winningSwap(g);
  ASSERT_TRUE(g.harness().advanceUntil([&] { return g.dialog("OutOfMove") != nullptr; }, 30));
  g.harness().advance(0.3);
  g.tapPicture("btn/cancel01.png");
  ASSERT_TRUE(g.harness().advanceUntil([&] { return g.picture("level faild.png") != nullptr; }, 5));
  g.harness().advance(1.1);
  g.tapPicture("btn/retry_01.png");
  EXPECT_EQ(EndGame::hubRequest(), "next level 1, pop");
}

// A 9:19.5 phone shows 591 of the 800 design units across: the level's end dialogs shrink
// until their panels and close buttons show whole.
TEST(LevelEndFlow, OnATallPhoneTheDialogsShowWholeWithTheirCloseButtons) {
  using Open = std::function<engine::Node*(EndGame&)>;
  const struct {
    const char* what;
    Open open;
    const char* panel;
  } dialogs[] = {
      {"offer",
       [](EndGame& g) { return flow::openOutOfMove(g.board(), 1, flow::place::kOutOfMove); },
       "btn/out of moves_BG.png"},
      {"won",
       [](EndGame& g) { return flow::openLevelWon(g.board(), 7, 2, 5000, flow::place::kLevelWon); },
       "btn/BG01.png"},
      {"failed",
       [](EndGame& g) { return flow::openLevelFailed(g.scene(), flow::place::kLevelFailed); },
       "btn/BG01.png"},
      {"rate",
       [](EndGame& g) {
         return flow::openRateDialog(g.board(), 10, 5000, 2, flow::place::kRateDialog);
       },
       "commentWord_01_BG.png"},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.what);
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kMaxLevel, 10);  // past the first levels, which hide some closes
    engine::Director::getInstance()->setFrameSize(1080, 2340);
    ASSERT_LT(engine::Director::getInstance()->getVisibleSize().width, 600);
    engine::Node* dialog = d.open(g);
    ASSERT_NE(dialog, nullptr);
    g.harness().advance(1.5);  // a panel that drops in has landed
    for (const char* picture : {d.panel, "btn/cancel01.png"}) {
      const screen_edges::Count c = screen_edges::picturesOffTheSides(dialog, picture);
      EXPECT_GT(c.shown, 0) << picture;
      EXPECT_EQ(c.off, 0) << picture << " runs off the screen's side";
    }
  }
}
