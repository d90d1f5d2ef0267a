// Characters and particle effects under the fast clock: frames between their events are
// skipped, and the callbacks, restarts and removals land in the same frames as when every
// frame is stepped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/director.h"
#include "engine/scene/armature.h"
#include "engine/scene/particle_system.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"

namespace {

using engine::Armature;
using engine::MovementEventType;

struct EffectsRun {
  std::vector<std::string> log;  // "frame what"
  double idleAt = 0;
  size_t childrenLeft = 0;
  engine::Harness::FrameStats frames;
};

EffectsRun playEffects(bool fast) {
  EffectsRun run;
  engine::ParticleSystem::restartSeedSequence();
  engine::Harness h;
  h.setFastClock(fast);
  AppDelegate::applySearchPaths();
  AppDelegate::preloadGameResources();
  engine::Scene* scene = engine::Scene::create();
  h.runScene(scene);
  auto frame = [&h] { return std::to_string(static_cast<long>(h.time() * 60 + 0.5)); };
  auto note = [&run, frame](const std::string& what) { run.log.push_back(frame() + " " + what); };
  auto callback = [note](Armature* a, MovementEventType type, const std::string& movement) {
    const char* kind = type == MovementEventType::START      ? "start"
                       : type == MovementEventType::COMPLETE ? "complete"
                                                             : "loop";
    note(a->getName() + " " + kind + " " + movement);
  };

  // Once, with a callback; once at half speed, with a callback; once, without one, restarted
  // by a refresh when it has stopped (as the board does with its characters).
  Armature* once = Armature::create("lajiao");
  once->setName("once");
  once->getAnimation()->setMovementEventCallFunc(callback);
  once->getAnimation()->play("jump");
  scene->addChild(once);
  Armature* slow = Armature::create("lajiao");
  slow->setName("slow");
  slow->getAnimation()->setMovementEventCallFunc(callback);
  slow->getAnimation()->setSpeedScale(0.5f);
  slow->getAnimation()->play("celebrate");
  scene->addChild(slow);
  Armature* restarted = Armature::create("lajiao");
  restarted->setName("restarted");
  restarted->getAnimation()->play("eat");
  scene->addChild(restarted);
  int restarts = 0;
  scene->schedule(
      [&](float) {
        if (restarts < 3 && !restarted->getAnimation()->isPlaying()) {
          ++restarts;
          note("restart eat");
          restarted->getAnimation()->play("eat");
        }
      },
      0, "refresh", engine::UpdateKind::IdempotentRefresh);
  h.advance(4.0);
  note("slow frame " + std::to_string(slow->getAnimation()->getCurrentFrameIndex()) +
       " restarted frame " + std::to_string(restarted->getAnimation()->getCurrentFrameIndex()));

  // Two effects that remove themselves, the second started later by a timer.
  for (const char* file : {"particle/bianshen.plist", "particle/xiaochuxingxing2.plist"}) {
    if (engine::ParticleSystem* p = engine::ParticleSystem::create(file)) {
      p->setAutoRemoveOnFinish(true);
      scene->addChild(p);
    } else {
      note(std::string("missing ") + file);
    }
  }
  scene->scheduleOnce(
      [&](float) {
        if (engine::ParticleSystem* p = engine::ParticleSystem::create("particle/bianshen.plist")) {
          p->setAutoRemoveOnFinish(true);
          scene->addChild(p);
        }
      },
      0.35f, "later");
  h.runUntilIdle(30);
  scene->unschedule("refresh");
  run.idleAt = h.time();
  run.childrenLeft = scene->getChildrenCount();
  run.frames = h.frameStats();
  return run;
}

TEST(FastEffects, CharactersAndEffectsLandInTheSameFramesSkippingTheRest) {
  const EffectsRun slow = playEffects(false);
  const EffectsRun fast = playEffects(true);
  EXPECT_EQ(fast.log, slow.log);
  EXPECT_EQ(fast.idleAt, slow.idleAt);  // the last effect left in the same frame
  EXPECT_EQ(fast.childrenLeft, slow.childrenLeft);
  EXPECT_EQ(slow.childrenLeft, 3u) << "the effects did not remove themselves";
  EXPECT_EQ(fast.frames.stepped + fast.frames.skipped, slow.frames.stepped);
  EXPECT_GT(fast.frames.skipped, 2 * fast.frames.stepped)
      << "stepped " << fast.frames.stepped << ", skipped " << fast.frames.skipped;
  // The game's characters and effects were there and did something.
  bool sawComplete = false, sawRestart = false;
  for (const std::string& line : slow.log) {
    if (line.find("once complete jump") != std::string::npos) sawComplete = true;
    if (line.find("restart eat") != std::string::npos) sawRestart = true;
    EXPECT_EQ(line.find("missing"), std::string::npos) << line;
  }
  EXPECT_TRUE(sawComplete);
  EXPECT_TRUE(sawRestart);
}

}  // namespace
