#pragma once
// InterFaceLife: the lives dialog. It sells lives for gold and gives one for a rewarded video.
//
//   row 1  "btn/jinbi10.png"   200 gold  a refill: "life" = "maxlife"
//   row 2  "btn/jinbi20.png"   500 gold  two hours of unlimited lives, and a refill
//   row 3  "btn/jinbi30.png"  1000 gold  a maximum of 10 lives for good (no lives added); the
//                                        row goes at once and is absent from then on
//   video  "btn_font/WHT_VideoLifeBtu.png"  one life, once per opening, from level 5 on
//
// It opens on the hub's bar layer (the lives panel) or on the hub scene (a level started with
// no lives and no hearts), both at z 100 with tag 10002, so the hub's Back key closes it. It
// stays open after a purchase; only its close button or Back removes it. It takes every touch.
//
// Short of gold, the shop's gold page opens on the hub scene above the dialog (z 100, tag
// 10001) and nothing is charged.
//
// What a purchase gives is given at once, before any animation: gold is taken and saved, the
// lives and the clock are written, then the icon flies out to the lives counter. A refill
// never lowers the lives (the clock may hold more than "maxlife" on a first launch); two
// hours are written to the store with the clock at once, so the mode paid for survives even
// an app that is killed before it goes to the background. Row 3 is sold once, even to two
// taps in one frame; rows 1 and 2 charge per tap.
//
// The video button answers the player only when the Java side has a video: an answer of 0
// hides it; any other answer (also an unreadable one) leaves it. A watched video adds one
// life below "maxlife" and hides the button; a second answer to the same video adds nothing.
#include <string>

#include "engine/scene/layer.h"

namespace engine {
class Button;
class LayerColor;
class Sprite;
}  // namespace engine

class InterFaceLife : public engine::Layer {
 public:
  static constexpr int kTagPanel = 2222;
  static constexpr unsigned char kBackdropOpacity = 150;
  static constexpr int kMaxLifeBought = 10;  // the third row's maximum
  static constexpr float kFlySeconds = 0.5f;
  static constexpr float kFlyScale = 0.3f;

  // One offer row, top to bottom.
  struct Offer {
    const char* icon;
    const char* words;   // the text picture in the middle
    const char* button;  // the price button
    int gold;
    const char* event;  // the detail of the "use" event
  };
  static const Offer kOffers[3];

  // The built dialog, or null when it cannot be built (its opener logs it). The caller adds it.
  static InterFaceLife* create();
  bool init() override;

  // The answer to the video-availability request: 0 hides the video button. Always true.
  bool hasVideo(int code);
  // A video watched to the end.
  void videoResult();

  // The price button of row 1..3 (what a tap on it does, click sound included).
  void buyRow(int row);
  // The video button: asks the Java side to play a video for a life.
  void playVideo();
  // The close button.
  void close();

  // Where a bought life flies (the lives counter of the hub, at the top left).
  static engine::Vec2 flyTarget();

  engine::Button* m_videoButton = nullptr;  // hidden after one reward or with no video

 private:
  InterFaceLife() = default;
  template <class T, class... Args>
  friend T* engine::makeAutoreleased(Args&&... args);

  bool buildPanel();
  void buildVideoButton();
  void takeAwayTenLives();
  void openGoldPage();
  void flyOut(const std::string& picture, const engine::Vec2& from);
  void flyVideoLife();

  engine::Sprite* m_panel = nullptr;
  engine::Sprite* m_icons[3] = {nullptr, nullptr, nullptr};
  engine::Sprite* m_words[3] = {nullptr, nullptr, nullptr};
  engine::Button* m_priceButtons[3] = {nullptr, nullptr, nullptr};
  bool m_tenLivesTaken = false;  // row 3 is gone (bought, or bought before)
  bool m_videoRewarded = false;  // one life per opening
};
