// One frame of a busy tree: 2,000 nodes, each running a Sequence of moves for ever, stepped
// headless (no drawing), so the cost is the scheduler, the action manager and the frame.
#include <benchmark/benchmark.h>

#include "engine/action/actions.h"
#include "engine/runtime/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"

using namespace engine;

static void BM_FrameOfMovingTree(benchmark::State& state) {
  Harness h;
  Scene* scene = Scene::create();
  const int count = int(state.range(0));
  for (int i = 0; i < count; ++i) {
    Node* n = Node::create();
    n->setPosition(float(i % 40) * 20, float(i / 40) * 20);
    // Parents of 20 children each, so the tree has some depth.
    if (i % 20 == 0 || scene->getChildrenCount() == 0)
      scene->addChild(n, i % 3);
    else
      scene->getChildren().back()->addChild(n, i % 5);
    n->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.24f, Vec2(10, 0)), MoveBy::create(0.24f, Vec2(0, 10)),
                          MoveBy::create(0.24f, Vec2(-10, -10)), DelayTime::create(0.1f)})));
  }
  h.runScene(scene);
  for (auto _ : state) h.step(1);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameOfMovingTree)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
