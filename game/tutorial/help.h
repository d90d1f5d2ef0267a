#pragma once
// Help: six illustrated pages that explain the rules (matching, growth, row and column
// effects, grade-6 vegetables, five in a row, the thief), over a dark backdrop that takes
// every touch.
//
// The pages are children tagged 1..6, one window width apart; next and back move all of them
// at once by one window width, so the current page sits in the middle of the screen. At page 1
// the back button is disabled ("help/helpback02.png"), at page 6 the next button
// ("help/next02.png"). Each page carries its own close button, which removes the layer.
//
// The backdrop is the layer's own colour, black at alpha 150. Opacity cascades to children in
// this engine, so the layer keeps its node opacity at 255 and applies the backdrop's alpha only
// where it draws itself: the pages and buttons on it stay fully opaque.
//
// The game scene adds the layer at z 1000 from its help button; the hub adds it to its bar
// layer (tag 10005, z 100), where its Back key removes it.
#include "engine/scene/layer.h"

namespace engine {
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class Help : public engine::LayerColor {
 public:
  static constexpr int kPages = 6;
  static constexpr unsigned char kAlpha = 150;
  static constexpr int kZBackButton = 100;

  // Null when the colour layer cannot be initialised.
  static Help* create();
  bool init() override;

  // The backdrop at kAlpha (times any opacity the layer is given).
  void draw(engine::Renderer& renderer, const engine::AffineTransform& world,
            uint8_t opacity) override;

  void menuNextCallBack(engine::Ref* sender);
  void menuBackCallBack(engine::Ref* sender);
  void menuCloseCallBack(engine::Ref* sender);

  // Page p (1..6), null outside.
  engine::Sprite* page(int p) const;

  int m_pageNumber = 1;
  engine::MenuItemImage* m_backItem = nullptr;
  engine::MenuItemImage* m_nextItem = nullptr;

  Help() = default;

 private:
  void movePages(float dx);
};
