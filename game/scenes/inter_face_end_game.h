#pragma once
// InterFaceEndGame: the level won dialog.
//
// Opening it records the win: the won-dialog counter (every second won dialog asks for an
// interstitial after 2 s), the level's best stars and score (only ever raised; "star", the
// total, grows by the difference), the life the level cost given back, and the count in
// "userConjianLife". The panel drops in with the stars won falling onto their places, and
// after 1.2 s Continue can be tapped; 0.2 s later, from level 5 on and on every other win,
// seven times out of ten a video worth 5 gold is offered.
//
// Continue opens the hub on the next level with its start dialog; Close (and the Back key,
// at any moment) opens the hub on the next level without it. After the last level the hub
// stays on it. Any button ends the dialog: the first tap disables every other button.
//
// Saved values that make no sense are read safely: a stored best above 3 is never lowered,
// a negative one counts as none, and a life above the stored maximum is kept.
#include <array>

#include "engine/scene/layer.h"
#include "game/scenes/level_end_parts.h"

namespace engine {
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace engine

class InterFaceEndGame : public engine::Layer {
 public:
  static constexpr int kLastLevel = 120;
  static constexpr int kVideoPanelTag = 999;
  static constexpr int kZVideo = 100;
  static constexpr float kContinueSeconds = 1.2f;
  static constexpr float kVideoAskDelay = 0.2f;
  static constexpr float kInterstitialSeconds = 2.0f;
  static constexpr float kStarDrops[3] = {0.7f, 0.8f, 0.9f};  // left, middle, right

  static InterFaceEndGame* create(int level, int stars, int score);
  bool init(int level, int stars, int score);
  ~InterFaceEndGame() override;

  // Availability answer: 1 shows the offer; anything else leaves the dialog as it is.
  bool hasVideo(int resultCode);
  // A watched video: the coin flies to the gold counter and 5 gold are added.
  void videoResult();

  void onContinue();
  void onClose();  // also the Back key

  // The hub's next level after this one (the last level stays the last).
  static int nextLevelAfter(int level) { return level < kLastLevel ? level + 1 : kLastLevel; }
  // Whether the gold video is offered: from level 5 on ("maxlevel" above 4), on an odd count
  // of won dialogs, when roll mod 100 is 30 or more.
  static bool offersVideo(int maxLevel, int winDialogCount, long roll);
  // The stars and score of a won level, only ever raised, and "star" with them.
  static void recordBest(int level, int stars, int score);
  // One life back, up to the stored maximum (a life above it stays), and the counter.
  static void giveLifeBack();

  int m_level = 0;
  int m_stars = 0;
  int m_score = 0;
  bool m_videoWatched = false;
  engine::MenuItemImage* m_videoButton = nullptr;
  engine::MenuItemImage* m_continueButton = nullptr;
  engine::MenuItemImage* m_closeButton = nullptr;
  engine::MenuItemImage* m_shareButton = nullptr;
  std::array<engine::Sprite*, 3> m_greyStars{};
  std::array<engine::Sprite*, 3> m_goldStars{};

 private:
  void layOut();
  void enableContinue();
  void askForVideo();
  void dismissVideoPanel();
  void playVideo();
  void leave(bool toStartDialog);
  void disableButtons();

  bool m_leaving = false;
  engine::Menu* m_buttons = nullptr;
  engine::Menu* m_videoMenu = nullptr;
  level_end::CoinVideoReward m_coin{"coin_video_win, 1, 5"};
};
