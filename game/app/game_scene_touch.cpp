// The game scene's touch handlers: selecting a vegetable, dragging it towards a neighbour
// to start a swap, and selecting and using the items of the bar. The board rules they hand
// over to live in KernelGame (swapping and items).
#include "engine/runtime/events.h"
#include "game/app/game_scene.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"

bool GameScene::onTouchBegan(engine::Touch* touch) {
  AudioSystem::PlaySound_BtnClick();
  if (!KernelGame::ControlTouch) return false;
  if (m_settingOpen) {
    menuSettingCallBack(nullptr);
    return false;
  }
  return false;
}

void GameScene::onTouchMoved(engine::Touch* touch) {}

void GameScene::onTouchEnded(engine::Touch* touch) {}
