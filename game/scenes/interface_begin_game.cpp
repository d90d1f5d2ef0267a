/*
 * Builds and runs the dialog that comes before a level. init() lays out the panel from one
 * snapshot of saved progress, then taps change the booster choices until Play is accepted. A
 * choice lives in three places that must agree: m_boosterChosen, the saved tick, and the Buy_*
 * flag of KernelGame. menuPlayCallback() re-checks the choices, tests that the level can be built,
 * spends, and starts the heart's flight, whose end calls startLevel() to swap scenes or refund.
 * m_starting marks the time after spending: it blocks further taps and tells onExit() whether the
 * flags may survive.
 */
#include "game/scenes/interface_begin_game.h"

#include <algorithm>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/armature.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scene/tile_map.h"
#include "game/app/game_scene.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"
#include "game/platform/utiles.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/life_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/fit_width.h"
#include "game/scenes/flow.h"
#include "game/scenes/inter_face_scene.h"
#include "game/scenes/level_end_parts.h"
#include "game/scenes/swallow_layer.h"

namespace {
const char* kTag = "level start";

// Where the pieces sit on the panel (its own space, origin bottom left), by the panel's size.
constexpr float kSideMargin = 8;
constexpr float kCloseInset = 45;
constexpr float kHeaderOverhang = 25;  // the header sticks out above the panel's top
constexpr float kStarBoardY = 635, kScoreY = 480, kBoosterPanelY = 250, kPlayY = 25;
// Slot centres are 165 apart. The shortcuts sit 90 to each side of the middle, so their centres
// are 180 apart.
constexpr float kSlotSpacing = 165, kShortcutSpacing = 90;
constexpr float kUpperRowY = 220, kLowerRowY = 85;
constexpr float kHandScale = 0.8f;

// Rows are indexed by the Booster enum, so their order must follow it. The last column must also
// match the 21 + booster rule in isBoosterUnlocked(), because a booster is introduced only if it
// is unlocked at that level.
const InterFaceBeginGame::BoosterInfo kBoosters[InterFaceBeginGame::kBoosterCount] = {
    {"btn/shengzhangjisu.png", "lock/21.png", 24, 21},
    {"btn/zd.png", "lock/22.png", 27, 22},
    {"btn/shizinengliang.png", "lock/23.png", 25, 23},
};

// Returns a reference, so callers both read and assign the global flag through it. Any value other
// than catalyst or bomb falls to the cross, so the index must be checked beforehand.
bool& chosenFlag(int booster) {
  switch (booster) {
    case InterFaceBeginGame::kCatalyst:
      return KernelGame::Buy_CatalystPrower;
    case InterFaceBeginGame::kBomb:
      return KernelGame::Buy_BombPrower;
    default:
      return KernelGame::Buy_CrossPrower;
  }
}

// Also a live reference: += and -= on the result change the stock in memory, and the caller must
// still call SaveGoldPropSystemData() to save it.
int32_t& stockOf(int booster) {
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  switch (booster) {
    case InterFaceBeginGame::kCatalyst:
      return stock->mapcatalystNumber;
    case InterFaceBeginGame::kBomb:
      return stock->bombNumber;
    default:
      return stock->crossProwerNumber;
  }
}

// The saved flag that says this booster's introduction is over. endIntroduction() sets it and
// buildBoosterPanel() tests it.
const settings::BoolKey& introKey(int booster) {
  switch (booster) {
    case InterFaceBeginGame::kCatalyst:
      return settings::kAlreadyUserOnePorp;
    case InterFaceBeginGame::kBomb:
      return settings::kAlreadyUserTwoPorp;
    default:
      return settings::kAlreadyUserTherePorp;
  }
}

// Boosters count from 0 and the saved keys from 1, so the bomb (1) uses key number 2.
settings::BoolKey rememberedKey(int booster) { return settings::yOrNUser(booster + 1); }

const char* boxPicture(bool chosen) { return chosen ? "tick_correct.png" : "e.png"; }

// Returns null when the picture cannot be created, and adds nothing then. Callers that hang
// children on the result must test it first.
engine::Sprite* addSprite(engine::Node* parent, const char* picture, const engine::Vec2& at,
                          int z = 0) {
  engine::Sprite* sprite = engine::Sprite::create(picture);
  if (!sprite) return nullptr;
  sprite->setPosition(at);
  parent->addChild(sprite, z);
  return sprite;
}

// The middle in the node's own space, which is where its children are placed. It is not the node's
// position in its parent.
engine::Vec2 centreOf(const engine::Node* node) {
  const engine::Size size = node->getContentSize();
  return engine::Vec2(size.width / 2, size.height / 2);
}

// The level end's pointing hand, a little smaller on this panel.
engine::Armature* addPointingHand(engine::Node* parent, const engine::Vec2& at, int z) {
  engine::Armature* hand = level_end::addPointingHand(parent, at, z);
  if (hand) hand->setScale(kHandScale);
  return hand;
}
}  // namespace

// Out-of-range indexes are pulled to the nearest row: -1 gives the catalyst, 7 gives the cross.
const InterFaceBeginGame::BoosterInfo& InterFaceBeginGame::info(int booster) {
  return kBoosters[std::clamp(booster, 0, kBoosterCount - 1)];
}

// For the bomb (1) this means playing level 22 or later, or having reached level 23. The second
// test keeps it unlocked when an advanced player replays an early level such as 5.
bool InterFaceBeginGame::isBoosterUnlocked(int booster, int level, int maxLevel) {
  return level >= 21 + booster || maxLevel >= 22 + booster;
}

int InterFaceBeginGame::goldenStarsShown(int storedStars) { return std::clamp(storedStars, 0, 3); }

InterFaceBeginGame* InterFaceBeginGame::create(int level) {
  return engine::makeAutoreleased<InterFaceBeginGame>(level);
}

// The order matters: the level and highest level are set before the builders read them, and Play
// and close exist before buildBoosterPanel(), which may hide both for an introduction.
bool InterFaceBeginGame::init(int level) {
  if (!engine::Layer::init()) return false;
  // The backdrop goes beside the panel, not under it in the tree: its alpha would fade the
  // panel with it.
  m_backdrop = SwallowLayer::create();
  if (!m_backdrop) return false;
  m_backdrop->setOpacity(kBackdropAlpha);
  addChild(m_backdrop);
  m_level = level;
  // Read once here, so the unlock state stays the same for as long as the dialog is open.
  m_maxLevel = settings::read(settings::kMaxLevel);
  m_panel = engine::Sprite::create("btn/BG01.png");
  if (!m_panel) return false;
  addChild(m_panel);
  // On a screen narrower than the panel (a tall phone) the panel shrinks to fit its width.
  scenes::fitToVisibleWidth(m_panel, kSideMargin);
  // 1.
  dropPanel();
  AudioSystem::PlaySound_InterFace();
  // 2.
  const engine::Size size = m_panel->getContentSize();
  m_closeButton = engine::Button::create("btn/cancel01.png");
  m_closeButton->setPosition(size.width - kCloseInset, size.height - kCloseInset);
  m_closeButton->addClickEventListener([this](engine::Ref*) { menuCloseCallback(); });
  m_panel->addChild(m_closeButton, 1);
  m_playButton = engine::Button::create("play_01X.png", "play_02X.png");
  m_playButton->setPosition(size.width / 2, kPlayY);
  m_playButton->addClickEventListener([this](engine::Ref*) { menuPlayCallback(); });
  m_panel->addChild(m_playButton, kZPlay);
  buildHeader();
  // 3.
  buildStars();
  buildScore();
  // 4.-6.
  buildBoosterPanel();
  // 7.
  if (m_maxLevel <= 4) {
    // This goes by the highest level reached, not the level being opened: a player who has reached
    // 4 gets no close button, while one at 5 replaying level 1 does.
    m_closeButton->setVisible(false);
    m_playHand =
        addPointingHand(m_panel, m_playButton->getPosition() + engine::Vec2(70, 55), kZPlay + 1);
  }
  // Once Play has spent, the Back key must not take the dialog (and the level) away.
  auto* keys = engine::EventListenerKeyboard::create();
  // Until Play has spent, the event passes on untouched, so other Back handling still works for an
  // open dialog.
  keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
    if (key == engine::KeyCode::Back && m_starting && event) event->stopPropagation();
  };
  engine::Director::getInstance()->getEventDispatcher()->addListener(keys, this);
  return true;
}

// Runs both when the dialog is removed and when the game scene replaces the hub. In the second
// case m_starting is still true, so the flags of the paid boosters are kept.
void InterFaceBeginGame::onExit() {
  // Closed without Play: the ticks stay remembered, but no board may place them unpaid.
  if (!m_starting)
    for (int b = 0; b < kBoosterCount; ++b) chosenFlag(b) = false;
  engine::Layer::onExit();
}

// ---- Building ------------------------------------------------------------------------------
void InterFaceBeginGame::dropPanel() {
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 centre(vs.width / 2, vs.height / 2);
  // On a visible height of 1280 the panel starts at y 2180, falls to 540, rebounds to 690 and
  // settles at 640, in 0.45 s altogether.
  m_panel->setPosition(centre.x, vs.height + kDropAbove);
  m_panel->runAction(engine::Sequence::create(
      {engine::MoveTo::create(kDropSeconds[0], centre - engine::Vec2(0, kDropUnder)),
       engine::MoveTo::create(kDropSeconds[1], centre + engine::Vec2(0, kDropOver)),
       engine::MoveTo::create(kDropSeconds[2], centre)}));
}

void InterFaceBeginGame::buildHeader() {
  const engine::Size size = m_panel->getContentSize();
  engine::Sprite* header = addSprite(m_panel, "btn/BG02.png",
                                     engine::Vec2(size.width / 2, size.height - kHeaderOverhang));
  if (!header) return;
  const engine::Vec2 mid = centreOf(header);
  addSprite(header, "level.png", mid + engine::Vec2(-45, 0));
  engine::Label* number =
      engine::Label::createWithBMFont("btn_font/level.fnt", std::to_string(m_level));
  if (!number) return;
  // Anchored at its left edge, so a longer number grows to the right and never runs into the word
  // picture.
  number->setAnchorPoint(engine::Vec2(0, 0.5f));
  number->setPosition(mid + engine::Vec2(25, 0));
  header->addChild(number);
}

void InterFaceBeginGame::buildStars() {
  const engine::Size size = m_panel->getContentSize();
  addSprite(m_panel, "btn/BG03.png", engine::Vec2(size.width / 2, kStarBoardY));
  engine::Sprite* board =
      addSprite(m_panel, "WK_N_star_BG.png", engine::Vec2(size.width / 2, kStarBoardY));
  if (!board) return;
  const int stored = settings::read(settings::levelStar(m_level));
  // The count is clamped for display alone. The saved value is left as it is, and a mismatch is
  // logged.
  const int shown = goldenStarsShown(stored);
  if (shown != stored)
    SPROUT_LOGW(kTag, "level %d: \"level%dstar\" is %d, outside 0..3; showing %d", m_level, m_level,
                stored, shown);
  struct StarPlace {
    const char* grey;
    const char* gold;
    float dx, y;
  };
  const StarPlace places[3] = {{"btn/star03_2.png", "btn/star04_2.png", -125, 80},
                               {"btn/star01.png", "btn/star02.png", 0, 100},
                               {"btn/star03.png", "btn/star04.png", 125, 80}};
  // dx is measured from the middle of the board, while y is measured from its bottom edge.
  const float mid = board->getContentSize().width / 2;
  for (int i = 0; i < 3; ++i) {
    engine::Sprite* grey =
        addSprite(board, places[i].grey, engine::Vec2(mid + places[i].dx, places[i].y));
    if (!grey) continue;
    const engine::Vec2 home = centreOf(grey);
    // The golden star is a child of the grey one, so its target is simply the grey star's centre,
    // and the two stay aligned if the board moves.
    engine::Sprite* gold = addSprite(grey, places[i].gold, home + engine::Vec2(0, kStarRise));
    if (!gold) continue;
    // Stars not won fall as well, but fully transparent. With 2 stored, the left and middle ones
    // show and the right one does not. The last star lands 0.8 s after the start (0.6 + 0.2).
    gold->setOpacity(i < shown ? 255 : 0);
    gold->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kStarDelays[i]), engine::MoveTo::create(kStarFall, home)}));
    m_goldenStars[i] = gold;
  }
}

void InterFaceBeginGame::buildScore() {
  const engine::Size size = m_panel->getContentSize();
  engine::Sprite* strip = addSprite(m_panel, "btn/BG04.png", engine::Vec2(size.width / 2, kScoreY));
  if (!strip) return;
  const engine::Vec2 mid = centreOf(strip);
  addSprite(strip, "score.png", mid + engine::Vec2(-110, 0));
  const int best = settings::read(settings::levelScore(m_level));
  m_scoreLabel = engine::Label::createWithBMFont("btn_font/lifeAndGold.fnt", std::to_string(best));
  if (!m_scoreLabel) return;
  m_scoreLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
  m_scoreLabel->setPosition(mid + engine::Vec2(-30, 0));
  strip->addChild(m_scoreLabel);
}

void InterFaceBeginGame::buildBoosterPanel() {
  const engine::Size size = m_panel->getContentSize();
  m_boosterPanel = addSprite(m_panel, "btn/BG05.png", engine::Vec2(size.width / 2, kBoosterPanelY));
  if (!m_boosterPanel) return;
  const engine::Size ps = m_boosterPanel->getContentSize();
  const float mid = ps.width / 2;
  addSprite(m_boosterPanel, "select booster.png", engine::Vec2(mid, ps.height - 8), 1);
  for (int b = 0; b < kBoosterCount; ++b)
    buildBooster(b, engine::Vec2(mid + kSlotSpacing * (b - 1), kUpperRowY));
  // Each shortcut fills two entries of m_shortcutButtons, the picture and its "+", hence the
  // indexes 0 and 2.
  buildShortcut(0, "btn/chuizi.png", kHammerCode, engine::Vec2(mid - kShortcutSpacing, kLowerRowY));
  buildShortcut(2, "btn/mofabang.png", kMagicWandCode,
                engine::Vec2(mid + kShortcutSpacing, kLowerRowY));
  // 6. the booster this level introduces, the first time
  for (int b = 0; b < kBoosterCount; ++b)
    if (m_level == info(b).introLevel && m_unlocked[b] && !settings::read(introKey(b)))
      buildIntroduction(b);
}

// Tested when a slot is built and again at Play, since the stock can change while the dialog is
// open. m_unlocked must be filled in first.
bool InterFaceBeginGame::canUse(int booster) const {
  return m_unlocked[booster] && stockOf(booster) >= 1;
}

// If the slot picture is missing, m_unlocked[b] stays false, so the booster can be neither tapped
// nor spent, and its button pointers stay null.
void InterFaceBeginGame::buildBooster(int b, const engine::Vec2& at) {
  engine::Sprite* slot = addSprite(m_boosterPanel, "btn/BG051.png", at);
  if (!slot) return;
  m_boosterSlots[b] = slot;
  const engine::Vec2 mid = centreOf(slot);
  const engine::Size ss = slot->getContentSize();
  m_unlocked[b] = isBoosterUnlocked(b, m_level, m_maxLevel);
  // 4. the remembered choice; a tick the player could not see counts as not chosen
  const bool remembered = settings::read(rememberedKey(b));
  // The saved tick is not rewritten here. A tick ignored for lack of stock therefore counts again
  // the next time the dialog opens with stock, unless Play has cleared it by then.
  m_boosterChosen[b] = remembered && canUse(b);
  if (remembered && !m_boosterChosen[b])
    SPROUT_LOGI(kTag, "level %d: the remembered %s is %s; it is not chosen", m_level,
                info(b).picture, m_unlocked[b] ? "out of stock" : "locked");
  chosenFlag(b) = m_boosterChosen[b];
  engine::Button* picture = engine::Button::create(info(b).picture);
  picture->setPosition(mid);
  // The picture and the check box share one handler, so a tap on either has the same effect.
  picture->addClickEventListener([this, b](engine::Ref*) { chooseBooster(b); });
  slot->addChild(picture);
  m_boosterButtons[b] = picture;
  engine::Button* box = engine::Button::create(boxPicture(m_boosterChosen[b]));
  box->setPosition(ss.width - 14, ss.height - 14);
  box->addClickEventListener([this, b](engine::Ref*) { chooseBooster(b); });
  slot->addChild(box, 2);
  m_checkBoxes[b] = box;
  // 5.
  if (m_unlocked[b]) return;
  // A locked booster still gets its picture and box, which are hidden under the lock art. The code
  // that later disables buttons can then treat locked and unlocked slots alike.
  box->setVisible(false);
  picture->setEnabled(false);
  picture->setVisible(false);
  addSprite(slot, "lock/unlock01.png", mid, 1);
  if (engine::Sprite* plate = addSprite(slot, "lock/unlockBG.png", engine::Vec2(mid.x, 4), 2))
    addSprite(plate, info(b).lockPicture, centreOf(plate));
}

void InterFaceBeginGame::buildShortcut(int index, const char* picture, int code,
                                       const engine::Vec2& at) {
  engine::Sprite* slot = addSprite(m_boosterPanel, "btn/BG051.png", at);
  if (!slot) return;
  const engine::Size ss = slot->getContentSize();
  engine::Button* item = engine::Button::create(picture);
  item->setPosition(centreOf(slot));
  item->addClickEventListener([this, code](engine::Ref*) { buyShortcut(code); });
  slot->addChild(item);
  engine::Button* plus = engine::Button::create("btn/add.png");
  plus->setPosition(ss.width - 14, 14);
  plus->addClickEventListener([this, code](engine::Ref*) { buyShortcut(code); });
  slot->addChild(plus, 2);
  m_shortcutButtons[index] = item;
  m_shortcutButtons[index + 1] = plus;
}

void InterFaceBeginGame::buildIntroduction(int b) {
  engine::Sprite* slot = m_boosterSlots[b];
  // One introduction at a time: m_intro holds the booster until endIntroduction() sets it back to
  // -1.
  if (!slot || m_intro >= 0) return;
  m_intro = b;
  m_playButton->setVisible(false);
  m_closeButton->setVisible(false);
  // The bubble sits over the slot's top on the booster panel (so the neighbouring slots stay
  // below it), its tail towards the slot, kept inside the panel; the hand points at the slot.
  const engine::Vec2 slotAt = slot->getPosition();
  const float slotTop = slotAt.y + slot->getContentSize().height / 2;
  m_bubble = engine::Sprite::create("starFrame3.png");
  if (!m_bubble) return;
  const engine::Size bs = m_bubble->getContentSize();
  const float panelWidth = m_boosterPanel->getContentSize().width;
  // The bubble wants to sit 100 right of the slot but may stick out of the panel by at most 20.
  // With a panel 600 wide and a bubble 300 wide, x is held to 130..470, so the cross slot at 465
  // gives 470 instead of 565. std::clamp needs the lower bound not to exceed the upper, so the
  // bubble may be at most 40 wider than the panel.
  const float x = std::clamp(slotAt.x + 100, bs.width / 2 - 20, panelWidth - bs.width / 2 + 20);
  const engine::Vec2 bubbleAt(x, slotTop + bs.height / 2 - 30);
  m_bubble->setPosition(bubbleAt);
  m_boosterPanel->addChild(m_bubble, kZBubble);
  const std::string text = Utiles::gbk_2_utf8(kIntroText);
  if (engine::Label* words = engine::Label::createWithTTF(text, "w9_BG.ttf", 24)) {
    words->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    words->setTextColor(engine::Color4B(0, 0, 0, 255));
    words->setPosition(bs.width / 2, bs.height / 2 + 14);
    m_bubble->addChild(words);
  }
  // in the bubble's space: the hand's tip on the slot's picture
  const engine::Vec2 bubbleOrigin = bubbleAt - engine::Vec2(bs.width / 2, bs.height / 2);
  // Subtracting the bubble's bottom left corner turns a booster panel position into the bubble's
  // own space. As a child of the bubble, the hand also disappears with it.
  addPointingHand(m_bubble, slotAt + engine::Vec2(20, 40) - bubbleOrigin, 1);
}

void InterFaceBeginGame::endIntroduction(int b) {
  // Saved at the first tap, before the stock is looked at, so the introduction does not return
  // even if that tap leads to the purchase dialog.
  settings::write(introKey(b), true);
  m_playButton->setVisible(true);
  if (m_bubble) {
    m_bubble->removeFromParent();
    m_bubble = nullptr;
  }
  // Further taps on this booster are shut off so that the introduced choice cannot be flipped
  // back. The current tap still runs on in chooseBooster(), which does the ticking.
  m_boosterButtons[b]->setTouchEnabled(false);
  m_checkBoxes[b]->setTouchEnabled(false);
  m_intro = -1;
}

// ---- Choosing -----------------------------------------------------------------------------
void InterFaceBeginGame::showChoice(int b) {
  if (m_checkBoxes[b]) m_checkBoxes[b]->loadTextureNormal(boxPicture(m_boosterChosen[b]));
}

void InterFaceBeginGame::chooseBooster(int b) {
  // The range test comes first because the index is used on m_unlocked right after it. Locked
  // boosters and taps after spending are ignored without a sound.
  if (b < 0 || b >= kBoosterCount || m_starting || !m_unlocked[b]) return;
  // 1. the introduction ends with the first tap, and the booster ends up chosen
  const bool introduced = m_intro == b;
  if (introduced) endIntroduction(b);
  // 2.
  AudioSystem::PlaySound_BtnClick();
  // 3.
  if (stockOf(b) < 1) {
    // With nothing in stock the tap changes neither the tick, the flag nor the saved choice. After
    // a purchase, another tap is needed to choose the booster.
    openPurchase(info(b).purchaseCode);
    return;
  }
  // 4.
  if (introduced && m_boosterChosen[b]) return;
  // Array, flag, picture and saved key change together here. Leaving one out would let the box
  // show something other than what Play spends.
  m_boosterChosen[b] = !m_boosterChosen[b];
  chosenFlag(b) = m_boosterChosen[b];
  showChoice(b);
  settings::write(rememberedKey(b), m_boosterChosen[b]);
}

void InterFaceBeginGame::buyShortcut(int code) {
  if (m_starting) return;
  AudioSystem::PlaySound_BtnClick();
  openPurchase(code);
}

void InterFaceBeginGame::openPurchase(int code) {
  if (getChildByName("InterFaceShopBuy")) return;  // one purchase dialog at a time
  flow::openItemPurchase(this, code, 1.0f, flow::place::kItemPurchaseOnLevelStart);
}

void InterFaceBeginGame::menuCloseCallback() {
  if (m_starting) return;
  AudioSystem::PlaySound_BtnClick();
  removeFromParent();
}

// ---- Play ---------------------------------------------------------------------------------
void InterFaceBeginGame::settleChoices() {
  // Brings the flags in line with the choices just before spending. A booster whose stock has
  // dropped to 0 since it was ticked is dropped here, so the stock cannot go below zero.
  for (int b = 0; b < kBoosterCount; ++b) {
    m_boosterChosen[b] = m_boosterChosen[b] && canUse(b);
    chosenFlag(b) = m_boosterChosen[b];
  }
}

void InterFaceBeginGame::menuPlayCallback() {
  if (m_starting) return;  // one start, however often Play is tapped
  AudioSystem::PlaySound_BtnClick();
  LifeSystem* lives = LifeSystem::getInstance();
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  // When lives are not counted, the life and heart tests are skipped. Otherwise a life is used
  // before a heart: with 1 life and 2 hearts the life goes, with 0 lives and 2 hearts one heart
  // goes.
  const bool livesCounted = lives->istimeone;
  const bool haveLife = settings::read(settings::kLife) >= 1;
  // 1. no life and no spare heart: the lives dialog instead (once)
  if (livesCounted && !haveLife && stock->lifeXin < 1) {
    engine::Scene* hub = InterFaceScene::myScene;
    // The tag lookup keeps repeated taps on Play from stacking several lives dialogs. Returning
    // here leaves the choices and the stock untouched.
    if (!hub || !hub->getChildByTag(flow::tag::kLives)) flow::openLives(hub, flow::place::kLives);
    return;
  }
  // A level that cannot be built spends nothing. Its game scene itself is built when the
  // heart has landed, so that its music and its target panel come with it.
  settleChoices();
  if (!canBuildLevel(m_level)) {
    SPROUT_LOGW(kTag, "level %d cannot be built; nothing is spent and the hub stays", m_level);
    return;
  }
  // Set before anything is taken, so that later taps return early. From here on, the way back is
  // giveBack().
  m_starting = true;
  // giveBack() restores this value, so it must be taken before curr_Level is overwritten.
  m_levelBefore = KernelGame::curr_Level;
  KernelGame::curr_Level = m_level;
  spendBoosters();
  if (!livesCounted) {
    ReplaceScene();  // 2. the unlimited mode takes no life
  } else if (!haveLife) {
    stock->lifeXin -= 1;  // saved with the stock's next save
    m_spentHeart = true;
    ReplaceScene2();
  } else {
    lives->addLife(-1);
    // This counter moves together with the life: giveBack() lowers it again when it returns the
    // life.
    settings::write(settings::kUserConjianLife, settings::read(settings::kUserConjianLife) + 1);
    m_spentLife = true;
    ReplaceScene();
  }
}

// A trial run: the catalogue entry is looked up first, then the map is loaded just to see whether
// that works, and the result is not kept.
bool InterFaceBeginGame::canBuildLevel(int level) {
  if (!CheckPointScene::getLevel(level)) return false;
  engine::Ptr<engine::TMXTiledMap> map = KernelGame::loadLevelMap(level);
  return map != nullptr;
}

void InterFaceBeginGame::spendBoosters() {
  // Clears the saved ticks of all three boosters, including those not chosen, so the next dialog
  // starts without ticks. m_boosterChosen is left as it is because giveBack() needs it to know
  // what to return.
  for (int b = 0; b < kBoosterCount; ++b) settings::write(rememberedKey(b), false);
  bool spent = false;
  for (int b = 0; b < kBoosterCount; ++b) {
    if (!m_boosterChosen[b]) continue;
    stockOf(b) -= 1;
    spent = true;
  }
  if (spent) GoldPropSystem::getInstance()->SaveGoldPropSystemData();
  disableButtons();
}

void InterFaceBeginGame::disableButtons() {
  // Play and close are used without a test, since init() has already used both. Slot buttons may
  // be null when their picture could not be created, so those are tested.
  for (engine::Button* button : {m_playButton, m_closeButton}) button->setTouchEnabled(false);
  for (int b = 0; b < kBoosterCount; ++b) {
    if (m_boosterButtons[b]) m_boosterButtons[b]->setTouchEnabled(false);
    if (m_checkBoxes[b]) m_checkBoxes[b]->setTouchEnabled(false);
  }
  for (engine::Button* button : m_shortcutButtons)
    if (button) button->setTouchEnabled(false);
}

void InterFaceBeginGame::ReplaceScene() { leaveForLevel(kHeartFromLives); }

void InterFaceBeginGame::ReplaceScene2() { leaveForLevel(kHeartFromHearts); }

void InterFaceBeginGame::leaveForLevel(const engine::Vec2& heartFrom) {
  // Leaving for any level clears this flag if it is set. giveBack() does not restore it.
  if (settings::read(settings::kIsHaveLevelGuideOneNew))
    settings::write(settings::kIsHaveLevelGuideOneNew, false);
  engine::Sprite* heart = engine::Sprite::create("btn/play_life.png");
  heart->setPosition(heartFrom);
  m_playButton->addChild(heart, 10);
  // The flight (0.5 s) and the wait (0.5 s) put startLevel() one second after Play. The positions
  // are in the Play button's space because the heart is its child.
  heart->runAction(engine::Sequence::create({engine::MoveTo::create(kHeartFlight, kHeartTo),
                                             engine::DelayTime::create(kHeartWait),
                                             engine::CallFunc::create([this] { startLevel(); })}));
}

void InterFaceBeginGame::startLevel() {
  // The dialog, "carlevel" and the level played agree, whatever changed the level meanwhile.
  KernelGame::curr_Level = m_level;
  engine::Scene* scene = GameScene::createScene();
  flow::recordScene("GameScene", "level " + std::to_string(m_level), scene != nullptr);
  if (!scene) {
    // The level was there when Play was tapped and is gone now: what Play spent comes back.
    SPROUT_LOGE(kTag, "level %d cannot be built after all; what Play spent is given back", m_level);
    // giveBack() must come before the removal: it resets m_starting, and onExit() then clears the
    // Buy_* flags. In the other order the flags of refunded boosters would stay set.
    giveBack();
    removeFromParent();
    return;
  }
  // Written once the scene exists, so a failed start leaves the saved level as it was.
  settings::write(settings::kCarLevel, m_level);
  engine::Director::getInstance()->replaceScene(scene);
}

void InterFaceBeginGame::giveBack() {
  KernelGame::curr_Level = m_levelBefore;
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  for (int b = 0; b < kBoosterCount; ++b) {
    // Undoes spendBoosters() one for one: a bomb stock that went from 3 to 2 returns to 3 and its
    // tick is saved again, so the next dialog shows the same choice.
    if (!m_boosterChosen[b]) continue;
    stockOf(b) += 1;
    settings::write(rememberedKey(b), true);
  }
  // At most one of these two flags is set, as Play takes either a heart or a life. In the
  // unlimited mode both are false and nothing is returned here.
  if (m_spentHeart) stock->lifeXin += 1;
  if (m_spentLife) {
    LifeSystem::getInstance()->addLife(1);
    settings::write(settings::kUserConjianLife, settings::read(settings::kUserConjianLife) - 1);
  }
  // Saved after the heart and the boosters are back, so that one save covers both.
  stock->SaveGoldPropSystemData();
  m_spentLife = m_spentHeart = false;
  m_starting = false;  // the dialog goes as if closed: no booster is left for a board
}
