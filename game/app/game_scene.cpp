/*
 * Builds the screen a level is played on: background, win mask, settings bar and board.
 * KernelGame::curr_Level must be set beforehand, because the constructor looks up that level and
 * copies its entry over KernelGame's statics, keeping the old values. init then builds the nodes,
 * or puts the old values back through restoreLevelStatics when the level cannot start. The static
 * mySelf lets MasjingAction reach the live scene at the win, and m_menuEnabled turns the menu
 * callbacks off once the player is leaving or has won.
 */
#include "game/app/game_scene.h"

#include <cstdlib>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/board/board_art.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"

namespace {
const char* kTag = "game";

// How far each button of the settings bar rises when the bar opens.
constexpr float kMusicRise = 105, kSoundRise = 210, kHelpRise = 315, kExitRise = 420;

// Null is accepted, so callers can pass slots that may be empty.
void fadeOut(engine::Node* node, float seconds) {
  if (node) node->runAction(engine::FadeOut::create(seconds));
}
}  // namespace

GameScene* GameScene::mySelf = nullptr;
int GameScene::m_tool_index = -1;

GameScene::GameScene() {
  m_startPoint = engine::Vec2(0, 0);
  m_selectedCell = engine::Vec2(-1, -1);
  m_targetCell = engine::Vec2(-1, -1);
  // Taken before copyToKernelStatics writes over the same statics. The values are matched by
  // position, so their order must follow the fields of LevelStatics; the empty braces zero the
  // stars, which the loop then fills.
  m_before = LevelStatics{
      KernelGame::Target_Type,    KernelGame::Game_Moves,     KernelGame::CollectTarget_num,
      KernelGame::FormTarget_num, KernelGame::Probabity_type, KernelGame::MycollectTag,
      KernelGame::FormTargetTag,  KernelGame::Witch_show,     {}};
  for (int i = 0; i < 3; ++i) m_before.stars[i] = KernelGame::Star_Score[i];
  // Kept so that a scene that fails to start can hand mySelf back to the one before it.
  m_previousSelf = mySelf;
  if (CheckPointScene* entry = CheckPointScene::getLevel(KernelGame::curr_Level)) {
    entry->copyToKernelStatics();
    m_entryFound = true;
  }
  mySelf = this;
}

// Undoes the constructor's changes, so a game scene that is still showing keeps its own targets,
// moves and star scores. Once mySelf has been handed back, the destructor of the failed scene no
// longer matches it and leaves both mySelf and m_tool_index alone.
void GameScene::restoreLevelStatics() {
  KernelGame::Target_Type = m_before.targetType;
  KernelGame::Game_Moves = m_before.moves;
  KernelGame::CollectTarget_num = m_before.collectNum;
  KernelGame::FormTarget_num = m_before.formNum;
  KernelGame::Probabity_type = m_before.weights;
  KernelGame::MycollectTag = m_before.collect;
  KernelGame::FormTargetTag = m_before.shapes;
  KernelGame::Witch_show = m_before.witch;
  for (int i = 0; i < 3; ++i) KernelGame::Star_Score[i] = m_before.stars[i];
  if (mySelf == this) mySelf = m_previousSelf;
}

GameScene::~GameScene() {
  // A newer game scene may already be live when this one is destroyed; it keeps its own.
  if (mySelf == this) {
    // Set to null rather than to m_previousSelf, since that scene may have been destroyed by now.
    mySelf = nullptr;
    m_tool_index = -1;
  }
}

engine::Scene* GameScene::createScene() {
  GameScene* layer = GameScene::create();
  // Checked before the Scene is made, so a level that cannot start gives the caller null, not an
  // empty scene.
  if (!layer) return nullptr;
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(layer);
  return scene;
}

GameScene* GameScene::create() { return engine::makeAutoreleased<GameScene>(); }

bool GameScene::init() {
  // 1.
  if (!engine::Layer::init()) return false;
  if (!m_entryFound) {
    SPROUT_LOGE(kTag, "%s has no usable entry for level %d; the level does not start",
                CheckPointScene::kCatalogueFile, KernelGame::curr_Level);
    restoreLevelStatics();
    return false;
  }
  // 2.
  SDKUtil::addUserEvent("start_level", std::to_string(KernelGame::curr_Level));
  // 3.
  m_dragArmed = true;
  m_menuEnabled = true;
  // Made by menuSettingCallBack when the bar is first opened.
  m_dimLayer = nullptr;
  // 4. the board's random generator: seeded from the platform clock (its seconds now, or
  // the seed a tool gave it), so a test or a tool that sets the clock gets a repeatable board
  srand48(static_cast<long>(engine::Clock::get().seedTime()));
  // 5.
  AudioSystem::PlayMusic_Game();

  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  // 6. background by level group of twenty
  m_background = engine::Sprite::create(
      board_art::format("bg/Gmae_Bg%d.jpg", backgroundNumber(KernelGame::curr_Level)));
  m_background->setPosition(vs.width / 2, vs.height / 2);
  // Only the width is stretched, by 1.2 for a visible width of 960; the design resolution fixes
  // the height.
  m_background->setScaleX(vs.width / 800.f);
  addChild(m_background);
  // 7. the mask that darkens the scene at the win
  m_mask = engine::Sprite::create("bg/mengban1_1.png");
  m_mask->setPosition(m_background->getPosition());
  m_mask->setScale(2.0f);
  // Invisible until MasjingAction fades it in.
  m_mask->setOpacity(0);
  addChild(m_mask, kZMask);
  // 8.
  m_settingBar = engine::Sprite::create("Game_SettingBar.png");
  // Anchored at the middle of its bottom edge, so the bar grows upwards from its foot when scaled.
  m_settingBar->setAnchorPoint(engine::Vec2(0.5f, 0.f));
  m_settingBar->setPosition(vs.width - 100, 45);
  // The closed size, which menuSettingCallBack also returns to.
  m_settingBar->setScale(0.1f);
  addChild(m_settingBar, kZSettingBar);
  // 9. the settings button and its bar of four
  const engine::Vec2 home(vs.width - 100, 75);
  m_settingItem = engine::MenuItemImage::create("Game_Setting.png", "Game_Setting.png",
                                                [this](engine::Ref* s) { menuSettingCallBack(s); });
  m_musicItem = engine::MenuItemImage::create(
      "music01.png", "music02.png", [this](engine::Ref* s) { menuMusicControlCallBack(s); });
  m_soundItem = engine::MenuItemImage::create(
      "sound1.png", "sound2.png", [this](engine::Ref* s) { menuSoundControlCallback(s); });
  m_helpItem = engine::MenuItemImage::create("Game_help.png", "Game_help.png",
                                             [this](engine::Ref* s) { menuFacebookCallback(s); });
  m_exitItem = engine::MenuItemImage::create("Game_exit.png", "Game_exit.png",
                                             [this](engine::Ref* s) { menuExitCallback(s); });
  for (engine::MenuItemImage* item :
       {m_settingItem, m_musicItem, m_soundItem, m_helpItem, m_exitItem})
    item->setPosition(home);
  m_musicItem->setScale(0.1f);
  m_soundItem->setScale(0.1f);
  m_helpItem->setScale(0.1f);
  engine::Menu* settingMenu = engine::Menu::create({m_settingItem});
  // With the menu at the origin, item positions are plain layer coordinates.
  settingMenu->setPosition(0, 0);
  addChild(settingMenu, kZSettingMenu);
  engine::Menu* barMenu = engine::Menu::create({m_musicItem, m_soundItem, m_helpItem, m_exitItem});
  barMenu->setPosition(0, 0);
  addChild(barMenu, kZSettingBar);
  // 10. the switches as the player left them
  m_settingOpen = false;
  m_soundOn = settings::read(settings::kSound);
  m_musicOn = settings::read(settings::kMusic);
  // Needs both the flags just read and the items made in step 9, which it uses without a null
  // check.
  updateSwitchImages();
  // 11. the board
  m_kernel = KernelGame::create();
  // Children are already attached here and go with the layer, but the KernelGame statics outlive
  // it and have to be restored by hand.
  if (!m_kernel) {
    SPROUT_LOGE(kTag, "level %d: the board cannot be built; the level does not start",
                KernelGame::curr_Level);
    restoreLevelStatics();
    return false;
  }
  m_kernel->setPosition(0, 0);
  addChild(m_kernel, kZBoard);
  if (m_kernel->validationBoxs()) m_kernel->ReSetPeppers();
  // 12. touches for the board
  auto* touches = engine::EventListenerTouchOneByOne::create();
  touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
  touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t); };
  touches->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
  // The callbacks hold a plain pointer to this layer, so the listener is registered against the
  // layer and must not outlive it.
  engine::Director::getInstance()->getEventDispatcher()->addListener(touches, this);
  // 13.
  KernelGame::ControlTouch = true;
  return true;
}

void GameScene::updateSwitchImages() {
  // The off state shows the alternate picture, and the pressed picture is the other one.
  m_musicItem->setNormalImage(m_musicOn ? "music01.png" : "music02.png");
  m_musicItem->setSelectedImage(m_musicOn ? "music02.png" : "music01.png");
  m_soundItem->setNormalImage(m_soundOn ? "sound1.png" : "sound2.png");
  m_soundItem->setSelectedImage(m_soundOn ? "sound2.png" : "sound1.png");
}

void GameScene::menuSettingCallBack(engine::Ref*) {
  if (!m_menuEnabled) return;
  AudioSystem::PlaySound_BtnClick();
  // In the same order as the items below. From the home height of 75 the music button rises to 180
  // and the exit button to 495; closing applies the opposite moves, which bring them back to 75.
  const float rises[4] = {kMusicRise, kSoundRise, kHelpRise, kExitRise};
  engine::Node* items[4] = {m_musicItem, m_soundItem, m_helpItem, m_exitItem};
  if (!m_settingOpen) {
    m_settingBar->runAction(engine::ScaleTo::create(0.2f, 1.0f));
    for (int i = 0; i < 4; ++i)
      if (items[i])
        items[i]->runAction(
            engine::Spawn::create({engine::ScaleTo::create(0.2f, 1.0f),
                                   engine::MoveBy::create(0.2f, engine::Vec2(0, rises[i]))}));
    // Created once and afterwards only shown or hidden, so opening the bar again adds no further
    // layer.
    if (!m_dimLayer) {
      m_dimLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 180));
      addChild(m_dimLayer, kZDimLayer);
    }
    m_dimLayer->setVisible(true);
    SDKUtil::addUserEvent("native", "visible");
  } else {
    m_settingBar->runAction(engine::ScaleTo::create(0.2f, 0.1f));
    for (int i = 0; i < 4; ++i)
      if (items[i])
        items[i]->runAction(
            engine::Spawn::create({engine::ScaleTo::create(0.2f, 0.1f),
                                   engine::MoveBy::create(0.2f, engine::Vec2(0, -rises[i]))}));
    if (m_dimLayer) m_dimLayer->setVisible(false);
    SDKUtil::addUserEvent("native", "gone");
  }
  // Flipped last, because the branches above choose by the state before the press.
  m_settingOpen = !m_settingOpen;
}

void GameScene::menuMusicControlCallBack(engine::Ref*) {
  if (!m_menuEnabled) return;
  AudioSystem::PlaySound_BtnClick();
  m_musicOn = !m_musicOn;
  updateSwitchImages();
  AudioSystem::music = m_musicOn;
  // Called after the flag has changed, so it sees the new setting whichever way the switch went.
  AudioSystem::PlayMusic_Game();
  settings::write(settings::kMusic, m_musicOn);
}

void GameScene::menuSoundControlCallback(engine::Ref*) {
  if (!m_menuEnabled) return;
  // The click is requested before the switch changes, so it falls under the old setting.
  AudioSystem::PlaySound_BtnClick();
  m_soundOn = !m_soundOn;
  updateSwitchImages();
  AudioSystem::sound = m_soundOn;
  // init reads this key again when the next level is opened, so the choice carries over.
  settings::write(settings::kSound, m_soundOn);
}

void GameScene::menuFacebookCallback(engine::Ref*) {
  if (!m_menuEnabled) return;
  AudioSystem::PlaySound_BtnClick();
  flow::openHelp(this, flow::place::kHelpInGame);
}

void GameScene::menuExitCallback(engine::Ref*) {
  if (!m_menuEnabled) return;
  AudioSystem::PlaySound_BtnClick();
  flow::goToHub();
  // Further presses do nothing while this scene is still up.
  m_menuEnabled = false;
  SDKUtil::addUserEvent("native", "gone");
}

// Static, so the win can be announced without a pointer to the scene; with no live game scene it
// does nothing. The mask fades in while the controls fade out, and the board's move reward
// follows.
void GameScene::MasjingAction() {
  GameScene* self = mySelf;
  if (!self) return;
  self->m_mask->runAction(engine::FadeIn::create(2.0f));
  for (engine::Node* n :
       {static_cast<engine::Node*>(self->m_settingItem),
        static_cast<engine::Node*>(self->m_musicItem),
        static_cast<engine::Node*>(self->m_soundItem), static_cast<engine::Node*>(self->m_helpItem),
        static_cast<engine::Node*>(self->m_exitItem)})
    fadeOut(n, 2.0f);
  fadeOut(self->m_settingBar, 2.0f);
  // The fading buttons remain in their menus, so the flag is what stops them from reacting.
  self->m_menuEnabled = false;
  // With the bar closed the dim layer is either hidden or was never made, so there is nothing to
  // fade.
  if (self->m_settingOpen) {
    fadeOut(self->m_dimLayer, 2.0f);
    SDKUtil::addUserEvent("native", "gone");
  }
  if (KernelGame* k = self->m_kernel) {
    // Each of the four tools has a node, a label and a background, faded together; the node array
    // is static, while the other two belong to this board.
    for (int i = 0; i < 4; ++i) {
      fadeOut(KernelGame::tools_Arr[i], 2.0f);
      fadeOut(k->m_toolLabels[i], 2.0f);
      fadeOut(k->m_toolBgs[i], 2.0f);
    }
  }
  // The delay equals the 2 s of the fades, so the reward starts once the controls are gone. The
  // board is tested again when the call fires.
  self->runAction(
      engine::Sequence::create({engine::DelayTime::create(2.0f), engine::CallFunc::create([self]() {
                                  if (self->m_kernel) self->m_kernel->ShowGameWin_MoveReward();
                                })}));
}
