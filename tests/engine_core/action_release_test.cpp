// A finished action that holds the last reference to its own node: when the action is let
// go, the node and its children go with it, and their own running actions must be forgotten
// without upsetting the list being tidied.
#include <gtest/gtest.h>

#include "engine/action/actions.h"
#include "engine/runtime/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"

using namespace engine;

TEST(ActionRelease, ACallbackKeepingItsNodeAliveFreesItAndItsBusyChildrenSafely) {
  Harness h;
  Scene* scene = Scene::create();
  Director::getInstance()->runWithScene(scene);
  bool ran = false;
  {
    Node* piece = Node::create();
    scene->addChild(piece);
    Ptr<Node> keep(piece);
    piece->runAction(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([keep, &ran]() {
                            ran = true;
                            keep->removeFromParent();  // the callback holds the last reference
                          })}));
    // A child whose endless action started after the callback's: it sits behind it in the
    // list being tidied when the node goes.
    Node* look = Node::create();
    piece->addChild(look);
    look->runAction(RepeatForever::create(RotateBy::create(0.5f, 30.f)));
  }
  // Other actions around it, so that the list is tidied with survivors on both sides.
  Node* other = Node::create();
  scene->addChild(other);
  other->runAction(RepeatForever::create(RotateBy::create(0.5f, 30.f)));
  h.advance(0.5);
  EXPECT_TRUE(ran);
  EXPECT_EQ(other->getNumberOfRunningActions(), 1);
}
