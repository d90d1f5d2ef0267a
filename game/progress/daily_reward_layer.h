#pragma once
// DailyRewardLayer: the seven-day login calendar.
//
// A modal black layer (alpha 200) that shows the editor layout "csb/DailyLayer.csb": one cell
// per day ("daily_day1" .. "daily_day7"), each with its claimed mark "daily_hui", and a video
// button "Button_1" worth 5 gold. Claimed days of the current run show their mark. One second
// after it opens the layer claims today's reward by itself: a glow turns over a dark backdrop
// with the day's icons for 3 s (fade in 1 s, stay 1 s, fade out 1 s), then today's cell gets
// its mark with a stamp (scale 3 -> 1 in 0.5 s). The back button at (100, 80) closes it.
//
// The calendar run ("Daily_Reward_Serial_Day", 0..7 days claimed) goes on while each claim
// is the day after the last ("Daily_Reward_Last_Date", a packed date) and starts again at
// day 1 after a missed day or after day 7. The rules that keep a day from paying twice:
//   - a claim date only moves forward: a clock set back before the last claim, or one that
//     cannot be read as a date, counts as "claimed today" (the cells show, nothing is
//     claimed or written), and a clock set far ahead claims day 1 once;
//   - the reward, its record (serial day and date) and the taken flag are written together,
//     at the claim; the animation only shows it, so closing the layer (Back) or the app dying
//     during the animation loses nothing and pays nothing twice;
//   - a serial day outside 0..7 starts the run again at day 1.
//
// Closing sends ("daily", "gone"); after a claim it also asks for the daily interstitial and
// opens the start dialog of the highest unlocked level on the hub (through the screen seam).
//
// The hub adds it to its bar layer at z 100 with tag 10006 (its Back key removes it), the map
// at z 1000 with no tag. create() returns null (with a log line) when the layout or one of
// its seven cells is missing.
#include <array>

#include "engine/core/ref.h"
#include "engine/scene/layer.h"

namespace engine {
class Button;
class Sprite;
}  // namespace engine

class DailyRewardLayer : public engine::LayerColor {
 public:
  static constexpr unsigned char kAlpha = 200;
  static constexpr int kDays = 7;
  static constexpr const char* kLayoutFile = "csb/DailyLayer.csb";
  static constexpr float kClaimDelay = 1.0f;
  // z-orders on the layer
  static constexpr int kZLayout = 2;
  static constexpr int kZBackButton = 2;
  static constexpr int kZClaim = 100;    // the claim's backdrop, glow and icons
  static constexpr int kZNote = 989876;  // the "video not ready" note
  static constexpr int kZCoin = 989876;  // the coin of a watched video
  // the claim and the stamp
  static constexpr float kGlowFadeSeconds = 1.0f, kGlowStaySeconds = 1.0f;
  static constexpr float kGlowTurnSeconds = 3.0f;
  static constexpr float kIconSpacing = 100;  // day 7's three icons
  static constexpr float kStampScale = 3.0f, kStampSeconds = 0.5f;
  // the video
  static constexpr int kVideoGold = 5;
  static constexpr float kNoteGrowSeconds = 0.5f, kNoteStaySeconds = 1.0f;
  // How long the video button waits for the Java side's availability answer before it can be
  // tapped again (an answer that never comes must not leave it dead).
  static constexpr float kVideoAnswerSeconds = 5.0f;

  static DailyRewardLayer* create();
  bool init() override;
  ~DailyRewardLayer() override;

  // Credits the reward of day index 0..6 (the calendar), plays the gold sound, saves the stock
  // and sends one "bonus" event per thing given. Any other index gives nothing.
  static void getReward(int day);
  // The rewarded-video answers (through SDKUtil).
  void hasVideo(int code);
  void videoResult();

  // The day's cell 1..7 in the layout (null outside or when the layout lacks it).
  engine::Node* cell(int day) const;
  // Its claimed mark "daily_hui" (null when the cell has none).
  engine::Node* claimedMark(int day) const;

  void onExit() override;
  // The backdrop at kAlpha; the layout and buttons on it stay fully opaque.
  void draw(engine::Renderer& renderer, const engine::AffineTransform& world,
            uint8_t opacity) override;

  bool m_claimedToday = false;  // the last claim is today (or cannot be before it)
  int m_serialDay = 0;          // days of the run claimed before this opening, 0..7
  engine::Node* m_todayCell = nullptr;
  bool m_claimedNow = false;  // this opening claimed a reward
  engine::Button* m_videoButton = nullptr;

  DailyRewardLayer() = default;

 private:
  void claim();
  void playClaimAnimation(int day);
  void finishClaimAnimation();
  void onVideoButton();
  void showVideoNote();
  void finishVideoCoin();

  engine::Node* m_layout = nullptr;
  std::array<engine::Node*, kDays> m_cells{};
  // What the claim animation and the video note put on the layer, removed together.
  std::array<engine::WeakPtr<engine::Node>, 6> m_claimNodes;
  bool m_coinPending = false;  // a watched video's gold still in the air
  engine::WeakPtr<engine::Node> m_coinBackdrop, m_coin;
  bool m_closed = false;
};
