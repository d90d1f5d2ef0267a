// Newcomer guides played on the board: masks, raised cells, panels and step counting.
#include "game/board/kernel_game.h"

void KernelGame::showNewComerGuideCenter() {}

void KernelGame::InitNew_ShowtipCenter() {}
