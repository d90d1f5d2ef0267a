// Scenes, transitions, display settings and the loop.
#include <gtest/gtest.h>

#include "engine/action/actions.h"
#include "engine/runtime/application.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

// Drives the director through a Harness built in each test: a scene is handed over, frames are
// stepped by hand, and the test reads back the running scene, the time and the visible size. The
// probe scene counts its enters and exits, so a test can tell when a scene has really changed
// hands. Replacing, pushing or popping a scene only asks for the change, which takes effect in a
// later step, so each request must be followed by a step before its result is checked. The tests
// at the end cover the application hooks, the fake calendar and the harness's own lookups and
// waits.
struct ProbeScene : Scene {
  int enters = 0, exits = 0;
  static ProbeScene* make() {
    auto* s = new ProbeScene();
    s->init();
    // The pool owns the new scene until the director or a Ptr takes hold of it, so a test that
    // reads the counts after the scene has left must keep its own Ptr.
    s->autorelease();
    return s;
  }
  void onEnter() override {
    Scene::onEnter();
    ++enters;
  }
  void onExit() override {
    ++exits;
    Scene::onExit();
  }
};

// The visible height stays at 1280 and the width follows the frame's aspect: 1080x2400 gives 1280
// * 1080 / 2400 = 576, while 1440x2560 gives 720.
TEST(Director, VisibleSizeKeepsTheHeightAndFollowsTheAspect) {
  struct Case {
    // Frame width and height in pixels, then the visible width expected from them.
    float fw, fh, vw;
  };
  for (Case c : {Case{800, 1280, 800}, Case{720, 1280, 720}, Case{1080, 1920, 720},
                 Case{1440, 2560, 720}, Case{1280, 1280, 1280}, Case{1080, 2400, 576}}) {
    Harness::Options o;
    o.frameWidth = c.fw;
    o.frameHeight = c.fh;
    Harness h(o);
    EXPECT_NEAR(h.director().getVisibleSize().width, c.vw, 1e-3) << c.fw << "x" << c.fh;
    EXPECT_EQ(h.director().getVisibleSize().height, 1280);
    EXPECT_EQ(h.director().getVisibleOrigin(), Vec2(0, 0));
    EXPECT_EQ(h.director().getWinSize(), h.director().getVisibleSize());
  }
  Harness h;
  // A zero side has no usable aspect, so the earlier frame size must stay in force.
  h.director().setFrameSize(0, 100);  // refused
  EXPECT_EQ(h.director().getFrameSize(), Size(800, 1280));
  // Window pixels (top-left origin) to design units.
  h.director().setFrameSize(400, 640);
  // At 400x640 one pixel is 1280 / 640 = 2 design units and y is flipped: the pixel (200, 640)
  // gives x = 400 and y = 1280 - 640 * 2 = 0.
  EXPECT_EQ(h.director().convertFrameToDesign(Vec2(0, 0)), Vec2(0, 1280));
  EXPECT_EQ(h.director().convertFrameToDesign(Vec2(200, 640)), Vec2(400, 0));
}

// The old scene stays the running one for the whole fade, and the swap comes on the frame that
// completes it. At 60 frames a second 0.5 s is 30 steps, taken here as 15, 14 and 1.
TEST(Director, FadeTransitionSwapsScenesAtItsEnd) {
  Harness h;
  ProbeScene* a = ProbeScene::make();
  // Holds the old scene past the swap, so that its exit count can still be read and its final
  // reference count is this one alone.
  Ptr<ProbeScene> keepA(a);
  h.runScene(a);
  EXPECT_EQ(a->enters, 1);
  ProbeScene* b = ProbeScene::make();
  double t0 = h.time();
  h.director().replaceScene(b, 0.5f);
  EXPECT_TRUE(h.director().isTransitioning());
  h.step(15);
  EXPECT_EQ(h.director().getRunningScene(), a);
  EXPECT_GT(h.director().getTransitionCover(), 100);
  h.step(14);  // 29 frames: just short of 0.5 s
  EXPECT_EQ(h.director().getRunningScene(), a);
  EXPECT_EQ(b->enters, 0);
  h.step(1);
  EXPECT_NEAR(h.time() - t0, 0.5, 1e-9);
  EXPECT_EQ(h.director().getRunningScene(), b);
  EXPECT_EQ(a->exits, 1);
  EXPECT_EQ(b->enters, 1);
  EXPECT_FALSE(h.director().isTransitioning());
  EXPECT_EQ(keepA->referenceCount(), 1);  // the director let go of the old scene
  // The cover is not gone at the swap itself: it clears over the new scene, here within a quarter
  // of a second.
  h.advance(0.25);
  EXPECT_EQ(h.director().getTransitionCover(), 0);
}

TEST(Director, TouchesAreDroppedWhileTheOldSceneFades) {
  Harness h;
  Scene* a = Scene::create();
  h.runScene(a);
  int began = 0;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) {
    ++began;
    return true;
  };
  // The listener belongs to the old scene, which is still running during the fade, so a count of
  // zero comes from the transition holding back input and not from the scene having left.
  h.director().getEventDispatcher()->addListener(l, a);
  h.director().replaceScene(Scene::create(), 1.0f);
  h.tap(Vec2(5, 5));
  EXPECT_EQ(began, 0);
}

TEST(Director, ReplaceWithoutFadeWaitsForTheEndOfTheFrame) {
  // The exit button's callback replaces the scene and then still uses its own scene.
  Harness h;
  ProbeScene* a = ProbeScene::make();
  h.runScene(a);
  Scene* b = Scene::create();
  Ptr<Scene> keepB(b);
  // Weak, so that it watches the old scene without keeping it alive: the last check needs the
  // scene to be gone after the step.
  WeakPtr<ProbeScene> weakA(a);
  bool stillAlive = false;
  a->runAction(CallFunc::create([&] {
    // A swap made right here could destroy the scene whose own action is running this callback, so
    // the director has to put it off.
    Director::getInstance()->replaceScene(b);
    stillAlive = !weakA.expired() && weakA->isRunning();
  }));
  h.step();
  EXPECT_TRUE(stillAlive);
  EXPECT_EQ(h.director().getRunningScene(), b);
  EXPECT_TRUE(weakA.expired());
}

// A pushed scene makes the one below exit without letting go of it, and popping enters it again,
// which is why it ends with two enters for one exit.
TEST(Director, PushAndPopKeepTheSceneBelow) {
  Harness h;
  ProbeScene* a = ProbeScene::make();
  h.runScene(a);
  Node* n = Node::create();
  a->addChild(n);
  n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  h.director().pushScene(Scene::create());
  h.step();
  EXPECT_EQ(h.director().getSceneStackSize(), 2u);
  EXPECT_EQ(a->exits, 1);
  // Read after the step that carried out the push, so that any part of the move made before it
  // does not count.
  float x = n->getPositionX();
  // Two seconds would be enough to finish the one-second move if it were still running.
  h.advance(2);
  EXPECT_EQ(n->getPositionX(), x);  // paused underneath
  h.director().popScene();
  h.step();
  EXPECT_EQ(h.director().getRunningScene(), a);
  EXPECT_EQ(a->enters, 2);
  h.director().popScene();  // nothing below: ignored
  h.step();
  EXPECT_EQ(h.director().getRunningScene(), a);
}

// While the loop is stopped neither engine time nor the wall clock moves, even with ten seconds
// asked for. After the restart one second adds just one: the stopped time is not caught up.
TEST(Director, StoppedLoopFreezesTime) {
  Harness h;
  h.runScene(Scene::create());
  double t = h.time();
  std::time_t wall = h.clock().now();
  h.director().stopAnimation();
  EXPECT_FALSE(h.director().isAnimating());
  h.advance(10);
  EXPECT_EQ(h.time(), t);
  EXPECT_EQ(h.clock().now(), wall);
  h.director().startAnimation();
  h.advance(1);
  EXPECT_NEAR(h.time(), t + 1, 1e-9);
  EXPECT_EQ(h.director().getAnimationInterval(), 1.0 / 60);
}

TEST(Director, PurgeReleasesEverything) {
  // Declared outside the block so that it outlives the harness and can tell whether the node went
  // with it.
  WeakPtr<Node> weak;
  {
    Harness h;
    Scene* s = Scene::create();
    Node* n = Node::create();
    s->addChild(n);
    weak = WeakPtr<Node>(n);
    // A callback holding its own node, the way a game closure keeps a dialog.
    Ptr<Node> held(n);
    // This timer and the endless action below each hold a reference to the node for as long as
    // they exist, so the node can go only when the teardown of the harness drops both callbacks.
    n->schedule([held](float) {}, 1.0f, "hold");
    n->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(1), CallFunc::create([held] {})})));
    h.runScene(s);
    h.step(3);
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(Director::peekInstance(), nullptr);
}

// Stops and restarts the loop from its own hooks, which lets the test see through isAnimating()
// that the harness really called them.
struct CountingApp : Application {
  int launched = 0, background = 0, foreground = 0;
  bool applicationDidFinishLaunching() override {
    ++launched;
    setWindowTitle("My Game");
    Director::getInstance()->runWithScene(Scene::create());
    return true;
  }
  void applicationDidEnterBackground() override {
    ++background;
    Director::getInstance()->stopAnimation();
  }
  void applicationWillEnterForeground() override {
    ++foreground;
    Director::getInstance()->startAnimation();
  }
};

TEST(Application, HooksRunThroughTheHarness) {
  Harness h;
  CountingApp app;
  EXPECT_EQ(Application::getInstance(), &app);
  EXPECT_TRUE(h.launch(app));
  EXPECT_NE(h.scene(), nullptr);
  EXPECT_EQ(app.getWindowTitle(), "My Game");
  h.enterBackground(app);
  EXPECT_FALSE(h.director().isAnimating());
  h.enterForeground(app);
  EXPECT_TRUE(h.director().isAnimating());
  EXPECT_EQ(app.launched + app.background + app.foreground, 3);
}

TEST(Clock, FakeClockFollowsFramesAndHasItsOwnCalendar) {
  Harness h;
  FakeClock& c = h.clock();
  std::time_t start = c.now();
  EXPECT_EQ(&Clock::get(), &c);
  h.advance(2.0);
  EXPECT_EQ(c.now(), start + 2);
  c.setNow(1704067199);  // 2023-12-31 23:59:59 UTC
  std::tm utc = c.localTime(c.now());
  EXPECT_EQ(utc.tm_year + 1900, 2023);
  EXPECT_EQ(utc.tm_mday, 31);
  // The instant stays the same and only its local reading shifts: 23:59:59 plus 3600 s is 00:59:59
  // on the 1st of January 2024. tm_mon counts from 0, so January is 0.
  c.setUtcOffset(3600);  // an hour east: already the new year
  std::tm local = c.localTime(c.now());
  EXPECT_EQ(local.tm_year + 1900, 2024);
  EXPECT_EQ(local.tm_mon, 0);
  EXPECT_EQ(local.tm_mday, 1);
  EXPECT_EQ(local.tm_hour, 0);
}

// A tag path is followed one level of children at a time from the running scene. A step that
// matches nothing gives null, and an empty path gives the scene itself.
TEST(Harness, FindsNodesByTagPathAndLogsAudio) {
  Harness h;
  Scene* s = Scene::create();
  Node* a = Node::create();
  Node* b = Node::create();
  s->addChild(a, 0, 10);
  a->addChild(b, 0, 20);
  h.runScene(s);
  EXPECT_EQ(h.findByTagPath({10, 20}), b);
  EXPECT_EQ(h.findByTagPath({10, 21}), nullptr);
  EXPECT_EQ(h.findByTagPath({99, 20}), nullptr);
  EXPECT_EQ(h.findByTagPath({}), s);
  EXPECT_TRUE(h.audioLog().empty());
}

TEST(Harness, AdvanceUntilEndsEvenWhileTheLoopIsStopped) {
  Harness h;
  h.runScene(Scene::create());
  double t0 = h.time();
  EXPECT_FALSE(h.advanceUntil([] { return false; }, 0.5));
  EXPECT_NEAR(h.time() - t0, 0.5, 1e-9);
  t0 = h.time();
  // Reads t0 through the reference, so it counts from the value set just above. The slack of 1e-9
  // keeps rounding in the summed frame times from costing a frame more than the six that make 0.1
  // s.
  EXPECT_TRUE(h.advanceUntil([&] { return h.time() >= t0 + 0.1 - 1e-9; }, 10.0));
  EXPECT_NEAR(h.time() - t0, 0.1, 1e-9);

  // Stopped in the background: no frame moves time on, and the wait still gives up.
  h.director().stopAnimation();
  t0 = h.time();
  EXPECT_FALSE(h.advanceUntil([] { return false; }, 0.5));
  EXPECT_EQ(h.time(), t0);
}

}  // namespace
