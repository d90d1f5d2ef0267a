// The seam's level end layers: the out-of-moves offer, the level complete banner, the
// celebration, the won and failed dialogs and the rate dialog.
//
// A level ends once: the won or failed dialog ends it (the board's phase becomes Ended), and
// neither opens again on a level that has ended, so a win is recorded and a life given back
// at most once.
#include <string>

#include "engine/core/log.h"
#include "game/board/kernel_game.h"
#include "game/scenes/flow.h"
#include "game/scenes/inter_face_end_game.h"
#include "game/scenes/inter_face_fail.h"
#include "game/scenes/level_complete.h"
#include "game/scenes/out_of_move.h"
#include "game/scenes/you_are_so_cool.h"
#include "game/shop/comment_dialog.h"

namespace flow {
namespace {
const char* kTag = "flow";

std::string levelScoreStars(int level, int score, int stars) {
  return "level " + std::to_string(level) + ", score " + std::to_string(score) + ", " +
         std::to_string(stars) + " stars";
}

// The level in play has already ended (its won or failed dialog was opened).
bool levelEnded(const char* screen) {
  const KernelGame* board = KernelGame::MyKernelGame;
  if (!board || board->phase() != KernelGame::LevelPhase::Ended) return false;
  SPROUT_LOGW(kTag, "level %d has ended already; %s does not open again", KernelGame::curr_Level,
              screen);
  return true;
}
}  // namespace

engine::Node* openOutOfMove(engine::Node* board, int level, Place where) {
  const std::string detail = "level " + std::to_string(level);
  if (!board) return present(nullptr, "OutOfMove", detail, board, where);
  OutOfMove::outOfMoveLevel = level;
  return present(OutOfMove::create(), "OutOfMove", detail, board, where);
}

engine::Node* openLevelComplete(engine::Node* board, Place where) {
  if (!board) return present(nullptr, "LevelComplete", "", board, where);
  return present(LevelComplete::create(), "LevelComplete", "", board, where);
}

engine::Node* openCelebration(engine::Node* board, int level, int score, int stars, Place where) {
  const std::string detail = levelScoreStars(level, score, stars);
  if (!board) return present(nullptr, "YouAreSoCool", detail, board, where);
  YouAreSoCool* celebration = YouAreSoCool::create();
  if (celebration) celebration->setLevel(level, score, stars);
  return present(celebration, "YouAreSoCool", detail, board, where);
}

engine::Node* openLevelWon(engine::Node* board, int level, int stars, int score, Place where) {
  const std::string detail = "level " + std::to_string(level) + ", " + std::to_string(stars) +
                             " stars, score " + std::to_string(score);
  // The dialog records the win as it is built: only when it can be shown, and once a level.
  if (!board || levelEnded("InterFaceEndGame"))
    return present(nullptr, "InterFaceEndGame", detail, board, where);
  return present(InterFaceEndGame::create(level, stars, score), "InterFaceEndGame", detail, board,
                 where);
}

engine::Node* openLevelFailed(engine::Node* gameScene, Place where) {
  if (!gameScene || levelEnded("InterFaceFail"))
    return present(nullptr, "InterFaceFail", "", gameScene, where);
  return present(InterFaceFail::create(), "InterFaceFail", "", gameScene, where);
}

engine::Node* openRateDialog(engine::Node* parent, int level, int score, int stars, Place where) {
  const std::string detail = levelScoreStars(level, score, stars);
  if (!parent) return present(nullptr, "CommentDialog", detail, parent, where);
  CommentDialog* dialog = CommentDialog::create();
  if (dialog) dialog->setLevel(level, score, stars);
  return present(dialog, "CommentDialog", detail, parent, where);
}

}  // namespace flow
