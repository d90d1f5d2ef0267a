// Clearing: merges into the centre vegetable, grade-up, the row, column, cross and five
// effects, bombs and obstacle hits.
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"

void KernelGame::doPepperActionWithEff(int row, int col, const PepperList& list, int effect) {}
