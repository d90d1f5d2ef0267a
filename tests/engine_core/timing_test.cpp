// The frame's timing rules: when actions end, where they land, how sequences hand over time,
// when timers fire, and what happens to a node's actions and timers when it leaves the tree.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/action/actions.h"
#include "engine/runtime/director.h"
#include "engine/runtime/scheduler.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

// GoogleTest builds a new fixture for each test, so no scene, action or timer carries over from
// one to the next. Going by the expected values, a default frame lasts 1/60 s: step(n) counts
// frames, advance(s) takes seconds.
struct TimingTest : ::testing::Test {
  Harness h;
  Scene* scene = nullptr;
  Node* node = nullptr;

  void SetUp() override {
    scene = Scene::create();
    node = Node::create();
    scene->addChild(node);
    Director::getInstance()->runWithScene(scene);
  }
  // Tests compare this with absolute numbers such as 6 or 30, so the count has to stand at 0 when
  // a test body begins; setup must not step frames.
  unsigned long frame() const { return h.director().getTotalFrames(); }
};

TEST_F(TimingTest, MoveThenCallbackFiresInTheFrameThatReachesTheDurationAndLandsExactly) {
  // These values have no exact binary form, so adding up small per-frame steps would drift. The
  // checks below expect the result of a single float addition, start plus delta.
  node->setPosition(10.3f, -7.7f);
  int calls = 0;
  Vec2 atCall;
  double callTime = -1;
  node->runAction(
      Sequence::create({MoveBy::create(0.24f, Vec2(100.1f, 33.3f)), CallFunc::create([&] {
                          ++calls;
                          atCall = node->getPosition();
                          callTime = h.time();
                        })}));
  h.step(14);  // 0.2333 s
  EXPECT_EQ(calls, 0);
  // One frame before the end the node must still be short of its target, which shows that the
  // landing happens in the next frame and not early.
  EXPECT_NE(node->getPosition(), Vec2(10.3f + 100.1f, -7.7f + 33.3f));
  h.step(1);  // 0.25 s: the first frame at or past 0.24 s
  EXPECT_EQ(calls, 1);
  // The callback reads the frame's clock, 15/60 = 0.25 s, not the 0.24 s at which the move was
  // due.
  EXPECT_NEAR(callTime, 0.25, 1e-12);
  EXPECT_EQ(atCall, Vec2(10.3f + 100.1f, -7.7f + 33.3f));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0);
  h.step(10);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimingTest, TenTenthSecondStepsEndAtExactlyOneSecond) {
  // Each step ends on a frame boundary (6 frames); without time hand-over and exact
  // comparisons, rounding would push each end one frame later.
  std::vector<unsigned long> ends;
  std::vector<FiniteTimeAction*> steps;
  for (int i = 0; i < 10; ++i) {
    steps.push_back(MoveBy::create(0.1f, Vec2(1, 0)));
    // The lambda also captures this through [&], which is how it reaches frame(); it reads the
    // number at the moment of the call.
    steps.push_back(CallFunc::create([&] { ends.push_back(frame()); }));
  }
  node->runAction(Sequence::create(steps));
  h.step(60);
  ASSERT_EQ(ends.size(), 10u);
  // Step 0 has to end in frame 6 and step 9 in frame 60; one late end would show up in every step
  // that follows from it.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ends[i], 6ul * (i + 1)) << "step " << i;
  EXPECT_NEAR(h.time(), 1.0, 1e-9);
  EXPECT_EQ(node->getPositionX(), 10.f);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// A plain TEST, since the fixture's harness is already built with the default frame length and
// this case needs frames longer than a step.
TEST(TimingCoarseFrames, LeftOverTimeGoesToTheNextStep) {
  // 0.25 s frames over short steps: each frame finishes steps and carries the rest on.
  Harness::Options o;
  o.frameSeconds = 0.25;
  Harness coarse(o);
  Scene* s = Scene::create();
  Node* n = Node::create();
  s->addChild(n);
  Director::getInstance()->runWithScene(s);
  n->runAction(
      Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.3f, Vec2(30, 0))}));
  coarse.step(1);  // 0.25: first step done (10), second has run 0.15 of 0.3 s
  // The 25 is 10 from the finished move plus half of 30 from the running one. A point part way is
  // computed from a fraction, hence the tolerance; the end point below is compared exactly.
  EXPECT_NEAR(n->getPositionX(), 25.f, 1e-4);
  coarse.step(1);  // 0.5 >= 0.4: done
  EXPECT_EQ(n->getPositionX(), 40.f);
}

// The inner sequence is over at 0.5 s but the scaling runs to 1.0 s, so the outer callback has to
// wait for the scaling.
TEST_F(TimingTest, SpawnEndsWithItsLongestPart) {
  double moveDone = -1, spawnDone = -1;
  node->runAction(Sequence::create(
      {Spawn::create({Sequence::create({MoveTo::create(0.5f, Vec2(50, 50)),
                                        CallFunc::create([&] { moveDone = h.time(); })}),
                      ScaleTo::create(1.0f, 3.0f)}),
       CallFunc::create([&] { spawnDone = h.time(); })}));
  h.step(30);
  EXPECT_NEAR(moveDone, 0.5, 1e-9);
  EXPECT_EQ(node->getPosition(), Vec2(50, 50));
  // The initial -1 means "not called yet", so a negative value shows that the short part's end did
  // not end the whole Spawn.
  EXPECT_LT(spawnDone, 0);
  // This reaches frame 59, 0.9833 s, the last one in which the Spawn must still be running.
  h.step(29);
  EXPECT_LT(spawnDone, 0);
  h.step(1);
  EXPECT_NEAR(spawnDone, 1.0, 1e-9);
  EXPECT_EQ(node->getScale(), 3.0f);
}

TEST_F(TimingTest, RepeatForeverRunsUntilStoppedByTag) {
  Action* wobble = RepeatForever::create(
      Sequence::create({RotateTo::create(0.5f, 5), RotateTo::create(0.5f, -5)}));
  wobble->setTag(222);
  node->runAction(wobble);
  // Turning by 0 degrees over 100 s keeps it running through the whole test without disturbing the
  // rotation that is compared exactly at the end.
  node->runAction(RotateBy::create(100, 0))->setTag(5);  // another action that must survive
  // Ten whole runs of 1 s leave the node at -5; the remaining 0.25 s is half of the next run's
  // first turn.
  h.advance(10.25);
  EXPECT_EQ(node->getActionByTag(222), wobble);
  EXPECT_NEAR(node->getRotation(), 0.f, 1e-3);  // half way from 5 to -5
  node->stopActionByTag(222);
  EXPECT_EQ(node->getActionByTag(222), nullptr);
  EXPECT_NE(node->getActionByTag(5), nullptr);
  float r = node->getRotation();
  h.step(30);
  EXPECT_EQ(node->getRotation(), r);
}

TEST_F(TimingTest, RepeatForeverCarriesTimeAcrossRuns) {
  node->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
  h.advance(2.5);
  // The angle is not wrapped at 360: two and a half runs of 360 degrees add up to 900.
  EXPECT_NEAR(node->getRotation(), 900.f, 1e-2);
}

TEST_F(TimingTest, RepeatRunsItsActionNTimes) {
  int calls = 0;
  node->runAction(Repeat::create(
      Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}), 3));
  h.step(6);
  EXPECT_EQ(calls, 1);
  // Frame 66 is 1.1 s, time enough for eleven runs of 0.1 s, so a count of 3 comes from the limit
  // and not from lack of time.
  h.step(60);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(TimingTest, StopAllActionsByTagStopsEveryMatch) {
  for (int i = 0; i < 3; ++i) node->runAction(MoveBy::create(1, Vec2(1, 0)))->setTag(9);
  node->runAction(FadeOut::create(1));
  // No frame is stepped in this test: actions count as running from runAction on, and stopping
  // takes them off the count at once. The fade, which has no tag set, is the one left.
  node->stopAllActionsByTag(9);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1);
}

TEST_F(TimingTest, ActionStartedInACallbackBeginsInThatFrame) {
  Node* other = Node::create();
  scene->addChild(other);
  unsigned long instantFrame = 0;
  double moveEnd = -1;
  node->runAction(Sequence::create(
      {DelayTime::create(0.5f), CallFunc::create([&] {
         // Zero-length first step in this very frame.
         other->runAction(CallFunc::create([&] { instantFrame = frame(); }));
         // Started at 0.5 s, this move must end at 1.0 s. If it waited for the next frame to
         // begin, its callback would come in frame 61 instead of 60.
         other->runAction(Sequence::create(
             {MoveBy::create(0.5f, Vec2(5, 0)), CallFunc::create([&] { moveEnd = h.time(); })}));
       })}));
  h.step(30);
  EXPECT_EQ(instantFrame, 30ul);
  h.step(30);
  EXPECT_NEAR(moveEnd, 1.0, 1e-9);
  EXPECT_EQ(other->getPositionX(), 5.f);
}

TEST_F(TimingTest, CallbackThatStopsItsOwnSequenceEndsIt) {
  bool after = false;
  // Both steps take no time, so they would run in the same frame unless the sequence notices,
  // right after the first, that it has been stopped.
  node->runAction(Sequence::create({CallFunc::create([&] { node->stopAllActions(); }),
                                    CallFunc::create([&] { after = true; })}));
  // The second frame would expose a sequence that dropped out of the first but was picked up again
  // later.
  h.step(2);
  EXPECT_FALSE(after);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(TimingTest, RemoveSelfInsideASequenceDestroysTheNodeSafely) {
  Node* child = Node::create();
  scene->addChild(child);
  // A weak pointer, because a strong one would keep the child alive and hide whether it is
  // destroyed.
  WeakPtr<Node> weak(child);
  bool called = false;
  child->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(1, 1)), RemoveSelf::create(),
                                     CallFunc::create([&] { called = true; })}));
  h.step(6);
  // Removal does not cut the sequence short, unlike a stopAllActions call from a callback: the
  // step after RemoveSelf still runs, and the node is gone by the end of the same step(6).
  EXPECT_TRUE(called);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_EQ(h.director().getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(TimingTest, IntervalTimerFiresAtExactMultiplesAndStopsWhenUnscheduled) {
  std::vector<double> at;
  // The first call comes one full interval after scheduling, not at once.
  node->schedule([&](float) { at.push_back(h.time()); }, 6.0f, "update_Showtip");
  // The third due time falls on the very last frame, which must count as reached.
  h.advance(18.0);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 6.0, 1e-9);
  EXPECT_NEAR(at[1], 12.0, 1e-9);
  EXPECT_NEAR(at[2], 18.0, 1e-9);
  EXPECT_TRUE(node->isScheduled("update_Showtip"));
  node->unschedule("update_Showtip");
  EXPECT_FALSE(node->isScheduled("update_Showtip"));
  h.advance(30.0);
  EXPECT_EQ(at.size(), 3u);
}

TEST_F(TimingTest, ShortIntervalsDoNotDrift) {
  std::vector<unsigned long> frames;
  node->schedule([&](float) { frames.push_back(frame()); }, 0.1f, "bar");
  h.advance(10.0);
  ASSERT_EQ(frames.size(), 100u);
  // Call k belongs in frame 6 * (k + 1), so the hundredth lands in frame 600. Due times that
  // gathered rounding errors would slip by a frame somewhere along the way.
  for (size_t k = 0; k < frames.size(); ++k) ASSERT_EQ(frames[k], 6 * (k + 1)) << k;
}

TEST_F(TimingTest, TimerScheduledDuringAFrameCountsFromThatFrame) {
  double fired = -1;
  node->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] {
                                      // The 1 s counts from the callback's frame at 0.5 s, giving
                                      // 1.5 s. The one-shot's key is free again once it has fired.
                                      node->scheduleOnce([&](float) { fired = h.time(); }, 1.0f,
                                                         "later");
                                    })}));
  h.advance(2.0);
  EXPECT_NEAR(fired, 1.5, 1e-9);
  EXPECT_FALSE(node->isScheduled("later"));
}

TEST_F(TimingTest, RepeatCountDelayAndReschedule) {
  std::vector<double> at;
  // Delay 0.5, then every 1 s, 2 repeats after the first call.
  Scheduler::TimerOptions o;
  // Repeats come on top of the first call, so 2 means three calls: at 0.5, 1.5 and 2.5 s. The 5 s
  // run leaves room for a fourth that must not come.
  o.repeat = 2;
  o.delay = 0.5f;
  node->schedule([&](float) { at.push_back(h.time()); }, 1.0f, "k", o);
  h.advance(5);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 0.5, 1e-9);
  EXPECT_NEAR(at[2], 2.5, 1e-9);
  // Scheduling the same key again restarts it from now.
  at.clear();
  double t0 = h.time();
  node->schedule([&](float) { at.push_back(h.time()); }, 2.0f, "k2");
  h.advance(1.0);
  // This moves the due time from t0 + 2 to t0 + 3. The run ends at t0 + 3.5, past both, so a
  // surviving old timer would show as a second call.
  node->schedule([&](float) { at.push_back(h.time()); }, 2.0f, "k2");
  h.advance(2.5);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_NEAR(at[0], t0 + 3.0, 1e-9);
}

TEST_F(TimingTest, TimersMayUnscheduleThemselvesAndOthersFromTheirCallbacks) {
  int a = 0, b = 0, c = 0;
  node->schedule(
      [&](float) {
        ++a;
        // An interval of 0 means a call in each frame, so without this line a would reach 5.
        node->unschedule("a");
      },
      0, "a");
  node->schedule(
      [&](float) {
        ++b;
        // Timers run in the order they were scheduled, so b drops c in the first frame before c's
        // turn. In the later frames the key is already gone, and the call must do no harm.
        node->unschedule("c");
      },
      0, "b");
  node->schedule([&](float) { ++c; }, 0, "c");
  h.step(5);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 0);
}

TEST_F(TimingTest, UpdatesAndTimersRunInTheOrderScheduled) {
  struct Ticker : Node {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void update(float) override { log->push_back(name); }
  };
  std::vector<std::string> log;
  auto* t1 = new Ticker();
  t1->log = &log;
  t1->name = "t1";
  t1->autorelease();
  scene->addChild(t1);
  node->schedule([&](float) { log.push_back("timer"); }, 0, "every");
  // Scheduled after the timer, so it runs after it: per-frame updates and timers share one order,
  // with no separate pass that puts updates first.
  t1->scheduleUpdate();
  h.step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "t1"}));
}

TEST_F(TimingTest, RemovedNodePausesAndResumesAndDiesWithItsActionsAndTimers) {
  Node* n = Node::create();
  scene->addChild(n);
  int ticks = 0;
  n->schedule([&](float) { ++ticks; }, 0.1f, "tick");
  n->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
  h.advance(0.5);
  EXPECT_EQ(ticks, 5);
  // Removal from the scene would otherwise release the node, and the test needs it alive to put it
  // back.
  Ptr<Node> keep(n);
  n->removeFromParent();
  EXPECT_FALSE(n->isRunning());
  float x = n->getPositionX();
  h.advance(2.0);
  EXPECT_EQ(ticks, 5);              // timers stopped
  EXPECT_EQ(n->getPositionX(), x);  // actions stopped
  scene->addChild(n);               // back: both carry on from where they were
  // With the earlier 0.5 s this makes 1 s of running time: five more ticks and the end of the
  // move. The 2 s spent outside the tree do not count.
  h.advance(0.5);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(n->getPositionX(), 100.f);
  // The first move has finished, so a new one is needed for the destruction to have a live action
  // to clean up; the tick timer is still scheduled.
  n->runAction(MoveBy::create(1.0f, Vec2(1, 0)));
  n->removeFromParent();
  keep = nullptr;  // destroyed: its action and timer go with it
  EXPECT_EQ(h.director().getActionManager()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(h.director().getScheduler()->getTimerCount(), 0u);
  h.step(20);
  EXPECT_EQ(ticks, 10);
}

TEST_F(TimingTest, ActionsOnANodeNotYetInTheTreeWaitForIt) {
  Node* n = Node::create();
  Ptr<Node> keep(n);
  n->runAction(MoveTo::create(0.5f, Vec2(10, 0)));
  // Twice the move's duration, so a move that ran outside the tree would have finished by now.
  h.advance(1.0);
  EXPECT_EQ(n->getPositionX(), 0.f);
  scene->addChild(n);
  h.advance(0.5);
  EXPECT_EQ(n->getPositionX(), 10.f);
}

TEST_F(TimingTest, OwnerThatIsNotANodeTicksOnTheScheduler) {
  // A singleton ticking on the scheduler directly (never in a scene).
  static int owner;
  int ticks = 0;
  Scheduler* s = h.director().getScheduler();
  // The owner is identified by its address alone; the int's value is never used. The same address
  // must be given to unscheduleAllForTarget.
  s->schedule([&](float) { ++ticks; }, &owner, 1.0f, false, "updata");
  h.advance(3.0);
  EXPECT_EQ(ticks, 3);
  s->unscheduleAllForTarget(&owner);
  h.advance(3.0);
  EXPECT_EQ(ticks, 3);
}

TEST_F(TimingTest, FloatDurationsAreTheDecimalsWritten) {
  // Widened to double, 0.1f is about 0.1000000015, just past the sixth frame's 0.1 s, so using it
  // unconverted would end such an action in frame 7.
  EXPECT_EQ(decimalSeconds(0.1f), 0.1);
  EXPECT_EQ(decimalSeconds(0.24f), 0.24);
  EXPECT_EQ(decimalSeconds(6.0f), 6.0);
  EXPECT_EQ(MoveBy::create(0.2f, Vec2())->getDuration(), 0.2);
}

TEST_F(TimingTest, SameActionCannotRunTwice) {
  Action* a = MoveBy::create(1, Vec2(1, 0));
  node->runAction(a);
  Node* other = Node::create();
  scene->addChild(other);
  other->runAction(a);  // refused with a log line
  EXPECT_EQ(other->getNumberOfRunningActions(), 0);
  // The refusal must leave the second node able to run actions of its own.
  other->runAction(MoveBy::create(1, Vec2(1, 0)));  // a second one of its own
  EXPECT_EQ(other->getNumberOfRunningActions(), 1);
}

}  // namespace

namespace {

TEST_F(TimingTest, EveryIntervalActionLandsExactlyOnItsEndState) {
  struct Case {
    const char* name;
    // A factory rather than a ready action: the loop steps frames between cases, and each action
    // is made just before its node runs it.
    std::function<Action*()> make;
    std::function<void(Node*)> check;
  };
  const Vec2 p0(12.3f, 45.6f);
  std::vector<Case> cases = {
      {"MoveTo", [] { return MoveTo::create(0.3f, Vec2(-7.1f, 99.9f)); },
       [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(-7.1f, 99.9f)); }},
      {"JumpTo", [] { return JumpTo::create(0.3f, Vec2(70.7f, 3.3f), 50, 3); },
       [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(70.7f, 3.3f)); }},
      {"JumpBy", [] { return JumpBy::create(0.3f, Vec2(1.1f, 2.2f), 50, 2); },
       [p0](Node* n) { EXPECT_EQ(n->getPosition(), p0 + Vec2(1.1f, 2.2f)); }},
      {"BezierTo",
       [] {
         // The first two points only shape the curve; the third is where the node lands. For
         // BezierBy that end is relative to the start.
         return BezierTo::create(0.3f, {Vec2(0, 300), Vec2(200, 300), Vec2(333.3f, 0.7f)});
       },
       [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(333.3f, 0.7f)); }},
      {"BezierBy",
       [] {
         return BezierBy::create(0.3f, {Vec2(0, 300), Vec2(200, 300), Vec2(10.1f, -0.7f)});
       },
       [p0](Node* n) { EXPECT_EQ(n->getPosition(), p0 + Vec2(10.1f, -0.7f)); }},
      {"ScaleTo", [] { return ScaleTo::create(0.3f, 1.3f, 0.7f); },
       [](Node* n) {
         EXPECT_EQ(n->getScaleX(), 1.3f);
         EXPECT_EQ(n->getScaleY(), 0.7f);
       }},
      {"ScaleBy", [] { return ScaleBy::create(0.3f, 1.5f); },
       [](Node* n) { EXPECT_EQ(n->getScale(), 0.5f * 1.5f); }},
      {"RotateTo", [] { return RotateTo::create(0.3f, -5); },
       [](Node* n) { EXPECT_EQ(n->getRotation(), -5.f); }},
      {"RotateBy", [] { return RotateBy::create(0.3f, -240); },
       [](Node* n) { EXPECT_EQ(n->getRotation(), 350.f - 240.f); }},
      {"FadeTo", [] { return FadeTo::create(0.3f, 77); },
       [](Node* n) { EXPECT_EQ(n->getOpacity(), 77); }},
      {"FadeOut", [] { return FadeOut::create(0.3f); },
       [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
      {"FadeIn", [] { return FadeIn::create(0.3f); },
       [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
      {"TintTo", [] { return TintTo::create(0.3f, 1, 2, 3); },
       [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(1, 2, 3)); }},
      {"TintBy", [] { return TintBy::create(0.3f, -300, 5, -5); },
       [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(0, 105, 95)); }},
      {"Blink", [] { return Blink::create(0.3f, 3); },
       [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
  };
  for (const Case& c : cases) {
    Node* n = Node::create();
    scene->addChild(n);
    n->setPosition(p0);
    n->setScale(0.5f);
    // From 350 the short turn to -5 ends at the same heading as 355, yet the final value must read
    // -5, as asked. RotateBy ends at 350 - 240 = 110.
    n->setRotation(350);
    n->setOpacity(128);
    // TintBy's -300 would take red to -200, so it must stop at 0; green and blue end at 105 and
    // 95.
    n->setColor(Color3B(100, 100, 100));
    n->runAction(c.make());
    // Still running here and finished one frame later: 0.3f is slightly above 0.3 as a double, so
    // this also catches an end that slips past frame 18.
    h.step(17);  // 0.2833 s
    EXPECT_EQ(n->getNumberOfRunningActions(), 1) << c.name;
    h.step(1);  // 0.3 s
    EXPECT_EQ(n->getNumberOfRunningActions(), 0) << c.name;
    // The check lambdas do not know their case, so this adds its name to their failure messages.
    SCOPED_TRACE(c.name);
    c.check(n);
    n->removeFromParent();
  }
}

TEST_F(TimingTest, RotateToTurnsTheShortWayRound) {
  node->setRotation(350);
  node->runAction(RotateTo::create(1.0f, 10));
  h.advance(0.5);
  // The turn is +20 degrees, from 350 towards 370, so half way reads 360 and not 0.
  EXPECT_NEAR(node->getRotation(), 360.f, 1e-3);  // through 0, not back through 180
}

TEST_F(TimingTest, BlinkHidesAndShowsAndStoppingRestoresVisibility) {
  node->runAction(Blink::create(1.0f, 2))->setTag(3);
  std::vector<bool> seen;
  for (int i = 0; i < 4; ++i) {
    // Two blinks in 1 s take 0.5 s each, hidden for the first half and shown for the second.
    // Looking in the middle of each quarter keeps the samples well away from the switches.
    h.advance(0.125);
    seen.push_back(node->isVisible());
    h.advance(0.125);
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
  node->runAction(Blink::create(1.0f, 2))->setTag(4);
  h.advance(0.1);
  EXPECT_FALSE(node->isVisible());
  // Stopped in its hidden part, the blink has to show the node again, or it would stay invisible
  // with nothing left to bring it back.
  node->stopActionByTag(4);
  EXPECT_TRUE(node->isVisible());
}

TEST(TimingLongFrames, AFrameSpanningSeveralDueTimesMakesACallForEach) {
  Harness::Options o;
  o.frameSeconds = 1.0;
  Harness h(o);
  Scene* s = Scene::create();
  h.runScene(s);
  std::vector<float> args;
  // Each 1 s frame covers four due times, so two frames give eight calls, and each is passed its
  // own 0.25 s interval rather than the frame's length.
  s->schedule([&](float dt) { args.push_back(dt); }, 0.25f, "q");
  h.step(2);
  EXPECT_EQ(args.size(), 8u);
  for (float a : args) EXPECT_FLOAT_EQ(a, 0.25f);
}

TEST_F(TimingTest, ZeroDelayOneShotFiresInTheTimerPassItCanStillReach) {
  // From input (before the timer pass): the same frame. From an action (after it): the next.
  unsigned long fromTimer = 0, fromAction = 0, scheduledAt = 0;
  node->scheduleOnce(
      [&](float) {
        scheduledAt = frame();
        // Scheduled while the timer pass is under way, this one is still reached by that same
        // pass, in frame 6.
        node->scheduleOnce([&](float) { fromTimer = frame(); }, 0, "inner");
      },
      0.1f, "outer");
  // This delay also ends in frame 6, so the two zero-delay timers are set up in the same frame and
  // differ only in whether the timer pass is already over.
  node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                      node->scheduleOnce([&](float) { fromAction = frame(); }, 0,
                                                         "afterActions");
                                    })}));
  h.step(10);
  EXPECT_EQ(scheduledAt, 6ul);
  EXPECT_EQ(fromTimer, 6ul);
  EXPECT_EQ(fromAction, 7ul);
}

}  // namespace
