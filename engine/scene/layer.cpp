/*
 * Builds layers sized to the director's visible size, and a variant that paints its content
 * rectangle in one colour. The shorter LayerColor factories and init() lead into the
 * three-argument initWithColor, which runs Layer::init before it applies colour and size. No
 * separate colour is stored: red, green and blue go to the node colour and alpha to the node
 * opacity, and drawing combines the two again.
 */
#include "engine/scene/layer.h"

#include "engine/render/renderer.h"
#include "engine/runtime/director.h"

namespace engine {
Layer* Layer::create() {
  return finishCreate(new Layer(), [&](Layer* l) { return l->init(); });
}

bool Layer::init() {
  if (!Node::init()) return false;
  setContentSize(Director::getInstance()->getVisibleSize());
  return true;
}

LayerColor* LayerColor::create() {
  return finishCreate(new LayerColor(), [&](LayerColor* l) { return l->init(); });
}

LayerColor* LayerColor::create(const Color4B& color) {
  return finishCreate(new LayerColor(), [&](LayerColor* l) { return l->initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  return finishCreate(new LayerColor(),
                      [&](LayerColor* l) { return l->initWithColor(color, width, height); });
}

bool LayerColor::init() { return initWithColor(Color4B::TRANSPARENT_BLACK); }

bool LayerColor::initWithColor(const Color4B& color) {
  Size s = Director::getInstance()->getVisibleSize();
  return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  if (!Layer::init()) return false;
  setColor(Color3B(color));
  setOpacity(color.a);
  // Comes after Layer::init, which has already set the visible size; set any earlier, the
  // requested size would be overwritten.
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
void LayerColor::changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }
void LayerColor::changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

void LayerColor::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
  if (opacity == 0) return;
  const Size& s = getContentSize();
  renderer.fillRect(Rect(0, 0, s.width, s.height), world, Color4B(getDisplayedColor(), opacity));
}

}  // namespace engine
