#pragma once
// The moves sprout-cli play and drive make on a level, and what they print for each.
//
// A move is a swap "ROW,COLUMN,DIRECTION" (row 0 at the bottom, a direction of "wasd": w up,
// a left, s down, d right), played as a finger drag on the cell (touch_play::dragCell), or an
// item "ITEM ROW,COLUMN" with ITEM one of hammer, wand, jar, torch: a tap on the item's bar
// icon, then a tap on the cell (touch_play::useItem; refused without a touch when the item is
// locked or out of stock). After either, virtual time runs until the board is at rest
// (touch_play::atRest, at most kRestLimit).
//
// What is printed for a move: the members of `show` (board_state) followed by "move" (its
// index from 1), "item" (for an item move), "accepted" (false when the swap was refused or
// swung back, or the item was not spent), "reason" (why an item was refused), "sounds" (the
// sound files played for this move, in order), "reshuffled", "cascades" and "state" (the
// level's phase: "playing", "out_of_moves", "won", "celebrating" or "ended").
//
// Boosters: "catalyst,bomb,cross" (any of them, in any order) start a level as if they had
// been chosen in the level start dialog; where they landed is read back off the board.
#include <jansson.h>

#include <string>
#include <vector>

namespace engine {
class Harness;
}

namespace play_moves {

constexpr double kRestLimit = 600.0;  // seconds of virtual time

struct Move {
  int row = 0;
  int col = 0;
  char direction = 'd';  // for a swap
  int item = -1;         // 0..3 for an item move, -1 for a swap
};

// One move as above; false with the reason.
bool parseMove(const std::string& text, Move& out, std::string& error);
// Moves separated by ";" (blanks allowed around the parts, an optional final ";").
bool parseMoves(const std::string& text, std::vector<Move>& moves, std::string& error);
// "ROW,COLUMN" (blanks allowed around the parts).
bool parseCell(const std::string& text, int& row, int& col);

struct Outcome {
  bool accepted = false;
  std::string reason;  // an item refused before any touch
};
// Plays the move on the live board as a player does, then waits for rest.
Outcome play(engine::Harness& harness, const Move& move);

// The JSON object printed for a move (see the header comment); the caller owns it.
json_t* result(int index, const Move& move, const Outcome& outcome,
               const std::vector<std::string>& sounds);

// "catalyst,bomb,cross" or a part of it: sets the level start dialog's choices for the next
// level built. False with the reason for anything else.
bool chooseBoosters(const std::string& text, std::string& error);
// The booster pieces on the live board: [{"booster": name, "row", "col"}, ...] by cell.
json_t* boosterCells();

}  // namespace play_moves
