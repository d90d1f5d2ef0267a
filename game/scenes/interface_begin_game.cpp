#include "game/scenes/interface_begin_game.h"

#include <string>

#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "game/scenes/swallow_layer.h"

namespace {
const char* kTag = "level start";
}  // namespace

InterFaceBeginGame* InterFaceBeginGame::create(int level) {
  return engine::makeAutoreleased<InterFaceBeginGame>(level);
}

bool InterFaceBeginGame::init(int level) {
  if (!engine::Layer::init()) return false;
  m_level = level;
  SwallowLayer* backdrop = SwallowLayer::create();
  if (!backdrop) return false;
  addChild(backdrop);
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  engine::Sprite* panel = engine::Sprite::create("btn/BG01.png");
  panel->setPosition(win.width / 2, win.height / 2);
  addChild(panel);
  const engine::Size size = panel->getContentSize();
  engine::Label* title =
      engine::Label::createWithBMFont("btn_font/level.fnt", "Level " + std::to_string(level));
  title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  title->setPosition(size.width / 2, size.height * 0.72f);
  panel->addChild(title);
  m_playButton = engine::Button::create("play_01X.png", "play_02X.png");
  m_playButton->setPosition(size.width / 2, size.height * 0.25f);
  m_playButton->addClickEventListener([this](engine::Ref*) { menuPlayCallback(); });
  panel->addChild(m_playButton);
  engine::Button* close = engine::Button::create("btn/cancel01.png");
  close->setPosition(size.width - 40, size.height - 40);
  close->addClickEventListener([this](engine::Ref*) { menuCloseCallback(); });
  panel->addChild(close);
  return true;
}

void InterFaceBeginGame::menuPlayCallback() {
  if (m_starting) return;
  m_starting = true;
  AudioSystem::PlaySound_BtnClick();
  settings::write(settings::kCarLevel, m_level);
  if (!flow::enterLevel(m_level)) {
    SPROUT_LOGW(kTag, "level %d cannot be started; the dialog stays", m_level);
    m_starting = false;
  }
}

void InterFaceBeginGame::menuCloseCallback() {
  if (m_starting) return;
  AudioSystem::PlaySound_BtnClick();
  removeFromParent();
}
