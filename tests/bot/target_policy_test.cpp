// The bot's target policy: on small boards it picks the swap that serves the level's target
// (wanted kinds, stones a bomb breaks, the next shape, the thief's row, a cascade of wanted
// kinds) where the greedy policy takes the bigger line; weighing leaves the board as it was;
// and it plays a level to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/board/kernel_game.h"
#include "game/board/pepper_box.h"
#include "game/progress/settings_keys.h"
#include "tests/board_items/items_fixture.h"
#include "tools/bot/bot_player.h"

namespace {

using items_test::ItemBoard;

struct Pick {
  int row, col;
  char direction;
};

struct PolicyCase {
  const char* what;
  std::string type = "1";
  std::string condition;
  bool thief = false;
  std::vector<std::string> rows;
  Pick greedy;  // the greedy policy's choice (direction 0: a tie it breaks at random)
  Pick target;  // the target policy's
};

std::string describe(const std::vector<bot::Swap>& all) {
  std::string out;
  for (const bot::Swap& s : all)
    out += "(" + std::to_string(s.row) + "," + std::to_string(s.col) + "," + s.direction +
           " target " + std::to_string(s.target) + " line " + std::to_string(s.value) + ") ";
  return out;
}

// Every piece's code and cell, row by row.
std::vector<std::pair<int, BoardCell>> boardState() {
  std::vector<std::pair<int, BoardCell>> out;
  for (int row = 0; row < KernelGame::Row_InMap; ++row)
    for (int col = 0; col < KernelGame::Col_InMap; ++col) {
      PepperBox* p = KernelGame::getPepperItem(row, col);
      out.push_back(p ? std::make_pair(p->m_code, BoardCell{p->m_row, p->m_col})
                      : std::make_pair(-1, BoardCell{row, col}));
    }
  return out;
}

}  // namespace

TEST(TargetPolicy, PicksTheSwapThatServesTheTargetWhereGreedyTakesTheBiggerLine) {
  const PolicyCase cases[] = {
      {"carrots wanted: three carrots rather than four tomatoes",
       "1",
       "2:10",
       false,
       {"21 21 31 41 51 31 41", "41 51 21 31 51  1 51", "31 41 51  1  1 11  1"},
       {0, 5, 'w'},
       {1, 2, 'w'}},
      // A merge of grades 2, 3 and 2 makes a bomb, which breaks the stone beside it; the other
      // line sits among ice the target does not count (greedy's 6 per obstacle next to it).
      {"a stone wanted: the bomb beside it rather than a line among ice",
       "1",
       "68:1",
       false,
       {"11 /66 11 /76 /76 /76", "32 33 21 41 21 41", " 1 32 32 /76 41 /76", "21 11 31 11 31 11"},
       {1, 4, 'w'},
       {1, 2, 'w'}},
      // Tomatoes at (0,2), (2,2) and (1,3), (1,4): one from (1,1) makes a T, one from below
      // a four; the corn make a five for greedy.
      {"a shape target of a T: the T rather than a five",
       "2",
       "37",
       false,
       {"31 51 41 41 21 41 41", "41 51  1 51 41 31 21", "51  1 21  1  1 11 31",
        "21 31  1 11 11 51 11"},
       {2, 4, 'w'},
       {1, 1, 'd'}},
      // The thief sweeps row 0 after the move and the target wants grade-6 onions: the merge
      // on row 0 would leave a grade-3 onion there for it.
      {"the thief's row: the onions merged away from it",
       "1",
       "16:2",
       true,
       {"31 41 51 11 41 11", "41 11 21 31 11 21", "12 21 11 31 21 41"},
       {0, 1, 'w'},
       {1, 4, 'w'}},
      // Three tomatoes on row 0 let two carrots fall beside a third: a cascade of wanted
      // carrots, one move ahead. The onions are a bigger line for greedy, with no cascade.
      {"one cascade ahead: the tomatoes whose fall lines up carrots",
       "1",
       "2:10",
       false,
       {"21 21 31/76 41 51 31 11", "41 51 21 31 41 12 51", " 1  1 11  1 51 11 31"},
       {2, 5, 'd'},
       {0, 2, 'd'}},
  };
  for (const PolicyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ItemBoard b;
    b.entry.type = c.type;
    b.entry.condition = c.condition;
    b.entry.conditionnumber =
        std::to_string(std::count(c.condition.begin(), c.condition.end(), ',') + 1);
    if (c.thief) b.entry.witch = "true";
    ASSERT_TRUE(b.load(c.rows));
    const auto before = boardState();
    const std::vector<bot::Swap> greedy = bot::Player::candidates(bot::Policy::Greedy);
    const std::vector<bot::Swap> target = bot::Player::candidates(bot::Policy::Target);
    EXPECT_EQ(boardState(), before) << "weighing must leave the board as it was";
    SCOPED_TRACE("greedy: " + describe(greedy));
    SCOPED_TRACE("target: " + describe(target));
    bot::Options options;
    bot::Player greedyPlayer(1, options);
    options.policy = bot::Policy::Target;
    bot::Player targetPlayer(1, options);
    bot::Swap g, t;
    ASSERT_TRUE(greedyPlayer.choose({}, g));
    ASSERT_TRUE(targetPlayer.choose({}, t));
    if (c.greedy.direction) {
      EXPECT_EQ(g.row, c.greedy.row);
      EXPECT_EQ(g.col, c.greedy.col);
      EXPECT_EQ(g.direction, c.greedy.direction);
    }
    EXPECT_EQ(t.row, c.target.row);
    EXPECT_EQ(t.col, c.target.col);
    EXPECT_EQ(t.direction, c.target.direction);
  }
}

// A whole game through the touch handlers: a small collect level played to its win, a shape
// level to its end, each the same game twice from the same seeds.
TEST(TargetPolicy, PlaysLevelsToTheirEnd) {
  struct Game {
    const char* what;
    std::string type, condition, move;
  };
  const Game games[] = {{"eight tomatoes in 25 moves", "1", "0:8", "25"},
                        {"a four and a T in 30 moves", "2", "27:37", "30"}};
  for (const Game& game : games) {
    SCOPED_TRACE(game.what);
    std::vector<bot::GameResult> results;
    for (int round = 0; round < 2; ++round) {
      board_test::BoardFixture f;
      board_test::LevelEntry entry;
      entry.type = game.type;
      entry.condition = game.condition;
      const char separator = game.type == "1" ? ',' : ':';  // collect entries, or shapes
      entry.conditionnumber =
          std::to_string(std::count(game.condition.begin(), game.condition.end(), separator) + 1);
      entry.move = game.move;
      entry.show = "20:20:20:20:20:0";
      entry.star = "500:1500:3000";
      ASSERT_TRUE(f.load(board_test::tmxText(7, 7, {}), entry, 1, 11));
      f.harness().setFastClock(true);
      bot::Options options;
      options.policy = bot::Policy::Target;
      bot::Player player(5, options);
      results.push_back(player.playLoaded(f.harness()));
      const bot::GameResult& r = results.back();
      ASSERT_TRUE(r.loaded);
      EXPECT_FALSE(r.stuck);
      EXPECT_GT(r.movesPlayed, 0);
      ASSERT_NE(KernelGame::MyKernelGame, nullptr);
      // Won, or out of moves with the offer open: the game ended either way.
      EXPECT_TRUE(r.won || KernelGame::MyKernelGame->phase() == KernelGame::LevelPhase::OutOfMoves);
      if (game.type == "1") {
        EXPECT_TRUE(r.won);
        EXPECT_EQ(r.movesLeft + r.movesPlayed, 25);
      }
    }
    EXPECT_EQ(results[0].score, results[1].score);
    EXPECT_EQ(results[0].movesPlayed, results[1].movesPlayed);
    EXPECT_EQ(results[0].won, results[1].won);
  }
}
