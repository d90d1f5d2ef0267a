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
//     against a copy of the remaining counts, so a finished entry is worth nothing more: the
//     wanted kinds, and the wanted grade-6 vegetables (the bombs the merge makes);
//   - the centre's new grade (a bomb past grade 5), the beams of rows, columns and crosses and
//     the five's meteors, each raising the grades they reach (bombs again) and hitting the
//     obstacle that stops them; a bomb's stones around it and its meteors;
//   - the obstacles the target counts: each layer off a wanted stone or ice, the last one too;
//     they come first, as they are what a level runs short of;
//   - the current shape of a shape target, completed by a merge (one per refill);
//   - the thief: when it is due after this swap (and the swap's five does not stun it), the
//     grades over 1 that it takes from the row it sweeps next, of kinds the target wants at
//     grade 6. Elsewhere a stolen vegetable costs the target nothing (a new one comes in), and
//     the refill after a theft lets every column fall: a bot that kept that row poor of
//     everything won markedly fewer thief levels.
// One cascade ahead: the partners that leave make room, and the pieces above fall straight
// down into it, up to the first obstacle, as the refill moves them (fall() below says where the
// fall is uncertain and left empty; new vegetables are unknown and left empty too). The lines
// the fallen pieces make there, asked of the matching code again, are weighed like the swap's
// own, target and line value. It is an estimate: the bombs go off before the cascade does, and
// only the first step of a bomb chain is followed.
#include "game/board/board_types.h"

class KernelGame;

namespace bot {

// What a swap is worth: what it does for the target first, then its line value.
struct Worth {
  int target = 0;
  int line = 0;
};

// Target points (the unit of Worth::target).
constexpr int kCountedPoints = 10;    // a vegetable a collect entry still wants, cleared
constexpr int kObstaclePoints = 100;  // a layer off a stone or an ice the target still wants
constexpr int kJewelBombPoints = 3;   // a bomb towards a colour jewel's chain of ten
constexpr int kShapePoints = 100;     // the current shape of a shape target completed
constexpr int kThiefGradePoints = 6;  // a grade over 1 the thief takes, of a kind wanted at 6

// Weighs the swap just made in the board arrays: the pieces now at `a` and `b` have been
// exchanged (a is the dragged piece's new cell). The arrays and the pieces' cells are as
// they were when it returns.
Worth targetWorth(KernelGame* board, const BoardCell& a, const BoardCell& b);

// The greedy policy's worth of the line through (row, col) on the board as it stands; 0 when
// none (tools/bot/bot_player.h gives the values).
int lineValue(KernelGame* board, int row, int col);

}  // namespace bot
