// Lines of three: which cells lie in a line, which cell of a shape is its centre, the
// effect code of the shape and the order of the partners handed to the merge.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/board_match/match_fixture.h"

using match_test::cellsOf;
using match_test::MatchBoard;

namespace {

struct ShapeCase {
  const char* name;
  std::vector<std::string> layout;
  int row, col;                       // the cell classified
  bool inLine;                        // ValidationItem(row, col, false)
  bool merges;                        // ValidationItem(row, col, true) hands a merge on
  int effect;                         // when it merges
  std::vector<std::string> partners;  // "row,col" in the order handed on
};

const std::vector<ShapeCase> kShapes = {
    // A row of three whose middle vegetable starts a column of three upward.
    {"row end defers to the junction", {". 1 .", ". 1 .", "1 1 1"}, 0, 0, true, false, 0, {}},
    {"column top defers to the junction", {". 1 .", ". 1 .", "1 1 1"}, 2, 1, true, false, 0, {}},
    {"junction of an upside-down T",
     {". 1 .", ". 1 .", "1 1 1"},
     0,
     1,
     true,
     true,
     3,
     {"0,0", "0,2", "1,1", "2,1"}},
    {"T with an upright bar",
     {"1 . .", "1 1 1", "1 . ."},
     1,
     0,
     true,
     true,
     3,
     {"1,1", "1,2", "0,0", "2,0"}},
    {"L from its corner",
     {"1 . .", "1 . .", "1 1 1"},
     0,
     0,
     true,
     true,
     5,
     {"0,1", "0,2", "1,0", "2,0"}},
    {"plus gives the L effect",
     {". 1 .", "1 1 1", ". 1 ."},
     1,
     1,
     true,
     true,
     5,
     {"1,0", "1,2", "0,1", "2,1"}},
    // A row of four crossed by a column of three at its second cell: the T/L test, not a row.
    {"four crossed at its second cell",
     {". 1 . .", ". 1 . .", "1 1 1 1"},
     0,
     1,
     true,
     true,
     5,
     {"0,0", "0,2", "0,3", "1,1", "2,1"}},
    {"four's first cell defers", {". 1 . .", ". 1 . .", "1 1 1 1"}, 0, 0, true, false, 0, {}},
    {"four's last cell defers", {". 1 . .", ". 1 . .", "1 1 1 1"}, 0, 3, true, false, 0, {}},
    {"row of four", {"1 1 1 1"}, 0, 0, true, true, 12, {"0,1", "0,2", "0,3"}},
    {"column of four", {"1", "1", "1", "1"}, 1, 0, true, true, 22, {"0,0", "2,0", "3,0"}},
    {"column of three, below before above", {"1", "1", "1"}, 1, 0, true, true, 1, {"0,0", "2,0"}},
    {"run of six, nearer cells first",
     {"1 1 1 1 1 1"},
     0,
     2,
     true,
     true,
     4,
     {"0,1", "0,3", "0,0", "0,4", "0,5"}},
    {"column of five crossed by three",
     {". 1 .", ". 1 .", "1 1 1", ". 1 .", ". 1 ."},
     2,
     1,
     true,
     true,
     4,
     {"1,1", "3,1", "0,1", "4,1", "2,0", "2,2"}},
    {"five both ways lists the column first",
     {". . 1 . .", ". . 1 . .", "1 1 1 1 1", ". . 1 . .", ". . 1 . ."},
     2,
     2,
     true,
     true,
     4,
     {"1,2", "3,2", "0,2", "4,2", "2,1", "2,3", "2,0", "2,4"}},
    // Grades do not matter, and item pieces match the kind of their code (the catalyst: kind 0).
    {"grades and the catalyst match by kind", {"3 9 5"}, 0, 0, true, true, 1, {"0,1", "0,2"}},
    {"another kind ends the run", {"1 11 1 1"}, 0, 0, false, false, 0, {}},
    {"chained centre", {"1/86 1 1"}, 0, 0, true, true, 1, {"0,1", "0,2"}},
    {"chained partner", {"1 1/86 1"}, 0, 0, true, true, 1, {"0,1", "0,2"}},
    {"covered partner 87", {"1 1/87 1"}, 0, 0, true, true, 1, {"0,1", "0,2"}},
    {"ice breaks the run", {"1 1/71 1"}, 0, 0, false, false, 0, {}},
    {"cover 85 breaks the run", {"1 1/85 1"}, 0, 0, false, false, 0, {}},
    {"stone beside the run", {"1 1 /68 1"}, 0, 0, false, false, 0, {}},
    {"hole breaks the run", {"1 # 1 1"}, 0, 2, false, false, 0, {}},
    {"gap breaks the run", {"1 . 1 1"}, 0, 0, false, false, 0, {}},
    // The classified cell's own obstacle is not looked at (the whole-board pass skips it).
    {"own ice not examined", {"1/71 1 1"}, 0, 0, true, true, 1, {"0,1", "0,2"}},
    {"empty cell", {". 1 1"}, 0, 0, false, false, 0, {}},
};

}  // namespace

TEST(Matching, ShapesEffectsCentresAndPartnerOrder) {
  MatchBoard b(6, 6);
  ASSERT_TRUE(b.ok());
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(c.name);
    b.place(c.layout);
    EXPECT_EQ(b.board()->ValidationItem(c.row, c.col, false), c.inLine);
    int effect = -1;
    PepperList partners;
    const bool merges = b.board()->classifyLine(c.row, c.col, effect, partners);
    EXPECT_EQ(merges, c.merges);
    if (!merges || !c.merges) continue;
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(cellsOf(partners), c.partners);
  }
}

TEST(Matching, RowAndColumnRunsAreTheirOwnTests) {
  MatchBoard b;
  ASSERT_TRUE(b.ok());
  b.place({"1 . .", "1 . .", "1 1 1"});
  // ValidationY looks along the row, ValidationX along the column.
  EXPECT_TRUE(b.board()->ValidationY(0, 2));
  EXPECT_FALSE(b.board()->ValidationX(0, 2));
  EXPECT_FALSE(b.board()->ValidationY(2, 0));
  EXPECT_TRUE(b.board()->ValidationX(2, 0));
  EXPECT_TRUE(b.board()->ValidationX(0, 0) && b.board()->ValidationY(0, 0));
  EXPECT_FALSE(b.board()->ValidationY(4, 4));  // no vegetable
}

TEST(Matching, TTestCountsArmsTwoCellsOutThatBelongToTheList) {
  MatchBoard b;
  ASSERT_TRUE(b.ok());
  b.place({". 1 .", ". 1 .", "1 1 1"});
  KernelGame* k = b.board();
  PepperBox* centre = KernelGame::getPepperItem(0, 1);
  PepperBox* top = KernelGame::getPepperItem(2, 1);
  PepperBox* left = KernelGame::getPepperItem(0, 0);
  EXPECT_TRUE(k->isT_effType(centre, {top, left}));
  // A vegetable two cells out that is not in the list does not count.
  EXPECT_FALSE(k->isT_effType(centre, {left}));
  b.place({"1 . .", "1 . .", "1 1 1"});
  EXPECT_FALSE(k->isT_effType(KernelGame::getPepperItem(0, 0),
                              {KernelGame::getPepperItem(0, 2), KernelGame::getPepperItem(2, 0)}));
}

TEST(Matching, WholeBoardCheckSkipsCellsUnderObstaclesOtherThanChains) {
  MatchBoard b;
  ASSERT_TRUE(b.ok());
  struct Case {
    const char* name;
    std::vector<std::string> layout;
    bool lines;
  };
  const std::vector<Case> cases = {
      {"empty board", {"."}, false},
      {"plain row", {"11 11 11"}, true},
      {"covered vegetables are partners, never centres", {"1/87 1/87 1/87"}, false},
      {"one free cell can be the centre", {"1/87 1 1/87"}, true},
      {"chained cells are classified", {"1/86 1/86 1/86"}, true},
      // Only the iced cell itself would see the line; it is skipped.
      {"a line seen only from under ice", {"1/71 1 1"}, false},
      {"two apart", {"1 1 . 1 1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.place(c.layout);
    EXPECT_EQ(b.board()->ValidationAll(false), c.lines);
  }
}

// The whole-board check walks rows and columns at once; on mixed boards it must agree with
// asking every cell it classifies (no obstacle, or a chain) on its own.
TEST(Matching, WholeBoardCheckAgreesWithEveryCellAskedAlone) {
  MatchBoard b;
  ASSERT_TRUE(b.ok());
  const char* pieces[] = {"11", "21", "31", "17"};
  const char* covers[] = {"", "", "", "/86", "/87", "/71", "/81"};
  std::mt19937 rng(7);
  int withLine = 0;
  for (int board = 0; board < 200; ++board) {
    std::vector<std::string> layout;
    for (int row = 0; row < 5; ++row) {
      std::string line;
      for (int col = 0; col < 5; ++col) {
        const unsigned r = rng() % 20;
        std::string cell = r == 0 ? "." : r == 1 ? "#" : pieces[rng() % 4];
        if (r > 1) cell += covers[rng() % 7];
        line += cell + " ";
      }
      layout.push_back(line);
    }
    b.place(layout);
    KernelGame* k = b.board();
    bool expected = false;
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 5; ++col) {
        ObstacleBox* o = KernelGame::getObstacleItem(row, col);
        if (!o || o->m_type == 86) expected = expected || k->ValidationItem(row, col, false);
      }
    withLine += expected;
    SCOPED_TRACE(::testing::PrintToString(layout));
    ASSERT_EQ(k->ValidationAll(false), expected);
  }
  // Both answers are well represented.
  EXPECT_GT(withLine, 20);
  EXPECT_LT(withLine, 180);
}
