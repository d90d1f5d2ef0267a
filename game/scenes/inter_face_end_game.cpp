#include "game/scenes/inter_face_end_game.h"

#include <stdlib.h>

#include <algorithm>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/fit_width.h"
#include "game/scenes/flow.h"

namespace {
const char* kTag = "won";

// Z-orders on the dialog and on its panel.
constexpr int kZBackdrop = 0;
constexpr int kZPanel = 1;
constexpr int kZLight = -1;
constexpr int kZPanelPart = 1;
constexpr int kZGreyStar = 2;
constexpr int kZGoldStar = 3;
constexpr int kZSparkle = 4;
constexpr int kZButtons = 5;
constexpr int kZHand = 6;

// The panel "btn/BG01.png" is 640 x 840; its parts in its own space.
const engine::Vec2 kHeader(320, 835);
const engine::Vec2 kClose(598, 800);
const engine::Vec2 kStarBoard(320, 660);
const engine::Vec2 kStarPlaces[3] = {{170, 645}, {320, 675}, {470, 645}};
const char* const kGreyStarPictures[3] = {"btn/star03_2.png", "btn/star01.png", "btn/star03.png"};
const char* const kGoldStarPictures[3] = {"btn/star04_2.png", "btn/star02.png", "btn/star04.png"};
const engine::Vec2 kScoreStrip(320, 515);
const engine::Vec2 kContent(320, 315);
const engine::Vec2 kContinue(320, 95);
const engine::Vec2 kShare(540, 95);
constexpr float kStarFall = 1000.f;  // the golden stars start this far above their places

engine::Sprite* addPicture(engine::Node* parent, const char* picture, const engine::Vec2& at,
                           int z) {
  engine::Sprite* s = engine::Sprite::create(picture);
  if (s && parent) {
    s->setPosition(at);
    parent->addChild(s, z);
  }
  return s;
}
}  // namespace

InterFaceEndGame* InterFaceEndGame::create(int level, int stars, int score) {
  return engine::makeAutoreleased<InterFaceEndGame>(level, stars, score);
}

InterFaceEndGame::~InterFaceEndGame() {
  // A coin still in the air when the dialog goes (the scene replaced under it) is given.
  m_coin.finish();
}

bool InterFaceEndGame::offersVideo(int maxLevel, int winDialogCount, long roll) {
  return maxLevel > 4 && winDialogCount % 2 == 1 && roll % 100 >= 30;
}

void InterFaceEndGame::recordBest(int level, int stars, int score) {
  const int storedStars = settings::read(settings::levelStar(level));
  const int storedScore = settings::read(settings::levelScore(level));
  if (storedStars < stars) {
    // "star" is the sum of every level's best: it grows by what this level's best grew. A
    // stored best outside 0..3 is not a real one and counts as none below, 3 above.
    const int counted = std::clamp(storedStars, 0, 3);
    settings::write(settings::levelStar(level), stars);
    settings::write(settings::kStar, settings::read(settings::kStar) + stars - counted);
  }
  if (storedScore < score) settings::write(settings::levelScore(level), score);
}

void InterFaceEndGame::giveLifeBack() {
  // Winning never takes lives away: a life count already at or above the stored maximum
  // (the first launch allows 8 while "maxlife" holds 5) is kept as it is.
  const int life = settings::read(settings::kLife);
  const int cap = settings::read(settings::kMaxLife);
  if (life < cap) settings::write(settings::kLife, life + 1);
  settings::write(settings::kUserConjianLife, settings::read(settings::kUserConjianLife) + 1);
}

bool InterFaceEndGame::init(int level, int stars, int score) {
  if (!engine::Layer::init() || !level_end::initModal(this)) return false;
  m_level = level;
  m_stars = std::clamp(stars, 0, 3);
  m_score = score;
  m_videoWatched = false;

  // 1.-2. the won-dialog count, and an interstitial on every second one
  SDKUtil* sdk = SDKUtil::getInstance();
  sdk->successAdPending = true;
  sdk->winDialogCount += 1;
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(kInterstitialSeconds), engine::CallFunc::create([]() {
         SDKUtil* s = SDKUtil::getInstance();
         if (s->winDialogCount % 2 == 0) s->addInterstitialEvent(Interstitial_Success_1);
       })}));
  // 3.-4. the record and the life back
  recordBest(m_level, m_stars, m_score);
  giveLifeBack();
  // The level is over.
  if (KernelGame* board = KernelGame::MyKernelGame) board->setPhase(KernelGame::LevelPhase::Ended);

  layOut();
  level_end::onBackKey(this, [this]() { onClose(); });
  SDKUtil::addUserEvent("finish_level", std::to_string(m_level));

  runAction(engine::Sequence::create({engine::DelayTime::create(kContinueSeconds),
                                      engine::CallFunc::create([this]() { enableContinue(); }),
                                      engine::DelayTime::create(kVideoAskDelay),
                                      engine::CallFunc::create([this]() { askForVideo(); })}));
  return true;
}

void InterFaceEndGame::layOut() {
  const engine::Size vs = level_end::visibleSize();
  const engine::Vec2 centre(vs.width / 2, vs.height / 2);
  level_end::addBackdrop(this, level_end::kBackdropAlpha, kZBackdrop);

  // The panel (with its light behind it) drops from far above: its top comes to rest 400
  // above the centre.
  engine::Sprite* panel = engine::Sprite::create("btn/BG01.png");
  if (!panel) return;
  panel->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
  panel->setPosition(centre.x, vs.height + kStarFall);
  scenes::fitToVisibleWidth(panel);
  addChild(panel, kZPanel);
  panel->runAction(engine::EaseElasticOut::create(
      engine::MoveTo::create(1.0f, engine::Vec2(centre.x, centre.y + 400.f))));
  addPicture(panel, "btn/guang.png", kStarBoard, kZLight);

  // Header: "Level" and the level's number.
  if (engine::Sprite* header = addPicture(panel, "btn/BG02.png", kHeader, kZPanelPart)) {
    const engine::Size hs = header->getContentSize();
    addPicture(header, "level.png", engine::Vec2(hs.width / 2 - 60.f, hs.height / 2), 1);
    if (engine::Label* number =
            engine::Label::createWithBMFont("btn_font/level.fnt", std::to_string(m_level))) {
      number->setPosition(hs.width / 2 + 70.f, hs.height / 2);
      header->addChild(number, 1);
    }
  }
  // The star board: grey stars, and the golden ones of the stars won falling onto them.
  addPicture(panel, "WK_N_star_BG.png", kStarBoard, kZPanelPart);
  for (int i = 0; i < 3; ++i) {
    m_greyStars[i] = addPicture(panel, kGreyStarPictures[i], kStarPlaces[i], kZGreyStar);
    engine::Sprite* gold = addPicture(panel, kGoldStarPictures[i],
                                      kStarPlaces[i] + engine::Vec2(0, kStarFall), kZGoldStar);
    m_goldStars[i] = gold;
    if (!gold) continue;
    const bool won = i < m_stars;
    gold->setOpacity(won ? 255 : 0);
    if (!won) continue;
    const engine::Vec2 place = kStarPlaces[i];
    const bool left = i == 0;
    gold->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kStarDrops[i]), engine::MoveTo::create(0.2f, place),
         engine::CallFunc::create([panel, place, left]() {
           level_end::addSparkle(panel, place - engine::Vec2(0, 100.f), kZSparkle);
           if (left) AudioSystem::PlaySound_PingStar();
         })}));
  }
  // The score.
  if (engine::Sprite* strip = addPicture(panel, "btn/BG04.png", kScoreStrip, kZPanelPart)) {
    const engine::Size ss = strip->getContentSize();
    addPicture(strip, "score.png", engine::Vec2(ss.width * 0.28f, ss.height / 2), 1);
    if (engine::Label* score =
            engine::Label::createWithBMFont("btn_font/lifeAndGold.fnt", std::to_string(m_score))) {
      score->setPosition(ss.width * 0.66f, ss.height / 2);
      strip->addChild(score, 1);
    }
  }
  addPicture(panel, "btn/BG03.png", kContent, kZPanelPart);
  addPicture(panel, "btn/role01.png", kContent, kZPanelPart + 1);

  // The buttons: Continue grows in once it can be tapped; the share button stays hidden.
  m_closeButton = engine::MenuItemImage::create("btn/cancel01.png", "btn/cancel01.png",
                                                [this](engine::Ref*) { onClose(); });
  m_continueButton = engine::MenuItemImage::create("btn/contitnue.png", "btn/contitnue_01.png",
                                                   [this](engine::Ref*) { onContinue(); });
  m_shareButton = engine::MenuItemImage::create("share_01.png", "share_02.png");
  if (m_closeButton) m_closeButton->setPosition(kClose);
  if (m_continueButton) {
    m_continueButton->setPosition(kContinue);
    m_continueButton->setScale(0.f);
    m_continueButton->setEnabled(false);
  }
  if (m_shareButton) {
    m_shareButton->setPosition(kShare);
    m_shareButton->setVisible(false);
    m_shareButton->setEnabled(false);
  }
  m_buttons = level_end::menuWith({m_closeButton, m_continueButton, m_shareButton});
  if (m_buttons) panel->addChild(m_buttons, kZButtons);

  // The first levels: no way out but Continue, and the hand shows it.
  if (settings::read(settings::kMaxLevel) <= 4) {
    if (m_closeButton) m_closeButton->setVisible(false);
    level_end::addPointingHand(panel, kContinue + engine::Vec2(130.f, -40.f), kZHand);
  }
}

void InterFaceEndGame::enableContinue() {
  if (m_leaving || !m_continueButton) return;
  m_continueButton->setEnabled(true);
  m_continueButton->runAction(engine::ScaleTo::create(0.3f, 1.0f));
}

void InterFaceEndGame::askForVideo() {
  if (m_leaving) return;
  SDKUtil* sdk = SDKUtil::getInstance();
  const int maxLevel = settings::read(settings::kMaxLevel);
  if (maxLevel <= 4 || sdk->winDialogCount % 2 == 0) return;
  if (!offersVideo(maxLevel, sdk->winDialogCount, lrand48())) return;
  sdk->hasVideo(this, &InterFaceEndGame::hasVideo);
  SDKApi::hasRewardEvent(Video_Coin);
}

bool InterFaceEndGame::hasVideo(int resultCode) {
  if (resultCode != 1) return true;
  if (m_leaving || m_videoWatched || m_videoMenu) return true;  // shown once
  const engine::Size vs = level_end::visibleSize();
  // The dark panel: a tap on it puts the offer aside, at the bottom of the screen.
  engine::LayerColor* dark = level_end::addBackdrop(this, 0, kZVideo);
  if (dark) {
    dark->setTag(kVideoPanelTag);
    dark->runAction(engine::FadeTo::create(0.2f, level_end::kBackdropAlpha));
    auto* taps = engine::EventListenerTouchOneByOne::create();
    taps->setSwallowTouches(true);
    taps->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    taps->onTouchEnded = [this](engine::Touch*, engine::Event*) { dismissVideoPanel(); };
    engine::Director::getInstance()->getEventDispatcher()->addListener(taps, dark);
  }
  m_videoButton = level_end::makeVideoButton("btn_font/WHT_VideogoldBtu.png",
                                             [this](engine::Ref*) { playVideo(); });
  if (!m_videoButton) return true;
  m_videoButton->setPosition(0.f, vs.height / 2);
  m_videoMenu = level_end::menuWith({m_videoButton});
  addChild(m_videoMenu, kZVideo);
  m_videoButton->runAction(engine::MoveTo::create(0.2f, engine::Vec2(vs.width / 2, vs.height / 2)));
  return true;
}

void InterFaceEndGame::dismissVideoPanel() {
  if (!getChildByTag(kVideoPanelTag)) return;
  removeChildByTag(kVideoPanelTag);
  if (m_videoButton)
    m_videoButton->runAction(
        engine::MoveTo::create(0.5f, engine::Vec2(level_end::visibleSize().width / 2, 140.f)));
}

void InterFaceEndGame::playVideo() {
  if (m_leaving || m_videoWatched) return;
  removeChildByTag(kVideoPanelTag);
  SDKUtil::getInstance()->playVideo(this, &InterFaceEndGame::videoResult, Video_Coin);
}

void InterFaceEndGame::videoResult() {
  if (m_leaving || m_videoWatched) return;
  m_videoWatched = true;
  SDKUtil::getInstance()->successAdPending = false;
  if (m_videoButton) m_videoButton->setVisible(false);
  m_coin.start(this);
}

void InterFaceEndGame::disableButtons() {
  for (engine::MenuItemImage* b : {m_closeButton, m_continueButton, m_shareButton, m_videoButton})
    if (b) b->setEnabled(false);
}

void InterFaceEndGame::onContinue() { leave(true); }

void InterFaceEndGame::onClose() { leave(false); }

void InterFaceEndGame::leave(bool toStartDialog) {
  if (m_leaving) return;
  m_leaving = true;
  disableButtons();
  AudioSystem::PlaySound_BtnClick();
  m_coin.finish();
  const int next = nextLevelAfter(m_level);
  // After the last level the hub shows it, without its start dialog.
  const bool pop = toStartDialog && m_level < kLastLevel;
  SPROUT_LOGI(kTag, "level %d: to the hub on level %d%s", m_level, next,
              pop ? " with its start dialog" : "");
  flow::goToHub(next, pop);
}
