#pragma once
// CommentDialog: asks the player to rate the game, in place of the level won dialog after a
// win on level 10, 15, 20 … for as long as the player has not rated it ("comment").
//
// Rate ("receive01.png") stores "comment" = true, so the dialog never comes again, and sends
// the rate request ("ADmeng", "RATE") to the Java side; Close ("btn/cancel01.png") leaves
// "comment" as it is, so the dialog comes back after the next such win. Either way the
// level won dialog follows on the board with the same level, stars and score, and this
// dialog goes. The Back key is Close. The first tap makes both buttons dead.
#include "engine/scene/layer.h"

namespace engine {
class MenuItemImage;
}  // namespace engine

class CommentDialog : public engine::Layer {
 public:
  static constexpr unsigned char kBackdropAlpha = 150;

  // The dialog that is open, null when none.
  static CommentDialog* mySelf;

  static CommentDialog* create();
  bool init() override;
  void onEnter() override;
  ~CommentDialog() override;

  void setLevel(int level, int score, int stars);

  void onRateClicked(engine::Ref* sender);
  void onCloseClicked(engine::Ref* sender);

  engine::MenuItemImage* closeButton = nullptr;
  engine::MenuItemImage* rateButton = nullptr;
  int level = 0;
  int score = 0;
  int stars = 0;

 private:
  void handOver();
  bool m_handedOver = false;
};
