/*
 * Builds the level map and plays the move to the next level. init() lays out backgrounds and
 * covers, then buttons, carriage and glow, and last compares the saved progress with
 * InterFaceScene::NextLevel to choose between unlocking a level, jumping to one or leaving the
 * view alone. Progress is read once into m_maxLevel, and the rest of the build works from that
 * copy. The delayed callbacks read m_dailyShown and IsPopBegin when they fire, not when they are
 * set up.
 */
#include "game/scenes/level_scene.h"

#include <algorithm>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/armature.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/board/board_art.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "game/scenes/inter_face_data.h"
#include "game/scenes/inter_face_layer.h"
#include "game/scenes/inter_face_scene.h"
#include "game/scenes/level_sprite.h"

namespace {
const char* kTag = "map";

constexpr float kCarriageLift = 18;
constexpr float kCarriageScale = 0.7f;
constexpr float kSwingDegrees = 25, kSwingSeconds = 0.6f;
constexpr float kDriveSeconds = 0.5f;
// A new section's cover is gone after kCoverWait + kCoverFade = 0.8 s, so kSectionWait has to stay
// above that for the carriage to enter an uncovered road.
constexpr float kSectionWait = 1.0f, kLevelWait = 0.2f;
constexpr float kGlowWait = 0.2f;
constexpr float kPopWait = 0.3f;
constexpr float kCoverWait = 0.3f, kCoverFade = 0.5f;
constexpr uint8_t kGlowOpacity = 50;
constexpr float kGlowScale = 0.9f, kGlowSpeed = 0.6f;
constexpr float kDragSeconds = 0.1f, kDragX = 0.8f, kDragY = 1.4f;

float visibleWidth() { return engine::Director::getInstance()->getVisibleSize().width; }
// The map data is laid out for a width of 800; a visible width of 1080 gives 1.35.
float mapScale() { return visibleWidth() / 800.f; }
}  // namespace

LevelScene* LevelScene::create() { return engine::makeAutoreleased<LevelScene>(); }

// File y grows downwards and is flipped here; the 150 is not scaled. At a visible width of 400 the
// scale is 0.5, and (500, 6000) becomes (200 + 50, 250 + 150) = (250, 400).
engine::Vec2 LevelScene::screenMapping(const engine::Vec2& p) {
  const float w = visibleWidth(), s = mapScale();
  return engine::Vec2(w / 2 + (p.x - 400.f) * s, (6500.f - p.y) * s + 150.f);
}

// The node moves against the point, so a higher level pulls the map further down: (320, 1350)
// gives (-163, -1500). The result can lie past an edge, such as y above 0 for p.y below 350, so
// callers pass it through clamped().
engine::Vec2 LevelScene::viewPosition(const engine::Vec2& p) {
  return engine::Vec2(-(p.x - 220.f) * 1.63f, -(p.y - 350.f) * 1.5f);
}

int LevelScene::shownMaxLevel() {
  const int stored = settings::read(settings::kMaxLevel);
  if (stored >= 1 && stored <= kLevelCount) return stored;
  const int shown = std::clamp(stored, 1, kLevelCount);
  SPROUT_LOGW(kTag,
              "\"maxlevel\" is %d, outside 1..%d; the map shows %d (the store is left as it is)",
              stored, kLevelCount, shown);
  return shown;
}

bool LevelScene::init() {
  if (!engine::Layer::init()) return false;
  // 1.
  AudioSystem::PlayMusic_Level();
  m_dailyShown = false;
  // 2. the one node that scrolls
  m_mapNode = engine::Sprite::create();
  m_mapNode->setAnchorPoint(engine::Vec2(0, 0));
  m_mapNode->setPosition(0, 0);
  m_mapNode->setScale(kMapScale);
  addChild(m_mapNode);
  // 3.
  m_maxLevel = shownMaxLevel();
  // Zero-based, and the last level of a section still belongs to it: 20 gives 0, 21 gives 1, 120
  // gives 5.
  m_section = (m_maxLevel - 1) / kLevelsPerSection;
  // 4. six backgrounds stacked upwards
  const float s = mapScale();
  m_mapHeight = 0;
  for (int i = 0; i < kSections; ++i) {
    engine::Sprite* bg = engine::Sprite::create(board_art::format("LevelScene_Bg%d.jpg", i + 1));
    bg->setAnchorPoint(engine::Vec2(0.5f, 0));
    bg->setScale(s);
    bg->setPosition(bg->getContentSize().width * 0.5f * s, m_mapHeight);
    // Summed in map-node units, before the node's own scale of 1.5; clamped() multiplies that in.
    m_mapHeight += bg->getContentSize().height * s;
    m_mapNode->addChild(bg);
    m_backgrounds[i] = bg;
  }
  // 5. grey covers over the sections not reached yet
  buildCovers(m_maxLevel);
  // 6. dragging scrolls the map
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
    const engine::Vec2 d = touch->getDelta();
    m_mapNode->runAction(
        engine::MoveBy::create(kDragSeconds, engine::Vec2(d.x * kDragX, d.y * kDragY)));
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);
  // 7.
  // Only keeps the map inside its edges: frames in which nothing moves it may skip it.
  schedule([this](float) { clampMap(); }, 0, "LevelScene::clampMap",
           engine::UpdateKind::IdempotentRefresh);
  // Comes last because the starting view is clamped with the finished m_mapHeight.
  initUI();
  return true;
}

void LevelScene::buildCovers(int maxLevel) {
  const int next = InterFaceScene::NextLevel;
  // Unlocking the first level of a new section: the next section's cover fades away and
  // the one after it becomes the partial cover.
  const bool sectionOpens = maxLevel < next && maxLevel % kLevelsPerSection == 0;
  const float s = mapScale();
  const float x = visibleWidth() / 2;
  float y = 0;
  for (int i = m_section + 1; i < kSections; ++i) {
    // With maxLevel 20 and next 21, m_section is 0: covers 1 and 2 are both partial, and cover 1
    // fades below, leaving 2 as the neighbour of the open road.
    const bool partial = i == m_section + 1 || (sectionOpens && i == m_section + 2);
    engine::Sprite* cover =
        engine::Sprite::create(partial ? board_art::format("LevelScene_bgGray%d_%d.png", i, 2)
                                       : board_art::format("LevelScene_bgGray%d_%d.jpg", i, 1));
    cover->setAnchorPoint(engine::Vec2(0.5f, 0));
    cover->setScale(s);
    if (partial) {
      // hangs below its section by the part the picture is taller (unscaled)
      const engine::Sprite* bg = m_backgrounds[i];
      y = bg->getPositionY() - (cover->getContentSize().height - bg->getContentSize().height);
    }
    cover->setPosition(x, y);
    // A full cover starts at the top of the one before it. The first cover in the loop is partial
    // and sets y itself, so the initial 0 places nothing.
    y += cover->getContentSize().height * s;
    m_mapNode->addChild(cover, kZCover);
    m_covers[i] = cover;
  }
  // At level 120 with NextLevel 121 sectionOpens is true although no section follows; the range
  // test, which comes before the lookup, keeps index 6 out of the array.
  if (sectionOpens && m_section + 1 < kSections && m_covers[m_section + 1]) {
    m_covers[m_section + 1]->runAction(
        engine::Sequence::create({engine::DelayTime::create(kCoverWait),
                                  engine::FadeOut::create(kCoverFade), engine::Hide::create()}));
  }
}

// At y 0 the map's bottom edge is at the layer's origin; at minY its top reaches the visible
// height. The 1.5 has to match kMapScale: a screen 1200 high and an m_mapHeight of 6000 give 1200
// - 9000 = -7800.
engine::Vec2 LevelScene::clamped(engine::Vec2 p) const {
  if (p.y > 0) p.y = 0;
  const double minY =
      static_cast<double>(engine::Director::getInstance()->getVisibleSize().height) -
      1.5 * static_cast<double>(m_mapHeight);
  if (p.y < minY) p.y = static_cast<float>(minY);
  if (p.x > kMaxX) p.x = kMaxX;
  if (p.x < kMinX) p.x = kMinX;
  return p;
}

void LevelScene::clampMap() {
  const engine::Vec2 p = m_mapNode->getPosition();
  const engine::Vec2 inside = clamped(p);
  if (inside != p) m_mapNode->setPosition(inside);
}

// The order matters: addNanGuaChe() works on the buttons, carriage and glow that addLevelSprite()
// creates.
void LevelScene::initUI() {
  addLevelSprite();
  addNanGuaChe();
}

engine::Vec2 LevelScene::buttonPosition(int level) const {
  const int i = std::clamp(level, 1, kLevelCount) - 1;
  return m_levels[i] ? m_levels[i]->getPosition() : engine::Vec2::ZERO;
}

void LevelScene::startSwing() {
  m_carriage->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::RotateTo::create(kSwingSeconds, kSwingDegrees),
                                engine::RotateTo::create(kSwingSeconds, -kSwingDegrees)})));
}

void LevelScene::addLevelSprite() {
  // 1.
  const InterFaceData::Levels& places = InterFaceData::getInterFaceData();
  const int maxLevel = m_maxLevel;
  // 2. every button up front; the open ones with their stars
  for (int i = 0; i < kLevelCount; ++i) {
    LevelSprite* button = LevelSprite::createLevel(i);
    button->setPosition(screenMapping(places[i]->m_position));
    m_mapNode->addChild(button, kZLevels);
    m_levels[i] = button;
    if (i < maxLevel) {
      button->setLevelOpen();
      button->setStar(false);
    }
  }
  // 3. the view on the highest open level
  const engine::Vec2 p = buttonPosition(maxLevel);
  m_mapNode->setPosition(clamped(viewPosition(p)));
  // 4. the carriage, swinging
  m_carriage = engine::Sprite::create("map_tip.png");
  m_carriage->setPosition(p + engine::Vec2(0, kCarriageLift));
  m_carriage->setAnchorPoint(engine::Vec2(0.5f, 0));
  m_carriage->setScale(kCarriageScale);
  m_mapNode->addChild(m_carriage, kZLevels);
  startSwing();
  // 5. the glow
  m_levelGlow = engine::Armature::create("leveldh");
  m_levelGlow->setPosition(p);
  m_levelGlow->setOpacity(kGlowOpacity);
  m_levelGlow->setScale(kGlowScale);
  m_levelGlow->getAnimation()->setSpeedScale(kGlowSpeed);
  m_levelGlow->getAnimation()->playWithIndex(0, 1);
  m_mapNode->addChild(m_levelGlow, kZLevels);
}

// The automatic daily reward: on the first visit of the map in a launch, from level 6 on,
// while today's reward is not taken, the calendar opens on the bar by itself and the start
// dialog waits for it. Only a calendar that really opened changes "showDayLoad" and keeps
// the start dialog back.
void LevelScene::openDailyRewardByMap(int maxLevel) {
  if (InterFaceLayer::todayRewardTaken()) return;
  if (!settings::read(settings::kShowDayLoad)) return;
  if (maxLevel <= 5) return;
  InterFaceLayer* bar = InterFaceScene::myInterFaceLayer;
  if (!bar) return;
  if (!flow::openDailyReward(bar, flow::place::kDailyRewardByMap)) return;
  settings::write(settings::kShowDayLoad, false);
  m_dailyShown = true;
}

void LevelScene::openLevelStart(int level) {
  engine::Scene* hub = InterFaceScene::myScene;
  if (!hub) {
    SPROUT_LOGW(kTag, "level %d: no hub to open its start dialog on", level);
    return;
  }
  if (hub->getChildByTag(flow::tag::kLevelStart)) return;  // one at a time
  // Set after the check above, so a refused second request leaves the current level alone.
  KernelGame::curr_Level = level;
  flow::openLevelStart(hub, level, flow::place::kLevelStart);
}

// The daily reward comes first because both paths below read m_dailyShown in their callbacks. With
// progress 7, a next level of 8 is unlocked, while 5 only opens a start dialog if asked. At
// progress 120, a next level of 121 is cut to 120 and so takes the dialog path, not the unlock.
void LevelScene::addNanGuaChe() {
  // 1.
  const int maxLevel = m_maxLevel;
  openDailyRewardByMap(maxLevel);
  // 2.
  int next = InterFaceScene::NextLevel;
  if (next > kLevelCount) {
    SPROUT_LOGW(kTag, "the next level %d is beyond the map; showing %d", next, kLevelCount);
    next = kLevelCount;
  }
  if (next < 1) {
    if (InterFaceScene::IsPopBegin)
      SPROUT_LOGW(kTag, "a start dialog is asked for without a level (%d); none opens", next);
    return;
  }
  if (maxLevel < next) {
    unlockNextLevel(maxLevel, next);  // 3.
  } else if (InterFaceScene::IsPopBegin) {
    popStartDialog(next);  // 4.
  }
}

// Progress is written before the animation starts, so it does not depend on the drive finishing.
// next must lie within 1 to kLevelCount, since the callback indexes m_levels by it.
// kUserGuobenciLevel grows by one even if several levels open at once.
void LevelScene::unlockNextLevel(int maxLevel, int next) {
  // 3.1
  settings::write(settings::kMaxLevel, next);
  settings::write(settings::kUserGuobenciLevel, settings::read(settings::kUserGuobenciLevel) + 1);
  // 3.2
  m_levelGlow->setVisible(false);
  // Stopping must come before the drive is started below, as it would end that too. The swing can
  // stop at any angle, so the rotation is put back to 0.
  m_carriage->stopAllActions();
  m_carriage->setRotation(0);
  // 3.3 a new section waits for its cover to fade
  const float wait = maxLevel % kLevelsPerSection == 0 ? kSectionWait : kLevelWait;
  // Used by both the carriage and the view, which share wait and kDriveSeconds and so travel
  // together.
  const engine::Vec2 target = buttonPosition(next);
  // 3.4 the carriage drives there and opens the level on arrival
  m_carriage->runAction(engine::Sequence::create(
      {engine::DelayTime::create(wait),
       engine::MoveTo::create(kDriveSeconds, target + engine::Vec2(0, kCarriageLift)),
       engine::CallFunc::create([this, maxLevel, next] {
         // every level up to the new one is open now ("maxlevel" says so)
         for (int level = maxLevel + 1; level <= next; ++level) m_levels[level - 1]->setLevelOpen();
         startSwing();
       }),
       engine::DelayTime::create(kGlowWait), engine::CallFunc::create([this, next, target] {
         m_levelGlow->setPosition(target);
         m_levelGlow->setVisible(true);
         // IsPopBegin is cleared only when the dialog is asked for here; if the daily reward was
         // opened, it stays set.
         if (InterFaceScene::IsPopBegin && !m_dailyShown) {
           InterFaceScene::IsPopBegin = false;
           openLevelStart(next);
         }
         SDKUtil* sdk = SDKUtil::getInstance();
         if (sdk->winDialogCount % 2 != 0 && sdk->successAdPending) {
           sdk->successAdPending = false;
           sdk->addInterstitialEvent(Interstitial_Success_2);
         }
       })}));
  // 3.5 the view follows
  m_mapNode->runAction(engine::Sequence::create(
      {engine::DelayTime::create(wait),
       engine::MoveTo::create(kDriveSeconds, clamped(viewPosition(target)))}));
}

// The view jumps at once; only the dialog is delayed. If the daily reward was opened, the callback
// returns with IsPopBegin still set.
void LevelScene::popStartDialog(int next) {
  m_mapNode->setPosition(clamped(viewPosition(buttonPosition(next))));
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(kPopWait), engine::CallFunc::create([this, next] {
         SDKUtil* sdk = SDKUtil::getInstance();
         if (sdk->failDialogCount % 2 != 0 && !sdk->successAdPending)
           sdk->addInterstitialEvent(Interstitial_Fail_2);
         if (sdk->winDialogCount % 2 != 0 && sdk->successAdPending)
           sdk->addInterstitialEvent(Interstitial_Success_2);
         if (m_dailyShown) return;
         InterFaceScene::IsPopBegin = false;
         openLevelStart(next);
       })}));
}
