/*
 * Supplies the level end dialogs with modal input, shared widgets and the payout of a watched coin
 * video. The free functions keep no state of their own, and decorations that could not be created
 * are left out. CoinVideoReward carries state between calls: start() marks the reward pending and
 * runs the coin on a modal layer, and finish(), reached from the coin's last step or from a
 * caller, pays it out once per start.
 */
#include "game/scenes/level_end_parts.h"

#include <utility>
#include <vector>

#include "engine/action/actions.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/armature.h"
#include "engine/scene/sprite.h"
#include "game/board/board_art.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"

namespace level_end {

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// In world space: the visible origin is included, so a node placed away from the world's origin
// has to subtract its own position.
engine::Vec2 visibleCentre() {
  const engine::Size vs = visibleSize();
  return engine::Director::getInstance()->getVisibleOrigin() +
         engine::Vec2(vs.width / 2, vs.height / 2);
}

bool initModal(engine::Layer* layer) {
  if (!layer) return false;
  engine::Director* director = engine::Director::getInstance();
  layer->setContentSize(director->getVisibleSize());
  layer->setPosition(director->getVisibleOrigin());
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  // Returning true claims the touch; only a claimed touch is swallowed, so false would let it
  // through to what lies below.
  listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  director->getEventDispatcher()->addListener(listener, layer);
  return true;
}

engine::LayerColor* addBackdrop(engine::Node* parent, unsigned char alpha, int z) {
  const engine::Size vs = visibleSize();
  engine::LayerColor* backdrop =
      engine::LayerColor::create(engine::Color4B(0, 0, 0, alpha), vs.width, vs.height);
  if (backdrop && parent) parent->addChild(backdrop, z);
  return backdrop;
}

void onBackKey(engine::Node* owner, std::function<void()> fn) {
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [fn = std::move(fn)](engine::KeyCode code, engine::Event* event) {
    // Other keys leave before stopPropagation, so they still reach the remaining listeners.
    if (code != engine::KeyCode::Back) return;
    if (event) event->stopPropagation();
    fn();
  };
  engine::Director::getInstance()->getEventDispatcher()->addListener(keys, owner);
}

engine::Menu* menuWith(std::initializer_list<engine::MenuItem*> items) {
  std::vector<engine::MenuItem*> present;
  // Null entries are dropped, so a caller can pass an item that could not be created.
  for (engine::MenuItem* item : items)
    if (item) present.push_back(item);
  engine::Menu* menu = engine::Menu::createWithArray(present);
  if (menu) menu->setPosition(0, 0);
  return menu;
}

engine::MenuItemImage* makeVideoButton(const std::string& picture, engine::MenuCallback callback) {
  engine::MenuItemImage* button =
      engine::MenuItemImage::create(picture, picture, std::move(callback));
  if (!button) return nullptr;
  const engine::Size size = button->getContentSize();
  if (engine::Sprite* light = engine::Sprite::create("btn_font/WHT_videoguang.png")) {
    light->setPosition(size.width / 2, size.height / 2);
    light->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.0f, 360.f)));
    button->addChild(light, -1);
  }
  if (engine::Sprite* mark = engine::Sprite::create("btn_font/WHT_videospr.png")) {
    // Half the height serves for x as well, which centres the mark in a square at the left end: on
    // a 200 by 80 button it sits at (40, 40).
    mark->setPosition(size.height / 2, size.height / 2);
    button->addChild(mark, 2);
  }
  return button;
}

engine::Armature* addPointingHand(engine::Node* parent, const engine::Vec2& at, int z) {
  engine::Armature* hand = engine::Armature::create("NewAnimation");
  if (!hand || !parent) return hand;
  hand->setPosition(at);
  hand->getAnimation()->playWithIndex(1, 1);
  parent->addChild(hand, z);
  return hand;
}

void addSparkle(engine::Node* parent, const engine::Vec2& at, int z) {
  if (!parent) return;
  engine::Sprite* sparkle = board_art::makeSprite("btn/xx_1.png");
  if (!sparkle) return;
  sparkle->setPosition(at);
  parent->addChild(sparkle, z);
  sparkle->runAction(engine::Sequence::create(
      {board_art::frameAnimation("btn/xx_%d.png", 1, 6, 0.1f, 1), engine::RemoveSelf::create()}));
}

// ---- The coin of a watched video -------------------------------------------------------------
bool CoinVideoReward::start(engine::Node* dialog) {
  // True means the reward was accepted, even if no coin could be shown: both early exits below
  // call finish(), which pays at once. m_pending is set before them because finish() pays nothing
  // without it.
  if (m_pending || !dialog) return false;
  m_pending = true;
  AudioSystem::PlaySound_AddGold();
  engine::Layer* layer = engine::Layer::create();
  if (!layer || !initModal(layer)) {
    finish();
    return true;
  }
  // The layer is placed in the dialog's space; the dialog covers the screen from the origin.
  layer->setPosition(0, 0);
  dialog->addChild(layer, kZLayer);
  m_layer = engine::WeakPtr<engine::Node>(layer);
  engine::Sprite* coin = engine::Sprite::create("btn/jinbi.png");
  if (!coin) {
    finish();
    return true;
  }
  const engine::Size vs = visibleSize();
  coin->setPosition(vs.width / 2, vs.height / 2);
  coin->setScale(0.f);
  layer->addChild(coin, 1);
  // The callback keeps a bare this, so the reward object must outlive the running coin, or
  // finish() must have removed the layer first.
  coin->runAction(engine::Sequence::create(
      {engine::ScaleTo::create(0.3f, 1.2f),
       engine::Spawn::create({engine::MoveTo::create(0.5f, engine::Vec2(50.f, vs.height * 0.85f)),
                              engine::ScaleTo::create(0.5f, 0.8f)}),
       engine::CallFunc::create([this]() { finish(); })}));
  return true;
}

// The layer goes even when nothing is pending. Clearing m_pending before the payout makes a second
// call, say from a dialog closing after the coin has landed, add nothing: 12 gold become 17, not
// 22.
void CoinVideoReward::finish() {
  if (engine::Node* layer = m_layer.get()) layer->removeFromParent();
  m_layer = engine::WeakPtr<engine::Node>();
  if (!m_pending) return;
  m_pending = false;
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  stock->goldNumber += kGold;
  stock->SaveGoldPropSystemData();
  SDKUtil::addUserEvent("bonus", m_eventDetail);
}

}  // namespace level_end
