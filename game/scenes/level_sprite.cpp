/*
 * Builds one numbered map button, which starts as a locked picture and takes no touches. The
 * number shown, the stored star count and the dialog that opens are all derived from m_index plus
 * one. Opening the button swaps its picture and installs a touch listener; the callbacks of that
 * listener share m_dragged, so that only a touch that was not a drag reaches onTapped.
 */
#include "game/scenes/level_sprite.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "game/board/board_art.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/level_scene.h"

namespace {
const char* kTag = "map";
constexpr uint8_t kPressedOpacity = 220;
}  // namespace

LevelSprite* LevelSprite::createLevel(int index) {
  return engine::makeAutoreleased<LevelSprite>(index);
}

float LevelSprite::labelScaleX(int level) {
  if (level <= 10) return 0.8f;
  if (level <= 100) return 0.75f;
  return 0.7f;
}

bool LevelSprite::init(int index) {
  if (!engine::Node::init()) return false;
  m_index = index;
  m_button = engine::Sprite::create("bt00.png");
  m_button->setPosition(0, 0);
  addChild(m_button, 0, kTagButton);
  const int level = index + 1;
  m_label = engine::Label::createWithBMFont("font1.fnt", std::to_string(level));
  m_label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  const engine::Size size = m_button->getContentSize();
  m_label->setPosition(size.width / 2, size.height / 2 + 5);
  m_label->setScale(labelScaleX(level), 0.8f);
  m_button->addChild(m_label);
  return true;
}

void LevelSprite::setStar(bool) {
  const int level = m_index + 1;
  const int stars = settings::read(settings::levelStar(level));
  if (stars < 0 || stars > 3)
    SPROUT_LOGW(kTag, "level %d: \"level%dstar\" is %d, outside 0..3; showing %d", level, level,
                stars, stars < 0 ? 0 : 3);
  for (int i = 0; i < 3; ++i) {
    // Stars already placed are kept, so a later call adds only what is new: after a first call
    // with 1 stored, a call with 3 stored creates stars 1 and 2. No star is taken away.
    if (i >= stars || m_stars[i]) continue;
    engine::Sprite* star = engine::Sprite::create(board_art::format("btn/pingxing%d.png", i));
    star->setScale(0.8f);
    // The three stand at x -19, 0 and 19, the middle one 5 lower.
    star->setPosition(19.f * i - 19.f, i == 1 ? -25.f : -20.f);
    addChild(star);
    m_stars[i] = star;
  }
}

void LevelSprite::setLevelOpen() {
  // A second listener would open the dialog twice for one tap.
  if (m_open) return;
  m_open = true;
  m_button->setTexture("bt01.png");
  m_dragged = false;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = convertTouchToNodeSpace(touch);  // the button's parent space
    if (!m_button->getBoundingBox().containsPoint(p)) return false;
    m_button->setOpacity(kPressedOpacity);
    return true;
  };
  listener->claimsAt = [this](const engine::Vec2& world) {
    return m_button->getBoundingBox().containsPoint(convertToNodeSpace(world));
  };
  listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
    if (touch->getId() != 0) return;
    // Compares two successive positions, not the whole path: a step from 400 to 406 marks a drag,
    // a step of exactly 5 does not. The mark stays until the touch ends or is cancelled.
    const float dy = touch->getLocation().y - touch->getPreviousLocation().y;
    if (std::fabs(dy) > kDragThreshold) m_dragged = true;
  };
  listener->onTouchEnded = [this](engine::Touch*, engine::Event*) {
    m_button->setOpacity(255);  // the pressed look ends with the touch
    if (m_dragged) {
      m_dragged = false;
      return;
    }
    onTapped();
  };
  listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) {
    m_button->setOpacity(255);
    m_dragged = false;
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, m_button);
}

void LevelSprite::onTapped() { LevelScene::openLevelStart(m_index + 1); }
