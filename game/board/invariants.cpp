// The board's invariants, checked where it comes to rest (see kernel_game.h). A broken one is
// a fault of the game's own (a piece moved without its slot, a counter not kept with a
// removal), never of a level file: it stops a test or the fuzzer where it happened.
#include "engine/core/assert.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"

void KernelGame::checkBoardInvariants() const {
#if defined(SPROUT_ASSERTS) && SPROUT_ASSERTS
  int ice = 0, chains = 0;
  for (int row = 0; row < kMaxRows; ++row) {
    for (int col = 0; col < kMaxCols; ++col) {
      const int i = cellIndex(row, col);
      const PepperBox* piece = PepperBox_Arr[i];
      const ObstacleBox* obstacle = ObstacleBox_Arr[i];
      if (!isInsideBoard(row, col)) {
        SPROUT_ASSERT(!piece && !obstacle, "row %d, column %d lies outside the %d x %d board but "
                      "holds a piece", row, col, Row_InMap, Col_InMap);
        continue;
      }
      if (piece) {
        SPROUT_ASSERT(piece->m_row == row && piece->m_col == col,
                      "the vegetable on row %d, column %d thinks it is on row %d, column %d", row,
                      col, piece->m_row, piece->m_col);
        SPROUT_ASSERT(piece->getParent() == this,
                      "the vegetable on row %d, column %d is not on the board", row, col);
      }
      if (obstacle) {
        SPROUT_ASSERT(obstacle->m_row == row && obstacle->m_col == col,
                      "the obstacle on row %d, column %d thinks it is on row %d, column %d", row,
                      col, obstacle->m_row, obstacle->m_col);
        SPROUT_ASSERT(obstacle->getParent() == this,
                      "the obstacle on row %d, column %d is not on the board", row, col);
        if (obstacle->isIce()) ++ice;
        if (obstacle->isChain()) ++chains;
      }
    }
  }
  SPROUT_ASSERT(ice == Contingent_IceNumber, "the board holds %d ice but counts %d", ice,
                Contingent_IceNumber);
  SPROUT_ASSERT(chains == Contingent_IronNumber, "the board holds %d chains but counts %d", chains,
                Contingent_IronNumber);
#endif
}
