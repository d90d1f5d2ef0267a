// The possible-move search, the idle hint, the reshuffle and the item target highlights.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/app/game_scene.h"
#include "game/board/obstacle_box.h"
#include "tools/bot/touch_play.h"
#include "game/scenes/swallow_layer.h"
#include "tests/board_score/score_fixture.h"

using score_test::at;
using score_test::guideShown;
using score_test::highlighted;
using score_test::hintWobbling;
using score_test::ScoreBoard;

namespace {
std::vector<int> codesOnBoard() {
  std::vector<int> codes;
  for (int r = 0; r < KernelGame::Row_InMap; ++r)
    for (int c = 0; c < KernelGame::Col_InMap; ++c)
      if (PepperBox* p = at(r, c)) codes.push_back(p->m_code);
  std::sort(codes.begin(), codes.end());
  return codes;
}

SwallowLayer* reshuffleLayer(GameScene* scene) {
  for (const auto& child : scene->getChildren())
    if (auto* layer = dynamic_cast<SwallowLayer*>(child.get())) return layer;
  return nullptr;
}
}  // namespace

// One board per case. The kinds are laid again after the scene is up, since a dead board is
// reshuffled as soon as its game scene is built.
TEST(Search, FindsTheMovesOneSwapCanMake) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    bool dead;
  };
  const std::vector<Case> cases = {
      {"X X _ X: the third X swaps into the gap", {"01 01 21 01"}, false},
      {"X _ X _: nothing lines up", {"01 21 01 21"}, true},
      {"X _ X with an X above the gap", {"31 01 41", "01 21 01"}, false},
      {"the X above the gap is chained: it cannot move", {"31 01/86 41", "01 21 01"}, true},
      {"the X above the gap is under a cover 87..99: a swap cannot move it",
       {"31 01/90 41", "01 21 01"},
       true},
      {"the X beside a covered gap steps in from free cells", {"31 01 41", "01 21/90 01"}, true},
      {"a chained vegetable can be one of the pair", {"01 01/86 21 01"}, false},
      {"a chained vegetable cannot be the one swapped in", {"01 01 21 01/86"}, true},
      {"a covered vegetable cannot be the one swapped in", {"01 01 21 01/90"}, true},
      {"a covered vegetable can be one of the pair", {"01 01/90 21 01"}, false},
      {"the gap under ice cannot take the swap", {"01 01 21/71 01"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreBoard b(c.rows);
    ASSERT_TRUE(b.ok());
    b.relay(c.rows);
    EXPECT_EQ(b.board()->validationBoxs(), c.dead);
  }
}

TEST(Search, TheHintWobblesThePairAndTheThirdVegetable) {
  ScoreBoard b({"01 01 21 01"});
  ASSERT_TRUE(b.ok());
  b.board()->update_Showtip(0);
  for (int col : {0, 1, 3}) {
    EXPECT_TRUE(hintWobbling(0, col)) << col;
    EXPECT_TRUE(guideShown(0, col)) << col;
  }
  EXPECT_FALSE(hintWobbling(0, 2));
  EXPECT_FALSE(guideShown(0, 2));
  // The pair settles after 3.3 s, the third vegetable after 3.9 s; each hides its cell.
  b.harness().advance(3.35);
  EXPECT_FALSE(guideShown(0, 0));
  EXPECT_FALSE(guideShown(0, 1));
  EXPECT_TRUE(guideShown(0, 3));
  b.harness().advance(0.6);
  EXPECT_FALSE(guideShown(0, 3));
  EXPECT_FLOAT_EQ(at(0, 3)->getRotation(), 0.f);
  EXPECT_FLOAT_EQ(at(0, 3)->getScale(), 1.f);
}

TEST(Search, TheMiddleHintWobblesTheMoverAndBothNeighbours) {
  ScoreBoard b({"31 01 41", "01 21 01"});
  ASSERT_TRUE(b.ok());
  b.board()->update_Showtip(0);
  EXPECT_TRUE(hintWobbling(1, 1));
  EXPECT_TRUE(hintWobbling(0, 0));
  EXPECT_TRUE(hintWobbling(0, 2));
  EXPECT_FALSE(hintWobbling(0, 1));
}

TEST(Search, TheIdleHintComesEverySixSecondsFromTheStart) {
  ScoreBoard b({"01 01 21 01"});
  ASSERT_TRUE(b.ok());
  b.harness().advance(5.9);
  EXPECT_FALSE(hintWobbling(0, 0));
  b.harness().advance(0.2);
  EXPECT_TRUE(hintWobbling(0, 0));
}

TEST(Reshuffle, ShufflesFreeCellsBehindATransparentLayerThatTakesEveryTouch) {
  ScoreBoard b({"01 01 21 01", "31/86 41 /68 11", "11 21 31 41"});
  ASSERT_TRUE(b.ok());
  const std::vector<int> before = codesOnBoard();
  const int chained = at(1, 0)->m_code;
  const int switches = b.effects("switch.mp3");
  const int clicks = b.effects("Btn_click.mp3");

  b.board()->ReSetPeppers();
  EXPECT_EQ(b.effects("switch.mp3"), switches + 1);
  EXPECT_EQ(codesOnBoard(), before);     // kinds and grades stay
  EXPECT_EQ(at(1, 0)->m_code, chained);  // the chained vegetable stays put
  EXPECT_EQ(score_test::at(1, 2), nullptr);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (PepperBox* p = at(r, c)) {
        EXPECT_EQ(p->m_row, r);
        EXPECT_EQ(p->m_col, c);
      }
  engine::Ptr<SwallowLayer> layer(reshuffleLayer(b.scene()));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getLocalZOrder(), 100);
  EXPECT_EQ(layer->getOpacity(), 0);
  b.harness().touchDown(KernelGame::getPoint(0, 0));
  b.harness().touchUp(KernelGame::getPoint(0, 0));
  EXPECT_EQ(b.effects("Btn_click.mp3"), clicks);  // the board never heard it

  b.harness().advance(0.55);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (PepperBox* p = at(r, c)) {
        EXPECT_TRUE(p->getPosition().fuzzyEquals(KernelGame::getPoint(r, c), 1e-3f));
      }
  b.harness().advance(0.35);
  EXPECT_EQ(layer->getParent(), nullptr);  // gone after 0.9 s
}

// Two vegetables can never make a line: the board is reshuffled while it stays dead, gets
// fresh vegetables, and is then left as it is instead of reshuffling for ever.
TEST(Reshuffle, ABoardThatCanNeverMoveStopsReshuffling) {
  ScoreBoard b({"01 11"});
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b.board()->m_reshuffleCount, 1);  // the game scene found it dead
  b.harness().advance(0.85);
  EXPECT_EQ(b.board()->m_reshuffleCount, 2);  // and the first reshuffle left it dead
  b.harness().advance(10);
  const int rounds = KernelGame::kShuffleRounds + KernelGame::kFreshRounds;
  EXPECT_EQ(b.board()->m_reshuffleCount, rounds);
  b.harness().advance(5);
  EXPECT_EQ(b.board()->m_reshuffleCount, rounds);
  EXPECT_EQ(codesOnBoard().size(), 2u);
  EXPECT_TRUE(KernelGame::ControlTouch);
  const int clicks = b.effects("Btn_click.mp3");
  b.harness().touchDown(KernelGame::getPoint(0, 0));  // no layer is left in the way
  b.harness().touchUp(KernelGame::getPoint(0, 0));
  EXPECT_EQ(b.effects("Btn_click.mp3"), clicks + 1);
}

// Six kinds on six cells can never line up however they are shuffled; the fresh vegetables of
// a one-kind level can, and their lines are merged right away.
TEST(Reshuffle, FreshVegetablesThatLineUpAreMerged) {
  // The catalogue refuses a level of fewer than three kinds; the weights are narrowed to one
  // kind once the board is there, before the reshuffle draws its fresh vegetables.
  ScoreBoard b({"01 11 21", "31 41 51"}, score_test::endlessEntry());
  ASSERT_TRUE(b.ok());
  static const int oneKind[6] = {50, 0, 0, 0, 0, 0};
  KernelGame::Probabity_type = oneKind;
  b.harness().advance(0.8 * KernelGame::kShuffleRounds + 0.05);
  EXPECT_EQ(b.board()->m_reshuffleCount, KernelGame::kShuffleRounds + 1);
  EXPECT_EQ(codesOnBoard(), (std::vector<int>(6, 1)));
  b.harness().advance(0.8);
  EXPECT_EQ(b.board()->m_reshuffleCount, KernelGame::kShuffleRounds + 1);
  EXPECT_FALSE(KernelGame::ControlTouch);  // the merge holds the board until it is at rest
}

TEST(TipEffects, HighlightTheItemTarget) {
  ScoreBoard b({"41 41 51 41", "01 11 01/90 31", "21 /68 01 51"});
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  ObstacleBox* stone = KernelGame::getObstacleItem(0, 1);
  ObstacleBox* cover = KernelGame::getObstacleItem(1, 2);
  auto lit = [](std::initializer_list<std::pair<int, int>> cells) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) {
        const bool want =
            std::find(cells.begin(), cells.end(), std::make_pair(r, c)) != cells.end();
        EXPECT_EQ(highlighted(at(r, c)), want) << r << "," << c;
      }
  };

  // Any mode but 0 and 3: every vegetable of the kind on a free cell.
  k->ShowTip_Eff(KernelGame::getPoint(1, 0), 2);
  lit({{1, 0}, {0, 2}});
  // Outside every box: nothing changes.
  k->ShowTip_Eff(engine::Vec2(-500, -500), 0);
  k->ShowTip_Eff(engine::Vec2(-500, -500), 3);
  lit({{1, 0}, {0, 2}});
  // Mode 3: the touched vegetable only.
  k->ShowTip_Eff(KernelGame::getPoint(1, 1), 3);
  lit({{1, 1}});
  // Mode 0: an obstacle first, then the vegetable under it; a lone stone counts too.
  k->ShowTip_Eff(KernelGame::getPoint(1, 2), 0);
  EXPECT_TRUE(highlighted(cover));
  lit({});
  k->ShowTip_Eff(KernelGame::getPoint(1, 2), 0);
  EXPECT_TRUE(highlighted(cover));
  lit({{1, 2}});
  k->ShowTip_Eff(KernelGame::getPoint(0, 1), 0);
  EXPECT_TRUE(highlighted(stone));
  EXPECT_FALSE(highlighted(cover));
  lit({});
  // A lone stone is not a target for the other items.
  k->ShowTip_Eff(KernelGame::getPoint(0, 1), 3);
  EXPECT_TRUE(highlighted(stone));
  k->ShowTip_Eff(engine::Vec2(-1, -1), -1);
  EXPECT_FALSE(highlighted(stone));
  lit({});
}

// A reshuffle can leave lines that cross at a vegetable under a cover (87..99): every end
// defers to the covered junction, which is never a centre, so no merge starts. The board
// must not be locked waiting for a refill that nobody schedules.
TEST(Reshuffle, LinesNoMergeCanTakeLeaveTheBoardToThePlayer) {
  ScoreBoard b({"21 21 41 21 11", "31 41 01 21 51", "21 01 01/90 01 41", "41 51 01 31 21",
                "51 11 31 41 31"});
  ASSERT_TRUE(b.ok());
  ASSERT_TRUE(b.board()->ValidationAll(false));  // the plus around the covered junction
  ASSERT_FALSE(b.board()->validationBoxs());     // and a move elsewhere
  KernelGame::ControlTouch = true;               // as the rest decision hands it over
  b.board()->examineReshuffle();
  EXPECT_TRUE(KernelGame::ControlTouch);
  b.harness().advance(3.0);
  EXPECT_TRUE(KernelGame::ControlTouch);
}

// A reshuffle allows touches but its layer takes them: the board is not at rest for a
// player (or a tool driving the touch handlers) until it has been examined and the layer
// is gone.
TEST(Reshuffle, TheBoardIsNotAtRestUntilTheReshuffleIsOver) {
  ScoreBoard b({"01 01 21 01", "31 41 51 11", "11 21 31 41"});
  ASSERT_TRUE(b.ok());
  b.harness().advance(5.0);
  KernelGame::ControlTouch = true;
  ASSERT_TRUE(touch_play::atRest());
  b.board()->ReSetPeppers();
  EXPECT_TRUE(KernelGame::ControlTouch);
  EXPECT_TRUE(b.board()->isReshuffling());
  EXPECT_FALSE(touch_play::atRest());
  b.harness().advance(0.85);  // examined, the layer still up
  EXPECT_TRUE(b.board()->isReshuffling());
  // However many rounds it takes and whatever it merges, it ends and the board is at rest.
  EXPECT_TRUE(b.harness().advanceUntil([&b] { return !b.board()->isReshuffling(); }, 30.0));
  EXPECT_TRUE(b.harness().advanceUntil([] { return touch_play::atRest(); }, 30.0));
  EXPECT_FALSE(b.board()->isReshuffling());
}
