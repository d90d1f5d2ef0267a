#pragma once
// InterFaceFail: the level failed dialog, opened when the player gives up in the
// out-of-moves offer.
//
// Opening it counts the failed dialogs (every second one asks for an interstitial after
// 2 s), sends the "fail_level" event and stops the board's per-frame refresh; the life the
// level cost stays spent. From level 5 on a video worth 5 gold is offered (an answer of 0
// takes the button away); on the first levels there is neither a video nor a close button,
// and the hand points at Retry.
//
// Retry opens the hub on the level last started ("carlevel") with its start dialog; Close
// and the Back key open the hub as it was. Any of them ends the dialog.
#include "engine/scene/layer.h"
#include "game/scenes/level_end_parts.h"

namespace engine {
class MenuItemImage;
}  // namespace engine

class InterFaceFail : public engine::Layer {
 public:
  static constexpr float kInterstitialSeconds = 2.0f;
  static constexpr int kLastLevel = 120;

  static InterFaceFail* create();
  bool init() override;
  ~InterFaceFail() override;

  // Availability answer: 0 hides the video button; anything else leaves it.
  bool hasVideo(int resultCode);
  // A watched video: the coin flies to the gold counter and 5 gold are added.
  void videoResult();

  void onRetry();
  void onClose();  // also the Back key

  bool m_videoWatched = false;
  engine::MenuItemImage* m_videoButton = nullptr;
  engine::MenuItemImage* m_retryButton = nullptr;
  engine::MenuItemImage* m_closeButton = nullptr;

 private:
  void layOut();
  void playVideo();
  bool beginLeaving();

  bool m_leaving = false;
  level_end::CoinVideoReward m_coin{"coin_video_fail, 1, 5"};
};
