#pragma once
// ShopPropGifLayer: a short self-running demonstration of one board item at work on a 4 × 4
// miniature board.
//
// The board comes from "PropMapTip<number>.tmx" and holds the real vegetable and obstacle
// pieces. The layer pops in (scale 0.1 → 1.0 in 0.4 s), plays its item's script (the item's
// icon flies onto a cell, the effect plays, vegetables grow, vanish and fall as in a level),
// holds, shrinks back to 0.1 in 0.3 s and removes itself from its parent:
//
//   number  item             script                     hold   on screen
//   1       bomb             showTipGif_MapBomb         1.4    2.1
//   2       catalyst potion  showTipGif_Mapcatalyst     1.32   2.02
//   3       cross            showTipGif_MapCrossPower   1.4    2.1
//   4       magic wand       showTipGif_MagicWind       1.3    2.0
//   5       hammer           showTipGif_Hammer          2.1    2.8
//   6       fire torch       showTipGif_Gamecatalyst    1.1    1.8
//   7       glass jar        showTipGif_Collect         2.5    3.2
//
// The caller positions the layer (its origin is the board's centre), adds it where it likes
// and may move it. The layer owns its pieces: it never reads or changes the real board, the
// item stock or the settings store, so several layers can run side by side. Every step of a
// script is an action of the layer itself, so removing the layer early simply ends the
// script; nothing runs later on a node that is gone.
//
// Bad input: a number outside 1..7 or a board file that is missing or unreadable gives null
// from create (with a log line naming the file). A step whose piece is not on the board (a
// hand-edited board) is skipped with a log line.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/sprite.h"

namespace engine {
class TMXTiledMap;
}  // namespace engine
class PepperBox;
class ObstacleBox;

class ShopPropGifLayer : public engine::Sprite {
 public:
  static constexpr int kSide = 4;
  static constexpr int kCells = kSide * kSide;
  static constexpr int kDemonstrations = 7;
  static constexpr float kStartScale = 0.1f;
  static constexpr float kPopInTime = 0.4f;
  static constexpr float kShrinkTime = 0.3f;
  // Depths on the layer.
  static constexpr int kZMap = 0;
  static constexpr int kZCopy = 0;  // the copies that fly into a merge, under the pieces
  static constexpr int kZPepper = 3;
  static constexpr int kZObstacle = 4;
  static constexpr int kZIcon = 5;
  static constexpr int kZEffect = 5;
  static constexpr int kZMeteorEffect = 4;
  static constexpr int kZHammer = 7;
  static constexpr int kZSign = 10;
  static constexpr int kZStoneEffect = 100;
  static constexpr int kZJar = 117;

  static ShopPropGifLayer* create(int number);
  bool init(int number);

  // The board file of a demonstration ("PropMapTip<number>.tmx").
  static std::string boardFile(int number);
  // Its hold and its whole time on screen (pop-in + hold + shrink); 0 outside 1..7.
  static float holdTime(int number);
  static float timeOnScreen(int number);

  // The centre of a miniature-board cell in the layer's space; rows 4 and 5 lie above the
  // board, where new vegetables wait before they fall in.
  engine::Vec2 getPoint(int row, int col) const;

  // The seven scripts; the layer starts its own once it has popped in.
  void showTipGif_MapBomb();
  void showTipGif_Mapcatalyst();
  void showTipGif_MapCrossPower();
  void showTipGif_MagicWind();
  void showTipGif_Hammer();
  void showTipGif_Gamecatalyst();
  void showTipGif_Collect();

  // The beams of a row (cells to the left, to the right) and of a column (down, up) from the
  // piece, each ending with the ring on it; the ring alone.
  void showRowEff(PepperBox* piece, int left, int right);
  void showColEff(PepperBox* piece, int down, int up);
  void showCircleEff(engine::Vec2 point);
  // Corner marks around a cell: kind 1 the two upper corners, kind 2 the two lower ones.
  void CreateSignWithPos(engine::Vec2 point, int kind);

  int number() const { return m_number; }
  // The pieces on a cell now (null when none, or outside the board).
  PepperBox* pepperAt(int row, int col) const;
  ObstacleBox* obstacleAt(int row, int col) const;

  engine::TMXTiledMap* m_map = nullptr;  // a child of the layer
  std::array<engine::Ptr<PepperBox>, kCells> m_pepperBoxes;
  std::array<engine::Ptr<ObstacleBox>, kCells> m_obstacleBoxes;
  engine::Sprite* m_background = nullptr;
  int m_rowCount = kSide;
  int m_colCount = kSide;

  ShopPropGifLayer() = default;

 private:
  struct Cell {
    int row;
    int col;
  };
  // A piece's move within one step: from a cell to a cell in `seconds`.
  struct Move {
    Cell from;
    Cell to;
    float seconds;
  };
  // A new vegetable: created hidden at `start`, shown at the step and moved to `to`.
  struct Newcomer {
    int code;
    Cell start;
    Cell to;
    float seconds;
  };

  static bool inside(int row, int col) {
    return row >= 0 && row < kSide && col >= 0 && col < kSide;
  }
  static int index(int row, int col) { return row * kSide + col; }

  void placeObjects();
  void startScript();
  // Runs fn `seconds` after now as an action of the layer (at once for 0).
  void at(float seconds, std::function<void()> fn);
  // The vegetable a step needs, or null with a log line naming the step.
  PepperBox* needVegetable(int row, int col, const char* step) const;
  void setPepper(int row, int col, PepperBox* piece);
  void removePepper(int row, int col, const char* step);
  // The two vegetables hop in place and then change cells in 0.2 s; the cells change hands
  // at once.
  void hopAndExchange(Cell a, Cell b, const char* step);
  // Several pieces move at once: every source is read before any cell changes hands.
  void moveAll(const std::vector<Move>& moves, const char* step);
  // New vegetables made now, hidden at their start points; the function returned shows them
  // and moves them in (the step calls it after its own moves, so the cells they fill are free).
  std::function<void()> newcomers(const std::vector<Newcomer>& list);
  // Columns 2 and 3 fall by one cell and take new vegetables (codes 11 and 21) from above.
  void refillColumnsTwoAndThree();
  // The item's icon at the board's lower right corner, on its way to a cell.
  engine::Sprite* addIcon(const char* frame, int z);
  // Two copies of a vegetable under the pieces at `at`, shown and flying to `to` at 0.7 s.
  void addMergeCopies(PepperBox* of, Cell at, Cell to);
  // The stone crack on a cell.
  void playStoneCrack(Cell cell);
  // Every vegetable on the board whose code passes the test, in board order.
  std::vector<engine::Ptr<PepperBox>> vegetablesWhere(
      const std::function<bool(const PepperBox*)>& test) const;
  void reloadHammer();

  int m_number = 0;
};
