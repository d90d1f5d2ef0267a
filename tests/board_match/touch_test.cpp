// Touch input and swapping through the game scene's real touch handlers in the headless
// harness: the drag threshold and direction, drags that find no partner, refused swaps,
// the swing-back, the catalyst, the tip board and guide mask, the settings bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/actions.h"
#include "game/board/kernel_game.h"
#include "tests/board_match/match_fixture.h"

using match_test::MatchBoard;

namespace {

engine::Vec2 centre(int row, int col) { return KernelGame::getPoint(row, col); }
int code(int row, int col) { return board_test::pieceAt(row, col); }

// Every piece code of the board, row 0 first (-1 for an empty cell).
std::vector<int> codes() {
  std::vector<int> out;
  for (int r = 0; r < KernelGame::Row_InMap; ++r)
    for (int c = 0; c < KernelGame::Col_InMap; ++c) out.push_back(code(r, c));
  return out;
}

// The code a board of codes() had on a cell.
int codeIn(const std::vector<int>& board, int row, int col) {
  return board[row * KernelGame::Col_InMap + col];
}

int swapSounds(MatchBoard& b) {
  return b.fixture().audio().count(engine::AudioEvent::PlayEffect, "Swap.mp3");
}

// No swap on this board makes a line.
const std::vector<std::string> kNoLines = {"21 31 41", "51 1 11", "31 41 21"};

// Down on the cell's centre and one move by `offset`; the touch stays down.
void press(engine::Harness& h, int row, int col, engine::Vec2 offset) {
  h.touchDown(centre(row, col));
  h.touchMove(centre(row, col) + offset);
}

class TouchSwap : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(b.ok());
    b.startPlaying();
  }
  engine::Harness& h() { return b.harness(); }
  // Down on the cell's centre and one move by `offset`; the touch stays down.
  void press(int row, int col, engine::Vec2 offset) { ::press(h(), row, col, offset); }
  MatchBoard b;
};

}  // namespace

TEST_F(TouchSwap, FifteenUnitsDoNotSwapSixteenDoInTheDominantDirection) {
  struct Case {
    engine::Vec2 offset;
    int toRow, toCol;  // where the dragged vegetable goes; (1, 1) when it stays
  };
  const std::vector<Case> cases = {
      {{15, 0}, 1, 1},      {{15.9f, 0}, 1, 1}, {{16, 0}, 1, 2}, {{-15, 0}, 1, 1},
      {{-16, 0}, 1, 0},     {{1, 15}, 1, 1},    {{1, 16}, 2, 1}, {{1, -16}, 0, 1},
      {{-3, -15}, 1, 1},    {{16, 16}, 2, 1},  // a tie goes vertical
      {{-16, -16}, 0, 1},   {{0.5f, 40}, 1, 1},  // the horizontal offset truncates to 0: the event is ignored
      {{-0.9f, -40}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y);
    b.place(kNoLines);
    PepperBox* dragged = KernelGame::getPepperItem(1, 1);
    press(1, 1, c.offset);
    const bool swapped = c.toRow != 1 || c.toCol != 1;
    EXPECT_EQ(KernelGame::ControlTouch, !swapped);
    EXPECT_EQ(KernelGame::getPepperItem(c.toRow, c.toCol), dragged);
    EXPECT_EQ(dragged->m_row, c.toRow);
    EXPECT_EQ(dragged->m_col, c.toCol);
    h().touchUp(centre(1, 1) + c.offset);
    h().advance(0.6);  // any swing-back is over
    ASSERT_TRUE(KernelGame::ControlTouch);
  }
}

TEST_F(TouchSwap, DragWithoutAPartnerStaysArmed) {
  struct Case {
    const char* name;
    std::vector<std::string> layout;
    int row, col;
    engine::Vec2 blocked;  // a drag past the threshold towards no vegetable
    engine::Vec2 then;     // the same touch goes on to a neighbour
    int toRow, toCol;
  };
  const std::vector<std::string> around = {"21 /68 31", "#  1   .", "41 51  21"};
  const std::vector<Case> cases = {
      {"hole", around, 1, 1, {-20, 1}, {2, -20}, 0, 1},
      {"stone", around, 1, 1, {1, 20}, {2, -20}, 0, 1},
      {"empty cell", around, 1, 1, {20, 1}, {2, -20}, 0, 1},
      {"left edge", {"1 21"}, 0, 0, {-20, 1}, {20, 1}, 0, 1},
      {"bottom edge", {"1 21"}, 0, 0, {1, -20}, {20, 1}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.place(c.layout);
    PepperBox* dragged = KernelGame::getPepperItem(c.row, c.col);
    const std::vector<int> before = codes();
    press(c.row, c.col, c.blocked);
    EXPECT_TRUE(KernelGame::ControlTouch);
    EXPECT_EQ(codes(), before);
    EXPECT_TRUE(b.scene()->m_dragArmed);
    h().touchMove(centre(c.row, c.col) + c.then);
    EXPECT_FALSE(KernelGame::ControlTouch);
    EXPECT_EQ(KernelGame::getPepperItem(c.toRow, c.toCol), dragged);
    h().touchUp(centre(c.row, c.col) + c.then);
    h().advance(0.6);
  }
}

TEST(TouchSwapHeld, SwapsFromOrOntoIceAndChainsAreRefusedButTheCatalystGoesOntoThem) {
  struct Case {
    const char* name;
    std::vector<std::string> layout;
    int row, col;
    engine::Vec2 drag;
    bool goes;
  };
  const std::vector<std::string> held = {"21 31 41", "11/71 1 51/86", "9 21 31"};
  const std::vector<Case> cases = {
      {"onto ice", held, 1, 1, {-20, 1}, false},
      {"onto a chain", held, 1, 1, {20, 1}, false},
      {"from ice", held, 1, 0, {20, 1}, false},
      {"from a chain", held, 1, 2, {-20, 1}, false},
      {"catalyst onto ice", held, 0, 0, {2, 20}, true},
      {"catalyst onto a chain", {"21 31 41", "11/71 1 51/86", "41 21 9"}, 0, 2, {2, 20}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchBoard b;
    ASSERT_TRUE(b.ok());
    b.startPlaying();
    engine::Harness& h = b.harness();
    b.place(c.layout);
    const std::vector<int> before = codes();
    const int moves = KernelGame::Game_Moves;
    press(h, c.row, c.col, c.drag);
    if (!c.goes) {
      EXPECT_TRUE(KernelGame::ControlTouch);
      EXPECT_EQ(codes(), before);
      EXPECT_EQ(KernelGame::Game_Moves, moves);
      EXPECT_EQ(swapSounds(b), 0);
      continue;
    }
    // The catalyst and the held vegetable change places in 0.2 s; then the potion is used
    // on the vegetable's new cell and leaves the board.
    const double t0 = h.time();
    EXPECT_FALSE(KernelGame::ControlTouch);
    EXPECT_EQ(KernelGame::Game_Moves, moves - 1);
    EXPECT_EQ(b.board()->m_swapsAccepted, 1);
    h.advanceUntil([&] { return h.time() >= t0 + 0.2 - 1e-9; }, 1.0);
    // The vegetable came down, one grade up: the potion raises its partner's kind.
    EXPECT_EQ(code(c.row, c.col), codeIn(before, c.row + 1, c.col) + 1);
    EXPECT_EQ(KernelGame::getPepperItem(c.row + 1, c.col), nullptr);  // the catalyst has gone
  }
}

TEST_F(TouchSwap, SwapWithoutALineSwingsBackAfterHalfASecondAndCostsNothing) {
  b.place(kNoLines);
  PepperBox* a = KernelGame::getPepperItem(1, 1);
  PepperBox* other = KernelGame::getPepperItem(1, 2);
  const int moves = KernelGame::Game_Moves;
  press(1, 1, {20, 1});
  const double t0 = h().time();
  ASSERT_FALSE(KernelGame::ControlTouch);
  EXPECT_FALSE(b.board()->isScheduled(KernelGame::kShowtipKey));
  // Half-way (the first frame past 0.24 s): both have reached each other's cells and turned
  // back (by at most a frame's way); the arrays are back at once.
  h().advanceUntil([&] { return h().time() >= t0 + 0.24 - 1e-9; }, 1.0);
  const float frameWay = 78.f * float(h().frameSeconds() / 0.24) + 0.01f;
  EXPECT_LE(a->getPosition().distance(centre(1, 2)), frameWay);
  EXPECT_LE(other->getPosition().distance(centre(1, 1)), frameWay);
  EXPECT_EQ(KernelGame::getPepperItem(1, 1), a);
  EXPECT_EQ(KernelGame::getPepperItem(1, 2), other);
  // Touch comes back when the dragged vegetable is home again, 0.48 s after the start.
  h().advanceUntil([&] { return h().time() + h().frameSeconds() >= t0 + 0.48 - 1e-9; }, 1.0);
  EXPECT_FALSE(KernelGame::ControlTouch);
  h().step();
  EXPECT_TRUE(KernelGame::ControlTouch);
  EXPECT_TRUE(a->getPosition().fuzzyEquals(centre(1, 1), 0.01f));
  EXPECT_TRUE(other->getPosition().fuzzyEquals(centre(1, 2), 0.01f));
  EXPECT_FLOAT_EQ(a->getScale(), 1.0f);
  EXPECT_EQ(a->m_row, 1);
  EXPECT_EQ(a->m_col, 1);
  EXPECT_EQ(KernelGame::Game_Moves, moves);
  EXPECT_EQ(b.board()->m_swapsAccepted, 0);
  EXPECT_EQ(swapSounds(b), 2);
  EXPECT_TRUE(b.board()->isScheduled(KernelGame::kShowtipKey));
  h().touchUp(centre(1, 1) + engine::Vec2(20, 1));

  // The board is the player's again.
  press(1, 1, {1, -20});
  EXPECT_FALSE(KernelGame::ControlTouch);
  EXPECT_EQ(KernelGame::getPepperItem(0, 1), a);
}

TEST(TouchSwapCatalyst, OntoABoosterIsRefusedABombBoosterOntoTheCatalystGoes) {
  struct Case {
    const char* name;
    std::vector<std::string> layout;  // dragged from (0, 0) to the right
    bool goes;
  };
  const std::vector<Case> cases = {
      {"catalyst onto a bomb booster", {"9 17 21"}, false},
      {"catalyst onto a cross booster", {"9 28 21"}, false},
      {"bomb booster onto the catalyst", {"17 9 21"}, true},
      {"cross booster onto the catalyst", {"28 9 21"}, false},
      {"catalyst onto a vegetable", {"9 31 21"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchBoard b;
    ASSERT_TRUE(b.ok());
    b.startPlaying();
    engine::Harness& h = b.harness();
    b.place(c.layout);
    const std::vector<int> before = codes();
    const int moves = KernelGame::Game_Moves;
    press(h, 0, 0, {20, 1});
    EXPECT_EQ(KernelGame::Game_Moves, c.goes ? moves - 1 : moves);
    EXPECT_EQ(KernelGame::ControlTouch, !c.goes);
    if (!c.goes) {
      EXPECT_EQ(codes(), before);
      continue;
    }
    h.advance(0.2);
    const bool catalystDragged = before[0] == 9;
    EXPECT_EQ(code(0, 0), catalystDragged ? before[1] + 1 : -1);  // the potion raised its partner
    EXPECT_EQ(code(0, 1), catalystDragged ? -1 : before[0]);
  }
}

TEST_F(TouchSwap, NoSwapWhileATipBoardIsShownOrOutsideTheGuideStep) {
  b.place(kNoLines);
  // A tip demonstration board on the board.
  engine::Node* tip = engine::Node::create();
  b.board()->addChild(tip, 105, 5551);
  press(1, 1, {20, 1});
  EXPECT_TRUE(KernelGame::ControlTouch);
  EXPECT_EQ(code(1, 1), 1);
  h().touchUp(centre(1, 1) + engine::Vec2(20, 1));
  tip->removeFromParent();

  // A guide step at 103: only vegetables drawn above the mask may move. The two raised to
  // the step's own cells (z 103) are not above it; the move's cells (z 113) are.
  b.board()->m_guideLevel = 103;
  KernelGame::getPepperItem(1, 1)->setLocalZOrder(103);
  KernelGame::getPepperItem(1, 2)->setLocalZOrder(113);
  press(1, 1, {20, 1});
  EXPECT_TRUE(KernelGame::ControlTouch);
  h().touchUp(centre(1, 1) + engine::Vec2(20, 1));
  KernelGame::getPepperItem(1, 1)->setLocalZOrder(113);
  press(1, 1, {20, 1});
  EXPECT_FALSE(KernelGame::ControlTouch);
  EXPECT_EQ(code(1, 2), 1);
}

TEST_F(TouchSwap, SelectionWobblesAndSettlesOnRelease) {
  b.place(kNoLines);
  PepperBox* touched = KernelGame::getPepperItem(1, 1);
  PepperBox* other = KernelGame::getPepperItem(0, 0);
  // The idle hint's wobble on another vegetable stops with the touch.
  auto* hint = engine::RepeatForever::create(engine::RotateBy::create(0.3f, 10.f));
  hint->setTag(222);
  other->runAction(hint);
  h().touchDown(centre(1, 1) + engine::Vec2(30, -30));  // inside the box, off centre
  EXPECT_EQ(b.scene()->m_selectedCell, engine::Vec2(1, 1));
  EXPECT_TRUE(b.scene()->m_dragArmed);
  EXPECT_EQ(other->getActionByTag(222), nullptr);
  h().advance(0.2);
  EXPECT_NEAR(touched->getScale(), 1.3f, 0.02f);
  h().advance(0.2);
  EXPECT_NEAR(touched->getScale(), 1.1f, 0.02f);
  EXPECT_NEAR(other->getRotation(), 0.f, 0.01f);
  EXPECT_GT(std::abs(touched->getRotation()), 0.5f);
  h().touchUp(centre(1, 1));
  EXPECT_FLOAT_EQ(touched->getScale(), 1.0f);
  EXPECT_FLOAT_EQ(touched->getRotation(), 0.f);
  EXPECT_EQ(touched->getNumberOfRunningActions(), 0);
  EXPECT_EQ(b.scene()->m_selectedCell, engine::Vec2(-1, -1));
  EXPECT_EQ(b.scene()->m_targetCell, engine::Vec2(-1, -1));
}

TEST_F(TouchSwap, LockedBoardAndOpenSettingsBarOnlyTakeTheClick) {
  b.place(kNoLines);
  auto clicks = [&] {
    return b.fixture().audio().count(engine::AudioEvent::PlayEffect, "Btn_click.mp3");
  };
  KernelGame::ControlTouch = false;
  press(1, 1, {20, 1});
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(b.scene()->m_selectedCell, engine::Vec2(-1, -1));
  EXPECT_EQ(code(1, 1), 1);
  h().touchUp(centre(1, 1));
  KernelGame::ControlTouch = true;

  // The Back key opens the settings bar; the next touch only closes it.
  h().pressBack();
  ASSERT_TRUE(b.scene()->m_settingOpen);
  press(1, 1, {20, 1});
  EXPECT_FALSE(b.scene()->m_settingOpen);
  EXPECT_TRUE(KernelGame::ControlTouch);
  EXPECT_EQ(code(1, 1), 1);
  h().touchUp(centre(1, 1));
  h().pressBack();
  EXPECT_TRUE(b.scene()->m_settingOpen);
  h().pressBack();
  EXPECT_FALSE(b.scene()->m_settingOpen);
}

// A swap whose line crosses another at a vegetable under a cover (87..99) defers every end
// to the junction, which can never be a centre: no merge starts. The move is spent, but the
// board must still come to rest and hand touches back rather than lock the player out.
TEST_F(TouchSwap, SwapWhoseLinesAllDeferToACoveredJunctionStillGivesTouchBack) {
  b.place({"21 31 41 51 11", "31 41 1 21 51", "1 21 1/90 1 41", "41 51 1 31 21", "51 11 31 41 31"});
  const int moves = KernelGame::Game_Moves;
  press(2, 0, {20, 1});
  ASSERT_FALSE(KernelGame::ControlTouch);
  h().touchUp(centre(2, 0) + engine::Vec2(20, 1));
  EXPECT_TRUE(h().advanceUntil([] { return KernelGame::ControlTouch; }, 10.0));
  EXPECT_EQ(KernelGame::Game_Moves, moves - 1);
  EXPECT_EQ(code(2, 1), 1);
  EXPECT_EQ(code(2, 0), 21);
}

// A swap that makes a line no merge takes: a bomb (grade 6) whose partners all stay under
// covers 87..99 would merge into itself without end, so the merge is declined. The swap
// stands and costs its move (it made a line); the board must still come to rest and hand
// touches back. Lines with a partner that does leave (a chained one) merge as usual.
TEST(TouchSwapDeclined, BombLinesOfCoveredPartnersEndTheMoveWithTheBoardBack) {
  // Each board has one bomb (26) to drag into a line of kind 2 under covers (90, 95).
  const std::vector<std::string> row = {"31    41 51    11 21",  //
                                        "51    11 21    31 41",  //
                                        "11    21 26    41 51",  //
                                        "31 21/90 41 21/90 11",  //
                                        "41    51 11    51 31"};
  const std::vector<std::string> column = {"31 41    51 11 21",  //
                                           "51 11 21/95 31 41",  //
                                           "11 26    41 51 31",  //
                                           "31 41 21/95 11 51",  //
                                           "41 51    11 31 41"};
  const std::vector<std::string> corner = {"31 41 21/90    11    31",  //
                                           "51 11 21/90    31    41",  //
                                           "11 41    31 21/90 21/90",  //
                                           "31 41    26    11    51",  //
                                           "41 51    11    31    41"};
  const std::vector<std::string> bar = {"31    41    51    11 21",  //
                                        "51    11 21/90    31 41",  //
                                        "11    41 21/90    31 51",  //
                                        "31 21/90    31 21/90 11",  //
                                        "41    51    26    51 31"};
  const std::vector<std::string> chained = {"31    41 51    11 21",  //
                                            "51    11 21    31 41",  //
                                            "11    21 26    41 51",  //
                                            "31 21/90 41 21/86 11",  //
                                            "41    51 11    51 31"};
  struct Case {
    const char* name;
    const std::vector<std::string>& layout;
    int row, col;  // the dragged bomb
    engine::Vec2 drag;
    bool merges;
  };
  const std::vector<Case> cases = {
      {"row between two covers", row, 2, 2, {1, -20}, false},
      {"column between two covers", column, 2, 1, {20, 1}, false},
      {"corner of an L of covers", corner, 1, 2, {1, 20}, false},
      {"bar of a T of covers", bar, 0, 2, {1, 20}, false},
      {"one partner under a chain", chained, 2, 2, {1, -20}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchBoard b;
    ASSERT_TRUE(b.ok());
    b.startPlaying();
    b.place(c.layout);
    ASSERT_FALSE(b.board()->ValidationAll(false)) << "no line before the swap";
    engine::Harness& h = b.harness();
    const int moves = KernelGame::Game_Moves;
    const int merges = b.board()->m_mergesStarted;
    const int chains = KernelGame::Contingent_IronNumber;
    press(h, c.row, c.col, c.drag);
    ASSERT_FALSE(KernelGame::ControlTouch);
    h.touchUp(centre(c.row, c.col) + c.drag);
    EXPECT_TRUE(h.advanceUntil([] { return KernelGame::ControlTouch; }, 20.0))
        << "the board comes to rest and is handed back";
    EXPECT_EQ(KernelGame::Game_Moves, moves - 1);
    EXPECT_EQ(b.board()->m_swapsAccepted, 1);
    EXPECT_EQ(b.board()->m_mergesStarted > merges, c.merges);
    if (c.merges) {
      EXPECT_EQ(KernelGame::Contingent_IronNumber, chains - 1) << "the chained partner left";
    }
  }
}
