#pragma once
// InterFaceStarReward: the rewards for collected stars.
//
// Ten tiers unlock at fixed star totals ("star": 6, 20, 50, 90, 135, 180, 225, 260, 315, 360)
// and each pays gold or one item once. The dialog (black at alpha 150, modal) shows them as a
// vertical carousel of ten cells 150 apart, tier 1 at the bottom, the focused cell at the
// centre of the screen at scale 1.2 and full opacity, the others dimmed. Every tier that can
// be claimed blinks; a tap claims it at once (credit, save, claimed key, "lingquxingxignjige")
// and the reward flies to the centre over a turning glow, after which the carousel moves on to
// the next tier if that one can be claimed too. A drag moves the carousel between tier 1 and
// tier 10 and snaps to the nearest cell when the finger lifts.
//
// Within one opening a tier pays once: its cell is disabled at the claim, the claimed flag is
// checked before paying, and while a claim's animation or the carousel's move runs, taps on
// cells and drags are ignored. A tier without enough stars, once tapped, is only disabled.
// "lingquxingxignjige" is read clamped to 1..10 (a broken value never picks a missing cell),
// and a star total of any size is shown without harm.
//
// The hub adds it to its bar layer at z 100 with tag 10003 (its Back key removes it); an item
// tier claimed there shows the bar's backpack mark.
#include <array>
#include <cstdint>

#include "engine/scene/layer.h"

namespace engine {
class Button;
class Sprite;
class Touch;
}  // namespace engine

class GoldPropSystem;

class InterFaceStarReward : public engine::LayerColor {
 public:
  static constexpr int kTiers = 10;
  static constexpr unsigned char kAlpha = 150;
  static constexpr int kCellTagBase = 930310;  // cell of tier n: 930310 + n - 1
  // Inside each cell.
  static constexpr int kTagTick = 930310;   // claimed
  static constexpr int kTagOwned = 930311;  // claimed
  static constexpr int kTagPanel = 930312;  // the current tier's progress
  static constexpr int kTagLock = 930313;   // beyond the current tier
  static constexpr int kTagIcon = 1;
  static constexpr int kTagCaption = 2;
  static constexpr int kTagBlink = 77;  // the icon's blinking
  // The carousel.
  static constexpr float kSpacing = 150;
  static constexpr float kFocusScale = 1.2f;
  static constexpr float kSideMargin = 8;  // around the centred cell on a narrow screen
  static constexpr uint8_t kDimmed = 100, kBright = 255;
  static constexpr float kMoveSeconds = 0.5f;
  // A touch that moves this far is a drag, not a tap on a cell.
  static constexpr float kDragThreshold = 10;
  // The claim.
  static constexpr int kZFlyingIcon = 1000, kZGlow = 999;
  static constexpr float kFlySeconds = 0.5f, kGlowSeconds = 2.0f;
  static constexpr int kZBackButton = 100;

  enum class Kind { Gold, Item };
  struct Tier {
    int threshold;
    int32_t GoldPropSystem::*count;
    int amount;
    Kind kind;
    const char* icon;
    const char* caption;
    const char* event;
  };
  // Tier n (1..10) at index n - 1.
  static const std::array<Tier, kTiers> kTierTable;
  // The star total tier n (clamped to 1..10) needs.
  static int tierThreshold(int tier);
  // "lingquxingxignjige", clamped to 1..10.
  static int currentTier();

  static InterFaceStarReward* create();
  bool init() override;

  // Cell n at the centre (cell 0 at (W/2, H/2 - 150 n), the others 150 apart above it),
  // focused: scale 1.2 and full opacity, the others 1.0 and dimmed.
  void initPosition(int n);
  void initNoReceivePosition(int n);
  // Moves the carousel so that cell n comes to the centre in 0.5 s (one cell up from the
  // focused one, in the usual case), fading and scaling the two cells; asks for the mission
  // interstitial.
  void movePosition(int n);
  // The per-cell marks from "lingquxingxignjige": ticks below the current tier, its progress
  // panel, locks above.
  void addStarNumber();
  // Fades (0.5 s) or sets the node to opacity 100 or 255. Opacity cascades in this engine, so
  // the node's descendants follow it.
  void setop(engine::Node* node, int opacity);
  void setAllNodeOpacity(engine::Node* node, int opacity);

  void draw(engine::Renderer& renderer, const engine::AffineTransform& world,
            uint8_t opacity) override;

  engine::Button* cell(int index) const;  // index 0..9, null outside
  bool busy() const { return m_busy; }

  float m_fit = 1;     // every cell's scale is this times its own: 1 unless the screen is narrow
  int m_stars = 0;     // "star" when the dialog opened
  int m_focused = -1;  // index of the centred cell, -1 when none
  std::array<bool, kTiers> m_claimable{};

  InterFaceStarReward() = default;

 private:
  void onCellTap(int index);
  void playClaimAnimation(int index);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded();
  void placeCells(float cell0Y);
  void focus(int n);
  float minCell0Y() const;
  float maxCell0Y() const;

  std::array<engine::Button*, kTiers> m_cells{};
  bool m_busy = false;     // a claim's animation or a carousel move is running
  bool m_dragged = false;  // the touch in progress has moved past the threshold
  bool m_moved = false;    // the touch in progress has moved the carousel
  float m_dragDistance = 0;
};
