// Board loading: the tile-map code table, the random fill, the frame and the bounded reads.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/sprite.h"
#include "engine/scene/tile_map.h"
#include "tests/board/board_fixture.h"

using board_test::BoardFixture;
using board_test::cellObject;
using board_test::LevelEntry;
using board_test::obstacleAt;
using board_test::pieceAt;
using board_test::pointObject;
using board_test::tmxText;

namespace {

// Lines that the game wrote to the log while the object lived.
class LogCapture {
 public:
  LogCapture() {
    previous_ = engine::setLogSink(
        [this](engine::LogLevel, const std::string& tag, const std::string& message) {
          lines_.push_back(tag + ": " + message);
        });
  }
  ~LogCapture() { engine::setLogSink(previous_); }
  bool contains(const std::string& text) const {
    for (const auto& l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::string all() const {
    std::string s;
    for (const auto& l : lines_) s += l + "\n";
    return s;
  }

 private:
  engine::LogSink previous_;
  std::vector<std::string> lines_;
};

// True when no cell of the board lies in a horizontal or vertical run of three.
bool boardHasNoLine() {
  for (int r = 0; r < KernelGame::Row_InMap; ++r)
    for (int c = 0; c < KernelGame::Col_InMap; ++c)
      if (KernelGame::MyKernelGame->ValidationItem(r, c, false)) return false;
  return true;
}

int countFramePieces(const char* file, std::vector<engine::Sprite*>* out = nullptr) {
  int n = 0;
  for (const auto& child : KernelGame::MyKernelGame->getChildren()) {
    auto* s = dynamic_cast<engine::Sprite*>(child.get());
    if (s && s->getTextureName() == file) {
      ++n;
      if (out) out->push_back(s);
    }
  }
  return n;
}

}  // namespace

TEST(BoardLoading, ObjectCoordinatesTruncateTowardsZero) {
  // Each object goes to its own column; its delivered y decides the row. Grade-3 codes are
  // never made by the random fill, so finding one proves where the object landed.
  struct Case {
    float x;
    float y;
    int row;
    int col;
  };
  const std::vector<Case> cases = {
      {0, -77.5f, 1, 0},   // −77.5 truncates to 0, not −1
      {78, -1, 1, 1},      //
      {156, 0, 1, 2},      //
      {234, 77.9f, 1, 3},  //
      {312, -78, 0, 4},    // exactly −78: row 0
      {390, 78, 2, 5},     // exactly 78: row 2
      {467.9f, 10, 1, 5},  // x 467.9 truncates into column 5
  };
  std::vector<board_test::MapObject> objects;
  for (const Case& c : cases) objects.push_back(pointObject(4, c.x, c.y, "13"));
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(4, 7, objects)));
  for (const Case& c : cases)
    EXPECT_EQ(pieceAt(c.row, c.col), 13) << "object at x " << c.x << ", y " << c.y;
  // Nothing went to the rows a rounding-down conversion would give.
  EXPECT_NE(pieceAt(0, 0), 13);
  EXPECT_NE(pieceAt(0, 1), 13);
}

TEST(BoardLoading, TileObjectsDroppedInTiledLandOnTheirCell) {
  BoardFixture f;
  ASSERT_TRUE(f.load(
      tmxText(5, 4, {cellObject(5, 0, 0, 23), cellObject(5, 4, 3, 34), cellObject(5, 2, 1, 68)})));
  EXPECT_EQ(pieceAt(0, 0), 23);
  EXPECT_EQ(pieceAt(4, 3), 34);
  EXPECT_EQ(obstacleAt(2, 1), 68);
  EXPECT_EQ(KernelGame::Row_InMap, 5);
  EXPECT_EQ(KernelGame::Col_InMap, 4);
  // Each piece stands on its cell centre and knows its cell.
  PepperBox* p = KernelGame::getPepperItem(4, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_row, 4);
  EXPECT_EQ(p->m_col, 3);
  EXPECT_EQ(p->m_grade, 4);
  EXPECT_EQ(p->getPosition(), KernelGame::getPoint(4, 3));
  EXPECT_EQ(p->getLocalZOrder(), 3);
  EXPECT_EQ(KernelGame::getObstacleItem(2, 1)->getLocalZOrder(), 4);
}

TEST(BoardLoading, FirstObjectOfEachClassWinsACell) {
  const int rows = 3;
  BoardFixture f;
  ASSERT_TRUE(f.load(
      tmxText(rows, 3,
              {cellObject(rows, 0, 0, 13), cellObject(rows, 0, 0, 24),  // two vegetables
               cellObject(rows, 1, 1, 68), cellObject(rows, 1, 1, 71),  // two obstacles
               cellObject(rows, 2, 2, 86), cellObject(rows, 2, 2, 35),  // chain over a vegetable
               cellObject(rows, 2, 2, 44)})));
  EXPECT_EQ(pieceAt(0, 0), 13);
  EXPECT_EQ(obstacleAt(1, 1), 68);
  EXPECT_EQ(obstacleAt(2, 2), 86);
  EXPECT_EQ(pieceAt(2, 2), 35);
  EXPECT_EQ(KernelGame::Contingent_IceNumber, 0) << "the ignored ice is not counted";
  EXPECT_EQ(KernelGame::Contingent_IronNumber, 1);
  int ignored = 0;
  for (const auto& c : KernelGame::MyKernelGame->getChildren()) {
    auto* p = dynamic_cast<PepperBox*>(c.get());
    if (p && (p->m_code == 24 || p->m_code == 44)) ++ignored;
  }
  EXPECT_EQ(ignored, 0) << "ignored objects make no piece";
}

TEST(BoardLoading, FillTakesIceAbove70AndLeavesIce70StonesAndHolesEmpty) {
  const int rows = 3;
  BoardFixture f;
  ASSERT_TRUE(f.load(
      tmxText(rows, 4,
              {cellObject(rows, 0, 0, 71), cellObject(rows, 0, 1, 70), cellObject(rows, 0, 2, 77),
               cellObject(rows, 0, 3, 68), cellObject(rows, 1, 0, 0), cellObject(rows, 1, 1, -1),
               cellObject(rows, 1, 2, 86), cellObject(rows, 1, 3, 85)})));
  EXPECT_NE(pieceAt(0, 0), -1) << "ice 71";
  EXPECT_EQ(pieceAt(0, 1), -1) << "ice 70";
  EXPECT_NE(pieceAt(0, 2), -1) << "ice 77";
  EXPECT_EQ(pieceAt(0, 3), -1) << "stone";
  EXPECT_EQ(pieceAt(1, 0), -1) << "hole";
  EXPECT_EQ(pieceAt(1, 1), -1) << "pass-through hole";
  EXPECT_NE(pieceAt(1, 2), -1) << "chain";
  EXPECT_NE(pieceAt(1, 3), -1) << "cover";
  EXPECT_EQ(KernelGame::Contingent_IceNumber, 3);
  EXPECT_EQ(KernelGame::Contingent_IronNumber, 1);
  // Random vegetables are grade 1 and cover every free cell of the other row.
  for (int c = 0; c < 4; ++c) {
    ASSERT_NE(KernelGame::getPepperItem(2, c), nullptr);
    EXPECT_EQ(KernelGame::getPepperItem(2, c)->m_grade, 1);
  }
}

TEST(BoardLoading, RandomFillLeavesNoLineButMapLinesStay) {
  for (long seed : {1L, 7L, 42L, 1234567L}) {
    BoardFixture f;
    // Three grade-3 tomatoes in a row placed by the designer.
    ASSERT_TRUE(f.load(
        tmxText(9, 9, {cellObject(9, 4, 2, 33), cellObject(9, 4, 3, 33), cellObject(9, 4, 4, 33)}),
        LevelEntry{}, 1, seed));
    EXPECT_TRUE(KernelGame::MyKernelGame->ValidationItem(4, 3, false)) << "seed " << seed;
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c) {
        ASSERT_NE(KernelGame::getPepperItem(r, c), nullptr);
        if (r == 4 && c >= 1 && c <= 5) continue;  // the designer's line and its neighbours
        EXPECT_FALSE(KernelGame::MyKernelGame->ValidationItem(r, c, false))
            << "seed " << seed << ": line through row " << r << ", column " << c;
      }
  }
}

TEST(BoardLoading, NoObjectsGiveAFullRandomBoard) {
  for (bool withGroup : {true, false}) {
    BoardFixture f;
    ASSERT_TRUE(f.load(tmxText(6, 5, {}, withGroup)));
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 5; ++c) {
        EXPECT_NE(pieceAt(r, c), -1);
        EXPECT_EQ(obstacleAt(r, c), INT_MIN);
      }
    EXPECT_TRUE(boardHasNoLine());
  }
}

TEST(BoardLoading, SameSeedGivesTheSameBoard) {
  auto board = [](long seed) {
    BoardFixture f;
    EXPECT_TRUE(f.load(tmxText(7, 7, {}), LevelEntry{}, 1, seed));
    std::vector<int> codes;
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 7; ++c) codes.push_back(pieceAt(r, c));
    return codes;
  };
  EXPECT_EQ(board(99), board(99));
  EXPECT_NE(board(99), board(100));
}

TEST(BoardLoading, FillWithEveryKindBlockedEndsAndReportsTheLines) {
  // Three kinds, and the first empty cell (row 0, column 2) lies between two carrots and two
  // tomatoes and under two cabbages: every choice makes a line, and the fill must still end.
  LevelEntry entry;
  entry.show = "10:10:10:0:0:0";
  const int rows = 3;
  std::vector<board_test::MapObject> objects = {
      cellObject(rows, 0, 0, 1),  cellObject(rows, 0, 1, 1),  cellObject(rows, 0, 3, 11),
      cellObject(rows, 0, 4, 11), cellObject(rows, 1, 2, 21), cellObject(rows, 2, 2, 21)};
  LogCapture log;
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(rows, 5, objects), entry));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_NE(pieceAt(r, c), -1) << r << "," << c;
  EXPECT_TRUE(log.contains("row 0, column 2 that avoids a line")) << log.all();
}

TEST(BoardLoading, FrameEdgesAndCornersAroundAHole) {
  const int rows = 3;
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(rows, 3, {cellObject(rows, 1, 1, 0)})));
  std::vector<engine::Sprite*> edges, corners;
  // 12 outer edges and 4 facing the hole; 4 outer corners and 4 inner ones in the hole.
  EXPECT_EQ(countFramePieces("frame_shu.png", &edges), 16);
  EXPECT_EQ(countFramePieces("frame_wang.png", &corners), 8);
  const engine::Vec2 hole = KernelGame::getPoint(1, 1);
  std::map<std::pair<int, int>, float> innerRotation;
  for (engine::Sprite* s : corners) {
    const engine::Vec2 d = s->getPosition() - hole;
    if (std::abs(d.x) < 40 && std::abs(d.y) < 40)
      innerRotation[{d.x > 0 ? 1 : -1, d.y > 0 ? 1 : -1}] = s->getRotation();
    EXPECT_EQ(s->getLocalZOrder(), 7);
  }
  ASSERT_EQ(innerRotation.size(), 4u);
  EXPECT_EQ((innerRotation[{1, 1}]), 90.f);
  EXPECT_EQ((innerRotation[{-1, 1}]), 0.f);
  EXPECT_EQ((innerRotation[{1, -1}]), -180.f);
  EXPECT_EQ((innerRotation[{-1, -1}]), -90.f);
  // The edge of the cell left of the hole sits on their shared border, upright.
  bool found = false;
  for (engine::Sprite* s : edges) {
    EXPECT_EQ(s->getLocalZOrder(), 6);
    if (s->getPosition() == KernelGame::getPoint(1, 0) + engine::Vec2(39, 0)) {
      found = true;
      EXPECT_EQ(s->getRotation(), 0.f);
    }
  }
  EXPECT_TRUE(found);
}

TEST(BoardLoading, EmptyCellQueriesAndBoundedReads) {
  const int rows = 2;
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(
      rows, 3,
      {cellObject(rows, 0, 0, 68), cellObject(rows, 0, 1, 0), cellObject(rows, 0, 2, 70)})));
  EXPECT_FALSE(KernelGame::isEmptyBoxOrCrossBoder(0, 0)) << "a stone is part of the board";
  EXPECT_TRUE(KernelGame::isEmptyBoxOrCrossBoder(0, 1)) << "a hole is not";
  EXPECT_FALSE(KernelGame::isEmptyBoxOrCrossBoder(0, 2));
  EXPECT_FALSE(KernelGame::isEmptyBoxOrCrossBoder(1, 0)) << "a vegetable";
  for (auto [r, c] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {2, 0}, {0, 3}, {20, 20}}) {
    EXPECT_TRUE(KernelGame::isEmptyBoxOrCrossBoder(r, c));
    EXPECT_EQ(KernelGame::getPepperItem(r, c), nullptr);
    EXPECT_EQ(KernelGame::getObstacleItem(r, c), nullptr);
  }
  EXPECT_TRUE(KernelGame::havePepperBox(0)) << "row 0 holds no vegetable";
  EXPECT_FALSE(KernelGame::havePepperBox(1));
}

TEST(BoardLoading, GuideMarkersFillTheirStepLists) {
  const int rows = 4;
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(
      rows, 4,
      {cellObject(rows, 0, 0, 101), cellObject(rows, 0, 1, 101), cellObject(rows, 1, 0, 112),
       cellObject(rows, 1, 2, 112), cellObject(rows, 2, 0, 133), cellObject(rows, 3, 3, 177),
       cellObject(rows, 3, 2, 110)})));
  KernelGame* k = KernelGame::MyKernelGame;
  EXPECT_EQ(k->m_guideCells[0].size(), 2u);
  EXPECT_EQ(k->m_guideStepCells[0].size(), 2u);
  EXPECT_EQ(k->m_guideCells[1].size(), 2u);
  EXPECT_TRUE(k->m_guideStepCells[1].empty());
  const engine::Vec2 mid = (KernelGame::getPoint(1, 0) + KernelGame::getPoint(1, 2)) / 2.f;
  EXPECT_TRUE(k->m_guidePairPoint[1].fuzzyEquals(mid, 1e-3f));
  EXPECT_TRUE(k->m_guidePairPoint[2].fuzzyEquals(KernelGame::getPoint(2, 0) / 2.f, 1e-3f));
  EXPECT_TRUE(k->m_guideFlags[2]);
  EXPECT_FALSE(k->m_guideFlags[1]);
  EXPECT_TRUE(k->m_guidePoint17[6].fuzzyEquals(KernelGame::getPoint(3, 3) / 2.f, 1e-3f));
  EXPECT_EQ(k->m_guideLevel, 107);
  // Markers leave their cells to the random fill.
  EXPECT_NE(pieceAt(0, 0), -1);
}

TEST(BoardLoading, GeometryCentresTheMapBelowTheMiddle) {
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(8, 6, {})));
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  // Cell (0, 0) of a 6 × 8 map: 39 − 234 + w/2, 39 − 312 − 100 + h/2.
  EXPECT_EQ(KernelGame::getPoint(0, 0),
            engine::Vec2(39 - 234 + vs.width / 2, 39 - 412 + vs.height / 2));
  EXPECT_EQ(KernelGame::getPoint(7, 5) - KernelGame::getPoint(0, 0), engine::Vec2(5 * 78, 7 * 78));
  KernelGame* k = KernelGame::MyKernelGame;
  ASSERT_NE(k->m_tileMap, nullptr);
  EXPECT_EQ(k->m_tileMap->getLocalZOrder(), 0);
  EXPECT_EQ(k->m_tileMap->getPosition(), engine::Vec2(vs.width / 2, vs.height / 2 - 100));
  EXPECT_EQ(k->m_tileMap->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  // One hidden guide highlight per cell.
  int guides = 0;
  for (int i = 0; i < KernelGame::kCells; ++i)
    if (KernelGame::guandianBox_Arr[i]) {
      ++guides;
      EXPECT_FALSE(KernelGame::guandianBox_Arr[i]->isVisible());
    }
  EXPECT_EQ(guides, 48);
}

// ---- Malformed levels ------------------------------------------------------------------------

TEST(BoardLoadingErrors, BrokenLevelsDoNotStartAndSayWhy) {
  struct Case {
    const char* what;
    std::string tmx;
    std::string expectInLog;
  };
  std::string wide = tmxText(3, 21, {});
  const std::vector<Case> cases = {
      {"not xml", "this is not a map", "level1.tmx"},
      {"truncated", tmxText(3, 3, {}).substr(0, 120), "level1.tmx"},
      {"too wide", wide, "level1.tmx"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    BoardFixture f;
    EXPECT_EQ(f.load(c.tmx), nullptr) << c.what;
    EXPECT_EQ(GameScene::mySelf, nullptr) << c.what;
    EXPECT_TRUE(log.contains(c.expectInLog)) << c.what << "\n" << log.all();
  }
}

TEST(BoardLoadingErrors, MissingMapOrEntryDoesNotStart) {
  {
    LogCapture log;
    BoardFixture f;
    f.writeLevel(tmxText(3, 3, {}), LevelEntry{}, 1);
    EXPECT_EQ(f.start(2), nullptr) << "no entry and no map for level 2";
    EXPECT_TRUE(log.contains("level 2")) << log.all();
  }
  {
    LogCapture log;
    BoardFixture f;
    engine::ValueMap catalogue;
    catalogue["3"] = LevelEntry{}.toDict();
    f.writeCatalogue(engine::Value(catalogue));
    EXPECT_EQ(f.start(3), nullptr) << "an entry without a map";
    EXPECT_TRUE(log.contains("level3.tmx")) << log.all();
  }
}

TEST(BoardLoadingErrors, ObjectsOutsideTheBoardOrUnreadableAreIgnored) {
  LogCapture log;
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(3, 3,
                             {pointObject(3, 500, 10, "13"),     // column 6 of 3
                              pointObject(3, 10, 400, "13"),     // row 6 of 3
                              pointObject(3, -100, 10, "13"),    // column −1
                              pointObject(3, 10, 10, "carrot"),  // not a code
                              pointObject(3, 90, 10, "24")})));
  // The one readable object is on the board (at (1, 1), unless a dead start board was
  // reshuffled; the random fill adds grade-1 vegetables only).
  int placed = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) placed += pieceAt(r, c) == 24;
  EXPECT_EQ(placed, 1);
  EXPECT_TRUE(log.contains("outside")) << log.all();
  EXPECT_TRUE(log.contains("numeric")) << log.all();
}

TEST(BoardLoading, ANewBoardStartsWithoutTheLastLevelsMergePause) {
  KernelGame::PauseTime = 1.3f;  // left over from a level quit in the middle of a merge
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(5, 5, {})));
  EXPECT_FLOAT_EQ(KernelGame::PauseTime, 0.0f);
}

// The board's own bookkeeping is checked where it comes to rest: a piece whose slot and own
// idea of its cell disagree, or an ice counter that misses a removal, stops the game there.
// (Death tests fork where they stand: the child aborts with the fixture's folder shared, so
// no folder of its own is left behind.)
TEST(BoardInvariantsDeathTest, ASlotAndAPieceThatDisagreeOrACounterOffStopTheGame) {
#if !(defined(SPROUT_ASSERTS) && SPROUT_ASSERTS)
  GTEST_SKIP() << "built without SPROUT_ASSERTS";
#endif
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(3, 3, {cellObject(3, 1, 1, 71)})));
  KernelGame* k = KernelGame::MyKernelGame;
  ASSERT_NE(k, nullptr);
  k->checkBoardInvariants();  // as loaded: consistent
  ASSERT_EQ(KernelGame::Contingent_IceNumber, 1);
  EXPECT_DEATH(
      {
        KernelGame::getPepperItem(0, 0)->m_col = 2;
        k->checkBoardInvariants();
      },
      "the vegetable on row 0, column 0 thinks it is on row 0, column 2");
  EXPECT_DEATH(
      {
        KernelGame::Contingent_IceNumber = 0;
        k->checkBoardInvariants();
      },
      "the board holds 1 ice but counts 0");
  EXPECT_DEATH(
      {
        KernelGame::ControlTouch = true;
        k->afterSwapCheck(KernelGame::getPepperItem(0, 0), KernelGame::getPepperItem(0, 1));
      },
      "touches were handed back while a swap ran");
}
