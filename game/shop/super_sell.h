#pragma once
// SuperSell: the one-time starter pack (100 gold and a potion) from the app store, opened by
// the hub's offer button (z 100, tag 10007 on the bar) while "FirstBuySuperSell" is false.
//
// Its content is the layout "csb/SuperSell.csb" ("Button_1" buys, "Button_2" closes; both
// grow to 1.05 while pressed), scaled to the screen's width with its top kept at the top. A
// successful purchase (product 8) grants the pack once, sets "FirstBuySuperSell", removes the
// hub's offer button (tag 20007), shows the coin and the potion under a turning glow for 3 s
// (no touch gets through meanwhile) and closes. A purchase answered after the dialog has
// closed is granted all the same (grantPurchase), without the picture. A failed or
// cancelled one changes nothing and the dialog stays. While its own purchase waits for an
// answer, "Button_1" asks for no second one (the pack would be paid for twice).
#include "engine/scene/layer.h"

namespace engine {
class Button;
}

class SuperSell : public engine::Layer {
 public:
  static constexpr unsigned char kBackdropAlpha = 180;
  static constexpr int kProduct = 8;
  static constexpr int kGold = 100;
  static constexpr int kPotions = 1;
  static constexpr int kZLayout = 2;
  static constexpr int kZBlockLayer = 100;
  static constexpr float kPressedScale = 1.05f;
  static constexpr float kCoinOffset = 120;

  // Null (one log line) when the layout or one of its buttons is missing.
  static SuperSell* create();
  bool init() override;

  // The purchase callback handed to SDKUtil::buyCoin.
  bool buySuccessCallBack(int product, int code);
  // Grants the pack once for product 8: the "pay" event (for any product), the gold and the
  // potion, "FirstBuySuperSell", the gold sound, a save and the hub's offer button removed.
  // False, with nothing granted, for another product. Also what SDKUtil calls when the answer
  // comes after the dialog has closed.
  static bool grantPurchase(int product);
  // The success picture, then the dialog closes.
  void addBlockLayer();

  engine::Node* m_layout = nullptr;
  engine::Button* m_buyButton = nullptr;
  engine::Button* m_closeButton = nullptr;

  SuperSell() = default;

 private:
  void giveTouchFeedback(engine::Button* button);
  // This dialog's purchase of the pack is waiting for its answer.
  bool purchaseInFlight() const;
  bool m_closing = false;  // the success picture is playing
};
