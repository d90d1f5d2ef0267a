#include "game/progress/daily_reward_layer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/button.h"
#include "engine/scene/layout_loader.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/daily_reward_system.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/progress/time_recorder.h"
#include "game/scenes/flow.h"
#include "game/scenes/inter_face_layer.h"
#include "game/scenes/inter_face_scene.h"
#include "game/scenes/swallow_layer.h"

namespace {
const char* kTag = "daily";
const char* kClaimKey = "DailyRewardLayer::claim";
const char* kVideoWaitKey = "DailyRewardLayer::videoAnswer";
const char* kGlow = "btn_font/WHT_videoguang.png";
constexpr int kLastLevel = 120;

// One thing a calendar day gives: gold or one of an item, with the icon of the claim
// animation (its offset from the centre) and its "bonus" event.
struct Gift {
  int32_t GoldPropSystem::*count;
  int amount;
  const char* icon;
  float dx;
  const char* event;
};

const std::vector<Gift>& giftsOf(int day) {
  using G = GoldPropSystem;
  constexpr float kApart = DailyRewardLayer::kIconSpacing;
  static const std::vector<Gift> days[DailyRewardLayer::kDays] = {
      {{&G::goldNumber, 10, "daily_jingbi.png", 0, "10"}},
      {{&G::goldNumber, 20, "daily_jingbi.png", 0, "20"}},
      {{&G::hammerNumber, 1, "daily_chuizi.png", 0, "chuizi, 1, 150"}},
      {{&G::collectNumber, 1, "daily_pingzi.png", 0, "pingzi, 1, 200"}},
      {{&G::mapcatalystNumber, 1, "daily_shengming.png", 0, "yaoping, 1, 100"}},
      {{&G::goldNumber, 50, "daily_jingbi.png", 0, "50"}},
      {{&G::goldNumber, 20, "daily_jingbi.png", -kApart, "20"},
       {&G::gamecatalystNumber, 1, "daily_huoba.png", kApart, "huoba, 1, 200"},
       {&G::magicwandNumber, 1, "daily_mofaban.png", 0, "mafabang, 1, 150"}},
  };
  static const std::vector<Gift> none;
  return day >= 0 && day < DailyRewardLayer::kDays ? days[day] : none;
}

engine::Size screen() { return engine::Director::getInstance()->getVisibleSize(); }
engine::Vec2 screenCentre() {
  const engine::Size s = screen();
  return engine::Vec2(s.width / 2, s.height / 2);
}

void removeNode(engine::WeakPtr<engine::Node>& node) {
  if (engine::Node* n = node.get()) n->removeFromParent();
  node = engine::WeakPtr<engine::Node>();
}
}  // namespace

DailyRewardLayer* DailyRewardLayer::create() {
  return engine::makeAutoreleased<DailyRewardLayer>();
}

DailyRewardLayer::~DailyRewardLayer() = default;

engine::Node* DailyRewardLayer::cell(int day) const {
  return day >= 1 && day <= kDays ? m_cells[day - 1] : nullptr;
}

engine::Node* DailyRewardLayer::claimedMark(int day) const {
  engine::Node* c = cell(day);
  return c ? c->getChildByName("daily_hui") : nullptr;
}

bool DailyRewardLayer::init() {
  // Without its layout and its seven cells there is no calendar to show.
  engine::Node* layout = engine::LayoutLoader::load(kLayoutFile);
  if (!layout) return false;  // the loader says why, the seam that nothing opens
  for (int day = 1; day <= kDays; ++day) {
    char name[32];
    std::snprintf(name, sizeof name, "daily_day%d", day);
    m_cells[day - 1] = engine::LayoutLoader::seekByName(layout, name);
    if (!m_cells[day - 1]) {
      SPROUT_LOGW(kTag, "%s has no cell \"%s\"; the calendar does not open", kLayoutFile, name);
      return false;
    }
  }
  engine::Director* director = engine::Director::getInstance();
  const engine::Size win = screen();
  if (!initWithColor(engine::Color4B(0, 0, 0, 255), win.width, win.height)) return false;
  setPosition(director->getVisibleOrigin());

  // 1. and 2. Where the run stands.
  m_claimedToday = false;
  m_serialDay = settings::read(settings::kDailyRewardSerialDay);
  const std::string& dateKey = settings::kDailyRewardLastDate.name;
  const int today = TimeRecorder::todayPacked();
  const int lastClaim = settings::read(settings::kDailyRewardLastDate);
  if (today < 0) {
    SPROUT_LOGW(kTag, "the clock's date cannot be recorded; nothing is claimed");
    m_claimedToday = true;
  } else if (TimeRecorder::isSameDate(dateKey)) {
    m_claimedToday = true;
  } else if (today < lastClaim) {
    // Claim dates only move forward: a clock set back is no new day.
    SPROUT_LOGI(kTag, "today (%d) is before the last claim (%d); nothing is claimed", today,
                lastClaim);
    m_claimedToday = true;
  } else if (!TimeRecorder::isContinuousRecord(dateKey) || m_serialDay < 0 ||
             m_serialDay >= kDays) {
    if (m_serialDay < 0 || m_serialDay > kDays)
      SPROUT_LOGW(kTag, "serial day %d is outside 0..%d; the run starts again", m_serialDay, kDays);
    settings::write(settings::kDailyRewardSerialDay, 0);
    m_serialDay = 0;
  }
  if (m_serialDay < 0 || m_serialDay > kDays) {
    SPROUT_LOGW(kTag, "serial day %d is outside 0..%d; shown as a new run", m_serialDay, kDays);
    m_serialDay = 0;
  }

  // 3. The layout, scaled to the width of the screen and kept at its top.
  const float s = win.width / 800.f;
  m_layout = layout;
  layout->setScale(s);
  layout->setPosition(0, (1 - s) * win.height);
  addChild(layout, kZLayout);

  // 4. The claimed days of the run; today's cell is the one after them.
  for (int day = 1; day <= kDays; ++day)
    if (engine::Node* mark = claimedMark(day)) mark->setVisible(day <= m_serialDay);
  m_todayCell = cell(m_serialDay + 1);

  // 5.
  if (m_claimedToday) {
    // Nothing to claim today: the mark and the map's own opening have nothing to offer.
    DailyRewardSystem::getInstance()->getTodayReward = true;
    SDKUtil::addUserEvent("daily", "visible");
  } else {
    scheduleOnce([this](float) { claim(); }, kClaimDelay, kClaimKey);
  }

  // 6. The video for gold.
  m_videoButton =
      dynamic_cast<engine::Button*>(engine::LayoutLoader::seekByName(layout, "Button_1"));
  if (m_videoButton)
    m_videoButton->addClickEventListener([this](engine::Ref*) { onVideoButton(); });
  else
    SPROUT_LOGW(kTag, "%s has no button \"Button_1\"; no video is offered", kLayoutFile);

  // 7. Back.
  engine::Button* back = engine::Button::create("btn/back01.png", "btn/back02.png");
  back->setPosition(100, 80);
  back->addClickEventListener([this](engine::Ref*) {
    AudioSystem::PlaySound_BtnClick();
    engine::Ptr<DailyRewardLayer> keep(this);  // the button lives inside this layer
    removeFromParent();
  });
  addChild(back, kZBackButton);

  // 8. Modal: every touch stops here.
  auto* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
  return true;
}

void DailyRewardLayer::draw(engine::Renderer& renderer, const engine::AffineTransform& world,
                            uint8_t opacity) {
  engine::LayerColor::draw(renderer, world, static_cast<uint8_t>(opacity * kAlpha / 255));
}

// ---- The claim ------------------------------------------------------------------------------
void DailyRewardLayer::getReward(int day) {
  const std::vector<Gift>& gifts = giftsOf(day);
  if (gifts.empty()) {
    SPROUT_LOGW(kTag, "there is no reward for day index %d", day);
    return;
  }
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  for (const Gift& g : gifts) stock->*g.count += g.amount;
  AudioSystem::PlaySound_AddGold();
  stock->SaveGoldPropSystemData();
  for (const Gift& g : gifts) SDKUtil::addUserEvent("bonus", g.event);
}

void DailyRewardLayer::claim() {
  if (m_claimedNow || m_claimedToday || m_closed) return;
  // Another calendar may have claimed since this one opened, or the clock moved back.
  const int today = TimeRecorder::todayPacked();
  const int lastClaim = settings::read(settings::kDailyRewardLastDate);
  if (today < 0 || today <= lastClaim) {
    SPROUT_LOGI(kTag, "today (%d) is already claimed (last claim %d)", today, lastClaim);
    m_claimedToday = true;
    return;
  }
  const int day = m_serialDay;
  if (day < 0 || day >= kDays) return;  // a run of seven was started again at opening
  // The reward, its record and the taken flag go together, before anything is shown.
  DailyRewardSystem* system = DailyRewardSystem::getInstance();
  system->getTodayReward = true;
  m_claimedNow = true;
  settings::write(settings::kDailyRewardSerialDay, day + 1);
  TimeRecorder::recordCurrentDate(settings::kDailyRewardLastDate.name);
  getReward(day);
  system->SaveDailyRewardData();
  // The hub's mark follows the flag (the map's own calendar opens under a visible mark).
  if (InterFaceLayer* bar = InterFaceScene::myInterFaceLayer)
    if (bar->m_dailyMark) bar->m_dailyMark->setVisible(false);
  playClaimAnimation(day);
}

void DailyRewardLayer::playClaimAnimation(int day) {
  const engine::Vec2 centre = screenCentre();
  size_t n = 0;
  // The backdrop, and beside it (its alpha would dim them) the glow and the day's icons.
  SwallowLayer* backdrop = SwallowLayer::create();
  addChild(backdrop, kZClaim);
  m_claimNodes[n++] = engine::WeakPtr<engine::Node>(backdrop);
  engine::Sprite* glow = engine::Sprite::create(kGlow);
  glow->setPosition(centre);
  glow->setOpacity(0);
  addChild(glow, kZClaim);
  m_claimNodes[n++] = engine::WeakPtr<engine::Node>(glow);
  for (const Gift& g : giftsOf(day)) {
    if (n >= m_claimNodes.size()) break;
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(g.icon);
    icon->setPosition(centre + engine::Vec2(g.dx, 0));
    addChild(icon, kZClaim);
    m_claimNodes[n++] = engine::WeakPtr<engine::Node>(icon);
  }
  glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGlowTurnSeconds, 360)));
  glow->runAction(engine::Sequence::create(
      {engine::FadeIn::create(kGlowFadeSeconds), engine::DelayTime::create(kGlowStaySeconds),
       engine::FadeOut::create(kGlowFadeSeconds),
       engine::CallFunc::create([this] { finishClaimAnimation(); })}));
}

void DailyRewardLayer::finishClaimAnimation() {
  for (auto& node : m_claimNodes) removeNode(node);
  engine::Node* today = m_todayCell;
  if (!today) return;
  if (engine::Node* mark = today->getChildByName("daily_hui")) mark->setVisible(true);
  // The stamp.
  const float scale = today->getScale();
  today->setScale(kStampScale);
  today->runAction(engine::ScaleTo::create(kStampSeconds, scale));
}

// ---- The video --------------------------------------------------------------------------------
void DailyRewardLayer::onVideoButton() {
  if (!m_videoButton) return;
  m_videoButton->setTouchEnabled(false);
  SDKUtil::getInstance()->hasVideo(this, &DailyRewardLayer::hasVideo);
  SDKApi::hasRewardEvent(Video_Coin);
  // An answer that never comes leaves the button usable again.
  scheduleOnce(
      [this](float) {
        if (m_videoButton) m_videoButton->setTouchEnabled(true);
      },
      kVideoAnswerSeconds, kVideoWaitKey);
}

void DailyRewardLayer::hasVideo(int code) {
  unschedule(kVideoWaitKey);
  if (code == 1) {
    SDKUtil::addUserEvent("daily", "gone");
    SDKUtil::getInstance()->playVideo(this, &DailyRewardLayer::videoResult, Video_Coin);
    if (m_videoButton) m_videoButton->setTouchEnabled(true);
    return;
  }
  if (m_videoButton) m_videoButton->setTouchEnabled(true);
  showVideoNote();
}

void DailyRewardLayer::showVideoNote() {
  const engine::Size win = screen();
  // The backdrop, and beside it the note, which grows in, stays a second and goes with it.
  SwallowLayer* backdrop = SwallowLayer::create();
  addChild(backdrop, kZNote);
  engine::Sprite* note = engine::Sprite::create("btn/guideBG.png");
  note->setPosition(win.width / 2, win.height / 2 + 40);
  addChild(note, kZNote);
  engine::Sprite* words = engine::Sprite::create("btn/video_load_fail.png");
  words->setScale(0.85f);
  const engine::Size ns = note->getContentSize();
  words->setPosition(ns.width / 2, ns.height / 2 + 5);
  note->addChild(words);
  note->setScale(0.3f);
  engine::WeakPtr<engine::Node> backdropRef(backdrop), noteRef(note);
  note->runAction(engine::Sequence::create(
      {engine::ScaleTo::create(kNoteGrowSeconds, 1.0f), engine::DelayTime::create(kNoteStaySeconds),
       engine::CallFunc::create([backdropRef, noteRef]() mutable {
         removeNode(backdropRef);
         removeNode(noteRef);
       })}));
}

void DailyRewardLayer::videoResult() {
  if (m_closed) return;
  finishVideoCoin();  // a coin of an earlier video still in the air lands first
  SDKUtil::addUserEvent("daily", "visible");
  AudioSystem::PlaySound_AddGold();
  m_coinPending = true;
  const engine::Size win = screen();
  SwallowLayer* backdrop = SwallowLayer::create();
  addChild(backdrop, kZCoin);
  m_coinBackdrop = engine::WeakPtr<engine::Node>(backdrop);
  engine::Sprite* coin = engine::Sprite::create("btn/jinbi.png");
  coin->setPosition(win.width / 2, win.height / 2);
  coin->setScale(0);
  addChild(coin, kZCoin);
  m_coin = engine::WeakPtr<engine::Node>(coin);
  coin->runAction(engine::Sequence::create(
      {engine::ScaleTo::create(0.3f, 1.2f),
       engine::Spawn::create(
           {engine::MoveTo::create(0.5f, engine::Vec2(win.width - 200, win.height - 50)),
            engine::ScaleTo::create(0.5f, 0.8f)}),
       engine::CallFunc::create([this] { finishVideoCoin(); })}));
}

// The watched video's gold: when the coin lands, or at once when the layer goes first.
void DailyRewardLayer::finishVideoCoin() {
  removeNode(m_coinBackdrop);
  removeNode(m_coin);
  if (!m_coinPending) return;
  m_coinPending = false;
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  stock->goldNumber += kVideoGold;
  stock->SaveGoldPropSystemData();
  SDKUtil::addUserEvent("bonus", "coin_video_daily, 1, 5");
  SDKUtil::addUserEvent("mission", "visble");
}

// ---- Closing ----------------------------------------------------------------------------------
void DailyRewardLayer::onExit() {
  if (!m_closed) {
    m_closed = true;
    finishVideoCoin();
    SDKUtil::addUserEvent("daily", "gone");
    // After a claim the player goes on to the highest unlocked level, unless the hub itself
    // is going away.
    engine::Scene* hub = InterFaceScene::myScene;
    if (m_claimedNow && hub && hub->isRunning()) {
      SDKUtil::getInstance()->addInterstitialEvent(Interstitial_Daily);
      const int stored = settings::read(settings::kMaxLevel);
      const int level = std::clamp(stored, 1, kLastLevel);
      if (level != stored)
        SPROUT_LOGW(kTag, "\"maxlevel\" is %d; the start dialog opens level %d", stored, level);
      if (!hub->getChildByTag(flow::tag::kLevelStart)) {
        KernelGame::curr_Level = level;
        flow::openLevelStart(hub, level, flow::place::kLevelStart);
      }
    }
    // The start dialog the map held back for this calendar has had its turn (this one, or
    // none): left set, it would pop up on the next return to the hub, out of the blue.
    if (hub && hub->isRunning()) InterFaceScene::IsPopBegin = false;
  }
  engine::LayerColor::onExit();
}
