#pragma once
// ObstacleBox: an obstacle on a cell, under or instead of a vegetable.
//
// Types: 0 and below are holes (not part of the board; -1 lets the refill look upward
// through it, -2 and -4 make the cell below a spawn point); 60..69 stones (68 -> 67 -> 66
// -> gone); 70..79 ice (77 -> 76 -> gone; 70 never holds a vegetable); 80..85 covers that
// hold their vegetable out of lines; 86 a chain; 87..99 covers whose vegetable can be part
// of a line but not its centre. Frames: "null.png" for types <= 0 or >= 100,
// "obstacle66_1.png" / "obstacle67_1.png" for 66 and 67, "obstacle<type>.png" otherwise.
#include <string>

#include "engine/core/math.h"
#include "engine/scene/sprite.h"

class ObstacleBox : public engine::Sprite {
 public:
  static constexpr int kTipEffTag = 100;

  static ObstacleBox* create(int type, int row, int col);
  static std::string frameNameForType(int type);

  bool initWithType(int type, int row, int col);
  bool init(int type, int row, int col);  // for create()
  void ReSetObstacleWithType(int type);
  void AddToolTipEff();
  engine::Rect getBoxRect() const;

  bool isHole() const { return m_type <= 0; }
  bool isStone() const { return m_type >= 60 && m_type <= 69; }
  bool isIce() const { return m_type >= 70 && m_type <= 79; }
  bool isChain() const { return m_type == 86; }

  int m_type = 0;
  int m_row = 0;
  int m_col = 0;
};
