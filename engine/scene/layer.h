#pragma once
// Layers: full-screen containers (content size = the visible size at creation) and solid
// colour layers.
#include "engine/scene/node.h"

namespace engine {

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;

 protected:
  Layer() = default;
};

// A rectangle of one colour over its content size. The colour is the node's colour and the
// alpha is the node's opacity, so fades and tints act on it like on any other node.
class LayerColor : public Layer {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool init() override;
  virtual bool initWithColor(const Color4B& color);
  virtual bool initWithColor(const Color4B& color, float width, float height);

  void changeWidth(float w);
  void changeHeight(float h);
  void changeWidthAndHeight(float w, float h);

  void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;

 protected:
  LayerColor() = default;
};

}  // namespace engine
