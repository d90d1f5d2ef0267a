// The seam's level start dialog.
#include <string>

#include "game/scenes/flow.h"
#include "game/scenes/interface_begin_game.h"

namespace flow {

engine::Node* openLevelStart(engine::Node* parent, int level, Place where) {
  return present(InterFaceBeginGame::create(level), "InterFaceBeginGame",
                 "level " + std::to_string(level), parent, where);
}

}  // namespace flow
