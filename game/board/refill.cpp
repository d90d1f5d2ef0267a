// Refill: gravity, diagonal slides and new vegetables from the top and below spawn markers.
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
