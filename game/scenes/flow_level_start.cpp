// The seam's level start dialog.
#include <string>

#include "game/scenes/flow.h"

namespace flow {

engine::Node* openLevelStart(engine::Node* parent, int level, Place where) {
  return standIn("InterFaceBeginGame", "level " + std::to_string(level), parent, where);
}

}  // namespace flow
