#pragma once
// LevelSprite: one level button on the map.
//
// A stone "bt00.png" while the level is locked; once open it shows "bt01.png", the level's
// best stars below its number, and takes taps: a tap opens the level's start dialog on the
// hub scene, while a touch that moves vertically by more than 5 on its way (a drag of the
// map that began on the button) opens nothing.
#include "engine/scene/node.h"

namespace engine {
class Label;
class Sprite;
class EventListenerTouchOneByOne;
}  // namespace engine

class LevelSprite : public engine::Node {
 public:
  static constexpr int kTagButton = 101;
  static constexpr float kDragThreshold = 5;

  // The button of level index + 1 (index 0..119).
  static LevelSprite* createLevel(int index);
  bool init(int index);

  // Switches to the open picture and makes the button tappable (once).
  void setLevelOpen();
  // Adds the level's best stars ("level%dstar"): none when negative, at most three. The
  // argument is not used.
  void setStar(bool unused);

  // The label's horizontal scale for a level number: levels 1..10 0.8, 11..100 0.75,
  // above 0.7.
  static float labelScaleX(int level);

  engine::Sprite* m_button = nullptr;
  engine::Sprite* m_stars[3] = {nullptr, nullptr, nullptr};
  engine::Label* m_label = nullptr;
  bool m_dragged = false;
  int m_index = 0;
  bool m_open = false;

  LevelSprite() = default;

 private:
  void onTapped();
};
