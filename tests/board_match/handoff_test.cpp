// What the matching and the swap hand to the merge: which cell of a line becomes the centre
// in a whole-board pass, and a swap where only the partner lands in a line. The merge
// takes the partners off the board at once and keeps the centre, so the cells left standing
// show the centre the merge was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board_match/match_fixture.h"

using match_test::MatchBoard;

namespace {
int code(int row, int col) { return board_test::pieceAt(row, col); }

// "row,col" of the cells among `cells` that still hold a vegetable.
std::vector<std::string> standing(const std::vector<std::pair<int, int>>& cells) {
  std::vector<std::string> out;
  for (auto [r, c] : cells)
    if (KernelGame::getPepperItem(r, c)) out.push_back(std::to_string(r) + "," + std::to_string(c));
  return out;
}
}  // namespace

TEST(MergeHandoff, WholeBoardPassPicksLeftmostLowestOrTheJunction) {
  struct Case {
    const char* name;
    std::vector<std::string> layout;
    std::vector<std::pair<int, int>> line;
    std::vector<std::string> centre;
  };
  const std::vector<Case> cases = {
      {"lone row: its leftmost cell", {". 21 21 21"}, {{0, 1}, {0, 2}, {0, 3}}, {"0,1"}},
      {"lone column: its lowest cell",
       {"21", "21", "21", "."},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
       {"1,0"}},
      {"crossing lines: the junction",
       {". 21 .", ". 21 .", "21 21 21"},
       {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 1}},
       {"0,1"}},
      {"a covered cell is never the centre",
       {"21/87 21 21"},
       {{0, 0}, {0, 1}, {0, 2}},
       {"0,0", "0,1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchBoard b;
    ASSERT_TRUE(b.ok());
    b.startPlaying();
    b.place(c.layout);
    EXPECT_FALSE(b.board()->ValidationAll(true));
    // The covered partner stays under its cover; every other partner has gone.
    EXPECT_EQ(standing(c.line), c.centre);
  }
}

TEST(MergeHandoff, PartnerOnlyLineCostsAMoveAndMergesAroundThePartner) {
  MatchBoard b;
  ASSERT_TRUE(b.ok());
  b.startPlaying();
  engine::Harness& h = b.harness();
  // Dragging the 11 down brings the 1 up beside two more: only the partner's cell lines up.
  b.place({"11 1 1", "1 21 31"});
  PepperBox* partner = KernelGame::getPepperItem(0, 0);
  const int moves = KernelGame::Game_Moves;
  h.touchDown(KernelGame::getPoint(1, 0));
  h.touchMove(KernelGame::getPoint(1, 0) + engine::Vec2(2, -20));
  const double t0 = h.time();
  h.advanceUntil([&] { return h.time() >= t0 + 0.24 - 1e-9; }, 1.0);
  EXPECT_EQ(KernelGame::Game_Moves, moves - 1);
  EXPECT_EQ(b.board()->m_swapsAccepted, 1);
  EXPECT_FALSE(KernelGame::ControlTouch);
  // The swap stands: no swing-back.
  EXPECT_EQ(KernelGame::getPepperItem(1, 0), partner);
  EXPECT_TRUE(partner->getPosition().fuzzyEquals(KernelGame::getPoint(1, 0), 0.01f));
  EXPECT_EQ(code(0, 0), 11);
  // The partner is the centre: its two neighbours merged into it.
  EXPECT_EQ(KernelGame::getPepperItem(1, 1), nullptr);
  EXPECT_EQ(KernelGame::getPepperItem(1, 2), nullptr);
  h.advance(0.3);
  EXPECT_EQ(partner->m_grade, 2);
  EXPECT_EQ(code(0, 0), 11);
}
