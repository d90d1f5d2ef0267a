// Merges, clearing, effects, bombs and obstacle hits on small drawn boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/board_clear/clear_fixture.h"

using clear_test::ClearBoard;

namespace {

int pendingIndex(PepperBox* p) {
  const auto& q = KernelGame::MyKernelGame->m_pendingBombs;
  for (size_t i = 0; i < q.size(); ++i)
    if (q[i].get() == p) return static_cast<int>(i);
  return -1;
}

// Beam pictures on the board: z-5 sprites anchored at their foot.
std::vector<engine::Sprite*> beams() {
  std::vector<engine::Sprite*> out;
  for (const auto& c : KernelGame::MyKernelGame->getChildren()) {
    auto* s = dynamic_cast<engine::Sprite*>(c.get());
    if (s && !dynamic_cast<PepperBox*>(s) && s->getLocalZOrder() == 5 &&
        s->getAnchorPoint() == engine::Vec2(0.5f, 0.f) && s->getScaleY() != 1.f)
      out.push_back(s);
  }
  return out;
}

board_test::LevelEntry shapeEntry(const std::string& shapes, int count) {
  board_test::LevelEntry e = clear_test::endlessEntry();
  e.type = "2";
  e.conditionnumber = std::to_string(count);
  e.condition = shapes;
  return e;
}

}  // namespace

// The worked examples: the grades of a line add up in its centre.
TEST(Merge, LinesGrowTheirCentreByTheGradesTheyAbsorb) {
  struct Case {
    const char* name;
    std::string line;  // row 1 from column 0
    int grade;         // the centre's grade after the growth step
    int points;
    bool bomb;
    double refillAfter;  // PauseTime + 0.4
    int bigSound;        // times "MatchLevel5.mp3" plays: once when the new grade is above 3
  };
  const std::vector<Case> cases = {
      {"three grade-1", " 1  1  1 21 31", 2, 200, false, 0.4, 0},
      {"row of four grade-1", " 1  1  1  1 31", 3, 400, false, 0.8, 0},
      {"three grade-3", " 3  3  3 21 31", 6, 0, true, 0.4, 1},
      {"three grade-2", " 2  2  2 21 31", 5, 800, false, 0.4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBoard b({"21 31 41 51 21", c.line, "31 41 51 11 41"});
    ASSERT_TRUE(b.loaded());
    const int before = b.grade(1, 0);
    b.mark();
    b.k()->ValidationAll(true);
    // The partners leave at once; the score comes with the merge.
    EXPECT_EQ(b.at(1, 1), nullptr);
    EXPECT_EQ(b.at(1, 2), nullptr);
    EXPECT_EQ(KernelGame::Game_Score, c.points);
    PepperBox* m = b.at(1, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(pendingIndex(m), c.bomb ? 0 : -1);
    // The centre grows 0.2 s after the merge.
    b.runToJustBefore(0.2);
    EXPECT_EQ(m->m_grade, before);
    b.runTo(0.2);
    EXPECT_EQ(m->m_grade, c.grade);
    EXPECT_EQ(m->m_code, c.grade);
    EXPECT_EQ(b.played("MatchLevel5.mp3"), c.bigSound);
    // The refill follows PauseTime + 0.4 s after the merge.
    b.runToJustBefore(c.refillAfter);
    EXPECT_EQ(b.at(1, 1), nullptr);
    b.runTo(c.refillAfter);
    EXPECT_NE(b.at(1, 1), nullptr);
    EXPECT_NE(b.at(1, 2), nullptr);
  }
}

TEST(Merge, RowEffectRaisesTheRowAndStopsAtAStonePassingAHole) {
  ClearBoard b({"21 31 41 51 21 31 41 51 21",    //
                " 1  1  1  1 21  #  31 /68 41",  //
                "31 41 51 11 31 41 51 11 31"});
  ASSERT_TRUE(b.loaded());
  b.mark();
  b.k()->ValidationAll(true);
  EXPECT_EQ(KernelGame::Game_Score, 400);
  b.runToJustBefore(0.25);
  EXPECT_EQ(b.grade(1, 4), 1);
  b.runTo(0.25);
  // The beam passes the emptied cells, the vegetable at 4, the hole at 5 and the vegetable at
  // 6, and stops at the stone, which loses a layer; the vegetable behind it stays as it was.
  EXPECT_EQ(b.grade(1, 4), 2);
  EXPECT_EQ(b.at(1, 4)->m_code, 22);
  EXPECT_EQ(b.grade(1, 6), 2);
  EXPECT_EQ(board_test::obstacleAt(1, 7), 67);
  EXPECT_EQ(b.grade(1, 8), 1);
  EXPECT_EQ(b.grade(0, 4), 1) << "a row effect leaves the other rows";
  EXPECT_EQ(b.grade(2, 4), 1);
  EXPECT_EQ(b.played("PowerWff.mp3"), 1);
  // The right beam's picture reaches over the six cells passed; the left one has none.
  std::vector<float> lengths;
  for (engine::Sprite* s : beams()) lengths.push_back(s->getScaleY());
  std::sort(lengths.begin(), lengths.end());
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_FLOAT_EQ(lengths[0], 0.05f);
  EXPECT_FLOAT_EQ(lengths[1], 0.65f);
}

TEST(Merge, ColumnEffectStopsAtTheHolesAtTheEndOfItsColumn) {
  // A vertical four in column 1; the top of column 1 is a hole at the column's end, so the
  // upward beam ends there, while column 1's vegetable below the four still grows.
  ClearBoard b({"21  #  41",  //
                "31  1  51",  //
                "41  1  21",  //
                "51  1  31",  //
                "21  1  41",  //
                "31 11  51"});
  ASSERT_TRUE(b.loaded());
  EXPECT_EQ(b.k()->UpBorder_Number(1), 1);
  b.mark();
  b.k()->ValidationAll(true);
  b.runTo(0.25);
  EXPECT_EQ(b.grade(0, 1), 2) << "the cell below the four";
  EXPECT_EQ(b.grade(1, 0), 1);
  EXPECT_EQ(b.grade(1, 2), 1);
  EXPECT_EQ(board_test::obstacleAt(5, 1), 0);
  // Down one cell; up the three emptied cells and not into the hole.
  std::vector<float> lengths;
  for (engine::Sprite* s : beams()) lengths.push_back(s->getScaleY());
  std::sort(lengths.begin(), lengths.end());
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_FLOAT_EQ(lengths[0], 0.15f);
  EXPECT_FLOAT_EQ(lengths[1], 0.35f);
}

TEST(Merge, CoveredPartnerIsCopiedButStaysUnderItsCover) {
  ClearBoard b({"21 31 41", " 1  1  1/90", "31 41 51"});
  ASSERT_TRUE(b.loaded());
  PepperBox* covered = b.at(1, 2);
  ASSERT_NE(covered, nullptr);
  b.mark();
  b.k()->ValidationAll(true);
  EXPECT_EQ(b.at(1, 2), covered) << "the covered partner keeps its cell";
  EXPECT_EQ(board_test::obstacleAt(1, 2), 90);
  EXPECT_EQ(b.at(1, 1), nullptr);
  EXPECT_EQ(KernelGame::Game_Score, 200) << "its grade counts";
  // Both partners send a flying copy to the centre (z 2), gone after 0.2 s.
  EXPECT_EQ(b.countChildren<PepperBox>(2), 2);
  b.runTo(0.2);
  EXPECT_EQ(b.countChildren<PepperBox>(2), 0);
  EXPECT_EQ(b.grade(1, 0), 2);
}

TEST(Merge, ChainedPartnerIsFreedAndCleared) {
  ClearBoard b({"21 31 41", " 1  1  1/86", "31 41 51"});
  ASSERT_TRUE(b.loaded());
  ASSERT_EQ(KernelGame::Contingent_IronNumber, 1);
  b.k()->ValidationAll(true);
  EXPECT_EQ(b.at(1, 2), nullptr);
  EXPECT_EQ(board_test::obstacleAt(1, 2), INT_MIN);
  EXPECT_EQ(KernelGame::Contingent_IronNumber, 0);
}

TEST(Merge, CentreUnderAChainBreaksItWhenItGrows) {
  ClearBoard b({"21 31 41", " 1/86  1  1", "31 41 51"});
  ASSERT_TRUE(b.loaded());
  b.mark();
  b.k()->ValidationAll(true);
  EXPECT_EQ(board_test::obstacleAt(1, 0), 86);
  b.runTo(0.2);
  EXPECT_EQ(board_test::obstacleAt(1, 0), INT_MIN);
  EXPECT_EQ(b.grade(1, 0), 2);
  EXPECT_EQ(KernelGame::Contingent_IronNumber, 0);
}

TEST(Merge, FiveEffectWithNoOtherVegetableOfItsKindOnlyStartsTheCross) {
  ClearBoard b({"21 31 41 51 21", " 1  1  1  1  1", "31 41 51 21 31"});
  ASSERT_TRUE(b.loaded());
  b.mark();
  b.k()->ValidationAll(true);
  EXPECT_EQ(KernelGame::Game_Score, 600);
  b.runTo(0.25);
  EXPECT_EQ(b.grade(1, 0), 4);
  EXPECT_EQ(b.grade(2, 0), 2) << "up";
  EXPECT_EQ(b.grade(0, 0), 2) << "down";
  for (int c = 1; c < 5; ++c) {
    EXPECT_EQ(b.grade(0, c), 1);
    EXPECT_EQ(b.grade(2, c), 1);
  }
  EXPECT_TRUE(KernelGame::MyKernelGame->m_pendingBombs.empty());
  // The cross of a five effect counts as an effect merge: the refill comes 0.8 s after it.
  b.runToJustBefore(0.8);
  EXPECT_EQ(b.at(1, 1), nullptr);
  b.runTo(0.8);
  EXPECT_NE(b.at(1, 1), nullptr);
}

TEST(Merge, FiveEffectMeteorRaisesEveryOtherVegetableOfTheKindOnArrival) {
  ClearBoard b({"21 31 41 51 21", " 1  1  1  1  1", "31 41 51 21  4"});
  ASSERT_TRUE(b.loaded());
  PepperBox* target = b.at(0, 4);
  const float distance = KernelGame::getPoint(1, 0).distance(KernelGame::getPoint(0, 4));
  const double arrival = 0.25 + distance / 1200.0;
  b.mark();
  b.k()->ValidationAll(true);
  b.runToJustBefore(arrival);
  EXPECT_EQ(target->m_grade, 4);
  b.runTo(arrival);
  EXPECT_EQ(target->m_grade, 5);
  // A target already at 5 would have become a bomb; this one is queued only at 6.
  EXPECT_TRUE(KernelGame::MyKernelGame->m_pendingBombs.empty());
}

// A merge that completes the shape waits 0.5 s before its copies fly and it grows, and the
// refill comes later: 0.9 s after a plain merge, 1.3 s after one with an effect.
TEST(Merge, CompletingAShapeTargetPausesTheBoard) {
  struct Case {
    const char* name;
    std::string line;
    int grade;
    double effectAt;  // -1: no effect
    double refillAt;
  };
  const std::vector<Case> cases = {
      {"plain", "11 11 11 21 31", 2, -1, 0.9},
      {"row of four", "11 11 11 11 31", 3, 0.75, 1.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBoard b({"21 31 41 51 21", c.line, "31 41 51 21 41"}, shapeEntry("11:11", 2));
    ASSERT_TRUE(b.loaded());
    PepperBox* m = b.at(1, 0);
    b.mark();
    b.k()->ValidationAll(true);
    EXPECT_EQ(KernelGame::CompletePos, 1);
    EXPECT_FALSE(b.k()->m_shapeCheckArmed);
    EXPECT_FLOAT_EQ(KernelGame::PauseTime, c.effectAt < 0 ? 0.5f : 0.9f);
    // The copies wait at their partners' cells for 0.5 s.
    b.runTo(0.45);
    EXPECT_EQ(b.countChildren<PepperBox>(2), c.effectAt < 0 ? 2 : 3);
    b.runToJustBefore(0.7);
    EXPECT_EQ(m->m_grade, 1);
    b.runTo(0.7);
    EXPECT_EQ(m->m_grade, c.grade);
    if (c.effectAt > 0) {
      b.runToJustBefore(c.effectAt);
      EXPECT_EQ(b.grade(1, 4), 1);
      b.runTo(c.effectAt);
      EXPECT_EQ(b.grade(1, 4), 2);
    }
    b.runToJustBefore(c.refillAt);
    EXPECT_EQ(b.at(1, 1), nullptr);
    b.runTo(c.refillAt);
    EXPECT_NE(b.at(1, 1), nullptr);
    EXPECT_TRUE(b.k()->m_shapeCheckArmed) << "the refill arms the check again";
  }
}

// A cross whose junction sits under a cover: no cell can be its centre (the ends defer to
// the junction, which is never visited as a centre). A merge elsewhere must still refill.
TEST(Merge, LinesNoMergeCanTakeDoNotStopTheRefill) {
  ClearBoard b({"21 31 41 51 21",     //
                "41  1 51 21 31",     //
                " 1  1/90  1 41 31",  //
                "51  1 21 51 31"});
  ASSERT_TRUE(b.loaded());
  b.mark();
  b.k()->ValidationAll(true);
  EXPECT_EQ(b.at(1, 4), nullptr) << "the line in column 4 merged";
  EXPECT_EQ(b.at(2, 4), nullptr);
  EXPECT_NE(b.at(1, 1), nullptr) << "the cross stays";
  b.runTo(0.4);
  EXPECT_NE(b.at(1, 4), nullptr) << "refilled";
  KernelGame::ControlTouch = false;
  EXPECT_TRUE(b.playToRest(10)) << "the move ends with the cross still there";
}

// ---- Clearing one piece ----------------------------------------------------------------------

// A bomb under an obstacle breaks what a hit can break and never clears for ever.
TEST(Clearing, BombUnderAnObstacleIsClearedOnce) {
  struct Case {
    int obstacle;
    int after;  // INT_MIN: gone
    int iceChange;
    int ironChange;
  };
  const std::vector<Case> cases = {
      {71, 71, 0, 0}, {72, 72, 0, 0},       {85, 85, 0, 0},       {90, 90, 0, 0},
      {61, 61, 0, 0}, {77, INT_MIN, -1, 0}, {76, INT_MIN, -1, 0}, {86, INT_MIN, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("obstacle " + std::to_string(c.obstacle));
    ClearBoard b({"21 31 41", "11 /" + std::to_string(c.obstacle) + " 21", "31 41 51"});
    ASSERT_TRUE(b.loaded());
    PepperBox* bomb = b.place(1, 1, 6);
    b.k()->PushBackBomb(bomb, -1);
    const int ice = KernelGame::Contingent_IceNumber, iron = KernelGame::Contingent_IronNumber;
    b.k()->doClearPeppAcion(bomb, true, true, 0.8f);
    EXPECT_EQ(b.at(1, 1), nullptr) << "the bomb has gone off";
    EXPECT_EQ(bomb->getParent(), nullptr);
    EXPECT_EQ(board_test::obstacleAt(1, 1), c.after);
    EXPECT_EQ(KernelGame::Contingent_IceNumber, ice + c.iceChange);
    EXPECT_EQ(KernelGame::Contingent_IronNumber, iron + c.ironChange);
    EXPECT_TRUE(KernelGame::MyKernelGame->m_pendingBombs.empty());
    EXPECT_EQ(b.played("PepperBomb.mp3"), 1);
  }
}

TEST(Clearing, VegetableUnderAnObstacleNoHitChangesStays) {
  for (int type : {71, 85, 90}) {
    SCOPED_TRACE("obstacle " + std::to_string(type));
    ClearBoard b({"21 31 41", "11  3/" + std::to_string(type) + " 21", "31 41 51"});
    ASSERT_TRUE(b.loaded());
    PepperBox* v = b.at(1, 1);
    b.k()->doClearPeppAcion(v, true, true, 0.8f);
    EXPECT_EQ(b.at(1, 1), v);
    EXPECT_EQ(v->getParent(), b.k());
    EXPECT_EQ(board_test::obstacleAt(1, 1), type);
  }
}

TEST(Clearing, BombOnAFreeCellHitsTheStonesAroundIt) {
  ClearBoard b({"/68 /66 /61", "11  6 21", "/67 41 51"});
  ASSERT_TRUE(b.loaded());
  PepperBox* bomb = b.at(1, 1);
  b.k()->doClearPeppAcion(bomb, true, true, 0.8f);
  EXPECT_EQ(b.at(1, 1), nullptr);
  EXPECT_EQ(board_test::obstacleAt(2, 0), 67);
  EXPECT_EQ(board_test::obstacleAt(2, 1), INT_MIN);
  EXPECT_EQ(board_test::obstacleAt(2, 2), 61);
  EXPECT_EQ(board_test::obstacleAt(0, 0), 66);
  EXPECT_EQ(b.played("StoneBroken_True.mp3"), 1);
}

// What clearing counts for a collect target: a bomb on a free cell under its own code and
// once more as a grade-1 of its kind; nothing under an obstacle; ice when its last layer
// breaks; a stone as 68 when its last layer breaks.
TEST(Clearing, ClearedPiecesAndObstaclesCountForTheTarget) {
  board_test::LevelEntry e = clear_test::endlessEntry();
  e.conditionnumber = "4";
  e.condition = "0:5,6:5,76:5,68:5";
  ClearBoard b({"21  6 41 /67", " 2/90 51 21 /66", "31 41 /76 /77"}, e);
  ASSERT_TRUE(b.loaded());
  auto remaining = [](int code) {
    for (const CollectPair& p : KernelGame::MycollectTag)
      if (p.code == code) return p.count;
    return -1;
  };
  KernelGame* k = b.k();
  k->doClearPeppAcion(b.at(2, 1), true, true, 0.8f);  // the bomb
  EXPECT_EQ(remaining(6), 4);
  EXPECT_EQ(remaining(0), 4);
  k->doClearPeppAcion(b.at(1, 0), true, true, 0.8f);  // under a cover: stays, not counted
  EXPECT_EQ(remaining(0), 4);
  k->doObstacle_Center(0, 3, false);  // 77 -> 76: not yet
  EXPECT_EQ(remaining(76), 5);
  k->doObstacle_Center(0, 2, false);  // 76 breaks
  EXPECT_EQ(remaining(76), 4);
  k->doObstacle_Center(2, 3, false);  // 67 -> 66: not yet
  EXPECT_EQ(remaining(68), 5);
  k->doObstacle_Center(1, 3, false);  // 66 breaks
  EXPECT_EQ(remaining(68), 4);
}

// ---- Obstacle hits ---------------------------------------------------------------------------
TEST(Obstacles, HitsTakeOneLayerAndDestroyingHitsTakeAll) {
  struct Case {
    int type;
    bool destroy;
    int after;  // INT_MIN: gone
    int iceChange;
    const char* sound;  // "" for none
  };
  const std::vector<Case> cases = {
      {68, false, 67, 0, ""},
      {67, false, 66, 0, ""},
      {66, false, INT_MIN, 0, "StoneBroken_True.mp3"},
      {65, false, 65, 0, ""},
      {65, true, INT_MIN, 0, "StoneBroken_True.mp3"},
      {68, true, INT_MIN, 0, "StoneBroken_True.mp3"},
      {77, false, 76, 0, ""},
      {76, false, INT_MIN, -1, "iceBroken.mp3"},
      {71, false, 71, 0, ""},
      {70, false, 70, 0, ""},
      {71, true, INT_MIN, -1, "iceBroken.mp3"},
      {77, true, INT_MIN, -1, "iceBroken.mp3"},
      {86, false, INT_MIN, 0, ""},
      {90, false, 90, 0, ""},
      {90, true, 90, 0, ""},
      {0, true, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + (c.destroy ? " destroyed" : " hit"));
    ClearBoard b({"21 31", "/" + std::to_string(c.type) + " 41"});
    ASSERT_TRUE(b.loaded());
    const int ice = KernelGame::Contingent_IceNumber;
    const int iron = KernelGame::Contingent_IronNumber;
    b.h().clearAudioLog();
    b.k()->doObstacle_Center(0, 0, c.destroy);
    EXPECT_EQ(board_test::obstacleAt(0, 0), c.after);
    EXPECT_EQ(KernelGame::Contingent_IceNumber, ice + c.iceChange);
    EXPECT_EQ(KernelGame::Contingent_IronNumber, iron - (c.type == 86 ? 1 : 0));
    if (*c.sound) {
      EXPECT_EQ(b.played(c.sound), 1);
    }
  }
}

TEST(Obstacles, BorderCountsAreTheHolesAtTheEndsOfALine) {
  ClearBoard b({"#  #  11 21  #",   //
                "#   1  11 21 31",  //
                "31 41  51  #  #"},
               clear_test::endlessEntry(), /*spare=*/false);
  ASSERT_TRUE(b.loaded());
  KernelGame* k = b.k();
  EXPECT_EQ(k->LeftBorder_Number(2), 2);
  EXPECT_EQ(k->RightBorder_Number(2), 1);
  EXPECT_EQ(k->LeftBorder_Number(1), 1);
  EXPECT_EQ(k->RightBorder_Number(1), 0);
  EXPECT_EQ(k->LeftBorder_Number(0), 0);
  EXPECT_EQ(k->RightBorder_Number(0), 2);
  EXPECT_EQ(k->UpBorder_Number(0), 2);
  EXPECT_EQ(k->DownBorder_Number(0), 0);
  EXPECT_EQ(k->DownBorder_Number(3), 1);
  EXPECT_EQ(k->UpBorder_Number(3), 0);
  EXPECT_EQ(k->UpBorder_Number(4), 1);
  EXPECT_EQ(k->DownBorder_Number(4), 1);
}

// ---- Bombs -----------------------------------------------------------------------------------
TEST(Bombs, QueueKeepsEachBombOnceAndGroupsByKind) {
  ClearBoard b({"1 2 11 3 21", "31 41 51 32 42"});
  ASSERT_TRUE(b.loaded());
  KernelGame* k = b.k();
  PepperBox* a = b.at(1, 0);   // kind 0
  PepperBox* a2 = b.at(1, 1);  // kind 0
  PepperBox* c = b.at(1, 2);   // kind 1
  PepperBox* d = b.at(1, 3);   // kind 0
  PepperBox* e = b.at(1, 4);   // kind 2
  k->PushBackBomb(a, -1);
  k->PushBackBomb(a2, -1);
  k->PushBackBomb(c, -1);
  k->PushBackBomb(a, -1);
  k->PushBackBomb(a, 0);
  ASSERT_EQ(k->m_pendingBombs.size(), 3u) << "a second push of a queued bomb changes nothing";
  k->PushBackBomb(d, 0);  // before the first bomb of another kind
  k->PushBackBomb(e, 0);  // no bomb of its kind at the front: first
  std::vector<PepperBox*> order;
  for (const auto& p : k->m_pendingBombs) order.push_back(p.get());
  EXPECT_EQ(order, (std::vector<PepperBox*>{e, a, a2, d, c}));
}

TEST(Bombs, QueuedBombIsKeptAliveOffTheBoard) {
  ClearBoard b({"21 31 41", "11  6 21", "31 41 51"});
  ASSERT_TRUE(b.loaded());
  PepperBox* bomb = b.at(1, 1);
  b.k()->PushBackBomb(bomb, -1);
  ClearBoard::removePiece(1, 1);  // taken off the board by something else (a thief)
  b.h().step();
  EXPECT_EQ(b.k()->m_pendingBombs.front().get(), bomb);
  // Its turn passes without harm and the board refills.
  b.mark();
  b.k()->doBombPepperAction(bomb);
  EXPECT_TRUE(b.k()->m_pendingBombs.empty());
  b.runTo(0.5);
  EXPECT_NE(b.at(1, 1), nullptr);
}

TEST(Bombs, ExplosionRaisesTheKindAndRefillsAfterTheLongestMeteor) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    double refillAfter;
  };
  const float far = KernelGame::kCellSize * 4;  // (1,0) to (1,4)
  const std::vector<Case> cases = {
      {"alone", {"21 31 41 51 21", " 6 21 31 41 51", "31 41 51 21 31"}, 0.5},
      {"targets", {" 5 31 41 51 21", " 6 21 31 41  2", "31 41 51 21 31"}, far / 1200.0 + 0.35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBoard b(c.rows);
    ASSERT_TRUE(b.loaded());
    KernelGame* k = b.k();
    PepperBox* bomb = b.at(1, 0);
    k->PushBackBomb(bomb, -1);
    PepperBox* near = b.at(2, 0);
    PepperBox* away = b.at(1, 4);
    b.mark();
    k->doBombPepperAction(bomb);
    EXPECT_TRUE(k->m_pendingBombs.empty()) << "the bomb leaves the queue at once";
    EXPECT_EQ(b.at(1, 0), bomb);
    b.runTo(0.1);
    EXPECT_EQ(b.at(1, 0), nullptr) << "cleared after growing for 0.1 s";
    EXPECT_EQ(b.played("PepperBomb.mp3"), 1);
    // The vegetables above and below jump, the ones beside it shake; all end in place.
    b.runTo(0.4);
    EXPECT_EQ(b.at(1, 1)->getPosition(), KernelGame::getPoint(1, 1));
    EXPECT_EQ(b.at(2, 0)->getPosition(), KernelGame::getPoint(2, 0));
    if (std::string(c.name) == "targets") {
      EXPECT_EQ(near->m_grade, 6);
      EXPECT_EQ(pendingIndex(near), 0) << "a target that reaches grade 6 is queued";
      EXPECT_EQ(away->m_grade, 3);
    }
    // The refill: nothing before its time, the emptied cell filled at it.
    b.runToJustBefore(c.refillAfter);
    EXPECT_EQ(b.at(1, 0), nullptr);
    b.runTo(c.refillAfter);
    EXPECT_NE(b.at(1, 0), nullptr);
  }
}

TEST(Bombs, ShakesTheStonesAndIceBelowAndDoesNotMoveTheRest) {
  ClearBoard b({"21 /68 41", "11  6 21", "31 41/77 51"});
  ASSERT_TRUE(b.loaded());
  PepperBox* bomb = b.at(1, 1);
  b.mark();
  b.k()->doBombPepperAction(bomb);
  b.runTo(0.15);
  EXPECT_LT(KernelGame::getObstacleItem(0, 1)->getPositionY(), KernelGame::getPoint(0, 1).y)
      << "ice below dips";
  EXPECT_LT(b.at(0, 1)->getPositionY(), KernelGame::getPoint(0, 1).y);
  EXPECT_GT(b.at(1, 2)->getPositionX(), KernelGame::getPoint(1, 2).x);
  EXPECT_LT(b.at(1, 0)->getPositionX(), KernelGame::getPoint(1, 0).x);
  b.runTo(0.35);
  EXPECT_EQ(KernelGame::getObstacleItem(0, 1)->getPosition(), KernelGame::getPoint(0, 1));
  EXPECT_EQ(board_test::obstacleAt(2, 1), 67) << "the stone above loses a layer to the blast";
}

// A line whose partners all stay under covers no hit changes is found again after every
// merge: it used to merge into itself without end (a stack overflow). It merges once now,
// grows at the following rests up to grade 6, and then the board is left in peace.
TEST(Merge, ALineWhosePartnersAllStayUnderCoversStopsMerging) {
  ClearBoard b({"21 31 41", " 1  1/90  1/90", "31 41 51"});
  ASSERT_TRUE(b.loaded());
  PepperBox* left = b.at(1, 1);
  PepperBox* right = b.at(1, 2);
  b.mark();
  b.k()->ValidationAll(true);
  EXPECT_EQ(b.k()->m_mergesStarted, 1);
  b.runTo(30.0);
  const int merges = b.k()->m_mergesStarted;
  b.runTo(60.0);
  EXPECT_EQ(b.k()->m_mergesStarted, merges) << "the line has stopped merging";
  EXPECT_EQ(b.at(1, 1), left);
  EXPECT_EQ(b.at(1, 2), right);
  EXPECT_EQ(b.grade(1, 0), 6);
  EXPECT_TRUE(KernelGame::ControlTouch);
}

// The same line with a centre that cannot grow: a bomb is already at grade 6 and the catalyst
// stays an item whatever it absorbs, so every merge would find the line again. The rest
// decision leaves the line alone and hands the board back; nothing is merged or scored.
TEST(Merge, ACentreThatCannotGrowBetweenCoveredPartnersIsLeftAlone) {
  struct Case {
    const char* name;
    int code;  // the centre's piece
  };
  const std::vector<Case> cases = {{"bomb", 6}, {"catalyst", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBoard b({"21 31 41", " 1  3/90  4/90", "31 41 51"});
    ASSERT_TRUE(b.loaded());
    PepperBox* centre = b.place(1, 0, c.code == 9 ? 1 : c.code);
    if (c.code == 9) centre->SetPepperToToolsWithType(9);
    const int score = KernelGame::Game_Score;
    KernelGame::ControlTouch = false;
    b.k()->doDownActionKernel();
    EXPECT_TRUE(b.playToRest(10)) << "the move ends with the line still there";
    EXPECT_EQ(b.k()->m_mergesStarted, 0);
    EXPECT_EQ(KernelGame::Game_Score, score);
    EXPECT_EQ(b.at(1, 0), centre);
    EXPECT_EQ(b.at(1, 0)->m_code, c.code);
    EXPECT_EQ(b.grade(1, 1), 3);
  }
}
