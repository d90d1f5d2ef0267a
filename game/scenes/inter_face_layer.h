#pragma once
// InterFaceLayer: the hub's bar over the level map.
//
// Lives with their timer (top left), gold (top right), and the buttons that open the star
// rewards, the one-time pack (while it has not been bought), the shop, the daily reward, the
// backpack and a slide-out settings panel with help, music and sound (bottom right). The bar
// refreshes its labels every 0.1 s, offers a rewarded video worth 5 gold when the Java side
// has one, and handles the Back key for the whole hub: it closes the open dialogs one by one
// in a fixed order (flow::kBackOrderOnHubScene, then flow::kBackOrderOnBarLayer), then the
// settings panel, and with nothing left open asks the Java side about leaving the app.
//
// Every dialog opens through the screen seam (game/scenes/flow.h) at its flow::place on this
// layer (the level start dialog and dialogs of dialogs on the hub scene).
#include <string>

#include "engine/core/math.h"
#include "engine/scene/layer.h"

namespace engine {
class Button;
class Label;
class LayerColor;
class Sprite;
}  // namespace engine

class InterFaceLayer : public engine::Layer {
 public:
  // Tags on this layer.
  static constexpr int kTagPackButton = 20007;  // the one-time pack's button
  static constexpr int kTagVideoButton = 999;   // the rewarded-video coin button
  // z-orders on this layer.
  static constexpr int kZSettings = 100;
  static constexpr int kZDimPanel = 10;
  static constexpr int kZCoinReward = 989876;

  // How far the settings panel's buttons slide out.
  static constexpr float kHelpRise = 330, kMusicRise = 110, kSoundRise = 220;
  static constexpr float kPanelSlideSeconds = 0.2f;
  static constexpr float kRefreshSeconds = 0.1f;
  static constexpr int kVideoGold = 5;

  static InterFaceLayer* create();
  bool init() override;

  // The bar refresh: lives (or "&" while they are unlimited), the timer (or "F" at full
  // lives), gold.
  void updata(float dt);
  // The rewarded-video answers (through SDKUtil).
  void hasVideo(int code);
  void videoResult();
  // The backpack button.
  void MyBackPackClick();

  // The star reward dialog shows this after paying out an item (it goes to the backpack).
  void showBackPackMark();

  // The texts the refresh shows (for the bar and for tools that read it).
  static std::string lifeText();
  static std::string timerText();
  // The star mark: a star reward can be claimed (total stars reach the next tier's
  // threshold and that tier is not claimed yet). A tier number outside 1..10 is read as the
  // nearest tier.
  static bool starRewardReady();
  // Today's daily reward has been taken (the daily mark and the map's own opening).
  static bool todayRewardTaken();
  // The star total the next tier needs (tier 1..10), or -1 for a tier outside that range.
  static int starTierThreshold(int tier);

  bool isSettingsOpen() const { return m_settingsOpen; }
  void setSettingsOpen(bool open);  // slides the panel out or in (no-op if already there)

  engine::Label* m_lifeLabel = nullptr;
  engine::Label* m_goldLabel = nullptr;
  engine::Label* m_timerLabel = nullptr;
  // The widths the timer and gold labels have between their panel's icon and its "+".
  float m_lifeRoom = 0;
  float m_timerRoom = 0;
  float m_goldRoom = 0;
  engine::Button* m_musicButton = nullptr;
  engine::Button* m_soundButton = nullptr;
  engine::Button* m_helpButton = nullptr;
  bool m_musicOn = true;
  bool m_soundOn = true;
  bool m_settingsOpen = false;
  engine::Sprite* m_starMark = nullptr;
  engine::Sprite* m_dailyMark = nullptr;
  engine::Sprite* m_backPackMark = nullptr;
  engine::LayerColor* m_dimPanel = nullptr;

  InterFaceLayer() = default;
  ~InterFaceLayer() override;

 private:
  void buildBar();
  void buildSettingsPanel();
  engine::Button* addButton(const std::string& normal, const std::string& pressed,
                            const engine::Vec2& position, int z, void (InterFaceLayer::*onTap)());
  void onStar();
  void onPack();
  void onLives();
  void onGold();
  void onShop();
  void onDaily();
  void onSettings();
  void onHelp();
  void onMusic();
  void onSound();
  void onVideoButton();
  void onBackKey();
  void updateSwitchPictures();
  void finishCoinReward(engine::Node* modal);

  bool m_videoRequested = false;  // the coin button was tapped; one request per button
};
