// Armatures, frame animations and progress timers.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/action/actions.h"
#include "engine/scene/animation.h"
#include "engine/scene/armature.h"
#include "engine/scene/progress_timer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/testing/harness.h"
#include "media_test_support.h"

using namespace engine;
using media_test::LogCapture;

namespace {

// Gives each test a running scene with the "hero" description registered, and a log of movement
// events. Tests add an armature with addHero, move time on through h_ and then count the events.
// The fixture object is new for each test, but the managers reached through getInstance are
// shared, so tests that need an unregistered hero remove it first.
class ArmatureTest : public ::testing::Test {
 protected:
  // The fixtures are set up before hero.ExportJson is asked for by its bare name. A fatal failure
  // here makes gtest skip the test body, so the tests can take the description for granted.
  void SetUp() override {
    media_test::useMediaFixtures();
    scene_ = Scene::create();
    h_.runScene(scene_);
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo("hero.ExportJson"));
  }
  // The armature joins the running scene so that its animation moves with the harness clock. Its
  // events are written to events_ as kind and movement name, such as "start:jump"; a type that is
  // neither START nor COMPLETE is written as "loop:". Armatures added in the same test share the
  // list.
  Armature* addHero() {
    Armature* a = Armature::create("hero");
    scene_->addChild(a);
    a->getAnimation()->setMovementEventCallFunc(
        [this](Armature*, MovementEventType type, const std::string& name) {
          events_.push_back(std::string(type == MovementEventType::START      ? "start:"
                                        : type == MovementEventType::COMPLETE ? "complete:"
                                                                              : "loop:") +
                            name);
        });
    return a;
  }
  // Counts whole entries, so the text must hold both the kind and the movement's name.
  int count(const std::string& e) const {
    return static_cast<int>(std::count(events_.begin(), events_.end(), e));
  }

  Harness h_;
  Scene* scene_ = nullptr;
  std::vector<std::string> events_;
};

}  // namespace

TEST_F(ArmatureTest, DescriptionGivesMovementsSizeAndFrames) {
  Armature* a = addHero();
  EXPECT_FALSE(a->isPlaceholder());
  // The tests below address these by index as well as by name: 1 is "jump" and 2 is "wave", so
  // their order in the description matters.
  EXPECT_EQ(a->getAnimation()->getMovementCount(), 3);
  EXPECT_EQ(a->getContentSize(), Size(64, 64));
  EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // Only the description was registered in SetUp, so finding this frame shows that registering it
  // loads the sheet's frames too.
  EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("hero_a.png"), nullptr);
}

TEST_F(ArmatureTest, CompleteFiresOncePerNonLoopingPlay) {
  Armature* a = addHero();
  a->getAnimation()->play("jump");  // 3 frames at 10 fps, not looping
  EXPECT_TRUE(a->getAnimation()->isPlaying());
  // Three frames at 10 fps last 0.3 s: 0.25 s is still short of the end, and the next 0.1 s passes
  // it.
  h_.advance(0.25);
  EXPECT_EQ(count("complete:jump"), 0);
  h_.advance(0.1);
  EXPECT_EQ(count("complete:jump"), 1);
  EXPECT_FALSE(a->getAnimation()->isPlaying());
  EXPECT_EQ(a->getDisplayFrameName(), "hero_b.png");  // stays on the last frame
  // More than three further passes' worth of time, to show that a finished movement does not
  // report its end again.
  h_.advance(1.0);
  EXPECT_EQ(count("complete:jump"), 1);
  // Played again (by index this time): once more.
  a->getAnimation()->playWithIndex(1);
  h_.advance(0.5);
  EXPECT_EQ(count("complete:jump"), 2);
  EXPECT_EQ(count("start:jump"), 2);
  EXPECT_EQ(count("loop:jump"), 0);
}

TEST_F(ArmatureTest, LoopArgumentOverridesTheMovementsOwnSetting) {
  Armature* a = addHero();
  // The second argument decides over the description: 1 loops, 0 plays once. Passes end at 0.3,
  // 0.6 and 0.9 s, so one second gives three loop events, and a looping movement reports no
  // completion.
  a->getAnimation()->playWithIndex(1, 1);  // "jump" forced to loop: 0.3 s a pass
  h_.advance(1.0);
  EXPECT_EQ(count("complete:jump"), 0);
  EXPECT_EQ(count("loop:jump"), 3);
  EXPECT_TRUE(a->getAnimation()->isPlaying());

  a->getAnimation()->play("idle", 0);  // looping movement played once
  h_.advance(0.5);
  EXPECT_EQ(count("complete:idle"), 1);
  EXPECT_EQ(count("loop:idle"), 0);
}

TEST_F(ArmatureTest, SpeedScaleAndReplayFromTheCallback) {
  Armature* a = addHero();
  a->getAnimation()->setSpeedScale(2);
  int completes = 0;
  a->getAnimation()->setMovementEventCallFunc(
      [&](Armature* arm, MovementEventType t, const std::string&) {
        if (t != MovementEventType::COMPLETE) return;
        // Starts the next movement while the first one's end is still being reported, so the
        // animation's state must stand being replaced inside the callback. The count keeps "wave"
        // from starting itself again at its own end.
        if (++completes == 1) arm->getAnimation()->play("wave");  // chained from the callback
      });
  a->getAnimation()->play("jump");  // 0.3 s at double speed: 0.15 s
  // Just past the 0.15 s, so that "jump" has ended while "wave", which lasts 0.1 s, is still under
  // way.
  h_.advance(0.17);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "wave");
  h_.advance(0.2);  // "wave": one frame at 5 fps = 0.2 s, at double speed 0.1 s
  EXPECT_EQ(completes, 2);
}

TEST_F(ArmatureTest, UnknownArmatureMovementOrFileIsSafe) {
  LogCapture log;
  Armature* ghost = Armature::create("nobody");
  // An unknown name gives a placeholder and not null, so callers can go on using the result;
  // playing on it does nothing but must not fail.
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->isPlaceholder());
  ghost->getAnimation()->playWithIndex(0);
  EXPECT_FALSE(ghost->getAnimation()->isPlaying());
  Armature* hero = addHero();
  // Past the end, as the hero has three movements. Neither this nor the unknown name below may
  // start anything.
  hero->getAnimation()->playWithIndex(7);
  hero->getAnimation()->play("fly");
  EXPECT_FALSE(hero->getAnimation()->isPlaying());
  EXPECT_GE(log.count("nobody"), 1);
  EXPECT_GE(log.count("fly"), 1);

  std::string bad = ::testing::TempDir() + "/bad.ExportJson";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read. A rate of 0 is refused, since a frame lasts 1 / fps seconds.
  std::ofstream(bad) << "{\"name\": \"bad\", \"animations\": [{\"name\": \"a\", \"fps\": 0, "
                        "\"frames\": [\"x\"]}]}";
  EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo(bad));
  EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo("nothing.ExportJson"));
  EXPECT_GE(log.count("fps"), 1);
}

// A description can give any positive frame rate: at a billion frames a second the frame to
// show was computed as a huge double and converted to int (undefined, caught by the
// sanitizers); the movement shows one of its own frames and keeps looping.
TEST_F(ArmatureTest, AnAbsurdFrameRateStillShowsOneOfTheMovementsFrames) {
  const std::string file = ::testing::TempDir() + "/racer.ExportJson";
  // At 3e10 frames a second, 0.1 s is already 3e9 frames, more than the 2147483647 an int can
  // hold. The description names no sheet; its two pictures are those that SetUp loaded with the
  // hero.
  std::ofstream(file) << "{\"name\": \"racer\", \"size\": [10, 10], \"animations\": [{\"name\": "
                         "\"run\", \"frames\": [\"hero_a.png\", \"hero_b.png\"], \"fps\": 3e10, "
                         "\"loop\": true}]}";
  ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(file));
  Armature* a = Armature::create("racer");
  scene_->addChild(a);
  a->getAnimation()->playWithIndex(0);
  for (int i = 0; i < 5; ++i) {
    h_.step();
    const std::string shown = a->getDisplayFrameName();
    // Either frame will do: which of them falls on a step depends on rounding at this rate.
    EXPECT_TRUE(shown == "hero_a.png" || shown == "hero_b.png") << shown;
  }
  EXPECT_TRUE(a->getAnimation()->isPlaying());
}

TEST_F(ArmatureTest, UnloadAndReloadStillPlays) {
  auto* mgr = ArmatureDataManager::getInstance();
  // SetUp has registered the hero, so it is taken out first and the null check proves that the
  // reload starts from nothing.
  mgr->removeArmatureFileInfo("hero.ExportJson");
  EXPECT_EQ(mgr->getArmatureData("hero"), nullptr);
  ASSERT_TRUE(mgr->addArmatureFileInfo("hero0.png", "hero0.plist", "hero.ExportJson"));
  Armature* a = addHero();
  EXPECT_FALSE(a->isPlaceholder());
  a->getAnimation()->playWithIndex(2);
  // "wave" is one frame at 5 fps, 0.2 s long, so it has ended by now.
  h_.advance(0.3);
  EXPECT_EQ(count("complete:wave"), 1);
}

TEST_F(ArmatureTest, AsyncRegistrationAnswersFromTheFrameStep) {
  auto* mgr = ArmatureDataManager::getInstance();
  // Without the removal the data from SetUp would still be there and the last check would prove
  // nothing.
  mgr->removeArmatureFileInfo("hero.ExportJson");
  float progress = 0;
  mgr->addArmatureFileInfoAsync("hero.ExportJson", [&](float p) { progress = p; });
  // The callback must not run inside the call itself; the answer comes while the harness steps,
  // within two seconds.
  EXPECT_EQ(progress, 0);
  ASSERT_TRUE(h_.advanceUntil([&] { return progress == 1; }, 2.0));
  EXPECT_NE(mgr->getArmatureData("hero"), nullptr);
}

TEST_F(ArmatureTest, AnimateShowsFramesInTimeAndRestoresTheOriginal) {
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas.plist"));
  Sprite* s = Sprite::create("sprite.png");
  scene_->addChild(s);
  Animation* anim = Animation::createWithFrameNames({"leaf.png", "root.png", "bud.png"}, 0.1f, 2);
  // 3 frames * 0.1 s * 2 loops = 0.6 s.
  EXPECT_DOUBLE_EQ(Animate::create(anim)->getDuration(), 0.6);
  anim->setRestoreOriginalFrame(true);
  s->runAction(Animate::create(anim));
  h_.step();
  EXPECT_EQ(s->getTextureName(), "leaf.png");
  // The times are chosen to fall inside a frame and not on its edge: 0.12 s is in the second, 0.22
  // s in the third, and 0.32 s in the first frame of the second loop.
  h_.advance(0.12);
  EXPECT_EQ(s->getTextureName(), "root.png");
  h_.advance(0.1);
  EXPECT_EQ(s->getTextureName(), "bud.png");
  h_.advance(0.1);
  EXPECT_EQ(s->getTextureName(), "leaf.png");  // second loop
  // About 0.72 s in all, past the 0.6 s, so the action is gone and the sprite's first picture is
  // back.
  h_.advance(0.4);
  EXPECT_EQ(s->getNumberOfRunningActions(), 0);
  EXPECT_EQ(s->getTextureName(), "sprite.png");
}

// Uneven delays: a frame of no length is never shown, and the picture follows the time
// wherever it jumps (forward within a frame, across several, back into an earlier loop).
TEST_F(ArmatureTest, AnimateWithUnevenDelaysShowsTheLastFrameStartedAtAnyTime) {
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas.plist"));
  Sprite* s = Sprite::create("sprite.png");
  scene_->addChild(s);
  Animation* anim = Animation::createWithFrameNames({"leaf.png", "root.png", "bud.png", "leaf.png"},
                                                    0.1f, 2);
  const float units[] = {1, 0, 2, 1};  // one pass: frame 0 [0, .25), 2 [.25, .75), 3 [.75, 1)
  for (size_t i = 0; i < 4; ++i) anim->getFrames()[i]->setDelayUnits(units[i]);
  Animate* a = Animate::create(anim);
  s->runAction(a);
  // Lets the action start on the sprite before the loop below drives update by hand.
  h_.step();
  const struct {
    double t;  // of the whole run of two passes
    int frame;
  } steps[] = {{0.05, 0}, {0.1, 0}, {0.2, 2}, {0.3, 2}, {0.36, 2}, {0.45, 3}, {0.55, 0},
               {0.5, 0},  {0.7, 2}, {0.2, 2}, {0.1, 0}, {0.9, 3}, {0.95, 3}, {1.0, 3}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.t);
    a->update(step.t);
    // Compared by index because frames 0 and 3 show the same picture.
    EXPECT_EQ(a->getCurrentFrameIndex(), step.frame);
  }
}

TEST_F(ArmatureTest, ProgressTimerClampsAndProgressToLandsExactly) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("ring.png"));
  ASSERT_NE(p, nullptr);
  scene_->addChild(p);
  EXPECT_EQ(p->getContentSize(), Size(96, 96));
  // Percentages are held to 0 to 100: -5 becomes 0 and 250 becomes 100.
  for (auto [in, out] : {std::pair<float, float>{-5, 0}, {40, 40}, {250, 100}}) {
    p->setPercentage(in);
    EXPECT_FLOAT_EQ(p->getPercentage(), out);
  }
  p->setPercentage(12.5f);
  p->runAction(ProgressTo::create(0.5f, 80));
  h_.advance(0.25);
  // Halfway it would be near 46, but the exact value depends on the steps, so only the range is
  // checked. Once the 0.5 s are over the target must be met exactly.
  EXPECT_GT(p->getPercentage(), 12.5f);
  EXPECT_LT(p->getPercentage(), 80);
  h_.advance(0.3);
  EXPECT_FLOAT_EQ(p->getPercentage(), 80);
  p->runAction(ProgressFromTo::create(0.2f, 100, 0));
  h_.advance(0.25);
  EXPECT_FLOAT_EQ(p->getPercentage(), 0);
}

TEST_F(ArmatureTest, RadialSweepsClockwiseOrReversedCounterClockwise) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("ring.png"));  // 96 x 96, centre (48, 48)
  p->setType(ProgressTimer::Type::RADIAL);
  // shape() is a flat list with three points to a triangle. A point is inside when the three cross
  // products do not have opposite signs, which works for either winding and counts points on an
  // edge as covered. The shape is read afresh on each call, so later changes to the timer show.
  auto covers = [&](Vec2 pt) {
    auto t = p->shape();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      Vec2 a = t[i], b = t[i + 1], c = t[i + 2];
      float d1 = (b - a).cross(pt - a), d2 = (c - b).cross(pt - b), d3 = (a - c).cross(pt - c);
      bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
      if (!(neg && pos)) return true;
    }
    return false;
  };
  // Measured clockwise from the top, rightOfTop lies at about 16 degrees, leftOfTop at 344 and
  // bottom at 180. A quarter sweep ends at 90 degrees, so it takes in the first; reversed, it
  // takes in the second. The bottom needs more than half, hence the 60 below.
  const Vec2 rightOfTop(60, 90), leftOfTop(36, 90), bottom(48, 5);
  p->setPercentage(25);
  EXPECT_TRUE(covers(rightOfTop));
  EXPECT_FALSE(covers(leftOfTop));
  EXPECT_FALSE(covers(bottom));
  p->setReverseDirection(true);
  EXPECT_FALSE(covers(rightOfTop));
  EXPECT_TRUE(covers(leftOfTop));
  p->setPercentage(60);
  EXPECT_TRUE(covers(bottom));
  p->setPercentage(100);
  // For the reversed sweep this point comes almost last, at about 96 percent, so it tells a full
  // circle from a nearly full one.
  EXPECT_TRUE(covers(rightOfTop));
  p->setPercentage(0);
  EXPECT_TRUE(p->shape().empty());
}

TEST_F(ArmatureTest, BarGrowsFromItsMidpoint) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("ring.png"));
  p->setType(ProgressTimer::Type::BAR);
  p->setMidpoint(Vec2(0, 0.5f));
  // Only the width follows the percentage. With the midpoint on the left edge the bar covers x
  // from 0 to 96 * 0.5 = 48, and its height stays at the full 96.
  p->setBarChangeRate(Vec2(1, 0));
  p->setPercentage(50);
  auto t = p->shape();
  // Two triangles make up the rectangle; their bounds are compared, so the order of the points
  // does not matter.
  ASSERT_EQ(t.size(), 6u);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (auto& v : t) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  }
  EXPECT_FLOAT_EQ(minX, 0);
  EXPECT_FLOAT_EQ(maxX, 48);
  EXPECT_FLOAT_EQ(minY, 0);
  EXPECT_FLOAT_EQ(maxY, 96);
}

// Registering a description a second time (a preload that runs again, a demonstration that
// reloads its armature) keeps the frames of its sheets in the cache.
TEST_F(ArmatureTest, RegisteringTwiceKeepsTheSheetsFrames) {
  auto* mgr = ArmatureDataManager::getInstance();
  // SetUp has already registered the hero, so this is a repeat, and the next line repeats it
  // through the form without a sheet.
  ASSERT_TRUE(mgr->addArmatureFileInfo("hero0.png", "hero0.plist", "hero.ExportJson"));
  ASSERT_TRUE(mgr->addArmatureFileInfo("hero.ExportJson"));
  EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("hero_a.png"), nullptr);
  // Starts after the registrations, so only lines logged while the hero is made and played are
  // counted.
  LogCapture log;
  Armature* a = addHero();
  EXPECT_FALSE(a->isPlaceholder());
  a->getAnimation()->playWithIndex(0);
  h_.advance(0.3);
  EXPECT_EQ(log.count("missing"), 0);
}
