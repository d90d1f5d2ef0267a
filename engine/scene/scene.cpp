#include "engine/scene/scene.h"

#include "engine/runtime/director.h"

namespace engine {

Scene* Scene::create() {
  Scene* s = new Scene();
  if (!s->init()) {
    s->release();
    return nullptr;
  }
  s->autorelease();
  return s;
}

bool Scene::init() {
  if (!Node::init()) return false;
  setContentSize(Director::getInstance()->getVisibleSize());
  return true;
}

std::string Scene::describe() const { return "Scene " + Node::describe(); }

}  // namespace engine
