// Random boards played with random legal swaps: every move comes to rest and leaves the board
// consistent.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/app/game_scene.h"
#include "game/progress/gold_prop_system.h"
#include "tests/board_clear/clear_fixture.h"

namespace {

using board_test::cellObject;

// A random level: a board of 5..9 × 5..9 cells with stones, ice, chains, covers, holes at
// column ends, spawn markers and pass-through holes, some vegetables of higher grades, and
// four to six kinds of vegetable.
struct RandomLevel {
  int rows = 0, cols = 0;
  std::vector<board_test::MapObject> objects;
  board_test::LevelEntry entry = clear_test::endlessEntry();

  explicit RandomLevel(unsigned seed) {
    std::mt19937 rng(seed);
    auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
    rows = 5 + static_cast<int>(rng() % 5);
    cols = 5 + static_cast<int>(rng() % 5);
    const int kinds = 4 + static_cast<int>(rng() % 3);
    entry.show.clear();
    for (int k = 0; k < 6; ++k) entry.show += (k ? ":" : "") + std::to_string(k < kinds ? 20 : 0);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const bool top = r == rows - 1;
        auto put = [&](int code) { objects.push_back(cellObject(rows, r, c, code)); };
        if (top && chance(8)) {
          put(chance(50) ? 0 : -2);  // a lowered column top, or a spawn marker
          continue;
        }
        if (!top && r > 0 && chance(2)) {
          put(-1);
          continue;
        }
        const int roll = static_cast<int>(rng() % 100);
        if (roll < 5) {
          put(66 + static_cast<int>(rng() % 3));
          continue;
        }
        if (roll < 8)
          put(rng() % 2 ? 77 : 76);
        else if (roll < 10)
          put(71);
        else if (roll < 13)
          put(86);
        else if (roll < 15)
          put(rng() % 2 ? 90 : 85);
        if (chance(6)) put(10 * static_cast<int>(rng() % kinds) + 2 + static_cast<int>(rng() % 4));
      }
    }
  }
};

// A swap of two neighbouring free vegetables that makes a line.
struct Swap {
  PepperBox* a;
  PepperBox* b;
};

std::vector<Swap> legalSwaps(KernelGame* k) {
  std::vector<Swap> out;
  auto free = [](int r, int c) {
    return KernelGame::getPepperItem(r, c) && !KernelGame::getObstacleItem(r, c);
  };
  for (int r = 0; r < KernelGame::Row_InMap; ++r)
    for (int c = 0; c < KernelGame::Col_InMap; ++c) {
      if (!free(r, c)) continue;
      for (const BoardCell d : {BoardCell{0, 1}, BoardCell{1, 0}}) {
        if (!free(r + d.row, c + d.col)) continue;
        PepperBox* a = KernelGame::getPepperItem(r, c);
        PepperBox* b = KernelGame::getPepperItem(r + d.row, c + d.col);
        if (a->isTools() || b->isTools()) continue;
        k->ChangeBoxWithBox(a, b);
        const bool line = k->ValidationItem(a->m_row, a->m_col, false) ||
                          k->ValidationItem(b->m_row, b->m_col, false);
        k->ChangeBoxWithBox(a, b);
        if (line) out.push_back({a, b});
      }
    }
  return out;
}

// Still: touches allowed, no refill or rest pending, nothing waiting on the board itself.
bool settled(KernelGame* k) {
  return KernelGame::ControlTouch && k->m_restDueAt < 0 && k->getNumberOfRunningActions() == 0;
}

void expectConsistent(KernelGame* k, const std::string& where) {
  SCOPED_TRACE(where);
  int ice = 0, chains = 0;
  for (int r = 0; r < KernelGame::kMaxRows; ++r)
    for (int c = 0; c < KernelGame::kMaxCols; ++c) {
      PepperBox* p = KernelGame::PepperBox_Arr[KernelGame::cellIndex(r, c)];
      ObstacleBox* o = KernelGame::ObstacleBox_Arr[KernelGame::cellIndex(r, c)];
      const std::string cell = "cell (" + std::to_string(r) + ", " + std::to_string(c) + ")";
      if (!KernelGame::isInsideBoard(r, c)) {
        EXPECT_TRUE(!p && !o) << cell << " outside the board";
        continue;
      }
      if (o) {
        EXPECT_EQ(o->getParent(), k) << cell;
        EXPECT_TRUE(o->m_row == r && o->m_col == c) << cell;
        if (o->m_type >= 70 && o->m_type <= 79) ++ice;
        if (o->m_type == 86) ++chains;
      }
      if (!p) continue;
      EXPECT_EQ(p->getParent(), k) << cell;
      EXPECT_TRUE(p->m_row == r && p->m_col == c)
          << cell << " holds a piece that thinks it is at (" << p->m_row << ", " << p->m_col << ")";
      if (o) {
        EXPECT_FALSE(o->m_type <= 0 || (o->m_type >= 60 && o->m_type <= 70))
            << cell << " under " << o->m_type;
      }
      if (p->getNumberOfRunningActions() == 0) {
        EXPECT_TRUE(p->getPosition().fuzzyEquals(KernelGame::getPoint(r, c), 0.01f))
            << cell << " not on its cell";
      }
    }
  EXPECT_EQ(KernelGame::Contingent_IceNumber, ice);
  EXPECT_EQ(KernelGame::Contingent_IronNumber, chains);
  EXPECT_TRUE(k->m_pendingBombs.empty());
  // Every vegetable drawn on the board is in its slot: nothing cleared was left behind.
  for (const auto& child : k->getChildren()) {
    auto* p = dynamic_cast<PepperBox*>(child.get());
    if (!p || child->getLocalZOrder() != KernelGame::kZPepper) continue;
    EXPECT_TRUE(KernelGame::isInsideBoard(p->m_row, p->m_col) &&
                KernelGame::getPepperItem(p->m_row, p->m_col) == p)
        << "a vegetable of code " << p->m_code << " is drawn but not on the board";
  }
}

class RandomPlay : public ::testing::TestWithParam<unsigned> {};

}  // namespace

TEST_P(RandomPlay, SwapsComeToRestAndKeepTheBoardConsistent) {
  const unsigned seed = GetParam();
  RandomLevel level(seed);
  board_test::BoardFixture f;
  ASSERT_TRUE(
      f.load(board_test::tmxText(level.rows, level.cols, level.objects), level.entry, 1, seed));
  KernelGame* k = KernelGame::MyKernelGame;
  engine::Harness& h = f.harness();
  // The board may start with lines laid by the map or no move at all: let it settle first.
  ASSERT_TRUE(h.advanceUntil([k] { return settled(k); }, 120)) << "the new board never settles";
  expectConsistent(k, "at the start");

  std::mt19937 rng(seed * 7919u + 1);
  for (int move = 1; move <= 25; ++move) {
    std::vector<Swap> swaps = legalSwaps(k);
    if (swaps.empty()) break;
    const Swap s = swaps[rng() % swaps.size()];
    const int before = k->m_swapsAccepted;
    k->SwapCenter(s.a, s.b);
    ASSERT_FALSE(KernelGame::ControlTouch) << "move " << move << ": the swap did not start";
    // Rest: the board handed back, then nothing left moving (a reshuffle of a dead board
    // may start merges of its own and take touch away again).
    ASSERT_TRUE(h.advanceUntil([k] { return settled(k); }, 120))
        << "move " << move << " never comes to rest";
    h.advance(0.3);  // the last landing squash
    ASSERT_TRUE(h.advanceUntil([k] { return settled(k); }, 120))
        << "move " << move << " never comes to rest";
    EXPECT_EQ(k->m_swapsAccepted, before + 1) << "move " << move << ": a line-making swap stands";
    expectConsistent(k, "after move " + std::to_string(move));
    if (::testing::Test::HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlay, ::testing::Range(1u, 41u));

namespace {
class RandomItems : public ::testing::TestWithParam<unsigned> {};

// A cell the hammer can strike (a vegetable or an obstacle of type 1 and up), or any cell
// with a vegetable for the other bar items.
bool usable(int item, int r, int c) {
  if (KernelGame::getPepperItem(r, c)) return true;
  ObstacleBox* o = KernelGame::getObstacleItem(r, c);
  return item == 0 && o && o->m_type >= 1;
}
}  // namespace

// The same random levels, now with the four bar items used on random cells and boosters
// (bomb, cross, catalyst) dropped on the board and swapped: every use comes to rest, hands
// the board back and leaves it consistent.
TEST_P(RandomItems, ItemsAndBoostersComeToRestAndKeepTheBoardConsistent) {
  const unsigned seed = GetParam();
  RandomLevel level(seed);
  board_test::BoardFixture f;
  ASSERT_TRUE(
      f.load(board_test::tmxText(level.rows, level.cols, level.objects), level.entry, 1, seed));
  KernelGame* k = KernelGame::MyKernelGame;
  engine::Harness& h = f.harness();
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  stock->hammerNumber = stock->magicwandNumber = stock->collectNumber = stock->gamecatalystNumber =
      1000;
  ASSERT_TRUE(h.advanceUntil([k] { return settled(k); }, 120)) << "the new board never settles";

  std::mt19937 rng(seed * 104729u + 3);
  for (int step = 1; step <= 16; ++step) {
    const std::string where = "step " + std::to_string(step);
    const int roll = static_cast<int>(rng() % 3);
    if (roll == 0) {
      // A bar item on a random cell it can act on.
      const int item = static_cast<int>(rng() % 4);
      std::vector<BoardCell> cells;
      for (int r = 0; r < KernelGame::Row_InMap; ++r)
        for (int c = 0; c < KernelGame::Col_InMap; ++c)
          if (usable(item, r, c)) cells.push_back({r, c});
      if (cells.empty()) continue;
      const BoardCell cell = cells[rng() % cells.size()];
      KernelGame::doToolsCenterWithId(item, cell.row, cell.col);
    } else {
      // A booster next to a vegetable it can be swapped with, then the swap.
      std::vector<Swap> pairs;
      auto free = [](int r, int c) {
        return KernelGame::getPepperItem(r, c) && !KernelGame::getObstacleItem(r, c);
      };
      for (int r = 0; r < KernelGame::Row_InMap; ++r)
        for (int c = 0; c + 1 < KernelGame::Col_InMap; ++c)
          if (free(r, c) && free(r, c + 1))
            pairs.push_back({KernelGame::getPepperItem(r, c), KernelGame::getPepperItem(r, c + 1)});
      if (pairs.empty()) continue;
      const Swap s = pairs[rng() % pairs.size()];
      const int kinds[3] = {7, 8, 9};
      const int digit = kinds[rng() % 3];
      if (!s.a->isTools()) s.a->SetPepperToToolsWithType(digit == 9 ? 9 : s.a->kind() * 10 + digit);
      k->SwapCenter(s.a, s.b);
    }
    h.advance(0.05);
    ASSERT_TRUE(h.advanceUntil([k] { return settled(k); }, 120)) << where << " never comes to rest";
    h.advance(0.3);
    ASSERT_TRUE(h.advanceUntil([k] { return settled(k); }, 120)) << where << " never comes to rest";
    EXPECT_EQ(GameScene::m_tool_index, -1) << where;
    expectConsistent(k, where);
    if (::testing::Test::HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomItems, ::testing::Range(1u, 31u));
