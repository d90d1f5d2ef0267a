// The seam's level end layers: the out-of-moves offer, the level complete banner, the
// celebration, the won and failed dialogs and the rate dialog.
#include <string>

#include "game/scenes/flow.h"

namespace flow {

engine::Node* openOutOfMove(engine::Node* board, int level, Place where) {
  return standIn("OutOfMove", "level " + std::to_string(level), board, where);
}

engine::Node* openLevelComplete(engine::Node* board, Place where) {
  return standIn("LevelComplete", "", board, where);
}

engine::Node* openCelebration(engine::Node* board, int level, int score, int stars, Place where) {
  return standIn("YouAreSoCool",
                 "level " + std::to_string(level) + ", score " + std::to_string(score) + ", " +
                     std::to_string(stars) + " stars",
                 board, where);
}

engine::Node* openLevelWon(engine::Node* board, int level, int stars, int score, Place where) {
  return standIn("InterFaceEndGame",
                 "level " + std::to_string(level) + ", " + std::to_string(stars) +
                     " stars, score " + std::to_string(score),
                 board, where);
}

engine::Node* openLevelFailed(engine::Node* gameScene, Place where) {
  return standIn("InterFaceFail", "", gameScene, where);
}

engine::Node* openRateDialog(engine::Node* parent, int level, int score, int stars, Place where) {
  return standIn("CommentDialog",
                 "level " + std::to_string(level) + ", score " + std::to_string(score) + ", " +
                     std::to_string(stars) + " stars",
                 parent, where);
}

}  // namespace flow
