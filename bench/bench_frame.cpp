// One frame of a busy scene: 2,000 sprites, each running actions, updated and drawn through
// the headless renderer (the tree walk, the transforms, the quads and culling all run; the
// back end only counts). Reports the median of the repetitions.
#include <benchmark/benchmark.h>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/render/headless_renderer.h"
#include "engine/runtime/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scene/texture.h"
#include "engine/testing/harness.h"

using namespace engine;

static void BM_FrameOf2000Sprites(benchmark::State& state) {
  setLogLevel(LogLevel::Error);
  Harness h;
  HeadlessRenderer renderer;
  Director& d = h.director();
  d.setRenderer(&renderer);
  Ptr<Texture2D> tex = Texture2D::createWithSize(40, 60, "bench");
  Scene* scene = Scene::create();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    Sprite* s = Sprite::createWithTexture(tex.get());
    // A grid wider than the screen, so some sprites are culled as in a scrolling map.
    s->setPosition(static_cast<float>((i % 50) * 20), static_cast<float>((i / 50) * 34));
    s->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.5f, Vec2(30, 0)), MoveBy::create(0.5f, Vec2(-30, 0))})));
    s->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
    scene->addChild(s, i % 7);
  }
  h.runScene(scene);
  for (auto _ : state) {
    d.stepFrame(1.0 / 60);
    benchmark::DoNotOptimize(renderer.stats().triangles);
  }
  state.counters["quads"] = renderer.stats().triangles / 2;
  state.counters["culled"] = renderer.stats().culled;
  d.setRenderer(nullptr);
}
BENCHMARK(BM_FrameOf2000Sprites)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->DisplayAggregatesOnly(true);

BENCHMARK_MAIN();
