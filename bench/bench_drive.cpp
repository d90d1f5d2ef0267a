// sprout-cli drive against sprout-cli play, and the scene tree dump.
//
//   BM_PlayLevel/L and BM_DriveLevel/L: the built programs (as a tester runs them, process
//   start included) play the same whole level L, seed 3, to its end: play with --moves, drive
//   with a script of the same swaps as `swap` lines. The moves are found once on the live
//   board: the weakest swap that makes a line each time, so the level is played through all
//   of its moves (the "moves" counter). Wall time per run; the "cpu_ms" counter is the
//   child's own CPU time. drive launches the app as the phone does (the loading scene with
//   its 42 loads, the store) where play builds the level's scene directly; that start is the
//   whole difference, and the moves themselves cost the same.
//   BM_TreeFullLevel: `tree` of the whole scene of a level with its largest board, in this
//   process (the drive session's own code), after the level has settled.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/scene/scene.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "tests/temp_dir.h"
#include "tools/bot/bot_player.h"
#include "tools/bot/touch_play.h"
#include "tools/cli/drive_session.h"
#include "tools/cli/play_moves.h"

extern char** environ;

namespace {

constexpr int kSeed = 3;

// The swaps the bot plays on level `level` from its start to its end, as "r,c,d".
std::vector<std::string> wholeLevel(int level) {
  test_support::TempDir folder("sprout-bench-drive");
  engine::SettingsStore::getInstance().open(folder.file("settings.db"));
  std::vector<std::string> moves;
  {
    engine::Harness harness;
    harness.setFastClock(true);
    harness.clock().setNow(kSeed);
    AppDelegate::applySearchPaths();
    AppDelegate::preloadGameResources();
    AppDelegate::loadAudioSwitches();
    KernelGame::curr_Level = level;
    harness.runScene(GameScene::createScene());
    harness.advance(KernelGame::delayTime);
    harness.advanceUntil([] { return KernelGame::ControlTouch; }, 30);
    std::vector<bot::Swap> refused;
    while (KernelGame::MyKernelGame && moves.size() < 200 &&
           KernelGame::MyKernelGame->phase() == KernelGame::LevelPhase::Playing) {
      bot::Swap s;
      bool found = false;
      for (const bot::Swap& c : bot::Player::candidates()) {
        if (std::find(refused.begin(), refused.end(), c) != refused.end()) continue;
        if (!found || c.value < s.value) s = c;
        found = true;
      }
      if (!found) break;
      play_moves::Move m;
      m.row = s.row;
      m.col = s.col;
      m.direction = s.direction;
      if (play_moves::play(harness, m).accepted) {
        moves.push_back(std::to_string(s.row) + "," + std::to_string(s.col) + "," + s.direction);
        refused.clear();
      } else {
        refused.push_back(s);
      }
    }
  }
  engine::SettingsStore::getInstance().close();
  return moves;
}

// Runs the program with its output thrown away; the child's CPU seconds, or -1.
double spawnAndWait(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Level {
  std::string moves;   // for play
  std::string script;  // for drive
  size_t count = 0;
};

const Level& levelMoves(int level) {
  static std::vector<std::pair<int, Level>> made;
  for (const auto& m : made)
    if (m.first == level) return m.second;
  Level l;
  const std::vector<std::string> moves = wholeLevel(level);
  l.count = moves.size();
  for (const std::string& m : moves) {
    l.moves += (l.moves.empty() ? "" : ";") + m;
    l.script += "swap " + m + "\n";
  }
  made.emplace_back(level, l);
  return made.back().second;
}

void runProgram(benchmark::State& state, bool drive) {
  const int level = static_cast<int>(state.range(0));
  const Level& l = levelMoves(level);
  test_support::TempDir folder("sprout-bench-drive");
  const std::string script = folder.file("level.txt");
  std::ofstream(script) << l.script;
  const std::vector<std::string> args =
      drive ? std::vector<std::string>{SPROUT_CLI, "drive",
                                       "--level",  std::to_string(level),
                                       "--seed",   std::to_string(kSeed),
                                       "--script", script}
            : std::vector<std::string>{SPROUT_CLI, "play",
                                       "--level",  std::to_string(level),
                                       "--seed",   std::to_string(kSeed),
                                       "--moves",  l.moves};
  double cpu = 0;
  for (auto _ : state) {
    const double c = spawnAndWait(args);
    if (c < 0) {
      state.SkipWithError("the program failed");
      return;
    }
    cpu += c;
  }
  state.counters["moves"] = static_cast<double>(l.count);
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

void BM_PlayLevel(benchmark::State& state) { runProgram(state, false); }
void BM_DriveLevel(benchmark::State& state) { runProgram(state, true); }
BENCHMARK(BM_PlayLevel)->Arg(5)->Arg(20)->Arg(40)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriveLevel)->Arg(5)->Arg(20)->Arg(40)->UseRealTime()->Unit(benchmark::kMillisecond);

// The level whose board has the most cells.
int largestLevel() {
  AppDelegate::applySearchPaths();
  int best = 1, most = 0;
  for (int level = 1; level <= CheckPointScene::kLevelCount; ++level) {
    std::ifstream in(engine::FileUtils::getInstance().fullPathForFilename(
        "maps/level" + std::to_string(level) + ".tmx"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t w = text.find("width=\""), h = text.find("height=\"");
    if (w == std::string::npos || h == std::string::npos) continue;
    const int cells = std::atoi(text.c_str() + w + 7) * std::atoi(text.c_str() + h + 8);
    if (cells > most) {
      most = cells;
      best = level;
    }
  }
  return best;
}

void BM_TreeFullLevel(benchmark::State& state) {
  drive::Session session;
  drive::Options options;
  options.level = largestLevel();
  options.seedGiven = true;
  options.seed = kSeed;
  std::string error;
  if (!session.start(options, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  session.run("idle", 1);
  size_t bytes = 0;
  for (auto _ : state) {
    const drive::Line line = session.run("tree", 2);
    bytes = line.text().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["level"] = options.level;
  state.counters["json_kb"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_TreeFullLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
