#pragma once
// Dialog panels are drawn for the 800-wide design screen, but only the height of 1280 always
// fills the screen: the visible width follows the phone's shape (720 on a 9:16 phone, 591 on
// a 9:19.5 one). A panel wider than what shows would lose its edges, and with them its close
// button, so it shrinks to fit.
#include "engine/runtime/director.h"
#include "engine/scene/node.h"

namespace scenes {

// Scales `panel` down so that its content width (at its present scale) fits the visible
// width with `margin` on each side; on a screen wide enough it is left as it is.
inline void fitToVisibleWidth(engine::Node* panel, float margin = 8) {
  if (!panel) return;
  const float width = panel->getContentSize().width * panel->getScaleX();
  const float room = engine::Director::getInstance()->getVisibleSize().width - 2 * margin;
  if (width > 0 && room > 0 && width > room) panel->setScale(panel->getScaleX() * room / width);
}

}  // namespace scenes
