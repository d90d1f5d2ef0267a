#pragma once
// The pictures of the row, column and cross effects: the beams that sweep out from a centre
// cell, the flashes at their ends and the ring on the centre. The board draws them over the
// level and the item demonstrations over their miniature boards, each on its own node with its
// own cell geometry and depths, so both show exactly the same effect.
//
// A beam is a "null.png" sprite anchored at its foot on the centre, turned along its direction
// (up 0°, right 90°, down 180°, left −90°) and stretched vertically by (length + 0.5) / 10; it
// plays "Line_Eff%d.png" 1..6 once at 0.08 s per frame. At the last cell of a beam of length
// one or more a flash plays "Edge_Eff%d.png" 1..3 twice at 0.1 s per frame. The ring plays
// "Circle_Eff%d.png" 1..6 once at 0.1 s per frame. Everything removes itself when played.
#include <functional>

#include "engine/core/math.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace beam_art {

// The centre of a cell (row, column) in the host node's space.
using CellCentre = std::function<engine::Vec2(int row, int col)>;

// Where the pictures go on the host.
struct Depths {
  int leftBeam;  // the beam of a row that runs to the left
  int beam;      // every other beam
  int edge;      // the flash at a beam's last cell
  int circle;    // the ring on the centre
};

// The centre cell of an effect and where its picture starts (the centre piece's position).
struct Centre {
  int row;
  int col;
  engine::Vec2 at;
};

// A row effect: `left` cells to the left and `right` cells to the right, then the ring.
void showRow(engine::Node* host, const CellCentre& cellCentre, const Centre& centre, int left,
             int right, const Depths& z);
// A column effect: `down` cells down and `up` cells up, then the ring.
void showColumn(engine::Node* host, const CellCentre& cellCentre, const Centre& centre, int down,
                int up, const Depths& z);
// The ring alone.
void showCircle(engine::Node* host, const engine::Vec2& at, int z);

// A "null.png" sprite on the host at `at` that plays the frames pattern(first..last) `loops`
// times at `perFrame` seconds each and removes itself; null when it cannot be made.
engine::Sprite* playOnce(engine::Node* host, const engine::Vec2& at, const char* pattern, int first,
                         int last, float perFrame, unsigned loops, int z);

}  // namespace beam_art
