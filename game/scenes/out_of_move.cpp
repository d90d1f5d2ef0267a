/*
 * Lays out a modal offer of extra moves and carries out the player's choice. init first reads the
 * level's target from the catalogue, because layOut draws the summary from it, and then decides
 * about the video button. onBuy, videoResult and onGiveUp each check m_settled and call settle, so
 * one choice takes effect; the first two then add to KernelGame::Game_Moves and meet in
 * backToPlay, while giving up leads to the failed dialog. The caller must set outOfMoveLevel
 * before create.
 */
#include "game/scenes/out_of_move.h"

#include <algorithm>
#include <cstdio>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/scene/armature.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/app/game_scene.h"
#include "game/board/board_art.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/fit_width.h"
#include "game/scenes/flow.h"
#include "game/scenes/level_end_parts.h"

namespace {
const char* kTag = "out_of_moves";
const char* kCountFont = "btn_font/lifeAndGold.fnt";

constexpr int kZBackdrop = 0;
constexpr int kZCharacter = 1;
constexpr int kZPanel = 2;
constexpr int kZVideo = 3;
constexpr int kZPart = 1;
constexpr int kZButtons = 5;

// The panel "btn/out of moves_BG.png" is 620 x 440; its parts in its own space.
constexpr float kPanelWidth = 620.f;
const engine::Vec2 kCaption(310, 392);
const engine::Vec2 kWords(310, 318);
const engine::Vec2 kSummary(310, 215);
const engine::Vec2 kClose(590, 410);
constexpr float kBuyRowY = 72.f;
constexpr float kBuyOffsetX = 200.f;  // the two buttons either side of the middle
constexpr float kIdleHintSeconds = 6.0f;
constexpr float kSlideSeconds = 0.5f;
constexpr float kShopWatchSeconds = 0.1f;  // how often the offer looks whether its shop went

std::string fraction(int done, int all) {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", done, all);
  return text;
}

engine::Sprite* addPicture(engine::Node* parent, const std::string& picture, const engine::Vec2& at,
                           int z) {
  engine::Sprite* s = board_art::makeSprite(picture);
  if (s && parent) {
    s->setPosition(at);
    parent->addChild(s, z);
  }
  return s;
}

// The friendly character cheers up again (nothing in a thief level).
void cheerUp() {
  if (engine::Armature* person = KernelGame::good_person)
    if (engine::ArmatureAnimation* anim = person->getAnimation()) anim->play("kufenduan3", 0);
}
}  // namespace

int OutOfMove::outOfMoveLevel = 0;

OutOfMove* OutOfMove::create() { return engine::makeAutoreleased<OutOfMove>(); }

// A completed count above the total is shown as none left: 5 shapes with 3 done give "2/5", with 6
// done "0/5".
std::string OutOfMove::shapeCounterText(int shapes, int completed) {
  return fraction(std::max(0, shapes - completed), shapes);
}

bool OutOfMove::init() {
  if (!engine::Layer::init() || !level_end::initModal(this)) return false;
  // 1. what the target of the level asks for
  if (const CheckPointScene* entry = CheckPointScene::getLevel(outOfMoveLevel)) {
    m_hasEntry = true;
    // Type 1 levels ask for things to collect; for the other types just the number of shapes is
    // kept.
    if (entry->m_type == 1)
      m_collectEntries = entry->m_collectPairs;
    else
      m_shapeCount = static_cast<int>(entry->m_shapeList.size());
  } else {
    SPROUT_LOGW(kTag, "level %d has no catalogue entry; the offer shows no target summary",
                outOfMoveLevel);
  }
  // 2.-3.
  layOut();
  // 4. the video, once per attempt at the level and from level 5 on
  SDKUtil* sdk = SDKUtil::getInstance();
  if (settings::read(settings::kMaxLevel) > 4 && !sdk->outOfMovesVideoUsed) {
    askForVideo();
  } else if (m_videoButton) {
    // layOut has already built the button, so an offer without a video hides it here instead of
    // leaving it out.
    m_videoButton->setVisible(false);
  }
  return true;
}

void OutOfMove::layOut() {
  // The layer's position is taken off because children are placed in its own space.
  const engine::Vec2 centre = level_end::visibleCentre() - getPosition();
  m_backdrop = level_end::addBackdrop(this, level_end::kBackdropAlpha, kZBackdrop);
  // The character holds the panel from behind its upper left corner.
  addPicture(this, "btn/juese01.png", centre + engine::Vec2(-250.f, 250.f), kZCharacter);
  engine::Sprite* panel = addPicture(this, "btn/out of moves_BG.png", centre, kZPanel);
  if (!panel) return;
  scenes::fitToVisibleWidth(panel);
  const engine::Size ps = panel->getContentSize();
  addPicture(panel, "out of moves.png", kCaption, kZPart);
  addPicture(panel, "word.png", kWords, kZPart);
  addTargetSummary(panel, kSummary);

  m_giveUpButton = engine::MenuItemImage::create("btn/cancel01.png", "btn/cancel01.png",
                                                 [this](engine::Ref*) { onGiveUp(); });
  m_fiveButton = engine::MenuItemImage::create("5moves01.png", "5moves02.png",
                                               [this](engine::Ref*) { onBuy(kFiveMoves); });
  m_fifteenButton = engine::MenuItemImage::create("15moves01.png", "15moves02.png",
                                                  [this](engine::Ref*) { onBuy(kFifteenMoves); });
  if (m_giveUpButton) m_giveUpButton->setPosition(kClose);
  // With the 620 wide panel the two buttons stand at x 110 and 510.
  if (m_fiveButton) m_fiveButton->setPosition(ps.width / 2 - kBuyOffsetX, kBuyRowY);
  if (m_fifteenButton) m_fifteenButton->setPosition(ps.width / 2 + kBuyOffsetX, kBuyRowY);
  if (engine::Menu* menu = level_end::menuWith({m_giveUpButton, m_fiveButton, m_fifteenButton}))
    panel->addChild(menu, kZButtons);

  // The video button under the panel.
  m_videoButton =
      level_end::makeVideoButton("btn_font/WHT_videoBtn.png", [this](engine::Ref*) { onVideo(); });
  if (m_videoButton) {
    m_videoButton->setPosition(centre - engine::Vec2(0, ps.height / 2 + 75.f));
    if (engine::Menu* menu = level_end::menuWith({m_videoButton})) addChild(menu, kZVideo);
  }
}

void OutOfMove::addTargetSummary(engine::Node* panel, const engine::Vec2& at) {
  if (!m_hasEntry) return;
  if (!m_collectEntries.empty()) {
    const int n = static_cast<int>(m_collectEntries.size());
    // 120 apart, centred; a long list is drawn closer together so it stays on the panel.
    const float gap = std::min(120.f, (kPanelWidth - 60.f) / n);
    for (int i = 0; i < n; ++i) {
      const CollectPair& asked = m_collectEntries[i];
      // MycollectTag holds what is still missing, entry by entry in the order of the catalogue, so
      // 20 asked with 6 left shows "14/20" and a cross. An entry beyond the end of that list
      // counts as not started, and a negative rest counts as 0.
      const int left = i < static_cast<int>(KernelGame::MycollectTag.size())
                           ? std::max(0, KernelGame::MycollectTag[i].count)
                           : asked.count;
      // Each icon sits in the middle of its own gap-wide cell, and the row is centred on at.x.
      // Three entries keep the gap of 120 and stand at -120, 0 and 120; five get (620 - 60) / 5 =
      // 112 and run from -224 to 224.
      const engine::Vec2 spot = at + engine::Vec2(gap * i - gap * n / 2 + gap / 2, 20.f);
      std::string frame = KernelGame::collectIconFrame(asked.code);
      if (frame.empty()) frame = "null.png";
      if (engine::Sprite* icon = addPicture(panel, frame, spot, kZPart)) {
        icon->setScale(asked.code == 100 ? 0.52f : 1.2f);
      }
      if (engine::Label* label = engine::Label::createWithBMFont(
              kCountFont, fraction(asked.count - left, asked.count))) {
        label->setScale(0.8f);
        label->setPosition(spot - engine::Vec2(0, 62.f));
        panel->addChild(label, kZPart + 1);
      }
      addPicture(panel, left <= 0 ? "tick_correct.png" : "tick_error.png",
                 spot + engine::Vec2(34.f, -30.f), kZPart + 2);
    }
    return;
  }
  if (m_shapeCount <= 0) return;
  // Shapes: the counter, and the shape to make when it is the last one.
  const int completed = std::clamp(KernelGame::CompletePos, 0, m_shapeCount);
  const int left = m_shapeCount - completed;
  // The size check protects the read of FormTargetTag[completed] below. With 5 shapes and 4 done,
  // left is 1 and index 4 must exist; the counter then moves 130 to the left to make room for the
  // shape 130 to the right.
  const bool lastShape =
      left <= 1 && completed < static_cast<int>(KernelGame::FormTargetTag.size());
  const engine::Vec2 counterAt = at - engine::Vec2(lastShape ? 130.f : 0.f, 0);
  if (engine::Sprite* counter = addPicture(panel, "Traget_num.png", counterAt, kZPart))
    counter->setScale(1.5f);
  if (engine::Label* label =
          engine::Label::createWithBMFont(kCountFont, shapeCounterText(m_shapeCount, completed))) {
    label->setPosition(counterAt - engine::Vec2(0, 8.f));
    panel->addChild(label, kZPart + 1);
  }
  addPicture(panel, "tick_error.png", counterAt + engine::Vec2(68.f, 44.f), kZPart + 2);
  if (lastShape) {
    if (engine::Node* shape = KernelGame::CreateFormShape(KernelGame::FormTargetTag[completed])) {
      shape->setPosition(at + engine::Vec2(130.f, 0));
      panel->addChild(shape, kZPart);
    }
  }
}

// The receiver is named before the request goes out. m_videoAnswered stays false until hasVideo is
// called, which is how openGoldShop knows that an answer is still due.
void OutOfMove::askForVideo() {
  m_videoAsked = true;
  SDKUtil::getInstance()->hasVideo(this, &OutOfMove::hasVideo);
  SDKApi::hasRewardEvent(Video_Step);
}

bool OutOfMove::hasVideo(int resultCode) {
  // A refusal is an answer too, so the offer does not ask again after one.
  m_videoAnswered = true;
  if (resultCode != 1 && m_videoButton) m_videoButton->setVisible(false);
  return true;
}

// The gold page asks the Java side for a video of its own, and the one availability answer
// there is room for goes to the latest asker: the answer meant for the offer is lost to it.
// Once the shop has gone, the offer asks again, so its video button does not stay up for a
// video that is not there.
void OutOfMove::askAgainOnceTheShopIsGone() {
  const char* key = "video_after_shop";
  // One watch is enough, however often the shop is opened meanwhile.
  if (isScheduled(key)) return;
  schedule(
      [this, key](float) {
        // The shop counts as gone when the weak pointer is empty or the page has no parent. The
        // watch then ends itself, and asks only while the offer is still unsettled and unanswered.
        if (engine::Node* shop = m_shop.get())
          if (shop->getParent()) return;
        unschedule(key);
        if (!m_settled && !m_videoAnswered) askForVideo();
      },
      kShopWatchSeconds, key);
}

// Sets the flag as well as disabling the buttons: videoResult comes from the SDK and not from a
// tap, so only the flag can stop it.
void OutOfMove::settle() {
  m_settled = true;
  for (engine::MenuItemImage* b : {m_giveUpButton, m_fiveButton, m_fifteenButton, m_videoButton})
    if (b) b->setEnabled(false);
}

void OutOfMove::openGoldShop() {
  // One gold page at a time over the offer.
  if (engine::Node* shop = m_shop.get())
    if (shop->getParent()) return;
  m_shop = engine::WeakPtr<engine::Node>(
      flow::openShop(this, flow::ShopPage::Gold, flow::place::kShopOnDialog));
  if (m_shop.get() && m_videoAsked && !m_videoAnswered) askAgainOnceTheShopIsGone();
}

void OutOfMove::onBuy(const Offer& offer) {
  AudioSystem::PlaySound_BtnClick();
  if (m_settled) return;
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  // Too little gold leaves the offer unsettled, so the player can come back from the shop and tap
  // again. 30 gold opens the shop for the 40 gold offer; exactly 40 buys it and leaves 0.
  if (stock->goldNumber < offer.gold) {
    openGoldShop();
    return;
  }
  settle();
  stock->goldNumber -= offer.gold;
  stock->SaveGoldPropSystemData();
  KernelGame::Game_Moves += offer.moves;
  SDKUtil::addUserEvent("use", offer.event);
  backToPlay();
}

void OutOfMove::onVideo() {
  AudioSystem::PlaySound_BtnClick();
  if (m_settled) return;
  SDKUtil::getInstance()->playVideo(this, &OutOfMove::videoResult, Video_Step);
}

void OutOfMove::videoResult() {
  // Moves bought meanwhile, or a second answer: nothing more.
  if (m_settled) return;
  settle();
  // Kept on the SDK object, not on this layer, so a later offer in the same attempt hides its
  // video button in init.
  SDKUtil::getInstance()->outOfMovesVideoUsed = true;
  if (m_videoButton) m_videoButton->setVisible(false);
  KernelGame::Game_Moves += kVideoMoves;
  SDKUtil::addUserEvent("bonus", "5moves_video, 1, 40");
  backToPlay();
}

void OutOfMove::backToPlay() {
  SPROUT_LOGI(kTag, "level %d: play goes on with %d moves", outOfMoveLevel, KernelGame::Game_Moves);
  if (KernelGame* board = KernelGame::MyKernelGame) {
    board->RefreshMoveLab();
    board->scheduleShowtip(kIdleHintSeconds);
  }
  KernelGame::ControlTouch = true;
  // The parent may hold the last reference to the layer, so no member is touched after this;
  // cheerUp uses only the board's static pointer.
  removeFromParent();
  cheerUp();
}

void OutOfMove::onGiveUp() {
  AudioSystem::PlaySound_BtnClick();
  if (m_settled) return;
  settle();
  SPROUT_LOGI(kTag, "level %d: the player gives up", outOfMoveLevel);
  cheerUp();
  // The backdrop would otherwise be seen sliding down with the layer.
  if (m_backdrop) m_backdrop->setOpacity(0);
  runAction(engine::Sequence::create(
      {engine::MoveBy::create(kSlideSeconds, engine::Vec2(0, -level_end::visibleSize().height)),
       engine::CallFunc::create([this]() {
         // The failed dialog opens on the game scene, not on this layer, so that it outlives the
         // removal that follows.
         flow::openLevelFailed(GameScene::mySelf, flow::place::kLevelFailed);
         removeFromParent();
       })}));
}
