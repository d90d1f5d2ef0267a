// Real levels played by the bot through the touch handlers, once stepping every frame and once
// with the fast clock: the games must come out the same (board, score, moves, sounds) while
// the fast run skips most of its frames.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/io/settings_store.h"
#include "engine/scene/particle_system.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "tools/bot/bot_player.h"

namespace {

struct Outcome {
  bool loaded = false;
  std::vector<int> pieces;     // piece code per cell, -1 for none
  std::vector<int> obstacles;  // obstacle type per cell, -1 for none
  int score = 0;
  int movesLeft = 0;
  int movesPlayed = 0;
  std::string state;
  std::vector<std::string> sounds;
  engine::Harness::FrameStats frames;
};

// A settings store of its own for each game, so both runs start from the same progress.
class TempStore {
 public:
  TempStore() {
    char pattern[] = "/tmp/sprout-fastgame-XXXXXX";
    if (const char* d = mkdtemp(pattern)) {
      dir_ = d;
      engine::SettingsStore::getInstance().open(dir_ + "/settings.db");
    }
  }
  ~TempStore() {
    engine::SettingsStore::getInstance().close();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
};

Outcome play(int level, long seed, bool fast, int maxMoves) {
  Outcome out;
  TempStore store;
  engine::ParticleSystem::restartSeedSequence();  // effects as in a process of their own
  engine::Harness harness;
  harness.setFastClock(fast);
  harness.clock().setNow(static_cast<std::time_t>(seed));
  AppDelegate::applySearchPaths();
  AppDelegate::preloadGameResources();
  AppDelegate::loadAudioSwitches();
  if (!CheckPointScene::getLevel(level)) return out;
  KernelGame::curr_Level = level;
  engine::Scene* scene = GameScene::createScene();
  if (!scene) return out;
  harness.runScene(scene);
  bot::Options options;
  options.fastClock = fast;
  options.maxMoves = maxMoves;
  options.restLimit = 120;
  bot::Player player(static_cast<std::uint64_t>(seed), options);
  const bot::GameResult result = player.playLoaded(harness);
  out.loaded = result.loaded;
  harness.runUntilIdle(60);
  for (int i = 0; i < KernelGame::kCells; ++i) {
    out.pieces.push_back(KernelGame::PepperBox_Arr[i] ? KernelGame::PepperBox_Arr[i]->m_code : -1);
    out.obstacles.push_back(KernelGame::ObstacleBox_Arr[i] ? KernelGame::ObstacleBox_Arr[i]->m_type
                                                           : -1);
  }
  out.score = KernelGame::Game_Score;
  out.movesLeft = KernelGame::Game_Moves;
  out.movesPlayed = result.movesPlayed;
  out.state = KernelGame::MyKernelGame ? KernelGame::MyKernelGame->levelStateName() : "gone";
  out.sounds = harness.audioLog();
  out.frames = harness.frameStats();
  return out;
}

struct Game {
  int level;
  long seed;
};
void PrintTo(const Game& g, std::ostream* os) { *os << "level " << g.level << " seed " << g.seed; }

class FastGame : public ::testing::TestWithParam<Game> {};

TEST_P(FastGame, PlaysTheSameGameSkippingMostFrames) {
  const Game g = GetParam();
  constexpr int kMoves = 40;  // most of these levels end (won or out of moves) before that
  const Outcome slow = play(g.level, g.seed, false, kMoves);
  const Outcome fast = play(g.level, g.seed, true, kMoves);
  ASSERT_TRUE(slow.loaded && fast.loaded) << "level " << g.level;
  EXPECT_GT(slow.movesPlayed, 0) << "the bot played nothing; the comparison would prove little";
  EXPECT_EQ(fast.pieces, slow.pieces);
  EXPECT_EQ(fast.obstacles, slow.obstacles);
  EXPECT_EQ(fast.score, slow.score);
  EXPECT_EQ(fast.movesLeft, slow.movesLeft);
  EXPECT_EQ(fast.movesPlayed, slow.movesPlayed);
  EXPECT_EQ(fast.state, slow.state);
  EXPECT_EQ(fast.sounds, slow.sounds);
  // Both runs cover the same frames; the fast one runs only a few of them in full.
  EXPECT_EQ(fast.frames.stepped + fast.frames.skipped, slow.frames.stepped);
  EXPECT_EQ(slow.frames.skipped, 0u);
  EXPECT_GT(fast.frames.skipped, fast.frames.stepped)
      << "stepped " << fast.frames.stepped << ", skipped " << fast.frames.skipped;
  std::printf(
      "level %d seed %ld: %lu frames, %lu stepped with the fast clock (%.1fx fewer)\n", g.level,
      g.seed, slow.frames.stepped, fast.frames.stepped,
      fast.frames.stepped ? double(slow.frames.stepped) / double(fast.frames.stepped) : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Levels, FastGame,
                         // Plain boards, shapes, the thief, stones, ice, chains and covers.
                         ::testing::Values(Game{3, 1}, Game{3, 2}, Game{14, 1}, Game{14, 5},
                                           Game{30, 1}, Game{30, 7}, Game{20, 3}, Game{45, 2},
                                           Game{56, 4}, Game{77, 6}, Game{104, 8}),
                         [](const ::testing::TestParamInfo<Game>& info) {
                           return "Level" + std::to_string(info.param.level) + "Seed" +
                                  std::to_string(info.param.seed);
                         });

}  // namespace
