// Bot throughput, its growth with the board, and one busy frame.
//
//   BM_BotMoves/size:5/fast:1 and size:9/fast:1: the bot plays whole games (scene set-up
//   included) of a 5 × 5 and a 9 × 9 level of five kinds with the fast clock; the "moves/s"
//   counter is swaps played per second of one core. Each level's target can never be met, so
//   every game plays all of its 30 moves. size:9/fast:0 plays the same games stepping every
//   frame.
//   BM_BotScaling/size:N: the same on boards of 5 × 5 to 20 × 20 with six kinds (with five, a
//   board of 15 × 15 and more can cascade without end: the bot's "endless" games), with the
//   fast clock; "us/move" is the time a move costs.
//   BM_PureMove: the limit the bot is compared with: a plain match-3 model of the same kind of
//   move on a 9 × 9 board of five kinds (swap, find the lines, clear them, let the pieces fall,
//   refill, until nothing lines up), with no scene, actions or frames at all.
//   BM_BusyFrame: a full 9 × 9 board laid out so that every row is a line (fives and fours:
//   meteors and row beams at once) is merged; the time is that of the slowest frame of the
//   cascade that follows, stepped every 1/60 s.
//
// For instruction counts (callgrind counts are repeatable where wall times are not), set
// SPROUT_BENCH_GAMES=K: each bot benchmark then plays exactly K games, after one game played
// before any benchmark starts (the atlases and effect lists are read then, as a tool reads them
// once for all its games). For example
//   SPROUT_BENCH_GAMES=5 valgrind --tool=callgrind --toggle-collect='*playGames*'
//       build/bench/bench_bench_bot --benchmark_filter='BotMoves/size:9/fast:1/'
// counts the instructions of 5 games of 30 moves (the warm-up game is outside playGames).
// bench/bot_scaling.py does this for every size of BM_BotScaling and fits the growth.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The level of the scaling set for a board of size × size (six kinds).
int scalingLevel(int size) { return 100 + size; }
constexpr int kScalingSizes[] = {5, 9, 12, 15, 20};

// A folder holding levels 5 (5 × 5) and 9 (9 × 9) of five kinds, the scaling set of six kinds
// and a settings store, for the whole run.
struct BenchLevels {
  test_support::TempDir folder{"sprout-bench-bot"};
  std::string dir = folder.path();
  BenchLevels() {
    std::filesystem::create_directories(dir + "/maps");
    engine::ValueMap catalogue;
    auto add = [&](int level, int size, const char* kinds) {
      std::ofstream(dir + "/maps/level" + std::to_string(level) + ".tmx") << tmx(size);
      engine::ValueMap e;
      e["type"] = std::string("1");
      e["witch"] = std::string("false");
      e["conditionnumber"] = std::string("1");
      e["condition"] = std::string("0:100000");
      e["move"] = std::string("30");
      e["show"] = std::string(kinds);
      e["star"] = std::string("1000:2000:3000");
      catalogue[std::to_string(level)] = e;
    };
    for (int n : {5, 9}) add(n, n, "20:20:20:20:20:0");
    for (int n : kScalingSizes) add(scalingLevel(n), n, "20:20:20:20:20:20");
    std::ofstream(dir + "/" + CheckPointScene::kCatalogueFile)
        << engine::writePlist(engine::Value(catalogue));
    engine::SettingsStore::getInstance().open(dir + "/settings.db");
    engine::FileUtils::getInstance().addResourceRootFront(dir);
    CheckPointScene::releaseLevels();
    // What a tool reads once for all its games (atlases, armatures, effect lists) is read by
    // one game before any benchmark, so that a fixed number of games counts only games.
    bot::Player(1).playLevel(5, 1600000000L);
  }
  ~BenchLevels() { engine::SettingsStore::getInstance().close(); }
};

BenchLevels& levels() {
  static BenchLevels l;
  return l;
}

void playGames(benchmark::State& state, int level, bool fast) {
  bot::Options options;
  options.fastClock = fast;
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

void BM_BotMoves(benchmark::State& state) {
  levels();
  playGames(state, static_cast<int>(state.range(0)), state.range(1) != 0);
}

void BM_BotScaling(benchmark::State& state) {
  levels();
  playGames(state, scalingLevel(static_cast<int>(state.range(0))), true);
  state.counters["s/move"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * state.counters["moves/game"],
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- The plain match-3 model (BM_PureMove) ----------------------------------------------
// Kinds only (and a grade that a merge raises), on a 9 × 9 board of five kinds; its own
// generator. The move: every swap that makes a line is found (swapped, looked at, swapped
// back, as the bot scores them), one is played, and the board then clears its lines, falls and
// refills until nothing lines up.
class PureBoard {
 public:
  static constexpr int kSize = 9;
  static constexpr int kKinds = 5;
  explicit PureBoard(uint32_t seed) : rng_(seed ? seed : 1) {
    for (int& k : kind_) k = draw();
    settle();
  }
  // One move; false when no swap makes a line (the board is dealt again then).
  bool move() {
    int swaps[2 * kSize * kSize][2];
    int n = 0;
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) {
        if (c + 1 < kSize && makesLine(at(r, c), at(r, c + 1))) {
          swaps[n][0] = at(r, c);
          swaps[n++][1] = at(r, c + 1);
        }
        if (r + 1 < kSize && makesLine(at(r, c), at(r + 1, c))) {
          swaps[n][0] = at(r, c);
          swaps[n++][1] = at(r + 1, c);
        }
      }
    if (n == 0) {
      for (int& k : kind_) k = draw();
      settle();
      return false;
    }
    const int pick = static_cast<int>(next() % static_cast<uint32_t>(n));
    std::swap(kind_[swaps[pick][0]], kind_[swaps[pick][1]]);
    settle();
    return true;
  }
  int score() const { return score_; }

 private:
  static int at(int r, int c) { return r * kSize + c; }
  uint32_t next() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return rng_;
  }
  int draw() { return static_cast<int>(next() % kKinds); }
  int run(int cell, int dr, int dc) const {
    const int r = cell / kSize, c = cell % kSize, k = kind_[cell];
    int n = 0;
    for (int i = 1;; ++i) {
      const int rr = r + dr * i, cc = c + dc * i;
      if (rr < 0 || rr >= kSize || cc < 0 || cc >= kSize || kind_[at(rr, cc)] != k) return n;
      ++n;
    }
  }
  bool lineAt(int cell) const {
    return 1 + run(cell, 0, 1) + run(cell, 0, -1) >= 3 ||
           1 + run(cell, 1, 0) + run(cell, -1, 0) >= 3;
  }
  bool makesLine(int a, int b) {
    std::swap(kind_[a], kind_[b]);
    const bool line = lineAt(a) || lineAt(b);
    std::swap(kind_[a], kind_[b]);
    return line;
  }
  // Clears every line (its middle cell stays and grows), lets the rest fall and refills, until
  // nothing lines up.
  void settle() {
    for (;;) {
      bool clear[kSize * kSize] = {};
      bool any = false;
      for (int line = 0; line < 2; ++line)
        for (int a = 0; a < kSize; ++a)
          for (int b = 0; b < kSize;) {
            const int first = line ? at(b, a) : at(a, b);
            int len = 1;
            while (b + len < kSize && kind_[line ? at(b + len, a) : at(a, b + len)] == kind_[first])
              ++len;
            if (len >= 3) {
              any = true;
              for (int i = 0; i < len; ++i) clear[line ? at(b + i, a) : at(a, b + i)] = true;
              const int middle = line ? at(b + len / 2, a) : at(a, b + len / 2);
              grade_[middle] += 1;
              clear[middle] = false;
              score_ += 10 * len;
            }
            b += len;
          }
      if (!any) return;
      for (int c = 0; c < kSize; ++c) {
        int to = 0;
        for (int r = 0; r < kSize; ++r)
          if (!clear[at(r, c)]) {
            kind_[at(to, c)] = kind_[at(r, c)];
            grade_[at(to, c)] = grade_[at(r, c)];
            ++to;
          }
        for (; to < kSize; ++to) {
          kind_[at(to, c)] = draw();
          grade_[at(to, c)] = 1;
        }
      }
    }
  }
  uint32_t rng_;
  int kind_[kSize * kSize] = {};
  int grade_[kSize * kSize] = {};
  int score_ = 0;
};

void BM_PureMove(benchmark::State& state) {
  PureBoard board(12345);
  long moves = 0;
  for (auto _ : state) {
    moves += board.move() ? 1 : 0;
    benchmark::DoNotOptimize(board.score());
  }
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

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
  // SPROUT_BENCH_GAMES=K: exactly K games per bot benchmark (for instruction counts).
  const char* fixed = std::getenv("SPROUT_BENCH_GAMES");
  const long games = fixed ? std::strtol(fixed, nullptr, 10) : 0;
  auto setUp = [games](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond);
    if (games > 0) b->Iterations(games);
  };
  // {board size, fast clock}: the 9 × 9 board also stepped every frame, for comparison.
  setUp(benchmark::RegisterBenchmark("BM_BotMoves", BM_BotMoves)
            ->ArgNames({"size", "fast"})
            ->Args({5, 1})
            ->Args({5, 0})
            ->Args({9, 1})
            ->Args({9, 0}));
  auto* scaling = benchmark::RegisterBenchmark("BM_BotScaling", BM_BotScaling)->ArgName("size");
  for (int n : kScalingSizes) scaling->Arg(n);
  setUp(scaling);
  benchmark::RegisterBenchmark("BM_PureMove", BM_PureMove)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
