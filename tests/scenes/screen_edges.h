#pragma once
// Whether what a dialog shows stays within the screen's sides (on a tall phone the visible
// width is less than the 800 design units).
#include <string>
#include <vector>

#include "engine/runtime/director.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace screen_edges {

// Every sprite below `node` (itself included) showing `name` and shown (it and its parents).
inline void shownPictures(engine::Node* node, const std::string& name,
                          std::vector<engine::Sprite*>& out) {
  if (!node || !node->isVisible()) return;
  if (auto* s = dynamic_cast<engine::Sprite*>(node))
    if (s->getTextureName() == name) out.push_back(s);
  for (const auto& child : node->getChildren()) shownPictures(child.get(), name, out);
}

// How many shown pictures `name` below `node` there are, and how many of them reach past
// the left or the right edge of the visible screen.
struct Count {
  int shown = 0, off = 0;
};
inline Count picturesOffTheSides(engine::Node* node, const std::string& name) {
  std::vector<engine::Sprite*> found;
  shownPictures(node, name, found);
  const float width = engine::Director::getInstance()->getVisibleSize().width;
  Count c;
  for (engine::Sprite* s : found) {
    const engine::Size size = s->getContentSize();
    const float left = s->convertToWorldSpace(engine::Vec2(0, 0)).x;
    const float right = s->convertToWorldSpace(engine::Vec2(size.width, 0)).x;
    ++c.shown;
    c.off += left < -0.5f || right > width + 0.5f;
  }
  return c;
}

}  // namespace screen_edges
