// Bot throughput and one busy frame.
//
//   BM_BotMoves/size:5/fast:1 and size:9/fast:1: the bot plays whole games (scene set-up
//   included) of a 5 × 5 and a 9 × 9 level with the fast clock; the "moves/s" counter is swaps
//   played per second of one core. Each level's target can never be met, so every game plays
//   all of its 30 moves. size:9/fast:0 plays the same games stepping every frame.
//   BM_BusyFrame: a full 9 × 9 board laid out so that every row is a line (fives and fours:
//   meteors and row beams at once) is merged; the time is that of the slowest frame of the
//   cascade that follows, stepped every 1/60 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"
#include "engine/io/settings_store.h"
#include "engine/scene/scene.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "game/board/pepper_box.h"
#include "tests/temp_dir.h"
#include "tools/bot/bot_player.h"

namespace {

std::string tmx(int n) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" "
      "orientation=\"orthogonal\" "
      "renderorder=\"right-down\" width=\"" +
      std::to_string(n) + "\" height=\"" + std::to_string(n) +
      "\" tilewidth=\"78\" tileheight=\"78\" infinite=\"0\">\n"
      " <tileset firstgid=\"1\" name=\"cells\" tilewidth=\"78\" tileheight=\"78\" tilecount=\"1\" "
      "columns=\"1\">\n  <image source=\"cell.png\" width=\"78\" height=\"78\"/>\n </tileset>\n"
      " <layer id=\"1\" name=\"board\" width=\"" +
      std::to_string(n) + "\" height=\"" + std::to_string(n) + "\">\n  <data encoding=\"csv\">\n";
  for (int i = 0; i < n * n; ++i) s += i + 1 < n * n ? "0," : "0\n";
  s += "  </data>\n </layer>\n <objectgroup id=\"2\" name=\"obj\"/>\n</map>\n";
  return s;
}

// A folder holding levels 5 (5 × 5) and 9 (9 × 9) and a settings store, for the whole run.
struct BenchLevels {
  test_support::TempDir folder{"sprout-bench-bot"};
  std::string dir = folder.path();
  BenchLevels() {
    std::filesystem::create_directories(dir + "/maps");
    engine::ValueMap catalogue;
    for (int n : {5, 9}) {
      std::ofstream(dir + "/maps/level" + std::to_string(n) + ".tmx") << tmx(n);
      engine::ValueMap e;
      e["type"] = std::string("1");
      e["witch"] = std::string("false");
      e["conditionnumber"] = std::string("1");
      e["condition"] = std::string("0:100000");
      e["move"] = std::string("30");
      e["show"] = std::string("20:20:20:20:20:0");
      e["star"] = std::string("1000:2000:3000");
      catalogue[std::to_string(n)] = e;
    }
    std::ofstream(dir + "/" + CheckPointScene::kCatalogueFile)
        << engine::writePlist(engine::Value(catalogue));
    engine::SettingsStore::getInstance().open(dir + "/settings.db");
    engine::FileUtils::getInstance().addResourceRootFront(dir);
    CheckPointScene::releaseLevels();
  }
  ~BenchLevels() { engine::SettingsStore::getInstance().close(); }
};

BenchLevels& levels() {
  static BenchLevels l;
  return l;
}

void BM_BotMoves(benchmark::State& state) {
  levels();
  const int level = static_cast<int>(state.range(0));
  bot::Options options;
  options.fastClock = state.range(1) != 0;
  bot::Player player(1, options);
  long moves = 0, game = 0;
  double stepped = 0, skipped = 0;
  for (auto _ : state) {
    const bot::GameResult r = player.playLevel(level, 1700000000L + game++);
    moves += r.movesPlayed;
    stepped += r.framesStepped;
    skipped += r.framesSkipped;
    benchmark::DoNotOptimize(r.score);
  }
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  state.counters["stepped/move"] = moves ? stepped / moves : 0;
  state.counters["skipped/move"] = moves ? skipped / moves : 0;
  state.counters["moves/game"] = game ? static_cast<double>(moves) / game : 0;
}
// {board size, fast clock}: the 9 × 9 board also stepped every frame, for comparison.
BENCHMARK(BM_BotMoves)
    ->ArgNames({"size", "fast"})
    ->Args({5, 1})
    ->Args({5, 0})
    ->Args({9, 1})
    ->Args({9, 0})
    ->Unit(benchmark::kMillisecond);

void place(int row, int col, int kind) {
  KernelGame* k = KernelGame::MyKernelGame;
  const int at = KernelGame::cellIndex(row, col);
  if (PepperBox* old = KernelGame::PepperBox_Arr[at]) {
    KernelGame::PepperBox_Arr[at] = nullptr;
    old->removeFromParent();
  }
  PepperBox* p = PepperBox::create(kind * 10 + 1, 1, row, col);
  p->setPosition(KernelGame::getPoint(row, col));
  k->addChild(p, KernelGame::kZPepper);
  KernelGame::PepperBox_Arr[at] = p;
}

void BM_BusyFrame(benchmark::State& state) {
  levels();
  for (auto _ : state) {
    state.PauseTiming();
    double slowest = 0;
    {
      engine::Harness harness;
      harness.clock().setNow(1700000000);
      AppDelegate::applySearchPaths();
      AppDelegate::preloadGameResources();
      KernelGame::curr_Level = 9;
      harness.runScene(GameScene::createScene());
      harness.advanceUntil([] { return KernelGame::ControlTouch; }, 30);
      // Even rows: one kind across (fives, meteors); odd rows: two fours split by another
      // kind (row beams). Neighbouring rows never share a kind, so no column lines up.
      for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 9; ++col) {
          const int kind = row % 2 == 0
                               ? (row / 2) % 2
                               : (col == 4 ? 3 + (row / 2) % 2 * 2 : 2 + (row / 2) % 2 * 2);
          place(row, col, kind);
        }
      state.ResumeTiming();
      KernelGame::MyKernelGame->mergeBoardLines();
      for (int f = 0; f < 120; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        harness.step();
        slowest = std::max(
            slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      }
      state.PauseTiming();
    }
    state.SetIterationTime(slowest);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BusyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  engine::setLogLevel(engine::LogLevel::Error);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
