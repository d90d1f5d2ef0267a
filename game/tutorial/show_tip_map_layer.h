#pragma once
// ShowTipMapLayer: a tip demonstration board, a small panel laid over the game board that
// plays a scripted scene on a miniature board again and again until the player presses its
// play button.
//
// The board is made with a code, level × 10 + the guide's step digit: the code picks the
// caption "Game_txtMode<code>.png", the miniature map "GameMapTip<code>.tmx" and the scene.
// Code 180 (the thief level with no guide step) has a map and the thief's scene: the paw
// sweeps row 1, its vegetables of grade 2 or more vanish, the row markers move up a row, the
// vegetables above fall and new ones drop in. Any other code shows the panel, the character,
// the caption and the play button only.
//
// The pieces are ordinary vegetables and obstacles that are only shown, never played. They
// belong to the background (the panel); the two 10 × 10 tables only point at them. Every
// map and piece the loader adds carries a tag from 100 up, and every piece the scene adds a
// tag below 100: the reset every cycle removes the children tagged 0..199 and loads the map
// again, so the board looks as it did at the start (a map holds at most 99 objects). The
// frame, the caption, the character, the play button and the background carry no such tag.
//
// The play button calls KernelGame::menuTipPlayCallBack on kernelGame_delegate, which the
// board sets before it makes a tip board; a tip board's destructor clears the delegate, so a
// press after the board controller has gone does nothing.
#include <array>

#include "engine/core/math.h"
#include "engine/scene/sprite.h"

namespace engine {
class TMXTiledMap;
}

class KernelGame;
class PepperBox;
class ObstacleBox;

class ShowTipMapLayer : public engine::Sprite {
 public:
  static constexpr int kGrid = 10;  // the miniature board's bound, rows and columns
  static constexpr int kFirstLoaderTag = 100;
  static constexpr int kLastResetTag = 199;
  static constexpr float kCycleSeconds = 3.0f;  // the scene plays, waits, resets

  static ShowTipMapLayer* create(int code);
  bool initWithCode(int code);

  void initMapWithMode(int code);
  engine::Vec2 getPoint(int row, int col) const;
  bool isEmptyBoxOrCrossBoder(int row, int col) const;
  void initMapFrame();
  void showActionMode180();
  void menuPlayCallBack(engine::Ref* sender);

  // The reset that ends every cycle: the scene's and the loader's pieces go, the map comes back.
  void resetTipBoard();

  static KernelGame* kernelGame_delegate;

  // The miniature board's vegetable / obstacle on a cell (null outside the grid).
  PepperBox* tipPepper(int row, int col) const;
  ObstacleBox* tipObstacle(int row, int col) const;
  int code() const { return m_code; }

  engine::TMXTiledMap* m_tipMap = nullptr;
  std::array<PepperBox*, kGrid * kGrid> m_tipPeppers{};
  std::array<ObstacleBox*, kGrid * kGrid> m_tipObstacles{};
  engine::Sprite* m_tipBackground = nullptr;
  const int m_tipRows = kGrid;
  const int m_tipCols = kGrid;
  int m_nextTag = kFirstLoaderTag;

  ~ShowTipMapLayer() override;
  bool init(int code) { return initWithCode(code); }  // for create()

 private:
  static int slot(int row, int col) { return row * kGrid + col; }
  bool inGrid(int row, int col) const {
    return row >= 0 && row < m_tipRows && col >= 0 && col < m_tipCols;
  }
  void clearSlots();
  int m_code = 0;
  bool m_hasMap = false;
  bool m_missingLogged = false;
  // The delegate this board was made for: a board made later for another controller keeps
  // its own when this one goes.
  KernelGame* m_delegateAtCreation = nullptr;
};
