// The seam's shop, item purchase dialog and one-time pack.
#include <cstdio>
#include <string>

#include "game/scenes/flow.h"
#include "game/shop/inter_face_shop.h"
#include "game/shop/inter_face_shop_buy.h"
#include "game/shop/super_sell.h"

namespace flow {

engine::Node* openShop(engine::Node* parent, ShopPage page, Place where) {
  InterFaceShop* shop = InterFaceShop::create();
  // The gold page has its own setter; the other pages pass their enum value as the page number, so
  // Items becomes showPage(2, false). Both branches skip a null shop, which present() then
  // reports.
  if (shop && page == ShopPage::Gold)
    shop->setGoldInterFace();
  else if (shop)
    shop->showPage(static_cast<int>(page), false);
  return present(shop, "InterFaceShop", "page " + std::to_string(static_cast<int>(page)), parent,
                 where);
}

engine::Node* openItemPurchase(engine::Node* parent, int itemId, float priceFactor, Place where) {
  char detail[64];
  // Item 21 at half price is recorded as "item 21, price factor 0.5"; %g keeps the longest text
  // within the 64 bytes.
  std::snprintf(detail, sizeof detail, "item %d, price factor %g", itemId, priceFactor);
  return present(InterFaceShopBuy::create(itemId, priceFactor), "InterFaceShopBuy", detail, parent,
                 where);
}

engine::Node* openOneTimePack(engine::Node* parent, Place where) {
  return present(SuperSell::create(), "SuperSell", "", parent, where);
}

}  // namespace flow
