// Newcomer guides played on the board: masks, raised cells, panels and step counting.
//
// The scripted guides are not in the game yet. Until they are, a level whose map carries
// guide markers plays as it does for a player who has already finished its guide: the guide
// gives up its hold on the board when it would start (m_guideLevel = 0), so every swap is
// allowed, and the guide's other entry points have nothing on screen to act on.
#include "game/board/kernel_game.h"

void KernelGame::showNewComerGuideCenter() {}

void KernelGame::InitNew_ShowtipCenter() { m_guideLevel = 0; }

void KernelGame::RemoveNewComerGuide() {}

void KernelGame::New_ShowtipUse() {}

void KernelGame::Level212223AddNewTip() {}

// The levels whose item tips the guides show.
bool KernelGame::isPropTipLevel(int level) {
  switch (level) {
    case 11:
    case 12:
    case 15:
    case 17:
    case 21:
    case 22:
    case 23:
      return true;
    default:
      return false;
  }
}
