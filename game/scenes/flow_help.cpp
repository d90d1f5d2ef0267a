// The seam's help pages and item demonstrations.
#include <string>

#include "game/scenes/flow.h"
#include "game/tutorial/help.h"
#include "game/tutorial/shop_prop_gif_layer.h"

namespace flow {

engine::Node* openHelp(engine::Node* parent, Place where) {
  return present(Help::create(), "Help", "", parent, where);
}

// The demonstration is placed by its caller (the target overlay, the item purchase dialog,
// the backpack), so it is only built and named here; the record has no parent.
engine::Node* createItemDemonstration(int number) {
  ShopPropGifLayer* demo = ShopPropGifLayer::create(number);
  if (demo) demo->setName("ShopPropGifLayer");
  recordScene("ShopPropGifLayer", "demonstration " + std::to_string(number), demo != nullptr);
  return demo;
}

}  // namespace flow
