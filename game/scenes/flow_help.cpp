// The seam's help pages and item demonstrations.
#include <string>

#include "game/scenes/flow.h"

namespace flow {

engine::Node* openHelp(engine::Node* parent, Place where) {
  return standIn("Help", "", parent, where);
}

engine::Node* createItemDemonstration(int number) {
  standIn("ShopPropGifLayer", "demonstration " + std::to_string(number), nullptr, Place{0, kNoTag});
  return nullptr;
}

}  // namespace flow
