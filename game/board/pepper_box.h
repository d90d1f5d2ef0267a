#pragma once
// PepperBox: a vegetable on the board (or an item piece placed as a booster).
//
// Piece code = 10 * kind + last digit. Kinds are 0..5. The last digit is the grade (1..6)
// for a vegetable; 7 marks a bomb booster of the kind, 8 a cross booster, and code 9 is the
// catalyst. Item pieces have grade 0 and never change grade. The sprite shows the atlas
// frame "pepper<code>.png".
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/sprite.h"
#include "game/board/board_types.h"

class PepperBox : public engine::Sprite {
 public:
  // Tag of the cell highlight child added by AddToolTipEff.
  static constexpr int kTipEffTag = 100;

  // A new piece with the frame of its code; null when the frame cannot be used. The caller
  // positions it and adds it to the board.
  static PepperBox* create(int code, int grade, int row, int col);
  // A copy with the same code, grade, row and column (the sprites that fly to a merge).
  static PepperBox* create(PepperBox* other);
  // A new grade-1 vegetable of a kind drawn from the level's weights.
  static PepperBox* createRandomBox(int row, int col);
  // The kind createRandomBox draws, from KernelGame::Probabity_type and the hundreds-digit
  // rules (one lrand48 value per call).
  static int randomKind();
  // The weight of a kind for the next random vegetable (0 while held back).
  static int kindWeight(int kind);

  bool initWithCode(int code, int grade, int row, int col);
  bool init(int code, int grade, int row, int col);  // for create()

  int kind() const { return m_code / 10; }
  bool isTools() const { return m_bombFlag || m_crossFlag || m_catalystFlag; }
  void SetPepperToToolsWithType(int code);
  void ResetPeppType_WithLevel(int grade);
  void AddToolTipEff();
  // Plays the queued path; returns its duration (0 and no action for an empty path).
  float move(std::function<void()> done = nullptr);
  engine::Rect getBoxRect() const;

  int m_row = 0;
  int m_col = 0;
  int m_code = 0;
  int m_grade = 0;
  bool m_bombFlag = false;
  bool m_crossFlag = false;
  bool m_catalystFlag = false;
  std::vector<BoardCell> m_path;  // queued fall steps, each (row step, column step)

 private:
  bool setFrameForCode(int code);
  void addGradeSixLook();
  void addGradeFiveLook();
};
