// The level-tuning bot: it values swaps by the lines they make, plays a small level to a win
// through the touch handlers, plays the same seeded games the same way twice, and ends a game
// in which nothing can move.
#include <gtest/gtest.h>

#include <vector>

#include "game/bot/bot_player.h"
#include "tests/board_items/items_fixture.h"

namespace {

using items_test::ItemBoard;

TEST(Bot, PrefersTheFiveOverAPlainThree) {
  ItemBoard b;
  ASSERT_TRUE(b.load({"31 41 51 11 21",
                      "11 21  1 31 41",
                      " 1  1 21  1  1"}));
  const std::vector<bot::Swap> all = bot::Player::candidates();
  ASSERT_FALSE(all.empty());
  // Lifting the kind-0 vegetable at (1,2) into the bottom row makes five in a row; sliding
  // (0,2) right makes only three. Candidates never repeat a pair, so the five is (0,2) up.
  bool sawThree = false;
  for (const bot::Swap& s : all)
    if (s.row == 0 && s.col == 2 && s.direction == 'd') sawThree = true;
  EXPECT_TRUE(sawThree);
  bot::Player p(1);
  bot::Swap best;
  ASSERT_TRUE(p.choose({}, best));
  EXPECT_EQ(best.row, 0);
  EXPECT_EQ(best.col, 2);
  EXPECT_EQ(best.direction, 'w');
  // Scoring must leave the board as it was.
  EXPECT_EQ(ItemBoard::code(0, 2), 21);
  EXPECT_EQ(ItemBoard::code(1, 2), 1);
  EXPECT_EQ(KernelGame::getPepperItem(1, 2)->m_row, 1);
  // A refused swap is struck off: the next best is chosen instead.
  bot::Swap next;
  ASSERT_TRUE(p.choose({best}, next));
  EXPECT_FALSE(next == best);
}

struct Played {
  bot::GameResult result;
  std::vector<int> board;
};

Played playFixture(long gameSeed, std::uint64_t botSeed) {
  board_test::BoardFixture f;
  board_test::LevelEntry entry;
  entry.condition = "0:8";  // collect eight of kind 0
  entry.move = "25";
  entry.show = "20:20:20:20:20:0";
  entry.star = "500:1500:3000";
  Played out;
  if (!f.load(board_test::tmxText(7, 7, {}), entry, 1, gameSeed)) return out;
  bot::enableFastClock(f.harness(), true);
  bot::Player player(botSeed);
  out.result = player.playLoaded(f.harness());
  for (int row = 0; row < KernelGame::Row_InMap; ++row)
    for (int col = 0; col < KernelGame::Col_InMap; ++col) out.board.push_back(board_test::pieceAt(row, col));
  return out;
}

TEST(Bot, PlaysASimpleLevelToAWin) {
  const Played p = playFixture(7, 3);
  ASSERT_TRUE(p.result.loaded);
  EXPECT_TRUE(p.result.won);
  EXPECT_FALSE(p.result.stuck);
  EXPECT_GT(p.result.movesPlayed, 0);
  EXPECT_GT(p.result.movesLeft, 0);
  EXPECT_EQ(p.result.movesLeft + p.result.movesPlayed, 25);
  EXPECT_GE(p.result.stars, 1);
  EXPECT_GT(p.result.score, 0);
}

TEST(Bot, SameSeedsPlayTheSameGame) {
  const Played a = playFixture(11, 5);
  const Played b = playFixture(11, 5);
  ASSERT_TRUE(a.result.loaded && b.result.loaded);
  EXPECT_EQ(a.result.score, b.result.score);
  EXPECT_EQ(a.result.movesPlayed, b.result.movesPlayed);
  EXPECT_EQ(a.result.movesLeft, b.result.movesLeft);
  EXPECT_EQ(a.result.won, b.result.won);
  EXPECT_EQ(a.board, b.board);
}

TEST(Bot, AGameWhereNothingMovesEndsStuck) {
  ItemBoard b;
  b.entry.move = "10";
  // Every vegetable is held under ice: no swap is legal, and the game must still end.
  ASSERT_TRUE(b.load({"1/70 11/70 1/70",
                      "11/70 1/70 11/70",
                      "1/70 11/70 1/70"}));
  bot::enableFastClock(b.h(), true);
  bot::Player p(1);
  const bot::GameResult r = p.playLoaded(b.h());
  EXPECT_TRUE(r.loaded);
  EXPECT_TRUE(r.stuck);
  EXPECT_FALSE(r.won);
  EXPECT_EQ(r.movesPlayed, 0);
}

}  // namespace
