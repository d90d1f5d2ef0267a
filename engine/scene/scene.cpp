/*
 * Builds a node that reads the Director's visible size once, after the base init succeeds, and
 * does not follow later changes.
 */
#include "engine/scene/scene.h"

#include "engine/runtime/director.h"

namespace engine {

Scene* Scene::create() {
  return finishCreate(new Scene(), [&](Scene* s) { return s->init(); });
}

bool Scene::init() {
  if (!Node::init()) return false;
  setContentSize(Director::getInstance()->getVisibleSize());
  return true;
}

std::string Scene::describe() const { return "Scene " + Node::describe(); }

}  // namespace engine
