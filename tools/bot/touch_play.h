#pragma once
// Playing a swap on the live board as a finger would, and telling when the board is at rest.
// Shared by the headless tools that drive the game scene's own touch handlers (sprout-cli
// play and bot): they never move pieces themselves.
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
// open, or after a win the bonus and the final explosion are over (the celebration opened).
// True also when there is no board.
bool atRest();

}  // namespace touch_play
