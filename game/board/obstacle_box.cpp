/*
 * Makes the sprite for one obstacle cell; creation and later type changes share one mapping from
 * type to frame name, which keeps the picture and the stored type in step.
 */
#include "game/board/obstacle_box.h"

#include "game/board/board_art.h"

std::string ObstacleBox::frameNameForType(int type) {
  if (type <= 0 || type >= 100) return "null.png";
  if (type == 66 || type == 67) return board_art::format("obstacle%d_%d.png", type, 1);
  return board_art::format("obstacle%d.png", type);
}

ObstacleBox* ObstacleBox::create(int type, int row, int col) {
  return engine::makeAutoreleased<ObstacleBox>(type, row, col);
}

bool ObstacleBox::init(int type, int row, int col) { return initWithType(type, row, col); }

bool ObstacleBox::initWithType(int type, int row, int col) {
  // The fields are set only after the frame is accepted, so a failed init leaves type 0.
  if (!initWithSpriteFrameName(frameNameForType(type))) return false;
  m_type = type;
  m_row = row;
  m_col = col;
  return true;
}

void ObstacleBox::ReSetObstacleWithType(int type) {
  m_type = type;
  setSpriteFrame(frameNameForType(type));
}

void ObstacleBox::AddToolTipEff() { board_art::addCellHighlight(this, kTipEffTag); }

engine::Rect ObstacleBox::getBoxRect() const {
  const engine::Vec2 p = getPosition();
  // Centred on the position: at (100, 100) it spans 61 to 139 on both axes.
  return engine::Rect(p.x - 39, p.y - 39, 78, 78);
}
