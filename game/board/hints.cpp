// Hints: the possible-move search, the dead-board reshuffle, the idle hint and the cell
// highlights that show an item's target.
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"

const char* const KernelGame::kShowtipKey = "update_Showtip";

void KernelGame::scheduleShowtip(float interval) {
  schedule([this](float dt) { update_Showtip(dt); }, interval, kShowtipKey);
}

void KernelGame::unscheduleShowtip() { unschedule(kShowtipKey); }

void KernelGame::update_Showtip(float dt) {}

bool KernelGame::validationBoxs() { return false; }

void KernelGame::ReSetPeppers() {}

void KernelGame::guandianVisibleFalse() {
  for (engine::Sprite* s : guandianBox_Arr)
    if (s) s->setVisible(false);
}
