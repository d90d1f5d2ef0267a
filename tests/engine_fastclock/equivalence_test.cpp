// The same scenes played frame by frame and with the fast clock: the same callbacks in the same
// frames and order, seeing the same states, and the same tree at the end, to the last bit.
#include <memory>

#include "engine/runtime/events.h"
#include "tests/engine_fastclock/fast_clock_fixture.h"

namespace fastclock {
namespace {

TEST(FastClockSameOutcome, SequencesOfEveryKindOfStep) {
  auto stats = expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    Node* a = named("a", s, Vec2(10.3f, -7.7f));
    Node* b = named("b", s, Vec2(400, 300));
    a->runAction(Sequence::create(
        {MoveTo::create(0.24f, Vec2(100.1f, 33.3f)), r.call("a moved", b), DelayTime::create(0.5f),
         ScaleTo::create(0.3f, 1.7f), r.call("a scaled", a), FadeOut::create(0.2f),
         RotateBy::create(0.33f, 95), r.call("a turned", b),
         Spawn::create({MoveBy::create(0.4f, Vec2(5, 5)), TintTo::create(0.25f, 10, 200, 30),
                        Sequence::create({DelayTime::create(0.1f), r.call("inside spawn", a)})}),
         Repeat::create(
             Sequence::create({JumpBy::create(0.15f, Vec2(3, 0), 10, 2), r.call("hop", a)}), 3),
         BezierTo::create(0.45f, BezierConfig{Vec2(0, 100), Vec2(100, 100), Vec2(50, 0)}),
         Place::create(Vec2(1, 2)), Hide::create(), DelayTime::create(0.05f), Show::create(),
         Blink::create(0.5f, 3), FadeIn::create(0.13f), r.call("a done", a)}));
    b->runAction(Sequence::create(
        {DelayTime::create(0.0333f), r.call("b starts", a), MoveBy::create(1.013f, Vec2(-50, 20)),
         ScaleBy::create(0.7f, 0.5f, 2.f), r.call("b leaves", a), RemoveSelf::create()}));
    h.runScene(s);
    EXPECT_TRUE(h.runUntilIdle(30));
  });
  EXPECT_GT(stats.skipped, 3 * stats.stepped);
}

TEST(FastClockSameOutcome, CallbacksThatStartStopAndScheduleMore) {
  expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    Node* a = named("a", s);
    Node* b = named("b", s, Vec2(50, 50));
    Node* c = named("c", s, Vec2(90, 10));
    Action* doomed = Sequence::create({DelayTime::create(1.2f), r.call("never: stopped first")});
    doomed->setTag(5);
    c->runAction(doomed);
    a->runAction(Sequence::create(
        {MoveBy::create(0.2f, Vec2(30, 0)), CallFunc::create([&r, a, b, c] {
           r.note("a", b);
           // Started from a callback: it begins in this very frame.
           b->runAction(
               Sequence::create({ScaleBy::create(0.31f, 2), CallFunc::create([&r, b, c] {
                                   r.note("b", c);
                                   b->scheduleOnce(
                                       [&r, c](float) {
                                         r.note("once", c);
                                         c->stopActionByTag(5);
                                         c->runAction(Sequence::create(
                                             {FadeTo::create(0.17f, 100), r.call("c faded", c)}));
                                       },
                                       0.4f, "once");
                                 })}));
           a->runAction(r.call("instant from a callback", b));
           a->runAction(Sequence::create({DelayTime::create(0), r.call("zero delay", b)}));
           c->runAction(MoveBy::create(0.9f, Vec2(0, 40)));
         })}));
    h.runScene(s);
    EXPECT_TRUE(h.runUntilIdle(10));
  });
}

TEST(FastClockSameOutcome, TimersOfSeveralPeriodsOneShotsPausesAndReplacements) {
  auto stats = expectSameOutcome([](Harness& h, Recorder& r) {
    static int singleton;  // an owner that is not a node, like the game's lives clock
    Scene* s = Scene::create();
    Node* n = named("n", s);
    Node* paused = named("paused", s, Vec2(5, 5));
    Node* wanderer = named("wanderer", s, Vec2(9, 9));
    Ptr<Node> keep(wanderer);
    n->schedule(r.tick("every 0.1"), 0.1f, "t1");
    n->schedule(r.tick("every 0.35"), 0.35f, "t2");
    Scheduler::TimerOptions four;
    four.repeat = 3;
    four.delay = 0.25f;
    n->schedule(r.tick("four from 0.25"), 1.0f, "t3", four);
    n->scheduleOnce(r.tick("once at 2.5"), 2.5f, "once");
    h.director().getScheduler()->schedule(r.tick("singleton every 6"), &singleton, 6.0f, false,
                                          "six");
    n->scheduleOnce(
        [&r, n](float) {
          r.note("replace and drop");
          n->unschedule("t1");
          n->schedule(r.tick("every 0.2 now"), 0.2f, "t2");
        },
        1.55f, "change");
    // A node paused for a while: its timer and its move stand still meanwhile.
    paused->schedule(r.tick("paused node every 0.3", paused), 0.3f, "p");
    paused->runAction(
        Sequence::create({MoveBy::create(2.0f, Vec2(100, 0)), r.call("paused moved")}));
    n->scheduleOnce([paused](float) { paused->pause(); }, 0.8f, "pause");
    n->scheduleOnce([paused](float) { paused->resume(); }, 1.9f, "resume");
    // A node that leaves the tree and comes back.
    wanderer->schedule(r.tick("wanderer every 0.25", wanderer), 0.25f, "w");
    wanderer->runAction(RotateBy::create(3.0f, 270));
    n->scheduleOnce([wanderer](float) { wanderer->removeFromParent(); }, 1.2f, "leave");
    n->scheduleOnce([s, keep](float) { s->addChild(keep.get()); }, 2.2f, "back");
    h.runScene(s);
    h.advance(13);
  });
  EXPECT_GT(stats.skipped, stats.stepped);
}

TEST(FastClockSameOutcome, RepeatForeverRunsOnAndCanBeStopped) {
  expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    Node* a = named("a", s);
    Node* b = named("b", s);
    Node* c = named("c", s, Vec2(20, 20));
    Node* d = named("d", s);
    // Rotation and scale of one node, each by its own RepeatForever.
    a->runAction(RepeatForever::create(RotateBy::create(0.7f, 33)));
    a->runAction(RepeatForever::create(
        Sequence::create({ScaleTo::create(0.25f, 1.5f), ScaleTo::create(0.25f, 1.0f)})));
    Action* ticking =
        RepeatForever::create(Sequence::create({DelayTime::create(0.45f), r.call("tick", a)}));
    d->runAction(RepeatForever::create(
        Sequence::create({r.call("run starts", d), DelayTime::create(0.37f)})));
    ticking->setTag(7);
    b->runAction(ticking);
    c->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.3f, Vec2(10, 0)), MoveBy::create(0.3f, Vec2(-10, 0))})));
    d->runAction(RepeatForever::create(Blink::create(0.9f, 2)));
    d->runAction(RepeatForever::create(
        Sequence::create({FadeTo::create(0.4f, 40), FadeTo::create(0.4f, 255)})));
    b->scheduleOnce(
        [&r, b](float) {
          r.note("stop the ticks");
          b->stopActionByTag(7);
        },
        2.3f, "stop");
    h.runScene(s);
    h.advance(5.0);
    EXPECT_TRUE(h.runUntilIdle(10));  // only what repeats for ever is left
    h.advance(20.0);
  });
}

TEST(FastClockSameOutcome, EasedAndSpedUpActions) {
  expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    std::vector<ActionInterval*> eased = {
        EaseIn::create(MoveBy::create(0.6f, Vec2(100, 0)), 2.5f),
        EaseOut::create(MoveBy::create(0.6f, Vec2(100, 0)), 3.f),
        EaseInOut::create(MoveTo::create(0.55f, Vec2(33, 44))),
        EaseElasticOut::create(MoveTo::create(0.8f, Vec2(10, 300))),
        EaseBackIn::create(ScaleTo::create(0.35f, 2.f)),
        EaseBounceOut::create(RotateTo::create(0.7f, 200)),
        EaseSineInOut::create(FadeTo::create(0.42f, 17)),
        EaseExponentialIn::create(TintTo::create(0.3f, 255, 0, 128)),
        // A call inside an eased action: its frame cannot be foreseen, so every frame counts.
        EaseIn::create(Sequence::create({MoveBy::create(0.3f, Vec2(0, 9)), r.call("inside ease"),
                                         MoveBy::create(0.3f, Vec2(0, -9))}),
                       3.f),
    };
    for (size_t i = 0; i < eased.size(); ++i) {
      Node* n = named("eased" + std::to_string(i), s, Vec2(float(i) * 10, 0));
      n->runAction(Sequence::create({eased[i], r.call("eased done " + std::to_string(i), n)}));
    }
    Node* fast = named("speed", s);
    Speed* speed = Speed::create(
        Sequence::create({MoveBy::create(0.5f, Vec2(40, 0)), r.call("speed 1", fast),
                          MoveBy::create(0.5f, Vec2(0, 40)), r.call("speed 2", fast)}),
        1.5f);
    fast->runAction(speed);
    Ptr<Speed> keep(speed);
    fast->scheduleOnce([keep](float) { keep->setSpeed(0.7f); }, 0.4f, "slow down");
    h.runScene(s);
    EXPECT_TRUE(h.runUntilIdle(10));
  });
}

// A per-frame update that keeps its own count of time and acts on it.
struct Accumulator : Node {
  Recorder* r = nullptr;
  double total = 0;
  int marks = 0;
  static Accumulator* make(Recorder& rec) {
    auto* a = new Accumulator();
    a->init();
    a->autorelease();
    a->r = &rec;
    a->setName("accumulator");
    return a;
  }
  void update(float dt) override {
    total += dt;
    setPositionX(float(total * 10));
    if (total >= 0.25 * (marks + 1)) r->note("mark " + std::to_string(++marks));
    if (marks == 6) unscheduleUpdate();
  }
};

TEST(FastClockSameOutcome, PerFrameUpdatesThatAreNotRefreshesAreSteppedEveryFrame) {
  expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    Node* mover = named("mover", s);
    mover->runAction(Sequence::create({MoveBy::create(3.0f, Vec2(60, 0)), r.call("moved", mover)}));
    Accumulator* acc = Accumulator::make(r);
    s->addChild(acc);
    mover->scheduleOnce([acc](float) { acc->scheduleUpdate(); }, 0.5f, "start");
    // A per-frame timer of the plain kind, for a while.
    Node* counter = named("counter", s);
    counter->scheduleOnce(
        [counter, &r](float) {
          counter->schedule(
              [counter, &r](float dt) {
                counter->setRotation(counter->getRotation() + dt * 100);
                if (counter->getRotation() > 50) {
                  r.note("counter full", counter);
                  counter->unschedule("spin");
                }
              },
              0, "spin");
        },
        2.0f, "begin");
    h.runScene(s);
    EXPECT_TRUE(h.runUntilIdle(10));
  });
}

TEST(FastClockSameOutcome, RefreshesMirrorTheStateTheySeeInTheFramesThatAreStepped) {
  auto stats = expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    Node* source = named("source", s);
    Node* mirror = named("mirror", s);
    auto count = std::make_shared<int>(0);
    source->schedule([count, &r](float) { r.note("count " + std::to_string(++*count)); }, 0.7f,
                     "count");
    // Redrawn every frame from what it mirrors: the count and the source's place.
    mirror->schedule(
        [mirror, source, count](float) {
          mirror->setPosition(source->getPosition() + Vec2(float(*count), 0));
        },
        0, "mirror", UpdateKind::IdempotentRefresh);
    source->runAction(
        Sequence::create({MoveBy::create(2.5f, Vec2(250, 25)), r.call("source moved", mirror)}));
    h.runScene(s);
    h.advance(4.1);
    r.note("end", mirror);
  });
  EXPECT_GT(stats.skipped, 5 * stats.stepped);
}

TEST(FastClockSameOutcome, ScenesPushedPoppedAndReplacedWithAFade) {
  expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* first = Scene::create();
    first->setName("first");
    Node* a = named("a", first);
    a->runAction(Sequence::create({MoveBy::create(1.0f, Vec2(100, 0)), r.call("a moved", a)}));
    a->schedule(r.tick("first scene every 0.3", a), 0.3f, "t");
    a->scheduleOnce(
        [&r](float) {
          Scene* second = Scene::create();
          second->setName("second");
          Node* b = named("b", second);
          b->runAction(
              Sequence::create({MoveBy::create(0.7f, Vec2(0, 70)), r.call("second scene", b),
                                CallFunc::create([] { Director::getInstance()->popScene(); })}));
          Director::getInstance()->pushScene(second);
        },
        0.5f, "push");
    a->scheduleOnce(
        [&r](float) {
          Scene* third = Scene::create();
          third->setName("third");
          Node* c = named("c", third);
          c->runAction(Sequence::create({FadeOut::create(0.4f), r.call("third scene", c)}));
          r.note("fade asked");
          Director::getInstance()->replaceScene(third, 0.5f);
        },
        2.0f, "replace");
    h.runScene(first);
    EXPECT_TRUE(h.runUntilIdle(10));
    r.note(h.scene()->getName());
  });
}

TEST(FastClockSameOutcome, ByActionsCarryOnFromWhatTheGameSetMeanwhile) {
  expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    Node* a = named("a", s);
    Node* b = named("b", s, Vec2(0, 100));
    a->runAction(Sequence::create({MoveBy::create(1.0f, Vec2(100, 0)), r.call("a", a)}));
    b->runAction(Sequence::create(
        {JumpBy::create(1.1f, Vec2(80, 0), 30, 3),
         BezierBy::create(0.6f, BezierConfig{Vec2(10, 40), Vec2(30, 40), Vec2(40, 0)}),
         r.call("b", b)}));
    // The game moves the nodes while their moves run; a By move goes on from there by what
    // is left of it since its last step, so that step must be the frame before.
    s->scheduleOnce(
        [a, b](float) {
          a->setPosition(a->getPosition() + Vec2(0, 50));
          b->setPositionX(33);
        },
        0.35f, "nudge");
    s->scheduleOnce([a](float) { a->setPositionX(7); }, 0.6f, "snap");
    h.runScene(s);
    EXPECT_TRUE(h.runUntilIdle(10));
  });
}

TEST(FastClockSameOutcome, TwoActionsOnOnePropertyOfANode) {
  auto stats = expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    Node* c = named("c", s, Vec2(0, 200));
    Node* d = named("d", s, Vec2(0, 300));
    // A move that starts half way through another one starts from wherever that one has
    // got to in that frame.
    c->runAction(MoveBy::create(2.0f, Vec2(33, 0)));
    c->runAction(Sequence::create(
        {DelayTime::create(0.5f), MoveTo::create(0.5f, Vec2(0, 21)), r.call("c", c)}));
    d->runAction(ScaleBy::create(1.0f, 2));
    d->runAction(Sequence::create(
        {DelayTime::create(0.3f), ScaleTo::create(0.5f, 0.5f), r.call("d scaled", d)}));
    d->runAction(MoveBy::create(0.9f, Vec2(10, 0)));
    d->runAction(MoveBy::create(0.7f, Vec2(0, 10)));
    h.runScene(s);
    EXPECT_TRUE(h.runUntilIdle(10));
  });
  EXPECT_GT(stats.skipped, 0u);  // once c's first move is the only one left
}

TEST(FastClockSameOutcome, OverlappingActionsHandOverAPropertyInTheirFrames) {
  auto stats = expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    // A piece wobbling for ever while it falls and squashes on landing: the wobble's runs and
    // the landing's squash each start from the scale the other left.
    Node* piece = named("piece", s, Vec2(100, 500));
    auto* squash = Sequence::create(
        {ScaleTo::create(0.4f, 0.97f, 1.03f), ScaleTo::create(0.4f, 1.03f, 0.97f)});
    piece->runAction(RepeatForever::create(
        Sequence::create({Repeat::create(squash, 2), DelayTime::create(0.3f)})));
    piece->runAction(Sequence::create(
        {MoveBy::create(0.117f, Vec2(0, -78)), MoveBy::create(0.105f, Vec2(0, -78)),
         Spawn::create({MoveBy::create(0.1f, Vec2(0, -5)), ScaleTo::create(0.1f, 1.07f, 0.9f)}),
         Spawn::create({MoveBy::create(0.08f, Vec2(0, 5)), ScaleTo::create(0.08f, 1.0f)}),
         r.call("landed", piece)}));
    // Moves "to" a place that overlap: the first one lets go of the position for a while (a
    // pause, a jump to a spot, a pause) and then starts a move from wherever the second one
    // had put the node in the frame before.
    Node* e = named("e", s, Vec2(0, 0));
    e->runAction(Sequence::create({MoveTo::create(0.3f, Vec2(0, 50)), DelayTime::create(0.4f),
                                   Place::create(Vec2(9, 9)), DelayTime::create(0.2f),
                                   MoveTo::create(0.25f, Vec2(-30, 0)), r.call("e", e)}));
    e->runAction(MoveTo::create(2.0f, Vec2(200, 0)));
    // The same with scales, a repeated one reading the other's.
    Node* g = named("g", s, Vec2(0, 0));
    g->runAction(RepeatForever::create(
        Sequence::create({ScaleTo::create(0.27f, 1.3f), DelayTime::create(0.1f)})));
    g->runAction(Sequence::create({ScaleTo::create(1.5f, 0.2f), r.call("g", g)}));
    // Parts of one Spawn on one property that end at different times, and a sped-up move.
    Node* f = named("f", s, Vec2(50, 50));
    f->runAction(Spawn::create(
        {MoveBy::create(0.7f, Vec2(40, 0)), JumpBy::create(1.1f, Vec2(0, 30), 12, 3),
         Sequence::create({DelayTime::create(0.5f), MoveTo::create(0.2f, Vec2(1, 1))})}));
    f->runAction(Speed::create(Sequence::create({DelayTime::create(0.6f),
                                                 MoveBy::create(0.6f, Vec2(3, 3)), r.call("f", f)}),
                               1.5f));
    // Someone looks at them now and then, in the middle of things.
    Node* watch = named("watch", s);
    std::vector<FiniteTimeAction*> looks;
    for (int i = 0; i < 12; ++i) {
      looks.push_back(DelayTime::create(0.173f + 0.011f * i));
      looks.push_back(r.call("piece", piece));
      looks.push_back(r.call("e", e));
      looks.push_back(r.call("f", f));
      looks.push_back(r.call("g", g));
    }
    watch->runAction(Sequence::create(looks));
    h.runScene(s);
    h.advance(3.0);
    EXPECT_TRUE(h.runUntilIdle(10));
    piece->stopAllActions();
  });
  EXPECT_GT(stats.skipped, stats.stepped);
}

TEST(FastClockSameOutcome, PausedOwnersStandStillAndResumeWhereTheyWere) {
  expectSameOutcome([](Harness& h, Recorder& r) {
    static int pacer;
    Scene* s = Scene::create();
    Node* p = named("p", s);
    // Scheduled before p's own: it pauses p in a frame before p's timer and move are looked at.
    Scheduler* sched = h.director().getScheduler();
    Scheduler::TimerOptions once;
    once.repeat = 0;
    sched->schedule([p](float) { p->pause(); }, &pacer, 0.8f, "pause", once);
    sched->schedule([p](float) { p->resume(); }, &pacer, 1.95f, "resume", once);
    p->schedule(r.tick("p every 0.5", p), 0.5f, "p");
    p->runAction(Sequence::create({MoveBy::create(2.0f, Vec2(100, 0)), r.call("p moved", p)}));
    h.runScene(s);
    h.advance(5);
  });
}

TEST(FastClockSameOutcome, TouchesAndKeysArriveInTheirFrames) {
  expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    Node* target = named("target", s, Vec2(100, 100));
    target->setContentSize(Size(80, 80));
    target->runAction(
        Sequence::create({MoveBy::create(2.0f, Vec2(300, 0)), r.call("arrived", target)}));
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&r, target](Touch* t, Event*) {
      bool hit = target->getBoundingBox().containsPoint(t->getLocation());
      r.note(hit ? "down on target" : "down beside", target);
      if (hit)
        target->runAction(
            Sequence::create({ScaleTo::create(0.2f, 1.3f), r.call("pressed", target)}));
      return hit;
    };
    touch->onTouchMoved = [&r, target](Touch*, Event*) { r.note("moved", target); };
    touch->onTouchEnded = [&r, target](Touch*, Event*) { r.note("up", target); };
    h.director().getEventDispatcher()->addListener(touch, target);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&r, target](KeyCode, Event*) { r.note("back", target); };
    h.director().getEventDispatcher()->addListener(keys, target);
    h.runScene(s);
    h.advance(0.37);
    h.touchDown(Vec2(160, 130));
    h.advance(0.2);
    h.touchMove(Vec2(170, 130));
    h.advance(0.5);
    h.touchUp(Vec2(170, 130));
    h.advance(0.6);
    h.tap(Vec2(10, 10));
    h.pressBack();
    EXPECT_TRUE(h.runUntilIdle(5));
  });
}

// A visual effect that keeps its own time and removes itself when done, declared
// self-contained: skipped frames still call it, with each frame's dt.
struct Cloud : Node {
  Recorder* r = nullptr;
  double sum = 0;
  double life = 0;
  int calls = 0;
  static Cloud* make(Recorder& rec, const std::string& name, double life) {
    auto* c = new Cloud();
    c->init();
    c->autorelease();
    c->r = &rec;
    c->life = life;
    c->setName(name);
    return c;
  }
  void onEnter() override {
    Node::onEnter();
    // Early by a frame's worth of rounding at most: an early answer only costs a frame.
    scheduleUpdate(UpdateKind::SelfContained, [this] { return life - sum - 0.001; });
  }
  void update(float dt) override {
    sum += dt;
    ++calls;
    setRotation(float(sum * 90));  // its own look only
    if (sum >= life) {
      char buf[64];
      std::snprintf(buf, sizeof buf, " sum=%a calls=%d", sum, calls);
      r->note(getName() + " gone" + buf);
      removeFromParent();
    }
  }
};

TEST(FastClockSameOutcome, SelfContainedUpdatesAreReplayedAndRemoveThemselvesOnTime) {
  auto stats = expectSameOutcome([](Harness& h, Recorder& r) {
    Scene* s = Scene::create();
    s->addChild(Cloud::make(r, "short", 0.83));
    s->addChild(Cloud::make(r, "long", 1.4));
    Node* n = named("n", s);
    n->runAction(Sequence::create({MoveBy::create(2.0f, Vec2(1, 1)), r.call("n", n)}));
    h.runScene(s);
    EXPECT_TRUE(h.runUntilIdle(10));
  });
  EXPECT_GT(stats.skipped, 3 * stats.stepped);
}

}  // namespace
}  // namespace fastclock
