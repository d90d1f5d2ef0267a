// Scoring: score and stars, the moves display, collect targets, praise, the bomb chain and
// the decision each time the board comes to rest.
#include "game/board/kernel_game.h"
#include "game/board/pepper_box.h"

void KernelGame::initLeftTop() {}

void KernelGame::initTargetFrame() {}

void KernelGame::initTargetTip() {}

void KernelGame::ShowGameWin_MoveReward() {}
