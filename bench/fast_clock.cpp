// The fast clock against stepping every frame, on a board-like scene: 81 pieces, a pulse
// that repeats for ever on some, an idle hint timer every 6 s and a refresh that mirrors a
// counter every frame; while "playing", a move every 0.8 s drops a few pieces and bounces
// them back with a call at the end, while "waiting" nothing but the pulses and the hint run.
// One iteration plays 60 s of virtual time (building the scene is not timed).
//
// Counters: frames stepped and skipped per second of virtual time; items_per_second is
// seconds of virtual time played per second of wall time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "engine/action/actions.h"
#include "engine/runtime/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

constexpr double kVirtualSeconds = 60;
constexpr int kDrop = 1;

void buildBoard(Scene* scene, bool playing) {
  auto settled = std::make_shared<int>(0);
  Node* board = Node::create();
  scene->addChild(board);
  for (int i = 0; i < 81; ++i) {
    Node* piece = Node::create();
    piece->setPosition(float(i % 9) * 78, float(i / 9) * 78);
    board->addChild(piece, 0, i);
    if (i % 7 == 0)
      piece->runAction(RepeatForever::create(
          Sequence::create({ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.0f)})));
  }
  // A move: a few pieces fall by a cell and bounce back, each ending with a call.
  if (playing) {
    auto seed = std::make_shared<uint32_t>(12345u);
    board->schedule(
        [board, seed, settled](float) {
          for (int k = 0; k < 6; ++k) {
            *seed = *seed * 1664525u + 1013904223u;  // its own generator: lrand48 is the game's
            Node* piece = board->getChildByTag(int(*seed >> 8) % 81);
            if (piece->getActionByTag(kDrop)) continue;  // a piece makes one move at a time
            Action* drop = Sequence::create({MoveBy::create(0.24f, Vec2(0, -78)),
                                             EaseOut::create(MoveBy::create(0.12f, Vec2(0, 78)), 2),
                                             CallFunc::create([settled] { ++*settled; })});
            drop->setTag(kDrop);
            piece->runAction(drop);
          }
        },
        0.8f, "move");
  }
  board->schedule([](float) {}, 6.0f, "hint");
  Node* bar = Node::create();
  scene->addChild(bar);
  bar->schedule([bar, settled](float) { bar->setPositionX(float(*settled)); }, 0, "bar",
                UpdateKind::IdempotentRefresh);
}

void playBoard(benchmark::State& state, bool playing, bool fast) {
  Harness::FrameStats total;
  for (auto _ : state) {
    state.PauseTiming();
    auto h = std::make_unique<Harness>();
    h->setFastClock(fast);
    Scene* scene = Scene::create();
    buildBoard(scene, playing);
    h->runScene(scene);
    h->resetFrameStats();
    state.ResumeTiming();
    h->advance(kVirtualSeconds);
    state.PauseTiming();
    total.stepped += h->frameStats().stepped;
    total.skipped += h->frameStats().skipped;
    h.reset();
    state.ResumeTiming();
  }
  double virtualSeconds = kVirtualSeconds * double(state.iterations());
  state.counters["stepped_per_virtual_s"] = double(total.stepped) / virtualSeconds;
  state.counters["skipped_per_virtual_s"] = double(total.skipped) / virtualSeconds;
  state.SetItemsProcessed(int64_t(virtualSeconds));
}

void BM_PlayingEveryFrame(benchmark::State& state) { playBoard(state, true, false); }
void BM_PlayingFastClock(benchmark::State& state) { playBoard(state, true, true); }
void BM_WaitingEveryFrame(benchmark::State& state) { playBoard(state, false, false); }
void BM_WaitingFastClock(benchmark::State& state) { playBoard(state, false, true); }

}  // namespace

BENCHMARK(BM_PlayingEveryFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayingFastClock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitingEveryFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitingFastClock)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
