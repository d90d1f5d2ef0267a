// Swapping: the swap a drag starts, its check and swing-back, and the catalyst swap.
// (The rules of this file are filled in with the touch handling of the game scene.)
#include "game/board/kernel_game.h"
#include "game/board/pepper_box.h"
