#pragma once
// InterFaceShopBuy: buys one kind of item for gold.
//
// A modal panel with the item's icon over a demonstration of the item at work (a miniature
// board that drops below the panel for a moment and comes back; its button plays it again),
// a quantity with minus and plus, the total price and Buy. The unit price falls with the
// quantity (1, 2, 3 or more); the total is quantity x unit x priceFactor, cut to a whole
// number (64-bit: the quantity has no limit). Buy takes the gold, adds the items, saves,
// flies the item's picture to the middle of the panel and sends ("buy", "word, q, unit"); the
// dialog stays open. Short of gold, it opens the shop's gold page on top of itself instead,
// and nothing changes.
//
// Openers: the shop's items page, the level start dialog's booster slots and shortcuts, and
// the game's item bar (z 1000 over the game scene), all through flow::openItemPurchase.
#include <array>
#include <cstdint>

#include "engine/scene/layer.h"
#include "game/progress/gold_prop_system.h"

namespace engine {
class Button;
class Label;
class Sprite;
}  // namespace engine

class InterFaceShopBuy : public engine::Layer {
 public:
  static constexpr unsigned char kBackdropAlpha = 150;
  static constexpr int kZDemonstration = 1000;
  static constexpr int kZFlyingPicture = 1000;
  // The demonstration's entry: down below the panel, a while there, back.
  static constexpr float kDemoDrop = 430;
  static constexpr float kDemoDownSeconds = 0.4f;
  static constexpr float kDemoStaySeconds = 2.1f;
  static constexpr float kDemoBackSeconds = 0.3f;
  static constexpr float kDemoButtonSeconds = 2.8f;  // its button waits this long

  // One row per item the dialog sells.
  struct Item {
    int id;  // 21..28
    const char* icon;
    int demonstration;  // 1..7, 0 for none
    int unitPrice[3];   // for a quantity of 1, 2, 3 or more
    int32_t GoldPropSystem::*stock;
    const char* word;  // the analytics word
    const char* flyingPicture;
  };
  static const std::array<Item, 8> kItems;
  // The row of an item id, null for an id outside 21..28.
  static const Item* findItem(int itemId);
  static int unitPriceFor(const Item& item, int quantity);
  static int64_t totalPriceFor(const Item& item, int quantity, float priceFactor);

  // Null (one log line) for an id outside 21..28 or a price factor below 0 or not a number.
  static InterFaceShopBuy* create(int itemId, float priceFactor);
  bool init(int itemId, float priceFactor);

  int unitPrice() const;
  int64_t totalPrice() const;

  void onPlus();
  void onMinus();
  void onBuy();
  void onDemonstration();

  int itemId = 0;
  float priceFactor = 1;
  int quantity = 1;

  engine::Sprite* m_panel = nullptr;
  engine::Button* m_minusButton = nullptr;
  engine::Button* m_plusButton = nullptr;
  engine::Button* m_buyButton = nullptr;
  engine::Button* m_demoButton = nullptr;
  engine::Button* m_closeButton = nullptr;
  engine::Label* m_quantityLabel = nullptr;
  engine::Label* m_totalLabel = nullptr;

  InterFaceShopBuy() = default;

 private:
  void showQuantity();
  void setMinusActive(bool active);
  bool playDemonstration();  // false when the item has none or it cannot be built
  void flyPicture();

  const Item* m_item = nullptr;
  engine::Vec2 m_demoArea;
  engine::Vec2 m_iconAt;
};
