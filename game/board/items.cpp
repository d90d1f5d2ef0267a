// Items: the item bar, the boosters placed before the level and the effect of each item.
#include "game/board/kernel_game.h"
#include "game/board/pepper_box.h"

void KernelGame::initTools() {}

void KernelGame::initMapTools() {}

void KernelGame::update(float dt) {}
