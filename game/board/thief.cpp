// Thief and shapes: the thief's turns, stuns and drive-away; shape targets; the characters
// beside the board.
#include "game/board/kernel_game.h"
#include "game/board/pepper_box.h"

bool KernelGame::s_thiefGoingDown = false;

void KernelGame::initPrincessAndWitch() {}

void KernelGame::initWitchBoard() {}

void KernelGame::initWitchLockButton() {}
