// Touch and key delivery: scene-graph priority, claiming and swallowing, who hears nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/layer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

// Sends taps, drags and key presses through the event dispatcher and compares what the listeners
// heard, in order, with the expected list. The fixture starts a scene in its harness, and its
// helpers add layers to that scene and attach listeners that write their name and the phase of the
// touch to one shared log. Because the log is shared, it shows the order between listeners as well
// as who was called. A test that sends several touches clears it in between.
struct EventsTest : ::testing::Test {
  Harness h;
  Scene* scene = nullptr;
  std::vector<std::string> log;

  void SetUp() override {
    scene = Scene::create();
    h.runScene(scene);
  }

  // A listener on `owner` that logs "name:began" etc. and claims when told to.
  EventListenerTouchOneByOne* listen(Node* owner, const std::string& name, bool claim,
                                     bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // The name and the claim are copied into the closure, since both parameters are gone by the
    // time a touch arrives.
    l->onTouchBegan = [this, name, claim](Touch*, Event*) {
      log.push_back(name + ":began");
      // Claiming is what brings the later phases: a listener that returns false here hears neither
      // the moves nor the end of that touch.
      return claim;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
    l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
    // The owner node decides the listener's place in the order and whether it hears touches at
    // all, and the listener goes when the node is destroyed.
    h.director().getEventDispatcher()->addListener(l, owner);
    return l;
  }
  Node* layer(int z) {
    Node* n = Layer::create();
    scene->addChild(n, z);
    return n;
  }
};

using Log = std::vector<std::string>;

TEST_F(EventsTest, SwallowingListenerOnTopHidesTheTouchFromThoseBelow) {
  Node* bottom = layer(0);
  Node* top = layer(10);
  // The bottom listener is registered first, so the top one being asked first comes from the
  // z-order and not from the order of registration.
  listen(bottom, "bottom", true, true);
  listen(top, "top", true, true);
  h.tap(Vec2(100, 100));
  EXPECT_EQ(log, (Log{"top:began", "top:ended"}));
}

TEST_F(EventsTest, NonSwallowingAndUnclaimedTouchesFallThrough) {
  Node* bottom = layer(0);
  Node* middle = layer(5);
  Node* top = layer(10);
  listen(bottom, "bottom", true, true);
  listen(middle, "middle", true, false);  // claims but lets others try
  listen(top, "top", false, true);        // does not claim: swallowing does not apply
  // One move step gives one "moved" for each listener that claimed. The top one is asked once and
  // then left out, while middle and bottom both follow the same touch to its end.
  h.drag(Vec2(10, 10), Vec2(40, 10), 1);
  EXPECT_EQ(log, (Log{"top:began", "middle:began", "bottom:began", "middle:moved", "bottom:moved",
                      "middle:ended", "bottom:ended"}));
}

TEST_F(EventsTest, PriorityFollowsDrawOrderAcrossTheWholeScene) {
  // A child drawn above its parent hears first; a low-z child below its parent hears after it;
  // a later sibling layer is above everything in an earlier one.
  Node* first = layer(0);
  Node* child = Node::create();
  Node* under = Node::create();
  // This z-order counts only among the children of first: second, added later at the same z-order
  // as first, still lies above the child at 1000.
  first->addChild(child, 1000);
  first->addChild(under, -1);
  Node* second = layer(0);
  for (auto [n, name] : {std::pair<Node*, const char*>{first, "first"},
                         {child, "child"},
                         {under, "under"},
                         {second, "second"}})
    listen(n, name, false, false);
  // No listener claims, so the touch runs through all four and the log shows the whole order, the
  // reverse of the drawing order.
  h.touchDown(Vec2(1, 1));
  EXPECT_EQ(log, (Log{"second:began", "child:began", "first:began", "under:began"}));
}

TEST_F(EventsTest, InvisibleOffTreeAndDisabledListenersHearNothing) {
  Node* bottom = layer(0);
  Node* top = layer(10);
  Node* inner = Node::create();
  top->addChild(inner);
  listen(bottom, "bottom", true, true);
  listen(inner, "inner", true, true);
  top->setVisible(false);  // an ancestor is hidden
  h.tap(Vec2(1, 1));
  EXPECT_EQ(log, (Log{"bottom:began", "bottom:ended"}));

  log.clear();
  top->setVisible(true);
  // Keeps the layer, and with it inner and its listener, alive while it is off the tree, since it
  // is added again below.
  Ptr<Node> keep(top);
  top->removeFromParent();  // off the tree
  h.tap(Vec2(1, 1));
  EXPECT_EQ(log, (Log{"bottom:began", "bottom:ended"}));

  log.clear();
  EventListener* l = listen(top, "top", true, true);
  scene->addChild(top, 10);
  // Only the layer's own listener is switched off. The one on inner still works and swallows, so
  // the touch stops there and bottom hears nothing.
  l->setEnabled(false);
  h.tap(Vec2(1, 1));
  EXPECT_EQ(log, (Log{"inner:began", "inner:ended"}));
}

TEST_F(EventsTest, ListenersDieWithTheirNode) {
  Node* bottom = layer(0);
  Node* dialog = layer(10);
  listen(bottom, "bottom", true, true);
  // The dialog closes itself when touched: it is destroyed inside its own callback.
  auto* l = EventListenerTouchOneByOne::create();
  // Swallowing keeps the first tap from bottom, even though the dialog is already gone when that
  // tap is over.
  l->setSwallowTouches(true);
  l->onTouchBegan = [&](Touch*, Event*) { return true; };
  l->onTouchEnded = [&, dialog](Touch*, Event*) {
    dialog->removeFromParent();
    // Runs after the dialog has been removed and still uses what the closure captured, so the
    // dispatcher must keep the running callback alive until it returns.
    log.push_back("dialog closed");
  };
  h.director().getEventDispatcher()->addListener(l, dialog);
  // Counted with both listeners registered; only the dialog's may go, hence one less after the
  // tap.
  size_t before = h.director().getEventDispatcher()->getListenerCount();
  h.tap(Vec2(1, 1));
  EXPECT_EQ(log, (Log{"dialog closed"}));
  EXPECT_EQ(h.director().getEventDispatcher()->getListenerCount(), before - 1);
  log.clear();
  h.tap(Vec2(1, 1));
  EXPECT_EQ(log, (Log{"bottom:began", "bottom:ended"}));
}

TEST_F(EventsTest, DestroyingANodeKeepsTheListenersRegisteredAfterIt) {
  Node* early = layer(5);
  listen(early, "early", true, true);
  Node* late = layer(0);
  listen(late, "late", true, true);
  h.step();                   // the pool lets go: the tree alone holds the layers
  early->removeFromParent();  // destroyed: its listener goes, the later one must stay intact
  EXPECT_EQ(h.director().getEventDispatcher()->getListenerCount(), 1u);
  // The early layer was above the late one and swallowed, so a listener left over from it would
  // have kept this tap from getting through.
  h.tap(Vec2(1, 1));
  EXPECT_EQ(log, (Log{"late:began", "late:ended"}));
}

TEST_F(EventsTest, TouchCarriesItsLocations) {
  Node* n = layer(0);
  std::vector<Vec2> seen;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch* t, Event*) {
    seen.push_back(t->getStartLocation());
    return true;
  };
  l->onTouchMoved = [&](Touch* t, Event*) { seen.push_back(t->getDelta()); };
  l->onTouchEnded = [&](Touch* t, Event*) {
    seen.push_back(t->getLocation());
    seen.push_back(t->getPreviousLocation());
  };
  h.director().getEventDispatcher()->addListener(l, n);
  // The drag covers (30, -40) in two steps, so each move reports (15, -20). One start, two moves
  // and two readings at the end make the five entries.
  h.drag(Vec2(100, 200), Vec2(130, 160), 2);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], Vec2(100, 200));
  EXPECT_EQ(seen[1], Vec2(15, -20));
  EXPECT_EQ(seen[2], Vec2(15, -20));
  EXPECT_EQ(seen[3], Vec2(130, 160));
  // The touch ends where the last move left it, so its previous location equals its location.
  EXPECT_EQ(seen[4], Vec2(130, 160));
}

TEST_F(EventsTest, InputIsDeliveredAtTheStartOfTheNextFrame) {
  Node* n = layer(0);
  listen(n, "n", true, true);
  h.director().getEventDispatcher()->queueTouchBegan(0, Vec2(1, 1));
  EXPECT_TRUE(log.empty());
  h.step();
  EXPECT_EQ(log, (Log{"n:began"}));
  // Moves and ends of a touch nobody claimed go nowhere.
  h.director().getEventDispatcher()->queueTouchEnded(7, Vec2(1, 1));
  h.step();
  EXPECT_EQ(log, (Log{"n:began"}));
}

TEST_F(EventsTest, BackKeyReachesRunningKeyListeners) {
  Node* a = layer(0);
  Node* b = layer(1);
  std::vector<std::string> keys;
  for (auto [n, name] : {std::pair<Node*, std::string>{a, "a"}, {b, "b"}}) {
    auto* k = EventListenerKeyboard::create();
    // The name is copied through an initialiser because a lambda cannot capture a structured
    // binding directly in C++17.
    k->onKeyReleased = [&keys, name = name](KeyCode c, Event*) {
      if (c == KeyCode::Back) keys.push_back(name);
    };
    h.director().getEventDispatcher()->addListener(k, n);
  }
  b->setVisible(false);  // keys do not depend on visibility
  h.pressBack();
  // Keys have no claiming step here: both listeners hear the same press, the upper layer first.
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
  keys.clear();
  b->removeFromParent();
  h.pressBack();
  EXPECT_EQ(keys, (std::vector<std::string>{"a"}));
}

}  // namespace
