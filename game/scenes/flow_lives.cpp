// The seam's lives dialog and backpack.
#include "game/scenes/flow.h"
#include "game/shop/interface_life.h"
#include "game/shop/package_layer.h"

namespace flow {

// No null check is needed here: present() logs a null dialog or parent and records the request as
// not opened.
engine::Node* openLives(engine::Node* parent, Place where) {
  return present(InterFaceLife::create(), "InterFaceLife", "", parent, where);
}

engine::Node* openBackpack(engine::Node* parent, Place where) {
  return present(PackageLayer::create(), "PackageLayer", "", parent, where);
}

}  // namespace flow
