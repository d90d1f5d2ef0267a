#include "tools/bot/touch_play.h"

#include <string>

#include "engine/testing/harness.h"
#include "game/board/kernel_game.h"

namespace touch_play {

engine::Vec2 dragOffset(char direction) {
  switch (direction) {
    case 'd':
      return engine::Vec2(kDragLength, 0);
    case 'a':
      return engine::Vec2(-kDragLength, 0);
    case 'w':
      return engine::Vec2(kFingerDrift, kDragLength);
    default:
      return engine::Vec2(kFingerDrift, -kDragLength);
  }
}

void dragCell(engine::Harness& harness, int row, int col, char direction) {
  KernelGame* board = KernelGame::MyKernelGame;
  const engine::Vec2 cell = KernelGame::getPoint(row, col);
  const engine::Vec2 from = board ? board->convertToWorldSpace(cell) : cell;
  const engine::Vec2 offset = dragOffset(direction);
  harness.touchDown(from);
  for (int s = 1; s <= kDragSteps; ++s) harness.touchMove(from + offset * (float(s) / kDragSteps));
  harness.touchUp(from + offset);
}

bool atRest() {
  const KernelGame* board = KernelGame::MyKernelGame;
  if (!board) return true;
  switch (board->phase()) {
    case KernelGame::LevelPhase::OutOfMoves:
    case KernelGame::LevelPhase::Celebrating:
    case KernelGame::LevelPhase::Ended:
      return true;
    case KernelGame::LevelPhase::Won:
      return false;  // the bonus and the final explosion are still running
    case KernelGame::LevelPhase::Playing:
      break;
  }
  // A reshuffle allows touches but takes them itself until the board has been examined.
  return KernelGame::ControlTouch && !board->isReshuffling();
}

}  // namespace touch_play
