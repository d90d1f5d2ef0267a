// The seam's shop, item purchase dialog and one-time pack.
#include <cstdio>
#include <string>

#include "game/scenes/flow.h"

namespace flow {

engine::Node* openShop(engine::Node* parent, ShopPage page, Place where) {
  return standIn("InterFaceShop", "page " + std::to_string(static_cast<int>(page)), parent, where);
}

engine::Node* openItemPurchase(engine::Node* parent, int itemId, float priceFactor, Place where) {
  char detail[64];
  std::snprintf(detail, sizeof detail, "item %d, price factor %g", itemId, priceFactor);
  return standIn("InterFaceShopBuy", detail, parent, where);
}

engine::Node* openOneTimePack(engine::Node* parent, Place where) {
  return standIn("SuperSell", "", parent, where);
}

}  // namespace flow
