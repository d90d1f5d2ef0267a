// The seam's lives dialog and backpack.
#include "game/scenes/flow.h"

namespace flow {

engine::Node* openLives(engine::Node* parent, Place where) {
  return standIn("InterFaceLife", "", parent, where);
}

engine::Node* openBackpack(engine::Node* parent, Place where) {
  return standIn("PackageLayer", "", parent, where);
}

}  // namespace flow
