#pragma once
// InterFaceTarget: the panel that opens every level, showing the level number and its
// target for a moment before the player may touch the board.
//
// The overlay is a dark backdrop (black at alpha 150) that swallows every touch. In the
// level that introduces an item, the first time the player reaches it, a short
// demonstration of the item plays first and the panel follows when it is over.
// KernelGame::delayTime tells the board how long the overlay stays (3 s, plus the
// demonstration), so the newcomer guides and the thief's button wait for it. Two seconds
// after the panel has appeared it drops away and the overlay removes itself; in level 19,
// while the free drive-away is still unused, the thief lesson (addanimation) follows.
//
// The board's build adds the overlay to the game scene at z 10001 (KernelGame::initTargetTip).
// The backdrop is a child of its own, beside the panel, because opacity cascades: the panel
// must not take the backdrop's alpha.
#include "engine/scene/layer.h"

namespace engine {
class Node;
class LayerColor;
}  // namespace engine

class InterFaceTarget : public engine::Layer {
 public:
  static constexpr int kZOnGameScene = 10001;
  static constexpr int kZDemonstration = 1000;
  static constexpr int kZLesson = 10001;
  static constexpr float kOverlayTime = 3.0f;  // delayTime without a demonstration
  static constexpr float kPanelShowTime = 2.0f;
  static constexpr float kPanelDropTime = 0.3f;
  static constexpr float kStripSlideTime = 0.5f;

  static InterFaceTarget* create();
  bool init() override;

  // The item demonstration shown before the panel in `level` when it is the newest level
  // reached: its number and how long it plays. False for the levels without one.
  static bool demonstrationFor(int level, int& number, float& seconds);

  // Builds the panel (level strip, target icons or shape count) and starts its timing.
  void addTarget();
  // The thief lesson of level 19, on the game scene above everything.
  void addanimation();

  engine::LayerColor* backdrop() const { return m_backdrop; }
  engine::Node* panel() const { return m_panel; }  // null until addTarget

  InterFaceTarget() = default;

 private:
  // The demonstration board of one item, or null while that board is not available: the
  // overlay then simply waits the demonstration's time.
  static engine::Node* createItemDemonstration(int number);
  void finish();

  engine::LayerColor* m_backdrop = nullptr;
  engine::Node* m_panel = nullptr;
};
