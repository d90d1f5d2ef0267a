// The game scene's touch handlers: selecting a vegetable, dragging it towards a neighbour
// to start a swap, and selecting and using the items of the bar. The board rules they hand
// over to live in KernelGame (swapping and items).
//
// A gesture goes: began on a vegetable (it is selected, wobbles, and the drag is armed) →
// moved past 15 units towards a neighbour (the swap starts, the drag is disarmed, touches
// lock until the board is at rest) → ended (the selection is released). Every handler does
// nothing while KernelGame::ControlTouch is false, except the click every touch plays.
#include <cstdlib>

#include "engine/action/actions.h"
#include "engine/runtime/events.h"
#include "game/app/game_scene.h"
#include "game/board/kernel_game.h"
#include "game/board/pepper_box.h"
#include "game/platform/audio_system.h"

namespace {
// Tag of the idle hint's wobble on a vegetable; a new touch stops it everywhere.
constexpr int kHintWobbleTag = 222;
// Past this many units (either way) the drag starts the swap.
constexpr int kDragThreshold = 15;

bool cellSet(const engine::Vec2& cell) { return cell.x >= 0 && cell.y >= 0; }

PepperBox* pepperAt(const engine::Vec2& cell) {
  if (!cellSet(cell)) return nullptr;
  return KernelGame::getPepperItem(static_cast<int>(cell.x), static_cast<int>(cell.y));
}

void settle(PepperBox* box) {
  box->stopAllActions();
  box->setScale(1.0f);
  box->setRotation(0.f);
}

// The selected vegetable rocks between +5 and -5 degrees while it swells to 1.3 and
// settles at 1.1.
void startSelectedWobble(PepperBox* box) {
  box->runAction(engine::RepeatForever::create(engine::Sequence::create(
      {engine::RotateTo::create(0.5f, 5.f), engine::RotateTo::create(0.5f, -5.f)})));
  box->runAction(engine::Sequence::create(
      {engine::ScaleTo::create(0.2f, 1.3f), engine::ScaleTo::create(0.2f, 1.1f)}));
}

void settleSoftly(PepperBox* box) {
  box->runAction(engine::Spawn::create(
      {engine::RotateTo::create(0.2f, 0.f), engine::ScaleTo::create(0.2f, 1.0f)}));
}
}  // namespace

bool GameScene::onTouchBegan(engine::Touch* touch) {
  AudioSystem::PlaySound_BtnClick();
  if (!KernelGame::ControlTouch) return false;
  if (m_settingOpen) {
    menuSettingCallBack(nullptr);
    return false;
  }
  if (m_tool_index != -1) return true;  // the ended event uses the selected item
  const engine::Vec2 p = touch->getLocation();
  m_startPoint = p;
  // The item bar comes first (the item rules): a touch that selects an item ends here.
  if (m_kernel && m_kernel->selectToolAt(p)) return false;

  // One vegetable is selected: the first, from row 0 and column 0, whose box holds the
  // touch (two boxes share their edges). Every other one settles back.
  bool found = false;
  for (int row = 0; row < KernelGame::Row_InMap; ++row) {
    for (int col = 0; col < KernelGame::Col_InMap; ++col) {
      PepperBox* box = KernelGame::getPepperItem(row, col);
      if (!box) continue;
      box->stopActionByTag(kHintWobbleTag);
      if (!found && box->getBoxRect().containsPoint(p)) {
        found = true;
        m_dragArmed = true;
        m_selectedCell = engine::Vec2(static_cast<float>(row), static_cast<float>(col));
        startSelectedWobble(box);
      } else {
        settleSoftly(box);
      }
    }
  }
  return true;
}

void GameScene::onTouchMoved(engine::Touch* touch) {
  if (!KernelGame::ControlTouch || !m_dragArmed || m_tool_index != -1 || !cellSet(m_selectedCell))
    return;
  PepperBox* selected = pepperAt(m_selectedCell);
  if (!selected || !m_kernel) return;
  const engine::Vec2 p = touch->getLocation();
  const int dx = static_cast<int>(p.x - m_startPoint.x);
  const int dy = static_cast<int>(p.y - m_startPoint.y);
  if (dx == 0) return;
  // The dominant offset picks the direction (ties go vertical). Below the threshold the
  // choice only names the partner; once past it, it follows the offset's sign.
  char direction;
  if (std::abs(dx) > std::abs(dy))
    direction = dx > 14 ? 'd' : 'a';
  else
    direction = dy > 15 ? 'w' : 's';
  PepperBox* partner = m_kernel->getBox2ByDirection(selected, direction);
  if (!partner) return;  // the edge, a hole or an empty cell: the drag stays armed
  m_targetCell =
      engine::Vec2(static_cast<float>(partner->m_row), static_cast<float>(partner->m_col));
  if (std::abs(dx) > kDragThreshold || std::abs(dy) > kDragThreshold) {
    m_dragArmed = false;
    settle(selected);
    m_kernel->SwapCenter(selected, partner);
  }
}

void GameScene::onTouchEnded(engine::Touch* touch) {
  if (!KernelGame::ControlTouch) return;
  if (m_tool_index != -1 && m_kernel) m_kernel->useToolAt(touch->getLocation());
  if (PepperBox* box = pepperAt(m_selectedCell)) settle(box);
  m_selectedCell = engine::Vec2(-1, -1);
  m_targetCell = engine::Vec2(-1, -1);
}
