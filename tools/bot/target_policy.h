#pragma once
// The level bot's second policy, "target": a player who plays for the level's target.
//
// Every legal swap is weighed on the live board (the two pieces exchanged in the board arrays,
// the arrays put back afterwards), first by what it does for the target, then by its line
// value (the greedy policy's). Which cells merge, with which effect, is asked of the board's
// matching code (KernelGame::classifyLine); whether a merge completes the shape target is asked
// of its shape test (KernelGame::doEffActioncenter without acting); whether a cleared thing
// counts for a collect entry is asked of KernelGame::collectEntryCounts. From the merges the
// bot reads what the rules make of them:
//   - the pieces cleared and counted (the centre and the partners on free or chained cells),
//     against a copy of the remaining counts, so a finished entry is worth nothing more;
//   - the centre's new grade (one bomb past grade 5), the beams of rows, columns and crosses
//     and the five's meteors, each raising the grades they reach (grade-6 targets) and hitting
//     the obstacle that stops them; a bomb's meteors and the stones around it;
//   - the obstacles the target counts: a layer off a stone or an ice, or the whole of it;
//   - the current shape of a shape target, completed by a merge (one per refill);
//   - the thief: when it is due after this swap (and the swap's five does not stun it), the
//     grades over 1 left in the row it sweeps next are a loss, heavier on a kind the target
//     wants at grade 6.
// One cascade ahead: the partners that leave make room, and in every column with no obstacle
// from the lowest emptied cell up the pieces above fall straight down, as the refill moves
// them; the new vegetables from the top are unknown and stay empty, as do the cells of a
// column whose fall an obstacle makes uncertain. The lines the fallen pieces make there (asked
// of the matching code again) are weighed like the swap's own, target and line value.
// This is an estimate: bombs go off before the cascade does, diagonal slides are not followed.
#include "game/board/board_types.h"

class KernelGame;

namespace bot {

// What a swap is worth: what it does for the target first, then its line value.
struct Worth {
  int target = 0;
  int line = 0;
};

// Target points (the unit of Worth::target).
constexpr int kCountedPoints = 10;    // one thing a collect entry still wants, cleared and counted
constexpr int kLayerPoints = 4;       // one layer off a wanted stone or ice that stays
constexpr int kGradePoints = 1;       // one grade on a vegetable of a kind wanted at grade 6
constexpr int kJewelBombPoints = 3;   // one bomb towards a colour jewel's chain of ten
constexpr int kShapePoints = 100;     // the current shape of a shape target completed
constexpr int kThiefGradePoints = 2;  // one grade over 1 the thief takes from its row
constexpr int kThiefWantedGradePoints = 6;  // the same on a kind the target wants at grade 6

// Weighs the swap just made in the board arrays: the pieces now at `a` and `b` have been
// exchanged (a is the dragged piece's new cell). The arrays and the pieces' cells are as
// they were when it returns.
Worth targetWorth(KernelGame* board, const BoardCell& a, const BoardCell& b);

// The greedy policy's worth of the line through (row, col) on the board as it stands; 0 when
// none (tools/bot/bot_player.h gives the values).
int lineValue(KernelGame* board, int row, int col);

}  // namespace bot
