#include "game/scenes/inter_face_layer.h"

#include <algorithm>
#include <cstdio>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/life_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "game/scenes/inter_face_scene.h"
#include "game/scenes/swallow_layer.h"
// Today's reward flag lives in the daily reward system once it is part of the game; until
// then the flag is read from the store, where that system keeps it.
#if __has_include("game/progress/daily_reward_system.h")
#include "game/progress/daily_reward_system.h"
#define SPROUT_HAVE_DAILY_REWARD 1
#endif

namespace {
const char* kTag = "hub";
const char* kFont = "btn_font/lifeAndGold.fnt";
const char* kMark = "xingdianfdsfs.png";
const char* kRefreshKey = "InterFaceLayer::updata";

// Star totals that unlock the star reward tiers 1..10.
constexpr int kStarTiers[10] = {6, 20, 50, 90, 135, 180, 225, 260, 315, 360};

// A label in a panel stands between the panel's icon and its "+": a longer text (the
// three-digit minutes of the two-hour mode, a large gold amount) is narrowed to that room
// rather than running over them.
void setFitted(engine::Label* label, const std::string& text, float room) {
  label->setString(text);
  const float width = label->getContentSize().width;
  label->setScale(room > 0 && width > room ? room / width : 1.0f);
}

// The room a label centred at x has between an icon centred at 0 and a button at plusX.
float roomBetween(const engine::Node* icon, const engine::Node* plus, float x) {
  constexpr float kMargin = 2;
  const float left = x - icon->getContentSize().width / 2;
  const float right = plus->getPositionX() - plus->getContentSize().width / 2 - x;
  return 2 * (std::min(left, right) - kMargin);
}

std::string clockText(int seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
  return buf;
}
}  // namespace

InterFaceLayer* InterFaceLayer::create() { return engine::makeAutoreleased<InterFaceLayer>(); }

InterFaceLayer::~InterFaceLayer() {
  if (InterFaceScene::myInterFaceLayer == this) InterFaceScene::myInterFaceLayer = nullptr;
}

bool InterFaceLayer::todayRewardTaken() {
#ifdef SPROUT_HAVE_DAILY_REWARD
  return DailyRewardSystem::getInstance()->getTodayReward;
#else
  return settings::read(settings::kGetTodayReward);
#endif
}

int InterFaceLayer::starTierThreshold(int tier) {
  if (tier < 1 || tier > 10) return -1;
  return kStarTiers[tier - 1];
}

bool InterFaceLayer::starRewardReady() {
  // A broken tier number is read as the nearest tier, as the star rewards read it.
  const int stored = settings::read(settings::kLingquXingxingJige);
  const int tier = std::clamp(stored, 1, 10);
  if (tier != stored)
    SPROUT_LOGW(kTag, "\"lingquxingxignjige\" is %d, outside 1..10; read as %d", stored, tier);
  const int threshold = starTierThreshold(tier);
  // After the last tier the key stays at 10: a claimed tier is nothing to show any more.
  if (settings::read(settings::isReceiveStarReward(tier - 1))) return false;
  return settings::read(settings::kStar) >= threshold;
}

std::string InterFaceLayer::lifeText() {
  LifeSystem* lives = LifeSystem::getInstance();
  if (!lives->istimeone) return "&";
  return std::to_string(settings::read(settings::kLifeNoDefault));
}

std::string InterFaceLayer::timerText() {
  LifeSystem* lives = LifeSystem::getInstance();
  const int t = lives->timenow;
  if (lives->istimeone) return t == 0 ? "F" : clockText(lives->recoverSeconds - t);
  return clockText(t == 0 ? 0 : lives->unlimitedSeconds - t);
}

engine::Button* InterFaceLayer::addButton(const std::string& normal, const std::string& pressed,
                                          const engine::Vec2& position, int z,
                                          void (InterFaceLayer::*onTap)()) {
  engine::Button* button = engine::Button::create(normal, pressed);
  button->setPosition(position);
  button->addClickEventListener([this, onTap](engine::Ref*) {
    AudioSystem::PlaySound_BtnClick();
    (this->*onTap)();
  });
  addChild(button, z);
  return button;
}

bool InterFaceLayer::init() {
  if (!engine::Layer::init()) return false;
  buildBar();
  buildSettingsPanel();
  // Initial texts: the lives as stored (5 when never written), the timer and gold as the
  // refresh shows them.
  LifeSystem* lives = LifeSystem::getInstance();
  setFitted(m_lifeLabel,
            lives->istimeone ? std::to_string(settings::read(settings::kLife)) : "&", m_lifeRoom);
  setFitted(m_timerLabel, timerText(), m_timerRoom);
  setFitted(m_goldLabel, std::to_string(GoldPropSystem::getInstance()->goldNumber), m_goldRoom);
  // A video worth gold, if the Java side has one.
  SDKUtil::getInstance()->hasVideo(this, &InterFaceLayer::hasVideo);
  SDKApi::hasRewardEvent(Video_Coin);
  schedule([this](float dt) { updata(dt); }, kRefreshSeconds, kRefreshKey);
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
    if (key == engine::KeyCode::Back) onBackKey();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      keys, this);
  return true;
}

void InterFaceLayer::buildBar() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const float w = win.width, h = win.height;
  auto halfWidth = [](engine::Node* n) { return n->getContentSize().width / 2; };

  // Star rewards, left.
  engine::Button* star = addButton("btn/star.png", "", {0, 1100}, 0, &InterFaceLayer::onStar);
  star->setPositionX(halfWidth(star) + 25);
  m_starMark = engine::Sprite::create(kMark);
  m_starMark->setScale(1.43f);
  m_starMark->setPosition(star->getContentSize().width - 35, star->getContentSize().height - 75);
  star->addChild(m_starMark, 1);
  m_starMark->setVisible(starRewardReady());

  // The one-time pack, until it has been bought.
  if (!settings::read(settings::kFirstBuySuperSell)) {
    engine::Button* pack = addButton("superl_mapbtn.png", "", {0, 960}, 0, &InterFaceLayer::onPack);
    pack->setPositionX(halfWidth(pack) + 5);
    pack->setScale(0.84f);
    pack->setTag(kTagPackButton);
  }

  // Lives, top left: the heart with the count on it, the timer, "+".
  engine::Button* livesPanel =
      addButton("btn/wkBG.png", "", {150, h - 50}, 0, &InterFaceLayer::onLives);
  engine::Sprite* heart = engine::Sprite::create("btn/life.png");
  heart->setPosition(0, 28);
  livesPanel->addChild(heart, 1);
  engine::Sprite* addLife = engine::Sprite::create("btn/add.png");
  addLife->setPosition(170, 28);
  livesPanel->addChild(addLife, 1);
  m_lifeLabel = engine::Label::createWithBMFont(kFont, "");
  m_lifeLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_lifeLabel->setPosition(heart->getContentSize().width / 2, heart->getContentSize().height / 2);
  heart->addChild(m_lifeLabel);
  // Ten lives (after the ten-lives purchase) is two digits: narrowed to the room of about one
  // and a half, so the heart still shows around the count (one digit keeps its size).
  m_lifeRoom = heart->getContentSize().width * 0.5f;
  m_timerLabel = engine::Label::createWithBMFont(kFont, "");
  m_timerLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_timerLabel->setPosition(90, livesPanel->getContentSize().height / 2);
  livesPanel->addChild(m_timerLabel, 1);
  m_timerRoom = roomBetween(heart, addLife, m_timerLabel->getPositionX());

  // Gold, top right.
  engine::Button* goldPanel =
      addButton("btn/wkBG.png", "", {w - 150, h - 50}, 0, &InterFaceLayer::onGold);
  engine::Sprite* coin = engine::Sprite::create("btn/jinbi.png");
  coin->setPosition(0, 28);
  goldPanel->addChild(coin, 1);
  engine::Sprite* addGold = engine::Sprite::create("btn/add.png");
  addGold->setPosition(160, 28);
  goldPanel->addChild(addGold, 1);
  m_goldLabel = engine::Label::createWithBMFont(kFont, "");
  m_goldLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_goldLabel->setPosition(90, goldPanel->getContentSize().height / 2);
  goldPanel->addChild(m_goldLabel, 1);
  m_goldRoom = roomBetween(coin, addGold, m_goldLabel->getPositionX());

  // Shop, daily reward and backpack, right.
  engine::Button* shop = addButton("shop.png", "", {0, 1150}, 0, &InterFaceLayer::onShop);
  shop->setPositionX(w - halfWidth(shop));
  engine::Button* daily = addButton("Daily_reward.png", "", {0, 850}, 0, &InterFaceLayer::onDaily);
  daily->setPositionX(w - halfWidth(daily));
  m_dailyMark = engine::Sprite::create(kMark);
  m_dailyMark->setPosition(daily->getContentSize().width - 20, daily->getContentSize().height - 20);
  daily->addChild(m_dailyMark, 1);
  m_dailyMark->setVisible(!todayRewardTaken());
  engine::Button* backpack =
      addButton("myBackPack.png", "", {0, 1000}, 0, &InterFaceLayer::MyBackPackClick);
  backpack->setPositionX(w - halfWidth(backpack));
  m_backPackMark = engine::Sprite::create(kMark);
  m_backPackMark->setPosition(backpack->getContentSize().width - 20,
                              backpack->getContentSize().height - 20);
  backpack->addChild(m_backPackMark, 1);
  m_backPackMark->setVisible(false);
}

void InterFaceLayer::buildSettingsPanel() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  // The three panel buttons wait under the settings button, which is drawn over them.
  m_helpButton = addButton("Game_help.png", "", {0, 70}, kZSettings, &InterFaceLayer::onHelp);
  m_musicButton =
      addButton("music01.png", "music02.png", {0, 70}, kZSettings, &InterFaceLayer::onMusic);
  m_soundButton =
      addButton("sound1.png", "sound2.png", {0, 70}, kZSettings, &InterFaceLayer::onSound);
  engine::Button* settingsButton =
      addButton("Game_Setting.png", "", {0, 70}, kZSettings, &InterFaceLayer::onSettings);
  const float x = win.width - settingsButton->getContentSize().width / 2;
  for (engine::Button* b : {m_helpButton, m_musicButton, m_soundButton, settingsButton})
    b->setPositionX(x);
  for (engine::Button* b : {m_helpButton, m_musicButton, m_soundButton}) b->setTouchEnabled(false);
  m_musicOn = settings::read(settings::kMusic);
  m_soundOn = settings::read(settings::kSound);
  updateSwitchPictures();
  m_settingsOpen = false;
  // The dim panel behind the open panel; a tap on it closes the panel.
  m_dimPanel = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), win.width, win.height);
  m_dimPanel->setOpacity(100);
  m_dimPanel->setVisible(false);
  addChild(m_dimPanel, kZDimPanel);
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch*, engine::Event*) { return m_settingsOpen; };
  listener->claimsAt = [this](const engine::Vec2&) { return m_settingsOpen; };
  listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { setSettingsOpen(false); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, m_dimPanel);
}

void InterFaceLayer::updateSwitchPictures() {
  // The picture shown is the state the switch is in; pressing shows the other one.
  m_musicButton->loadTextures(m_musicOn ? "music01.png" : "music02.png",
                              m_musicOn ? "music02.png" : "music01.png");
  m_soundButton->loadTextures(m_soundOn ? "sound1.png" : "sound2.png",
                              m_soundOn ? "sound2.png" : "sound1.png");
}

void InterFaceLayer::updata(float) {
  setFitted(m_lifeLabel, lifeText(), m_lifeRoom);
  setFitted(m_timerLabel, timerText(), m_timerRoom);
  setFitted(m_goldLabel, std::to_string(GoldPropSystem::getInstance()->goldNumber), m_goldRoom);
}

void InterFaceLayer::showBackPackMark() {
  if (m_backPackMark) m_backPackMark->setVisible(true);
}

// ---- Taps --------------------------------------------------------------------------------
namespace {
// A dialog of the bar opens once: a second tap while it is open (or a tap on a button below
// a dialog that does not cover it) opens no second one.
bool alreadyOpen(engine::Node* parent, const flow::Place& where) {
  return where.tag != flow::kNoTag && parent->getChildByTag(where.tag) != nullptr;
}
}  // namespace

void InterFaceLayer::onStar() {
  removeChildByTag(flow::tag::kShop);
  m_starMark->setVisible(false);
  if (alreadyOpen(this, flow::place::kStarRewards)) return;
  flow::openStarRewards(this, flow::place::kStarRewards);
}

void InterFaceLayer::onPack() {
  if (alreadyOpen(this, flow::place::kOneTimePack)) return;
  flow::openOneTimePack(this, flow::place::kOneTimePack);
}

void InterFaceLayer::onLives() {
  if (alreadyOpen(this, flow::place::kLives)) return;
  flow::openLives(this, flow::place::kLives);
}

void InterFaceLayer::onGold() {
  if (alreadyOpen(this, flow::place::kShop)) return;
  flow::openShop(this, flow::ShopPage::Gold, flow::place::kShop);
}

void InterFaceLayer::onShop() {
  if (alreadyOpen(this, flow::place::kShop)) return;
  flow::openShop(this, flow::ShopPage::Combination, flow::place::kShop);
}

void InterFaceLayer::onDaily() {
  m_dailyMark->setVisible(false);
  if (alreadyOpen(this, flow::place::kDailyReward)) return;
  flow::openDailyReward(this, flow::place::kDailyReward);
}

void InterFaceLayer::MyBackPackClick() {
  m_backPackMark->setVisible(false);
  if (alreadyOpen(this, flow::place::kBackpack)) return;
  flow::openBackpack(this, flow::place::kBackpack);
}

void InterFaceLayer::onHelp() {
  if (alreadyOpen(this, flow::place::kHelp)) return;
  flow::openHelp(this, flow::place::kHelp);
}

void InterFaceLayer::onSettings() { setSettingsOpen(!m_settingsOpen); }

void InterFaceLayer::setSettingsOpen(bool open) {
  if (open == m_settingsOpen) return;
  m_settingsOpen = open;
  const float sign = open ? 1.f : -1.f;
  m_helpButton->runAction(
      engine::MoveBy::create(kPanelSlideSeconds, engine::Vec2(0, sign * kHelpRise)));
  m_musicButton->runAction(
      engine::MoveBy::create(kPanelSlideSeconds, engine::Vec2(0, sign * kMusicRise)));
  m_soundButton->runAction(
      engine::MoveBy::create(kPanelSlideSeconds, engine::Vec2(0, sign * kSoundRise)));
  for (engine::Button* b : {m_helpButton, m_musicButton, m_soundButton}) b->setTouchEnabled(open);
  SDKUtil::addUserEvent("native", open ? "visible" : "gone");
  m_dimPanel->setVisible(open);
}

void InterFaceLayer::onMusic() {
  m_musicOn = !m_musicOn;
  updateSwitchPictures();
  AudioSystem::music = m_musicOn;
  settings::write(settings::kMusic, m_musicOn);
  AudioSystem::PlayMusic_Level();
}

void InterFaceLayer::onSound() {
  m_soundOn = !m_soundOn;
  updateSwitchPictures();
  AudioSystem::sound = m_soundOn;
  settings::write(settings::kSound, m_soundOn);
}

// ---- The rewarded-video coin bonus -------------------------------------------------------
void InterFaceLayer::hasVideo(int code) {
  if (code != 1) return;
  if (getChildByTag(kTagVideoButton)) return;  // the Java side said so twice: one button
  engine::Node* holder = engine::Node::create();
  engine::Button* button = engine::Button::create("btn_role01.png");
  button->setScale(1.25f);
  button->addClickEventListener([this](engine::Ref*) {
    AudioSystem::PlaySound_BtnClick();
    onVideoButton();
  });
  holder->addChild(button);
  engine::Sprite* glow = engine::Sprite::create("btn_font/WHT_videoguang.png");
  glow->setScale(0.45f);
  glow->setOpacity(150);
  glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.0f, 360)));
  holder->addChild(glow, -1);
  const float y = settings::read(settings::kFirstBuySuperSell) ? 960.f : 820.f;
  holder->setPosition(button->getContentSize().width / 2 + 20, y);
  holder->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::MoveBy::create(1.0f, engine::Vec2(0, 10)),
                                engine::MoveBy::create(1.0f, engine::Vec2(0, -10))})));
  addChild(holder, 0, kTagVideoButton);
}

void InterFaceLayer::onVideoButton() {
  if (m_videoRequested) return;  // one request per button
  m_videoRequested = true;
  if (engine::Node* holder = getChildByTag(kTagVideoButton)) holder->setVisible(false);
  SDKUtil::getInstance()->playVideo(this, &InterFaceLayer::videoResult, Video_Coin);
}

void InterFaceLayer::videoResult() {
  removeChildByTag(kTagVideoButton);
  AudioSystem::PlaySound_AddGold();
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  // The modal backdrop and the coin over it (beside it: its alpha would dim the coin).
  engine::Node* modal = engine::Node::create();
  addChild(modal, kZCoinReward);
  modal->addChild(SwallowLayer::create());
  engine::Sprite* coin = engine::Sprite::create("btn/jinbi.png");
  coin->setPosition(win.width / 2, win.height / 2);
  coin->setScale(0);
  modal->addChild(coin);
  coin->runAction(engine::Sequence::create(
      {engine::ScaleTo::create(0.3f, 1.2f),
       engine::Spawn::create(
           {engine::MoveTo::create(0.5f, engine::Vec2(win.width - 200, win.height - 50)),
            engine::ScaleTo::create(0.5f, 0.8f)}),
       engine::CallFunc::create([this, modal] { finishCoinReward(modal); })}));
}

void InterFaceLayer::finishCoinReward(engine::Node* modal) {
  modal->removeFromParent();
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  stock->goldNumber += kVideoGold;
  stock->SaveGoldPropSystemData();
  SDKUtil::addUserEvent("bonus", "coin_video_map, 1, 5");
}

// ---- Back --------------------------------------------------------------------------------
void InterFaceLayer::onBackKey() {
  if (engine::Scene* hub = InterFaceScene::myScene) {
    for (int tag : flow::kBackOrderOnHubScene) {
      if (engine::Node* dialog = hub->getChildByTag(tag)) {
        dialog->removeFromParent();
        return;
      }
    }
  }
  for (int tag : flow::kBackOrderOnBarLayer) {
    if (engine::Node* dialog = getChildByTag(tag)) {
      dialog->removeFromParent();
      return;
    }
  }
  // The calendar the map opened by itself has no tag, but Back closes it like the one the
  // daily button opens, instead of asking to leave the app over today's reward.
  if (engine::Node* calendar = getChildByName("DailyRewardLayer")) {
    calendar->removeFromParent();
    return;
  }
  if (m_settingsOpen) {
    setSettingsOpen(false);
    return;
  }
  SDKApi::addADmengEvent("EXIT");
}
