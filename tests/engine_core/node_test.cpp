// The scene tree: draw order, lookup, colour and opacity, transforms and the tree walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/action/actions.h"
#include "engine/render/renderer.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/layer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

// Builds small trees by hand and checks what a node works out from its place in them: the order of
// its children, lookups, running state, inherited opacity and colour, and the way between its own
// space and the world. Child order is read back as a list of tags, so the expected state of a tree
// fits in one line. Each test makes its harness before its first node, and runs a scene only where
// entering, leaving or actions matter. Near the end a recording node shows what the tree walk
// passes to each node it draws.
std::vector<int> tagsOf(const Node* parent) {
  std::vector<int> out;
  for (const auto& c : parent->getChildren()) out.push_back(c->getTag());
  return out;
}

// Nothing but the autorelease pool owns the node until it is added to a parent or put in a Ptr.
Node* tagged(int tag) {
  Node* n = Node::create();
  n->setTag(tag);
  return n;
}

TEST(NodeTree, ChildrenAreOrderedByZThenInsertion) {
  Harness h;
  Node* root = Node::create();
  root->addChild(tagged(1), 0);
  root->addChild(tagged(2), -1);
  root->addChild(tagged(3), 0);
  root->addChild(tagged(4), 1);
  root->addChild(tagged(5), 0);
  // Tags 1, 3 and 5 share z-order 0 and keep the order they were added in, between 2 at -1 and 4
  // at 1.
  EXPECT_EQ(tagsOf(root), (std::vector<int>{2, 1, 3, 5, 4}));
  // A new z-order counts as the latest insertion among its equals.
  root->getChildByTag(1)->setLocalZOrder(0);
  EXPECT_EQ(tagsOf(root), (std::vector<int>{2, 3, 5, 1, 4}));
  root->getChildByTag(4)->setLocalZOrder(-5);
  EXPECT_EQ(tagsOf(root), (std::vector<int>{4, 2, 3, 5, 1}));
  root->removeChildByTag(3);
  EXPECT_EQ(tagsOf(root), (std::vector<int>{4, 2, 5, 1}));
  EXPECT_EQ(root->getChildByTag(3), nullptr);
}

TEST(NodeTree, LookupByTagAndNameAndDepthFirstSearch) {
  Harness h;
  Node* root = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* a1 = Node::create();
  Node* b1 = Node::create();
  root->addChild(a, 0, "panel");
  root->addChild(b, 1, "other");
  a->addChild(a1, 0, "button");
  // Two nodes share the name "button", so the deep search has a wrong one to find if it takes the
  // subtrees in another order.
  b->addChild(b1, 0, "button");
  EXPECT_EQ(root->getChildByName("panel"), a);
  EXPECT_EQ(root->getChildByName("button"), nullptr);  // not a direct child
  EXPECT_EQ(root->findChildByName("button"), a1);      // a's subtree comes before b
  EXPECT_EQ(root->findChildByName("nothing"), nullptr);
  EXPECT_EQ(a1->getParent(), a);
  EXPECT_EQ(a1->getRoot(), root);
}

// Removal finds a child by its place in the (z-order, arrival) order: children of equal and
// re-set z-orders, removed out of order, each take exactly themselves out.
TEST(NodeTree, RemovingAmongEqualZOrdersTakesOutTheRightChild) {
  Harness h;
  Node* root = Node::create();
  // The remainders spread the eight children over three z-orders: 3 and 6 at 0, then 1, 4 and 7 at
  // 1, then 2, 5 and 8 at 2.
  for (int t = 1; t <= 8; ++t) root->addChild(tagged(t), t % 3);
  // Joins 3 and 6 as the latest arrival at 0; in the same way 7 then goes behind 5 and 8 at 2.
  root->getChildByTag(2)->setLocalZOrder(0);
  root->getChildByTag(7)->setLocalZOrder(2);
  EXPECT_EQ(tagsOf(root), (std::vector<int>{3, 6, 2, 1, 4, 5, 8, 7}));
  for (int t : {5, 3, 7, 1}) root->removeChild(root->getChildByTag(t));
  EXPECT_EQ(tagsOf(root), (std::vector<int>{6, 2, 4, 8}));
  Node* stranger = tagged(9);
  Ptr<Node> keep(stranger);
  root->removeChild(stranger);  // not a child: nothing happens
  EXPECT_EQ(tagsOf(root), (std::vector<int>{6, 2, 4, 8}));
}

// The tagged children's stamp moves with every change a lookup by tag could see, and only then:
// children without a tag, grandchildren and names leave it alone.
TEST(NodeTree, TheTaggedChildrenStampMovesWhenALookupByTagCouldSeeIt) {
  Harness h;
  Node* root = Node::create();
  Node* a = tagged(1);
  root->addChild(a, 0);
  std::vector<unsigned long> seen{root->getTaggedChildrenStamp()};
  // True when the stamp differs from every one recorded so far and not just from the last, so
  // going back to an old value counts as not moved. Each call also records the stamp it saw.
  auto moved = [&] {
    const unsigned long now = root->getTaggedChildrenStamp();
    const bool fresh = std::find(seen.begin(), seen.end(), now) == seen.end();
    seen.push_back(now);
    return fresh;
  };
  a->setPosition(Vec2(3, 4));
  a->setVisible(false);
  a->setName("a");
  a->addChild(tagged(5));  // a grandchild
  Node* plain = Node::create();
  root->addChild(plain, 2);
  plain->setLocalZOrder(-3);
  root->removeChild(plain);
  EXPECT_FALSE(moved());
  // The call above recorded the unchanged stamp a second time; this takes the repeat out again.
  seen.pop_back();
  Node* b = tagged(2);
  root->addChild(b, 1);
  EXPECT_TRUE(moved());
  b->setLocalZOrder(-1);
  EXPECT_TRUE(moved());
  b->setTag(3);
  EXPECT_TRUE(moved());
  // Giving up the tag counts as a change, because a lookup of 3 that used to find this child now
  // finds nothing.
  b->setTag(Node::INVALID_TAG);
  EXPECT_TRUE(moved());
  b->setTag(4);
  EXPECT_TRUE(moved());
  root->removeChild(b);
  EXPECT_TRUE(moved());
  // Only the child tagged 1 is left by now, and losing it is again something a lookup can see.
  root->removeAllChildren();
  EXPECT_TRUE(moved());
  // Another node's stamp is never one this node had.
  Node* other = Node::create();
  EXPECT_TRUE(std::find(seen.begin(), seen.end(), other->getTaggedChildrenStamp()) == seen.end());
}

// An addition that is null, would close a loop or would give a child a second parent is ignored
// and leaves both sides as they were. To move a child, take it out of its old parent first.
TEST(NodeTree, BadAdditionsAreRefused) {
  Harness h;
  Node* root = Node::create();
  Node* child = Node::create();
  root->addChild(child);
  root->addChild(nullptr);
  root->addChild(root);   // itself
  child->addChild(root);  // its ancestor
  Node* other = Node::create();
  other->addChild(child);  // already has a parent
  EXPECT_EQ(root->getChildrenCount(), 1u);
  EXPECT_EQ(child->getChildrenCount(), 0u);
  EXPECT_EQ(other->getChildrenCount(), 0u);
  EXPECT_EQ(child->getParent(), root);
}

TEST(NodeTree, EnterAndExitFollowTheRunningTree) {
  Harness h;
  struct Probe : Node {
    int enters = 0, exits = 0;
    void onEnter() override {
      Node::onEnter();
      ++enters;
    }
    void onExit() override {
      ++exits;
      Node::onExit();
    }
  };
  Scene* scene = Scene::create();
  h.runScene(scene);
  auto* p = new Probe();
  // Made with new, so it has to be given to the pool by hand, as ProbeScene::make() and the other
  // probes do.
  p->autorelease();
  Node* holder = Node::create();
  holder->addChild(p);
  EXPECT_EQ(p->enters, 0);  // not in a running tree yet
  // Joining the running tree reaches the whole subtree: the probe enters although it is its parent
  // that is being added.
  scene->addChild(holder);
  EXPECT_TRUE(p->isRunning());
  EXPECT_EQ(p->enters, 1);
  // No frame has been stepped since these nodes were made, so the pool still holds them and the
  // probe's counts can be read after the removal.
  holder->removeFromParent();
  EXPECT_EQ(p->exits, 1);
  EXPECT_FALSE(p->isRunning());
}

TEST(NodeColour, OpacityCascadesAndColourOnlyWhenAsked) {
  Harness h;
  Node* parent = Node::create();
  Node* child = Node::create();
  Node* grandchild = Node::create();
  parent->addChild(child);
  child->addChild(grandchild);
  parent->setOpacity(128);
  child->setOpacity(128);
  // Displayed opacity is the node's own times its parent's displayed one over 255: 128 * 128 / 255
  // is about 64. The grandchild's own 255 changes nothing, so it shows 64 too.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
  parent->setOpacity(0);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);
  parent->setOpacity(255);
  // With the parent opaque again only the child's own 128 is left to pass down: the opacities that
  // were set are kept apart from the displayed ones and survive a parent at 0.
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

  parent->setColor(Color3B(255, 0, 0));
  EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
  parent->setCascadeColorEnabled(true);
  // The child's own colour is still white, so it takes on the parent's red unchanged once the
  // parent passes its colour down.
  EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
}

TEST(NodeColour, FadingAParentFadesWhatItHolds) {
  Harness h;
  Scene* scene = Scene::create();
  h.runScene(scene);
  Node* panel = Node::create();
  Node* icon = Node::create();
  panel->addChild(icon);
  scene->addChild(panel);
  panel->runAction(FadeOut::create(2.0f));
  h.advance(1.0);
  // Half way through the two seconds the panel is at 255 / 2 = 127.5, which may go either way,
  // hence the tolerance of 1.
  EXPECT_NEAR(icon->getDisplayedOpacity(), 128, 1);
  h.advance(1.0);
  EXPECT_EQ(icon->getDisplayedOpacity(), 0);
  // The fade writes to the panel alone; the icon's own opacity is untouched, and only its
  // displayed one follows.
  EXPECT_EQ(icon->getOpacity(), 255);
}

TEST(NodeTransform, RotationIsClockwiseAroundTheAnchor) {
  Harness h;
  Node* n = Node::create();
  n->setContentSize(Size(100, 50));
  n->setAnchorPoint(Vec2(0.5f, 0.5f));
  n->setPosition(200, 300);
  // The anchor lands on the position.
  EXPECT_TRUE(n->convertToWorldSpace(Vec2(50, 25)).fuzzyEquals(Vec2(200, 300), 1e-4f));
  // The point (100, 25) lies 50 to the right of the anchor. A quarter turn clockwise puts it 50
  // below, and as y points up, (200, 300) becomes (200, 250).
  n->setRotation(90);
  // The right-hand edge's middle turns clockwise to below the centre.
  EXPECT_TRUE(n->convertToWorldSpace(Vec2(100, 25)).fuzzyEquals(Vec2(200, 250), 1e-4f));
  Rect box = n->getBoundingBox();
  // The box encloses the turned node, so 100 by 50 becomes 50 by 100. The tolerance covers the
  // rounding of the rotation.
  EXPECT_NEAR(box.size.width, 50, 1e-3);
  EXPECT_NEAR(box.size.height, 100, 1e-3);
  EXPECT_TRUE(box.containsPoint(Vec2(200, 300)));
}

TEST(NodeTransform, NodeWorldConversionRoundTripsUnderRotationAndScale) {
  Harness h;
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  parent->setPosition(123, 456);
  parent->setRotation(30);
  parent->setScale(2.0f);
  child->setContentSize(Size(78, 78));
  child->setAnchorPoint(Vec2(0.5f, 0.5f));
  child->setPosition(-40, 17);
  child->setRotation(-135);
  // An uneven scale inside a turned parent makes the combined transform more than a rotation and
  // one factor, so the way back must undo a general matrix.
  child->setScale(0.5f, 1.5f);
  // The second point is the centre of the 78 by 78 node and the last two lie outside it:
  // conversion is not limited to the content size.
  for (Vec2 p : {Vec2(0, 0), Vec2(39, 39), Vec2(78, -10), Vec2(-300, 1000)}) {
    Vec2 world = child->convertToWorldSpace(p);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_TRUE(back.fuzzyEquals(p, 1e-3f))
        << p.x << "," << p.y << " -> " << back.x << "," << back.y;
  }
  // And the world transform agrees with applying the two local ones.
  Vec2 viaParents = parent->getNodeToParentTransform().apply(
      child->getNodeToParentTransform().apply(Vec2(10, 20)));
  EXPECT_TRUE(child->convertToWorldSpace(Vec2(10, 20)).fuzzyEquals(viaParents, 1e-3f));
  // A node scaled to nothing does not produce NaNs.
  child->setScale(0);
  // A scale of 0 flattens the node to a point, so its transform has no inverse. Which point comes
  // back is left open, as long as it is a number.
  Vec2 q = child->convertToNodeSpace(Vec2(5, 5));
  EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y));
}

TEST(NodeTransform, TouchConvertsIntoNodeSpace) {
  Harness h;
  Node* n = Node::create();
  n->setPosition(100, 100);
  n->setScale(2);
  Ptr<Touch> t(Touch::create(0, Vec2(120, 140)));
  // Undoes the position and then the scale: (120 - 100) / 2 = 10 and (140 - 100) / 2 = 20.
  EXPECT_TRUE(n->convertTouchToNodeSpace(t.get()).fuzzyEquals(Vec2(10, 20), 1e-4f));
}

// Records what the tree walk hands each node.
struct DrawProbe : Node {
  // Borrowed from the test and used by draw() without a check, so it must be set before the first
  // visit.
  std::vector<std::string>* log = nullptr;
  void draw(Renderer&, const AffineTransform& world, uint8_t opacity) override {
    // Writes name@x/opacity, with x cut to a whole number; the opacity is the one the walk hands
    // over, not the node's own.
    log->push_back(getName() + "@" + std::to_string(int(world.tx)) + "/" + std::to_string(opacity));
  }
};
// The walk needs a renderer to pass along, though the probe ignores it. An empty struct will do
// only as long as Renderer has no pure virtual functions.
struct QuietRenderer : Renderer {};

TEST(NodeVisit, WalksInDrawOrderSkippingInvisibleSubtrees) {
  Harness h;
  std::vector<std::string> log;
  auto probe = [&](const std::string& name) {
    auto* p = new DrawProbe();
    p->log = &log;
    p->setName(name);
    p->autorelease();
    return p;
  };
  Node* root = probe("root");
  Node* below = probe("below");
  Node* above = probe("above");
  Node* hidden = probe("hidden");
  Node* inHidden = probe("inHidden");
  root->addChild(above, 1);
  root->addChild(below, -1);
  root->addChild(hidden, 0);
  hidden->addChild(inHidden);
  hidden->setVisible(false);
  root->setPosition(10, 0);
  above->setPosition(5, 0);
  above->setOpacity(51);
  root->setOpacity(128);
  QuietRenderer r;
  root->visit(r, AffineTransform::IDENTITY, 255);
  // The root draws after its child at -1 and before the one at 1. Positions add up, 10 + 5 = 15,
  // and opacities multiply, 51 * 128 / 255 = 25.6, shown as 26. The hidden node and its own child
  // leave no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"below@10/128", "root@10/128", "above@15/26"}));
}

TEST(Layers, TakeTheVisibleSizeAndColourLayersCarryTheirColour) {
  Harness::Options o;
  o.frameWidth = 1080;
  o.frameHeight = 1920;
  Harness h(o);
  Layer* l = Layer::create();
  // A frame of 1080x1920 gives a visible width of 1280 * 1080 / 1920 = 720, and a layer made
  // without a size takes the whole visible area.
  EXPECT_EQ(l->getContentSize(), Size(720, 1280));
  EXPECT_EQ(l->getAnchorPoint(), Vec2(0, 0));
  LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 180));
  // The fourth value of the colour becomes the layer's opacity and the first three its colour, so
  // a dimming layer can be faded like other nodes.
  EXPECT_EQ(dim->getOpacity(), 180);
  EXPECT_EQ(dim->getColor(), Color3B::BLACK);
  EXPECT_EQ(dim->getContentSize(), Size(720, 1280));
  LayerColor* box = LayerColor::create(Color4B(10, 20, 30, 255), 100, 50);
  EXPECT_EQ(box->getContentSize(), Size(100, 50));
  EXPECT_EQ(Scene::create()->getContentSize(), Size(720, 1280));
}

}  // namespace
