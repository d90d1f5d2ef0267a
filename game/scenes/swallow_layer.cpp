/*
 * Makes a dark layer the size of the visible area that swallows touches. init places it at the
 * visible origin, because that area need not start at 0, 0, and its listener answers true wherever
 * a touch begins.
 */
#include "game/scenes/swallow_layer.h"

#include "engine/runtime/director.h"
#include "engine/runtime/events.h"

SwallowLayer* SwallowLayer::create() { return engine::makeAutoreleased<SwallowLayer>(); }

bool SwallowLayer::init() {
  engine::Director* director = engine::Director::getInstance();
  const engine::Size visible = director->getVisibleSize();
  if (!initWithColor(engine::Color4B(0, 0, 0, kAlpha), visible.width, visible.height)) return false;
  setPosition(director->getVisibleOrigin());
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  return true;
}
