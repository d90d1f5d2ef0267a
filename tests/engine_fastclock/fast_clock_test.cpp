// What the fast clock skips and what it must not, runUntilIdle and advanceUntil with it, and
// the loops that must end.
#include <cmath>
#include <limits>

#include "engine/runtime/events.h"
#include "tests/engine_fastclock/fast_clock_fixture.h"

namespace fastclock {
namespace {

// Pins down which frames the fast clock may jump over, using exact frame numbers and the harness's
// stepped and skipped counts. A test sets up nodes, actions, timers or input, lets the harness
// advance, then checks in which frame something happened and how many frames were really run. The
// two counts must add up to the time asked for at 60 frames a second, so a skipped frame still
// counts as passed. Tests on the fixture share one fast harness that is already in frame 1; the
// FastClockAlone tests build their own, because they need several harnesses or the stepped clock
// as well.
struct FastClock : ::testing::Test {
  Harness h;
  Scene* scene = nullptr;
  Node* node = nullptr;
  void SetUp() override {
    h.setFastClock(true);
    scene = Scene::create();
    node = named("node", scene);
    h.runScene(scene);
    // runScene has already played frame 1, so the counts cover only what a test itself asks for.
    h.resetFrameStats();
  }
  unsigned long frame() const { return h.director().getTotalFrames(); }
};

// The counts matter as much as the position: 3 stepped and 117 skipped make the 120 frames of 2 s,
// which take the clock from frame 1 to 121.
TEST_F(FastClock, JumpsStraightToTheFrameInWhichAMoveEnds) {
  unsigned long endFrame = 0;
  node->runAction(Sequence::create(
      {MoveTo::create(1.0f, Vec2(60, 0)), CallFunc::create([&] { endFrame = frame(); })}));
  h.advance(2.0);
  EXPECT_EQ(endFrame, 61u);  // started in frame 1, 60 frames of 1/60 s
  EXPECT_EQ(node->getPosition(), Vec2(60, 0));
  EXPECT_EQ(frame(), 121u);
  // Stepped: frame 2 (it drains the actions just made), frame 61 (the end) and frame 121
  // (the last one asked for); nothing between.
  EXPECT_EQ(h.frameStats().stepped, 3u);
  EXPECT_EQ(h.frameStats().skipped, 117u);
}

// Each case puts one kind of work on a fresh node and plays one second. Only whether some frame
// was skipped is compared, not how many, so a case marked true may still step a few frames.
TEST(FastClockAlone, WhatKeepsEveryFrameStepped) {
  struct Case {
    const char* what;
    std::function<void(Node*)> set;
    bool skips;
  };
  // Static, so that the lambda that takes its address needs no capture. The timer uses the address
  // as its target; the value is not used.
  static int owner;
  const Case cases[] = {
      {"a per-frame update", [](Node* n) { n->scheduleUpdate(); }, false},
      {"a per-frame timer", [](Node* n) { n->schedule([](float) {}, 0, "pf"); }, false},
      {"a per-frame timer of a singleton",
       [](Node*) {
         Director::getInstance()->getScheduler()->schedule([](float) {}, &owner, 0, false, "pf");
       },
       false},
      {"a refresh", [](Node* n) { n->scheduleUpdate(UpdateKind::IdempotentRefresh); }, true},
      {"a per-frame refresh timer",
       [](Node* n) { n->schedule([](float) {}, 0, "pf", UpdateKind::IdempotentRefresh); }, true},
      {"a self-contained update with no event",
       [](Node* n) { n->scheduleUpdate(UpdateKind::SelfContained); }, true},
      {"a self-contained update due now",
       [](Node* n) { n->scheduleUpdate(UpdateKind::SelfContained, [] { return 0.0; }); }, false},
      {"a self-contained update that cannot tell",
       [](Node* n) {
         // Zero in the case above is a time already reached, so the update is due in each frame.
         // NaN is no usable time at all, and the clock must then step instead of skipping on a
         // guess.
         n->scheduleUpdate(UpdateKind::SelfContained,
                           [] { return std::numeric_limits<double>::quiet_NaN(); });
       },
       false},
      // A move "by" carries on from what the other one set in every frame.
      {"two moves of one node",
       [](Node* n) {
         n->runAction(MoveBy::create(5, Vec2(1, 0)));
         n->runAction(MoveBy::create(5, Vec2(0, 1)));
       },
       false},
      {"a Spawn of a move and a jump",
       [](Node* n) {
         n->runAction(
             Spawn::create({MoveBy::create(5, Vec2(1, 0)), JumpBy::create(5, Vec2(0, 1), 4, 2)}));
       },
       false},
      // Moves "to" and scales set their values outright: the later one's stands each frame,
      // and nothing hands over in this second.
      {"two moves to a place and two scales of one node",
       [](Node* n) {
         n->runAction(MoveTo::create(5, Vec2(1, 0)));
         n->runAction(MoveTo::create(5, Vec2(0, 1)));
         n->runAction(ScaleTo::create(5, 2));
         // The scale hands over to the delay at 4 s, well past the one second played.
         n->runAction(Sequence::create({ScaleBy::create(4, 2), DelayTime::create(1)}));
       },
       true},
      {"a Spawn of a move to a place and a scale, beside a repeated scale",
       [](Node* n) {
         // Two moves write the position here, but both set it outright. The shorter one ends at 3
         // s, again outside the second that is played.
         n->runAction(Spawn::create({MoveTo::create(5, Vec2(1, 0)), ScaleTo::create(5, 2),
                                     MoveTo::create(3, Vec2(5, 5))}));
         n->runAction(RepeatForever::create(ScaleTo::create(2, 1.5f)));
       },
       true},
      {"a move and a repeated wobble of one node: a new run starts from the other's scale",
       [](Node* n) {
         n->runAction(ScaleTo::create(5, 2));
         // One run lasts a single frame, so nearly every frame starts a new run, and each takes
         // its starting scale from what the 5 s scale has just set. Skipping frames would change
         // those starting values.
         n->runAction(RepeatForever::create(ScaleTo::create(1.0f / 60, 1.5f)));
       },
       false},
      {"an action that does not say what it sets, next to a move",
       [](Node* n) {
         // Overrides nothing, so the engine has no word on which properties it writes and has to
         // assume that it may clash with the move.
         struct Unknown : ActionInterval {};
         auto* u = new Unknown();
         u->initWithDuration(5);
         u->autorelease();
         n->runAction(u);
         n->runAction(MoveBy::create(5, Vec2(1, 0)));
       },
       false},
      {"a Spawn of a move and a turn",
       [](Node* n) {
         n->runAction(Spawn::create({MoveBy::create(5, Vec2(1, 0)), RotateBy::create(5, 90)}));
       },
       true},
      {"a move and a turn of one node",
       [](Node* n) {
         n->runAction(MoveBy::create(5, Vec2(1, 0)));
         n->runAction(RotateBy::create(5, 90));
       },
       true},
      {"a call inside an eased action",
       [](Node* n) {
         // The call lies 3 s into a 5 s sequence, but easing bends the inner time. The whole
         // second is expected to be stepped, although the call is not reached in it.
         n->runAction(
             EaseIn::create(Sequence::create({DelayTime::create(3), CallFunc::create([] {}),
                                              DelayTime::create(2)}),
                            2));
       },
       false},
      {"a RepeatForever of something that takes no time",
       [](Node* n) { n->runAction(RepeatForever::create(Sequence::create({Show::create()}))); },
       false},
      {"a RepeatForever turn",
       [](Node* n) { n->runAction(RepeatForever::create(RotateBy::create(0.3f, 10))); }, true},
      {"a plain update of a node off the tree",
       [](Node* n) {
         // Kept by the scene's node but never in the running tree: it stands still.
         Node* holder = Node::create();
         Node* off = Node::create();
         holder->addChild(off);
         n->setUserObject(holder);
         off->scheduleUpdate();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness fresh;
    fresh.setFastClock(true);
    Scene* s = Scene::create();
    Node* n = named("n", s);
    fresh.runScene(s);
    c.set(n);
    // Runs the frame that drains the objects just made, so that it does not count among the 60
    // measured below.
    fresh.step();
    fresh.resetFrameStats();
    fresh.advance(1.0);
    EXPECT_EQ(fresh.frameStats().skipped > 0, c.skips);
    EXPECT_EQ(fresh.frameStats().stepped + fresh.frameStats().skipped, 60u);
  }
}

// nextEvent must name the thing that holds the clock back: a timer by its key, an action by its
// node's name, an update by the node's type. Each new item is due sooner than the one before it,
// so the answer changes at every stage.
TEST_F(FastClock, SaysWhatTheNextSteppedFrameIsFor) {
  struct ItemBar : Node {
    static ItemBar* make() {
      auto* b = new ItemBar();
      b->init();
      b->autorelease();
      b->setName("bar");
      return b;
    }
  };
  h.step();
  EXPECT_EQ(h.nextEvent(), "nothing");
  node->schedule([](float) {}, 2.0f, "hint");
  EXPECT_NE(h.nextEvent().find("timer \"hint\""), std::string::npos) << h.nextEvent();
  // The move ends after 1 s, before the 2 s timer, so it takes the timer's place in the answer.
  node->runAction(MoveBy::create(1.0f, Vec2(1, 0)));
  h.step();
  EXPECT_NE(h.nextEvent().find("\"node\" has a step due"), std::string::npos) << h.nextEvent();
  ItemBar* bar = ItemBar::make();
  scene->addChild(bar);
  bar->scheduleUpdate();
  h.step();
  EXPECT_NE(h.nextEvent().find("ItemBar"), std::string::npos) << h.nextEvent();
  EXPECT_NE(h.nextEvent().find("runs every frame"), std::string::npos) << h.nextEvent();
  // Scheduling again changes the kind of the existing update. The answer changes at once, with no
  // step between.
  bar->scheduleUpdate(UpdateKind::IdempotentRefresh);
  EXPECT_EQ(h.nextEvent().find("ItemBar"), std::string::npos) << h.nextEvent();
}

// A refresh may be left out of skipped frames, but a timer with a real interval may not. From
// frame 1, 0.25 s is 15 frames and gives 16, 31, 46 and 61; the 0.5 s timer gives 31 and 61. Both
// lists together are the expected one.
TEST_F(FastClock, RefreshKindOnAnIntervalTimerIsIgnoredAndItStillFiresOnTime) {
  std::vector<unsigned long> calls;
  node->schedule([&](float) { calls.push_back(frame()); }, 0.5f, "t");
  Scheduler::TimerOptions refresh;
  refresh.kind = UpdateKind::IdempotentRefresh;
  h.director().getScheduler()->schedule([&](float) { calls.push_back(frame()); }, node, 0.25f,
                                        "refresh?", refresh);
  h.advance(1.0);
  EXPECT_EQ(calls, (std::vector<unsigned long>{16, 31, 31, 46, 61, 61}));
}

// At speed 2, 0.25 s runs half of the move: x is 50. At speed 0.5, each further 0.5 s adds a
// quarter: 75, then 100. Were the new speed applied to the time already run as well, 0.75 s would
// give only 37.5 at the second check.
TEST_F(FastClock, SpeedChangedHalfWayKeepsWhatWasRun) {
  Speed* speed = Speed::create(MoveBy::create(1.0f, Vec2(100, 0)), 2.f);
  node->runAction(speed);
  h.advance(0.25);
  EXPECT_EQ(node->getPositionX(), 50.f);
  speed->setSpeed(0.5f);
  h.advance(0.5);
  EXPECT_EQ(node->getPositionX(), 75.f);
  h.advance(0.5);
  EXPECT_EQ(node->getPositionX(), 100.f);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// 600 s is 36000 frames. The timer needs about 100 of them, which leaves little room under the
// limit of 120. The 0.4 s scales alone change over 1500 times, so the limit also proves that such
// changes are worked out without stepping their frames.
TEST(FastClockAlone, LongIdleStretchesWithPeriodicWorkAgreeWithSteppingEveryFrame) {
  // Ten minutes of a title screen: things turning and pulsing, a timer every 6 s.
  Scenario idle = [](Harness& hh, Recorder& r) {
    Scene* s = Scene::create();
    Node* a = named("a", s);
    Node* b = named("b", s);
    a->runAction(RepeatForever::create(RotateBy::create(1.3f, 45)));
    b->runAction(RepeatForever::create(
        Sequence::create({ScaleTo::create(0.4f, 1.2f), ScaleTo::create(0.4f, 1.0f)})));
    b->runAction(RepeatForever::create(Sequence::create(
        {TintTo::create(0.65f, 255, 0, 0), TintTo::create(0.65f, 255, 255, 255)})));
    s->schedule(r.tick("six seconds", a), 6.0f, "six");
    hh.runScene(s);
    hh.advance(600);
  };
  Harness::FrameStats stats = expectSameOutcome(idle);
  EXPECT_LT(stats.stepped, 120u);
  EXPECT_GT(stats.skipped, 35000u);
}

// The once timer counts as unfinished work, and so does the action it starts: the wait must not
// end at frame 18 or when the move ends at 0.5 s. The endless turn and the repeating timer must
// not hold it up. Each pass has its own harness, so both count frames from zero.
TEST(FastClockAlone, RunUntilIdleStopsInTheFrameTheLastFiniteThingEnds) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "every frame");
    Harness hh;
    hh.setFastClock(fast);
    Scene* s = Scene::create();
    Node* n = named("n", s);
    n->runAction(MoveTo::create(0.5f, Vec2(5, 5)));
    n->runAction(RepeatForever::create(RotateBy::create(0.2f, 5)));  // goes on for ever
    n->scheduleOnce(
        [n](float) {
          n->runAction(Sequence::create({DelayTime::create(1.0f), CallFunc::create([] {})}));
        },
        0.3f, "later");
    n->schedule([](float) {}, 2.0f, "periodic");  // repeats for ever: does not keep it going
    hh.runScene(s);
    EXPECT_TRUE(hh.runUntilIdle(10));
    // Counted from time 0: the once timer fires in frame 18 (0.3 s) and starts a 1 s wait
    // that ends in frame 78.
    EXPECT_EQ(hh.director().getTotalFrames(), 78u);
    EXPECT_TRUE(hh.runUntilIdle(10));  // already idle: no frame
    EXPECT_EQ(hh.director().getTotalFrames(), 78u);
  }
}

// False means that the bound was reached with work left. Three situations are covered in turn: an
// update that never ends, a Director whose loop is stopped, and a scene change.
TEST_F(FastClock, RunUntilIdleGivesUpAtItsBoundAndAlwaysEnds) {
  struct Busy : Node {
    static Busy* make() {
      auto* b = new Busy();
      b->init();
      b->autorelease();
      return b;
    }
    void onEnter() override {
      Node::onEnter();
      scheduleUpdate();  // for ever, and it must be stepped
    }
  };
  scene->addChild(Busy::make());
  unsigned long before = frame();
  // The bound of 0.5 s is 30 frames, and all of them pass.
  EXPECT_FALSE(h.runUntilIdle(0.5));
  EXPECT_EQ(frame() - before, 30u);
  // Loop stopped: nothing can happen, and the wait still ends.
  node->runAction(MoveBy::create(1.0f, Vec2(1, 1)));
  h.director().stopAnimation();
  // No frame passes while the loop is stopped, so a wait that watched only the frame count would
  // never return.
  EXPECT_FALSE(h.runUntilIdle(0.5));
  EXPECT_EQ(frame() - before, 30u);
  EXPECT_FALSE(h.advanceUntil([] { return false; }, 0.5));
  h.director().startAnimation();
  // A scene change pending is work too.
  Scene* next = Scene::create();
  // Takes away the endless update and the unfinished move, so that the scene change is what keeps
  // the Director from being idle.
  scene->removeAllChildren();
  h.director().replaceScene(next, 0.5f);
  EXPECT_FALSE(h.director().isIdle());
  EXPECT_TRUE(h.runUntilIdle(2));
  EXPECT_EQ(h.scene(), next);
}

// The predicate is an opaque function that the clock cannot look into. It works because the frame
// that runs the CallFunc is itself stepped: 0.7 s and 0.45 s make 69 frames. The second wait uses
// up its 30 frames and returns false at 99.
TEST(FastClockAlone, AdvanceUntilSeesAFlagInTheFrameItIsSet) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "every frame");
    Harness hh;
    hh.setFastClock(fast);
    Scene* s = Scene::create();
    Node* n = named("n", s);
    bool done = false;
    n->runAction(Sequence::create({MoveBy::create(0.7f, Vec2(1, 0)), DelayTime::create(0.45f),
                                   CallFunc::create([&] { done = true; })}));
    hh.runScene(s);
    EXPECT_TRUE(hh.advanceUntil([&] { return done; }, 5));
    EXPECT_EQ(hh.director().getTotalFrames(), 69u);  // 1.15 s from time 0
    EXPECT_FALSE(hh.advanceUntil([] { return false; }, 0.5));
    EXPECT_EQ(hh.director().getTotalFrames(), 99u);
  }
}

// Left alone, the 3 s move would let the clock jump far ahead. The touch queued after frame 31
// must cut that jump short and arrive in frame 32.
TEST_F(FastClock, InputQueuedBetweenFramesIsDeliveredInTheNextFrame) {
  std::vector<unsigned long> heard;
  node->setContentSize(Size(100, 100));
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) {
    heard.push_back(frame());
    return true;
  };
  h.director().getEventDispatcher()->addListener(l, node);
  node->runAction(MoveBy::create(3, Vec2(1, 0)));
  h.advance(0.5);
  h.director().getEventDispatcher()->queueTouchBegan(1, Vec2(10, 10));
  unsigned long queuedAfter = frame();
  h.advance(1.0);
  EXPECT_EQ(heard, std::vector<unsigned long>{queuedAfter + 1});
  EXPECT_GT(h.frameStats().skipped, 50u);
}

// Work that comes from outside the scene's timers and actions must also force the next frame to be
// stepped: first a queued function, then an autoreleased object waiting to be destroyed.
TEST_F(FastClock, MainThreadWorkAndFreshObjectsAreSeenInTheNextFrame) {
  std::vector<unsigned long> ran;
  h.advance(0.5);
  h.director().getScheduler()->performInMainThread([&] { ran.push_back(frame()); });
  unsigned long queuedAfter = frame();
  h.advance(1.0);
  EXPECT_EQ(ran, std::vector<unsigned long>{queuedAfter + 1});
  // A node made between frames and kept by nobody is destroyed by the next frame.
  struct Watched : Node {
    std::vector<unsigned long>* log = nullptr;
    ~Watched() override { log->push_back(Director::getInstance()->getTotalFrames()); }
  };
  std::vector<unsigned long> gone;
  auto* w = new Watched();
  w->init();
  // Must be set before the next frame, because the destructor writes through it.
  w->log = &gone;
  w->autorelease();
  unsigned long madeAfter = frame();
  h.advance(1.0);
  EXPECT_EQ(gone, std::vector<unsigned long>{madeAfter + 1});
}

}  // namespace
}  // namespace fastclock
