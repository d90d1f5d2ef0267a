// Gravity and refill on small drawn boards: who falls where, where new vegetables start, and
// when the board is at rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board_clear/clear_fixture.h"

using clear_test::ClearBoard;

namespace {

// Also called with rows above the board, such as row 5 on a five-row board, to name the point
// where a new vegetable starts its fall.
engine::Vec2 cellCentre(int row, int col) { return KernelGame::getPoint(row, col); }

}  // namespace

// Rows are drawn top first but counted from the bottom, so the gap in the fourth string is cell
// (1, 1) and the string above it is row 2.
TEST(Refill, OneGapInAFullColumnDropsTheColumnByOne) {
  ClearBoard b({"21 31 41",   //
                "31 41 51",   //
                "41 51 21",   //
                "51  .  31",  //
                "21 31 41"});
  ASSERT_TRUE(b.loaded());
  PepperBox* r2 = b.at(2, 1);
  PepperBox* r3 = b.at(3, 1);
  PepperBox* r4 = b.at(4, 1);
  // Touch is taken away by hand so that its return to true can be timed as the moment of rest.
  KernelGame::ControlTouch = false;
  b.mark();
  b.k()->FillPepper();
  // The slots change inside the call, before any time runs; only the drawn positions take time to
  // catch up.
  EXPECT_EQ(b.at(1, 1), r2);
  EXPECT_EQ(b.at(2, 1), r3);
  EXPECT_EQ(b.at(3, 1), r4);
  PepperBox* fresh = b.at(4, 1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->m_grade, 1);
  EXPECT_EQ(fresh->getPosition(), cellCentre(5, 1)) << "one cell above the top";
  EXPECT_EQ(r2->m_row, 1);
  EXPECT_EQ(b.played("toubaoshi.mp3"), 1);
  // One step of 0.117 s, plus 0.15 s: then the board is at rest.
  b.runToJustBefore(0.267);
  EXPECT_FALSE(KernelGame::ControlTouch);
  b.runTo(0.267);
  EXPECT_TRUE(KernelGame::ControlTouch);
  b.runTo(0.3);
  // Starts at row 1 because the vegetable on row 0 lies below the gap and never moves.
  for (int r = 1; r < 5; ++r) EXPECT_EQ(b.at(r, 1)->getPosition(), cellCentre(r, 1)) << "row " << r;
}

// Gaps on rows 1 to 3 pull rows 4 and 5 down to 1 and 2. The new vegetables take rows 3, 4 and 5
// and start on 6, 7 and 8, so each piece falls exactly three cells.
TEST(Refill, ThreeGapsStackNewVegetablesOneTwoAndThreeCellsAboveTheTop) {
  ClearBoard b({"21 31 41",   //
                "31 41 51",   //
                "41  .  21",  //
                "51  .  31",  //
                "21  .  41",  //
                "31 51 21"});
  ASSERT_TRUE(b.loaded());
  PepperBox* r4 = b.at(4, 1);
  PepperBox* r5 = b.at(5, 1);
  b.mark();
  b.k()->FillPepper();
  EXPECT_EQ(b.at(1, 1), r4);
  EXPECT_EQ(b.at(2, 1), r5);
  // The pointers are kept from before the fall, since a merge could change what the slots hold
  // later. Index i is the piece bound for row i + 1.
  std::vector<PepperBox*> column;
  for (int r = 1; r <= 5; ++r) column.push_back(b.at(r, 1));
  // The new ones: the first made ends lowest.
  EXPECT_EQ(column[2]->getPosition(), cellCentre(6, 1));
  EXPECT_EQ(column[3]->getPosition(), cellCentre(7, 1));
  EXPECT_EQ(column[4]->getPosition(), cellCentre(8, 1));
  // Everything falls three steps (0.117 + 0.1053 + 0.0948 s, then the 0.18 s landing) and
  // ends on its cell. A line the new ones happen to make may already have merged by then.
  b.runTo(0.317 + 0.18 + 0.001);
  for (int i = 0; i < 5; ++i) {
    PepperBox* p = column[i];
    // A piece that has already merged has no parent, so its last position says nothing about the
    // landing.
    if (p->getParent()) {
      EXPECT_EQ(p->getPosition(), cellCentre(i + 1, 1)) << "row " << i + 1;
    }
  }
}

TEST(Refill, SourcesAboveAGap) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int fromRow, fromCol;  // where the vegetable that fills (1, 1) came from; -1: a new one
    // Unused, and left at 0, when fromRow names a source. In the marker and hole cases it is 2,
    // the row of the marker or hole itself, directly above the gap.
    int newStartRow;       // for a new one: the row it starts on, in column 1
  };
  const std::vector<Case> cases = {
      {"under a stone, from the upper left", {"11 /68 21", "31  .  41", "51 11 21"}, 2, 0, 0},
      {"under a stone with a stone to the left, from the upper right",
       {"/68 /68 21", "31  .  41", "51 11 21"},
       2,
       2,
       0},
      {"through a pass-through hole", {"21 31 41", "41 /-1 51", "11  .  21", "31 41 51"}, 3, 1, 0},
      {"below spawn marker -2", {"21 31 41", "41 /-2 51", "11  .  21", "31 41 51"}, -1, -1, 2},
      {"below spawn marker -4", {"21 31 41", "41 /-4 51", "11  .  21", "31 41 51"}, -1, -1, 2},
      {"under a hole at the column's top", {"21  #  41", "11  .  21", "31 41 51"}, -1, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBoard b(c.rows);
    ASSERT_TRUE(b.loaded());
    // Looked up before the refill, which moves the source out of this slot.
    PepperBox* source = c.fromRow >= 0 ? b.at(c.fromRow, c.fromCol) : nullptr;
    b.k()->FillPepper();
    PepperBox* filled = b.at(1, 1);
    ASSERT_NE(filled, nullptr);
    if (source) {
      EXPECT_EQ(filled, source);
      EXPECT_EQ(source->getPosition(), cellCentre(c.fromRow, c.fromCol))
          << "it starts where it was";
      ASSERT_NE(b.at(c.fromRow, c.fromCol), nullptr) << "its cell is refilled in turn";
      // Each source cell is on its board's top row, so its replacement starts one row higher: for
      // the pass-through case, (3, 1) is refilled from row 4.
      EXPECT_EQ(b.at(c.fromRow, c.fromCol)->getPosition(), cellCentre(c.fromRow + 1, c.fromCol));
    } else {
      EXPECT_EQ(filled->getPosition(), cellCentre(c.newStartRow, 1));
    }
    // One call must fill the gap and also the cell its source left; row and col only receive the
    // result.
    int row = 0, col = 0;
    EXPECT_FALSE(b.k()->findNeedToFill(row, col)) << "nothing left to fill";
    b.runTo(0.6);
    if (filled->getParent()) {
      EXPECT_EQ(filled->getPosition(), cellCentre(1, 1));
    }
  }
}

// Both upper neighbours of the gap at (1, 1) are stones, so nothing can come in diagonally, and
// the vegetables beside it on row 1 must not move sideways.
TEST(Refill, GapUnderAStoneWithoutASupportedNeighbourStaysEmpty) {
  ClearBoard b({"/68 /68 /68", "11  .  21", "31 41 51"});
  ASSERT_TRUE(b.loaded());
  PepperBox* left = b.at(1, 0);
  KernelGame::ControlTouch = false;
  b.k()->FillPepper();
  EXPECT_EQ(b.at(1, 1), nullptr);
  EXPECT_EQ(b.at(1, 0), left) << "a vegetable that rests on the board does not slide down";
  EXPECT_EQ(left->getNumberOfRunningActions(), 0);
  // Nothing falls, so a single frame is enough to give touch back.
  b.h().step();
  EXPECT_TRUE(KernelGame::ControlTouch) << "the move still ends";
}

TEST(Refill, NothingToDoRestsOnTheNextFrame) {
  ClearBoard b({"21 31 41", "41 51 11", "11 21 31"});
  ASSERT_TRUE(b.loaded());
  KernelGame::ControlTouch = false;
  // The pause and the flag below are set to the opposite of what is expected, so the checks pass
  // only if the call itself changes them.
  KernelGame::PauseTime = 0.9f;
  b.k()->m_shapeCheckArmed = false;
  b.k()->FillPepper();
  EXPECT_EQ(KernelGame::PauseTime, 0.f);
  EXPECT_TRUE(b.k()->m_shapeCheckArmed);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(b.at(r, c)->getNumberOfRunningActions(), 0);
  // Rest is not declared inside the call, even with nothing to fill; it takes the next frame.
  EXPECT_FALSE(KernelGame::ControlTouch);
  b.h().step();
  EXPECT_TRUE(KernelGame::ControlTouch);
}

TEST(Refill, OnlyVegetablesThatCannotFallStraightDownSlide) {
  // The refill is not run here, so the gap at (1, 0) stays open while canLeftRight is asked about
  // each cell.
  ClearBoard b({"11 21 31",  //
                " . 41 51",  //
                "21/71 31 41"});
  ASSERT_TRUE(b.loaded());
  KernelGame* k = b.k();
  EXPECT_FALSE(k->canLeftRight(2, 0)) << "a gap below it";
  EXPECT_TRUE(k->canLeftRight(2, 1)) << "standing on a full column";
  EXPECT_TRUE(k->canLeftRight(0, 1)) << "on the floor";
  EXPECT_FALSE(k->canLeftRight(0, 0)) << "under ice";
  EXPECT_FALSE(k->canLeftRight(1, 0)) << "no vegetable";
  EXPECT_FALSE(k->canLeftRight(3, 1)) << "outside the board";
}
