// The desktop's drawing: the game as the window shows it, with the SDL software renderer
// drawing off-screen into a surface of the window's default size (450 × 720 pixels).
//
//   BM_Level30Frame: one frame of level 30 (a busy board: 9 × 9 cells of every kind with
//   stones, in its framed tile map) once it has come to rest, with the pieces' idle
//   animations, the top bar and the item bar: the frame the window shows most.
//   Counters: draw calls (SDL geometry calls after batching) and quads on screen a frame, and
//   the calls a frame did not draw because they were as in the frames before (SdlRenderer).
//   BM_StartToFirstFrame: a cold start (every cache emptied) to the first drawn frame of level
//   1: the launch, the loading scene with its 42 pictures and the level's scene; "ms" is the
//   time of one start.
//
// Callgrind counts of one frame (repeatable where the times are not):
//   SPROUT_BENCH_FRAMES=100 valgrind --tool=callgrind --toggle-collect='*stepFrames*'
//       build/bench/bench_desktop_frame --benchmark_filter=Level30Frame
// counts 100 frames of level 30 (the launch and the board's settling are not counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "engine/io/settings_store.h"
#include "engine/render/sdl_renderer.h"
#include "engine/runtime/director.h"
#include "engine/scene/armature.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/scene/texture_cache.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "tests/temp_dir.h"

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 720;

engine::Harness::Options windowOptions() {
  engine::Harness::Options o;
  o.frameWidth = kWidth;
  o.frameHeight = kHeight;
  return o;
}

// The game launched into a level as the desktop window launches it: the renderer installed
// before the launch, pictures decoded in the frame step.
struct DesktopGame {
  test_support::TempDir folder{"sprout-bench-desktop"};
  engine::Harness harness{windowOptions()};
  std::unique_ptr<engine::SdlRenderer> renderer =
      engine::SdlRenderer::createOffscreen(kWidth, kHeight);
  AppDelegate app;

  explicit DesktopGame(int level) {
    engine::SettingsStore::getInstance().open(folder.file("settings.db"));
    harness.director().setRenderer(renderer.get());
    engine::TextureCache::getInstance()->setUseWorkerThread(false);
    app.setStartLevel(level);
    harness.launch(app);
  }
  ~DesktopGame() {
    harness.director().setRenderer(nullptr);
    engine::SettingsStore::getInstance().close();
  }
  bool inLevel() const { return KernelGame::MyKernelGame != nullptr; }
};

// Everything a start reads afresh: pictures, atlases, armatures and the level catalogue.
void emptyCaches() {
  engine::TextureCache::getInstance()->removeAllTextures();
  engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
  CheckPointScene::releaseLevels();
}

// Out of line, so that callgrind can count the measured frames alone.
__attribute__((noinline)) void stepFrames(engine::Harness& h, int frames) { h.step(frames); }

void BM_Level30Frame(benchmark::State& state) {
  engine::setLogLevel(engine::LogLevel::Error);
  DesktopGame game(30);
  engine::Harness& h = game.harness;
  if (!game.renderer || !h.advanceUntil([&] { return game.inLevel(); }, 10)) {
    state.SkipWithError("level 30 did not start");
    return;
  }
  h.advance(6);  // the board falls in and comes to rest
  const engine::RenderStats& stats = game.renderer->stats();
  double draws = 0, quads = 0, reused = 0, frames = 0;
  for (auto _ : state) {
    stepFrames(h, 1);
    draws += stats.batches;
    quads += stats.triangles / 2.0;
    reused += game.renderer->reusedCalls();
    ++frames;
  }
  state.counters["draws"] = frames ? draws / frames : 0;
  state.counters["quads"] = frames ? quads / frames : 0;
  state.counters["reused"] = frames ? reused / frames : 0;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  engine::setLogLevel(engine::LogLevel::Error);
  for (auto _ : state) {
    emptyCaches();
    const auto start = std::chrono::steady_clock::now();
    {
      DesktopGame game(1);
      if (!game.renderer || !game.harness.advanceUntil([&] { return game.inLevel(); }, 10)) {
        state.SkipWithError("level 1 did not start");
        return;
      }
      // The level's scene is drawn in the frame it becomes the running scene.
      const auto end = std::chrono::steady_clock::now();
      state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
  }
}
BENCHMARK(BM_StartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

// SPROUT_BENCH_FRAMES=N: the frame benchmark steps exactly N frames once (for callgrind).
int main(int argc, char** argv) {
  auto* frame = benchmark::RegisterBenchmark("BM_Level30Frame", BM_Level30Frame)
                    ->Unit(benchmark::kMillisecond);
  if (const char* n = std::getenv("SPROUT_BENCH_FRAMES"))
    frame->Iterations(std::max(1, std::atoi(n)));
  else
    frame->Repetitions(5)->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
