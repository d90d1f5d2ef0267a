#pragma once
// Playing a swap on the live board as a finger would, and telling when the board is at rest.
// Shared by the headless tools that drive the game scene's own touch handlers (sprout-cli
// play and bot): they never move pieces themselves.
#include <string>

#include "engine/core/math.h"

namespace engine {
class Harness;
}

namespace touch_play {

constexpr float kDragLength = 40.f;
constexpr float kFingerDrift = 2.f;  // a vertical drag drifts sideways, as a real finger does
constexpr int kDragSteps = 4;

// The finger's way for a direction of "wasd" (w up, a left, s down, d right). A move event
// without any horizontal offset is ignored by the board, hence the drift on vertical drags.
engine::Vec2 dragOffset(char direction);

// Touch down on the cell's centre, kDragSteps moves along dragOffset, touch up: one frame each.
void dragCell(engine::Harness& harness, int row, int col, char direction);

// The board is at rest after a move: touches are allowed again, or the out-of-moves offer is
// open, or after a win the bonus and the final explosion are over (the celebration opened),
// or a newcomer guide waits for a tap (guideTap). True also when there is no board.
bool atRest();

// Newcomer guides. What a guide on the board waits for the player to tap, found on the screen
// as a player sees it: the continue button of its panel ("btn/contitnue.png"), anywhere on the
// thief's introduction (the dark layer with its panel), the play button of a tip
// demonstration board ("btn/play_01.png"). False when the guide waits for nothing.
bool guideTap(engine::Vec2& where);
// An item tip's next tap: the item the guide has lifted above its mask, then the cell its
// hands point at. False when no item tip waits.
bool itemTipTap(engine::Vec2& where);
// Taps what the guide waits for (with items, the item tips as well), each as a finger would,
// and lets virtual time run until the board is at rest after each: at most `limit` taps,
// each wait at most `restLimit` seconds. Returns how many taps were made.
int tapThroughGuide(engine::Harness& harness, bool items, int limit = 24, double restLimit = 60);
// The board takes a move now: touches are allowed, no item is selected, it is not being
// reshuffled and no layer that takes every touch is shown over it (the target overlay, a
// lesson's backdrop, the thief's moment, a dialog's backdrop). False when there is no board.
bool readyForMove();

// ---- The bar items --------------------------------------------------------------------------
// The four items of the bar by the names the tools give them, in item id order (0..3).
constexpr const char* kItemNames[4] = {"hammer", "wand", "jar", "torch"};
// The item id of a name; -1 for none.
int itemByName(const std::string& name);

struct ItemUse {
  bool accepted = false;  // the item was spent on the cell
  std::string reason;     // why not, when it was refused before any touch
};

// Uses bar item `item` (0..3) on the cell as a player does: a tap on its bar icon, a tap on the
// cell, then the wait for rest (as after a swap, at most restLimit seconds). Refused without a
// touch when there is no board, the board does not take a move now, the item is locked, none
// is in stock or its icon is not shown. A selection the cell did not take is cancelled.
ItemUse useItem(engine::Harness& harness, int item, int row, int col, double restLimit);

}  // namespace touch_play
