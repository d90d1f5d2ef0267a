// Newcomer guides played on the board: the mask, the lifted cells, the pictures, hands and
// arrows of a step, the text panels of each guide level and the step counting.
//
// m_guideLevel is 0 while no guide runs, otherwise 100 + the step (steps count down: a guide
// of three steps runs 103, 102, 101). It is also the z-order bar of the mask: the mask lies
// at m_guideLevel - 1, the cells of a step are lifted to m_guideLevel and the two cells of its
// move 10 higher, and only vegetables drawn above m_guideLevel can be swapped.
//
// A guide is a chain of panels and board steps:
//   - a panel with a continue button takes every touch until it is tapped (its button or
//     anywhere): one tap per text. Touches are off meanwhile;
//   - a board step lifts its cells and lets the player make its move (a step's panel goes
//     with its step); the merge, the item use or the catalyst swap that follows takes the
//     step away (RemoveNewComerGuide) and counts it down;
//   - when the board comes to rest, New_ShowtipUse shows what the next step needs.
// Whenever a chain ends, the board is left playable: no mask, touches on, m_guideLevel 0.
// Everything a guide schedules (panel listeners, the tip board, level 13's two-second wait)
// lives on the board's own nodes, so nothing of it runs once the board has gone.
//
// Keys: "showTip<level>" once a guide has been shown (level 13 writes "showTip7" instead, so
// its guide runs at every start); "tip212223_<level>" while the booster tip of levels 21..23
// is still to come. Level 18's tip-board flags are kept for the running app only.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/armature.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/scene/tile_map.h"
#include "game/board/board_art.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/platform/audio_system.h"
#include "game/progress/settings_keys.h"
#include "game/tutorial/show_tip_map_layer.h"

namespace {
const char* kTag = "guide";
const char* const kFont = "w9_BG.ttf";
constexpr float kTextSize = 30.f;

constexpr int kZTipDarkLayer = 100;
constexpr int kZTipBoard = 105;
constexpr int kZItemPanel = 100;
constexpr int kZRaisedIcon = 200;
constexpr int kZRaisedTarget = 150;  // above any mask, below the panels
constexpr int kZBanner = 15;
constexpr int kZPanel = 2000;  // text panels: above everything the guide lifts
constexpr int kZLevel13Arrow = 2222;
constexpr int kPawRaise = 120;
constexpr uint8_t kMaskAlpha = 150;

// The five pictures a step can show, in the order their points are tried.
const char* const kTipPictures[5] = {"GameTip1.png", "GameTip2.png", "GameTip3.png", "GameTip4.png",
                                     "GameTip5.png"};
const char* const kHandPictures[4] = {"help_LeftTop.png", "help_RightTop.png", "help_LeftDown.png",
                                      "help_RightDown.png"};
// The corner of each hand: (column step, row step) outwards.
constexpr int kHandCorner[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

// Level 18's tip-board flags, one per step, for the running app only.
std::array<bool, 9>& tipBoardFlags18() {
  static std::array<bool, 9> flags = {true, true, true, true, true, true, true, true, true};
  return flags;
}

bool tipBoardFlag(int level, int step) {
  return level == 18 && step >= 1 && step <= 9 && tipBoardFlags18()[step - 1];
}

void clearTipBoardFlag(int level, int step) {
  if (level == 18 && step >= 1 && step <= 9) tipBoardFlags18()[step - 1] = false;
}

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

bool guideKeySet(int level) { return settings::read(settings::showTip(level)); }
void setGuideKey(int level) { settings::write(settings::showTip(level), true); }

// The bar item each item-tip level introduces, and its gift text.
int tipItemOf(int level) {
  switch (level) {
    case 11:
      return 0;
    case 12:
      return 1;
    case 15:
      return 2;
    case 17:
      return 3;
    default:
      return -1;
  }
}

const char* giftText(int item) {
  switch (item) {
    case 0:
      return "New items for you \n- 3 hammers.";
    case 1:
      return "New items for you \n- 3 magic wands!";
    case 2:
      return "New items for you \n- 3 glass jars.";
    default:
      return "New items for you \n- 3 fire torches.";
  }
}

const char* locateText(int level) {
  switch (level) {
    case 15:
      return "Click onion  to collect all.";
    case 17:
      return "Click tomato to upgrade.";
    default:
      return "Locate the position to use items.";
  }
}

const char* boosterTipText(int level) {
  switch (level) {
    case 21:
      return "Grade +1 for the same kind of \nvegetable when using Potion.";
    case 22:
      return "Grade +1 for the vegetable \naround the Bomb.";
    default:
      return "Grade +1 for the vegetable \nin the Cross range.";
  }
}

// Level 1 and the item-tip and new-tip levels choose a step's text by this table; level 4
// uses 0 for every step.
int stepTable(int level, int step) {
  if (level == 4) return 0;
  switch (step) {
    case 1:
      return 1;
    case 2:
      return 0;
    case 3:
      return 2;
    default:
      return -1;
  }
}

// ---- Panels ----------------------------------------------------------------------------------
enum class Who { Nobody, Bear, Pepper };

struct PanelLook {
  std::string text;
  Who who = Who::Bear;
  const char* background = "btn/guideBG.png";
  float textSize = kTextSize;
  float extraHeight = 0;  // room for what `decorate` adds between the text and the button
  std::function<void(engine::Node* holder, const engine::Size& size)> decorate;
};

engine::Label* panelText(const std::string& text, float size) {
  engine::Label* label = engine::Label::createWithTTF(text, kFont, size, engine::Size::ZERO,
                                                      engine::TextHAlignment::CENTER);
  if (label) label->setColor(engine::Color3B(255, 255, 255));
  return label;
}

// A panel: its background sized to the text, the character at its left, the text and, when
// `onContinue` is given, a continue button. With a continue, the holder is a full-screen
// layer that takes every touch: a tap anywhere (or on the button) goes on, once.
engine::Node* makePanel(const PanelLook& look, const engine::Vec2& at,
                        std::function<void()> onContinue) {
  const bool waits = static_cast<bool>(onContinue);
  engine::Node* holder =
      waits ? static_cast<engine::Node*>(engine::Layer::create()) : engine::Node::create();
  engine::Node* panel = engine::Node::create();
  panel->setPosition(at);
  holder->addChild(panel);

  engine::Label* text = panelText(look.text, look.textSize);
  const engine::Size ts = text ? text->getContentSize() : engine::Size(300, 40);
  const float left = look.who == Who::Nobody ? 40.f : 150.f;
  const float w = std::max(waits ? 560.f : 420.f, ts.width + left + 50.f);
  const float h =
      std::max(waits ? 230.f : 130.f, ts.height + (waits ? 130.f : 60.f)) + look.extraHeight;
  if (engine::Sprite* bg = board_art::makeSprite(look.background)) {
    const engine::Size bs = bg->getContentSize();
    if (bs.width > 0 && bs.height > 0) bg->setScale(w / bs.width, h / bs.height);
    panel->addChild(bg, 0);
  }
  if (look.who == Who::Bear) {
    if (engine::Sprite* bear = board_art::makeSprite("btn/help_mao.png")) {
      bear->setScale(0.6f);
      bear->setPosition(-w / 2 + 80.f, waits ? 10.f : 0.f);
      panel->addChild(bear, 1);
    }
  } else if (look.who == Who::Pepper) {
    if (engine::Armature* pepper = engine::Armature::create("lajiao")) {
      pepper->setScale(0.6f);
      pepper->setPosition(-w / 2 + 80.f, waits ? 10.f : 0.f);
      pepper->getAnimation()->playWithIndex(0, 1);
      panel->addChild(pepper, 1);
    }
  }
  if (text) {
    text->setPosition(-w / 2 + left + (w - left - 30.f) / 2,
                      waits ? h / 2 - 25.f - ts.height / 2 : 0);
    panel->addChild(text, 2);
  }
  if (look.decorate) look.decorate(panel, engine::Size(w, h));
  if (!waits) return holder;

  auto fired = std::make_shared<bool>(false);
  auto goOn = [fired, onContinue]() {
    if (*fired) return;
    *fired = true;
    AudioSystem::PlaySound_BtnClick();
    onContinue();
  };
  engine::MenuItemImage* button = engine::MenuItemImage::create(
      "btn/contitnue.png", "btn/contitnue_01.png", [goOn](engine::Ref*) { goOn(); });
  button->setScale(0.7f);
  button->setPosition(w / 2 - 130.f, -h / 2 + 50.f);
  engine::Menu* menu = engine::Menu::create({button});
  menu->setPosition(0, 0);
  panel->addChild(menu, 3);

  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  listener->onTouchEnded = [goOn](engine::Touch*, engine::Event*) { goOn(); };
  engine::Director::getInstance()->getEventDispatcher()->addListener(listener, holder);
  return holder;
}

// An arrow "help_arrow.png" at `at`, turned by `turn` (unturned it points up), bobbing away
// from what it points at and back.
engine::Sprite* bobbingArrow(const engine::Vec2& at, float turn) {
  engine::Sprite* arrow = board_art::makeSprite("help_arrow.png");
  arrow->setPosition(at);
  arrow->setRotation(turn);
  // Away from what it points at by 30 in 0.4 s, back in 0.3 s.
  engine::Vec2 away(0, -30);
  if (turn == 180.f) away = engine::Vec2(0, 30);
  if (turn == -90.f) away = engine::Vec2(30, 0);
  if (turn == 90.f) away = engine::Vec2(-30, 0);
  arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
      {engine::MoveBy::create(0.4f, away), engine::MoveBy::create(0.3f, -away)})));
  return arrow;
}

void removeAllByTag(engine::Node* parent, int tag) {
  while (engine::Node* n = parent->getChildByTag(tag)) n->removeFromParent();
}

engine::LayerColor* makeMask() {
  return engine::LayerColor::create(engine::Color4B(0, 0, 0, kMaskAlpha));
}

}  // namespace

// ---- Level lists -------------------------------------------------------------------------------
bool KernelGame::isNewTipLevel(int level) {
  switch (level) {
    case 1:
    case 4:
    case 6:
    case 7:
    case 9:
    case 11:
    case 12:
    case 13:
    case 15:
    case 17:
      return true;
    default:
      return false;
  }
}

bool KernelGame::isPropTipLevel(int level) {
  switch (level) {
    case 11:
    case 12:
    case 15:
    case 17:
    case 21:
    case 22:
    case 23:
      return true;
    default:
      return false;
  }
}

bool KernelGame::isTipLevel(int level) {
  return level == 18 || level == 21 || level == 22 || level == 23;
}

// ---- Helpers on the live board ------------------------------------------------------------------
namespace {

engine::Vec2 screenCentre() {
  const engine::Size vs = visibleSize();
  return engine::Vec2(vs.width / 2, vs.height / 2);
}

// The mask at z: a new one, or the one on the board moved to that z.
void addMask(KernelGame* k, int z) {
  if (engine::Node* mask = k->getChildByTag(KernelGame::kGuideMaskTag)) {
    mask->setLocalZOrder(z);
    return;
  }
  k->addChild(makeMask(), z, KernelGame::kGuideMaskTag);
}

void closePanels(KernelGame* k) {
  removeAllByTag(k, KernelGame::kGuidePanelTag);
  if (k->m_guideStage == KernelGame::GuideStage::Panel)
    k->m_guideStage = KernelGame::GuideStage::None;
}

// A panel with a continue button: touches are off until it is tapped.
void showWaitingPanel(KernelGame* k, const PanelLook& look, const engine::Vec2& at,
                      std::function<void()> onContinue) {
  closePanels(k);
  KernelGame::ControlTouch = false;
  engine::Node* holder = makePanel(look, at, std::move(onContinue));
  k->addChild(holder, kZPanel, KernelGame::kGuidePanelTag);
  k->m_guideStage = KernelGame::GuideStage::Panel;
}

// A step's own text (no button): it goes with the step.
engine::Node* showStepPanel(KernelGame* k, const PanelLook& look, const engine::Vec2& at) {
  closePanels(k);
  engine::Node* holder = makePanel(look, at, nullptr);
  k->addChild(holder, kZPanel, KernelGame::kGuidePanelTag);
  return holder;
}

// Where a step's text stands: over the masked part of the board, at the end away from the
// step's cells (the top rows when they lie in its lower half, the bottom rows otherwise), so
// that it hides neither them, their arrow, nor the bar and buttons around the board.
engine::Vec2 stepPanelPoint(const KernelGame* k, float panelHeight = 130.f) {
  const int step = k->m_guideLevel % 10;
  const engine::Size vs = visibleSize();
  const float boardCentre = vs.height / 2 - 100.f;
  const float half = KernelGame::Row_InMap * KernelGame::kCellSize / 2;
  float y = boardCentre;
  if (step >= 1 && step <= 9) {
    const CellList& cells = k->m_guideStepCells[step - 1].empty() ? k->m_guideCells[step - 1]
                                                                  : k->m_guideStepCells[step - 1];
    if (!cells.empty()) {
      float sum = 0;
      for (const BoardCell& c : cells) sum += KernelGame::getPoint(c.row, c.col).y;
      y = sum / cells.size();
    }
  }
  const float inset = panelHeight / 2;
  if (y <= boardCentre) return engine::Vec2(vs.width / 2, boardCentre + half - inset);
  return engine::Vec2(vs.width / 2, boardCentre - half + inset);
}

void raise(KernelGame* k, engine::Node* node, int z) {
  if (!node || node->getLocalZOrder() >= z) return;
  k->m_guideRaised.emplace_back(node, node->getLocalZOrder());
  node->setLocalZOrder(z);
}

void lowerRaised(KernelGame* k) {
  for (auto& entry : k->m_guideRaised)
    if (entry.first && entry.first->getParent()) entry.first->setLocalZOrder(entry.second);
  k->m_guideRaised.clear();
}

engine::Sprite* targetFramePanel(const KernelGame* k) {
  for (const engine::Ptr<engine::Node>& child : k->getChildren()) {
    auto* s = dynamic_cast<engine::Sprite*>(child.get());
    if (s && s->getTextureName() == "Target_Frame.png") return s;
  }
  return nullptr;
}

// The target frame above the mask, for a panel that talks about it.
void raiseTargetFrame(KernelGame* k) {
  raise(k, targetFramePanel(k), kZRaisedTarget);
  for (engine::Sprite* icon : k->m_targetIcons) raise(k, icon, kZRaisedTarget + 1);
  for (engine::Label* label : k->m_targetLabels) raise(k, label, kZRaisedTarget + 1);
}

// An arrow under the target frame pointing up at it.
engine::Sprite* addTargetArrow(KernelGame* k, int z, int tag) {
  engine::Vec2 at(visibleSize().width / 2 + 230.f, visibleSize().height * 0.855f - 35.f);
  float below = 60.f;
  if (engine::Sprite* frame = targetFramePanel(k)) {
    at = frame->getPosition();
    below = frame->getContentSize().height / 2;
  }
  engine::Sprite* arrow = bobbingArrow(at - engine::Vec2(0, below + 55.f), 0);
  k->addChild(arrow, z, tag);
  return arrow;
}

void restorePieceOrders() {
  for (int r = 0; r < KernelGame::Row_InMap; ++r) {
    for (int c = 0; c < KernelGame::Col_InMap; ++c) {
      if (PepperBox* p = KernelGame::getPepperItem(r, c)) p->setLocalZOrder(KernelGame::kZPepper);
      if (ObstacleBox* o = KernelGame::getObstacleItem(r, c))
        o->setLocalZOrder(KernelGame::kZObstacle);
    }
  }
}

// The six grades of carrot, grades 5 and 6 with their looks, in a row on the panel, between
// its text and its button.
constexpr float kSixGradesHeight = 90.f;
void addSixGrades(engine::Node* panel, const engine::Size& size) {
  for (int g = 1; g <= 6; ++g) {
    PepperBox* p = PepperBox::create(20 + g, g, -1, -1);
    if (!p) continue;
    p->setScale(0.9f);
    p->setPosition(-size.width / 2 + 150.f + (g - 0.5f) * 76.f, -size.height / 2 + 135.f);
    panel->addChild(p, 4);
    const engine::Size ps = p->getContentSize();
    if (g == 6) {
      if (engine::Sprite* fire = board_art::makeSprite("null.png")) {
        fire->setPosition(ps.width / 2, ps.height / 2);
        fire->runAction(board_art::frameAnimation("huo_eff_%d.png", 1, 4, 0.1f, 0));
        p->addChild(fire, 1);
      }
    } else if (g == 5) {
      board_art::ParticleOptions rising;
      rising.scale = 1.5f;
      rising.z = -1;
      rising.autoRemove = false;
      board_art::addParticle(p, "particle/shangshengxingxing.plist", engine::Vec2(35, 0), rising);
    }
  }
}

// Whether a step's move can still be played: a swap of two vegetables that makes a line
// (a catalyst swap always goes ahead); a step of one cell (an item's) always can.
bool stepMoveStillPlays(KernelGame* k, const CellList& move) {
  if (move.size() != 2) return true;
  PepperBox* a = KernelGame::getPepperItem(move[0].row, move[0].col);
  PepperBox* b = KernelGame::getPepperItem(move[1].row, move[1].col);
  if (!a || !b) return false;
  if (a->m_code == 9 || b->m_code == 9) return KernelGame::canSwapCatalyst(a, b);
  if (KernelGame::getObstacleItem(a->m_row, a->m_col) ||
      KernelGame::getObstacleItem(b->m_row, b->m_col))
    return false;
  k->ChangeBoxWithBox(a, b);
  const bool line =
      k->ValidationItem(a->m_row, a->m_col, false) || k->ValidationItem(b->m_row, b->m_col, false);
  k->ChangeBoxWithBox(a, b);  // and back
  return line;
}

}  // namespace

// ---- Ending, counting down ------------------------------------------------------------------
void KernelGame::endNewComerGuide() {
  for (int tag : {kGuideMaskTag, kGuidePanelTag, kGuidePictureTag, kGuideHandTag, kGuideHandTag + 1,
                  kGuideHandTag + 2, kGuideHandTag + 3, kGuideArrowTag, kTipDarkLayerTag,
                  kTipBoardTag, kLevel13ArrowTag})
    removeAllByTag(this, tag);
  lowerRaised(this);
  restorePieceOrders();
  m_guideLevel = 0;
  m_guideStage = GuideStage::None;
  ControlTouch = true;
  scheduleShowtip(4.5f);
}

void KernelGame::RemoveNewComerGuide() {
  const int level = curr_Level;
  if (m_guideStage == GuideStage::ChooseItem) {
    // The player has picked the item the tip asked for: the next step shows where to use it.
    // The icon stays where the selection put it.
    removeAllByTag(this, kGuideMaskTag);
    removeAllByTag(this, kGuidePanelTag);
    removeAllByTag(this, kGuideArrowTag);
    m_guideRaised.clear();
    m_guideStage = GuideStage::None;
    New_ShowtipUse();
    return;
  }
  auto banner = [this, level]() {
    if (level != 9 || m_guideLevel != 101 || getChildByTag(kLevel9BannerTag)) return;
    const engine::Size vs = visibleSize();
    PanelLook look;
    look.who = Who::Nobody;
    look.text = "Get one pine cone when you've \ncollected 10 kinds of 6th vegetable!";
    look.textSize = 28.f;
    engine::Node* holder =
        makePanel(look, engine::Vec2(vs.width / 2 - 100, vs.height * 0.3f), nullptr);
    addChild(holder, kZBanner, kLevel9BannerTag);
    setGuideKey(9);
  };
  if (!getChildByTag(kGuideMaskTag)) {
    banner();
    return;
  }
  removeAllByTag(this, kGuideMaskTag);
  removeAllByTag(this, kGuidePanelTag);
  const bool picture = getChildByTag(kGuidePictureTag) != nullptr;
  removeAllByTag(this, kGuidePictureTag);
  m_guideStage = GuideStage::None;
  if (!picture && !isPropTipLevel(level) && level != 4) {
    banner();
    return;
  }
  for (int tag : {kGuideHandTag, kGuideHandTag + 1, kGuideHandTag + 2, kGuideHandTag + 3,
                  kGuideArrowTag, kTipDarkLayerTag, kTipBoardTag})
    removeAllByTag(this, tag);
  lowerRaised(this);
  restorePieceOrders();
  if (m_guideLevel == 101) {
    m_guideLevel = 0;
    if (engine::Node* arrow = getChildByTag(kLevel13ArrowTag)) {
      arrow->removeFromParent();
      setGuideKey(7);  // level 13 writes level 7's key, never its own
    }
  } else if (m_guideLevel > 0) {
    m_guideLevel -= 1;
  }
  banner();
}

// ---- The start -------------------------------------------------------------------------------
void KernelGame::showNewComerGuideCenter() {
  const int level = curr_Level;
  if (!isTipLevel(level)) return;
  if (guideKeySet(level)) {
    m_guideLevel = 0;
    return;
  }
  if (m_guideLevel != 0) {
    const int step = m_guideLevel % 10;
    addMask(this, m_guideLevel - 1);
    if (tipBoardFlag(level, step))
      showNewComerGuideLayer();
    else
      initNewComerGuideWithLevel();
    if (step == 1) {
      clearTipBoardFlag(level, 1);
      setGuideKey(level);
    }
    return;
  }
  if (!tipBoardFlag(level, 1)) return;
  // The thief's introduction: a dark layer, the paw marker above it and a panel; a touch
  // anywhere brings the tip board.
  engine::LayerColor* dark = makeMask();
  addChild(dark, kZTipDarkLayer, kTipDarkLayerTag);
  clearTipBoardFlag(level, 1);
  setGuideKey(level);
  engine::Ptr<engine::Node> paw(getChildByTag(kPawMarkerTag));
  if (paw) paw->setLocalZOrder(paw->getLocalZOrder() + kPawRaise);
  PanelLook look;
  look.text = "Thief Slacker is coming \nfor stealing vegetables.";
  // The panel belongs to the dark layer but stands beside it: a child would take on the
  // layer's own translucency.
  addChild(makePanel(look, screenCentre() + engine::Vec2(0, 40), nullptr), kZTipDarkLayer + 1,
           kGuidePanelTag);
  m_guideStage = GuideStage::Panel;

  engine::WeakPtr<engine::LayerColor> weakDark(dark);
  auto used = std::make_shared<bool>(false);
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this, paw, weakDark, used](engine::Touch*, engine::Event*) {
    if (*used) return true;
    *used = true;
    if (paw && paw->getParent()) paw->setLocalZOrder(paw->getLocalZOrder() - kPawRaise);
    if (engine::LayerColor* d = weakDark.get()) d->removeAllChildren();
    closePanels(this);
    showNewComerGuideLayer();
    return true;
  };
  auto drop = [listener](engine::Touch*, engine::Event*) {
    engine::Director::getInstance()->getEventDispatcher()->removeListener(listener);
  };
  listener->onTouchEnded = drop;
  listener->onTouchCancelled = drop;
  engine::Director::getInstance()->getEventDispatcher()->addListener(listener, dark);
}

void KernelGame::InitNew_ShowtipCenter() {
  const int level = curr_Level;
  // Only the new-tip levels: the tip levels' first call has already set their step up, and
  // the key it has just written must not undo it.
  if (!isNewTipLevel(level)) return;
  if (guideKeySet(level)) {
    m_guideLevel = 0;
    return;
  }
  const bool mapHasCells = std::any_of(m_guideCells.begin(), m_guideCells.end(),
                                       [](const CellList& cells) { return !cells.empty(); });
  if (!mapHasCells && level != 6 && level != 7) {
    // The guide shows its steps on cells its map marks; a map without any (a designer's own
    // board for this level) gets no guide rather than panels that lead nowhere.
    SPROUT_LOGI(kTag, "level %d: the map marks no guide cells; the level starts without its guide",
                level);
    m_guideLevel = 0;
    return;
  }
  switch (level) {
    case 1:
    case 13:
      m_guideLevel = 103;
      break;
    case 4:
      m_guideLevel = 106;
      break;
    case 9:
      m_guideLevel = 102;
      break;
    case 6:
      m_guideLevel = 0;  // a new-tip level without a guide
      return;
    default:  // 7, 11, 12, 15, 17
      m_guideLevel = 101;
      break;
  }
  unscheduleShowtip();
  addMask(this, m_guideLevel - 1);
  const engine::Vec2 centre = screenCentre();
  PanelLook bear, pepper;
  pepper.who = Who::Pepper;
  switch (level) {
    case 1:
      bear.text = "Hello, everyone.\nI'm Paella Bear.";
      pepper.text = "Hey, I'm Hardworking\n Squirrel!";
      showWaitingPanel(this, bear, centre, [this, pepper, centre]() {
        showWaitingPanel(this, pepper, centre, [this]() {
          closePanels(this);
          m_guideLevel -= 1;
          ControlTouch = true;
          removeAllByTag(this, kGuideMaskTag);
          New_ShowtipUse();
        });
      });
      break;
    case 4:
      bear.text = "There are 6 grades of vegetable\n just as the following.";
      bear.decorate = addSixGrades;
      bear.extraHeight = kSixGradesHeight;
      showWaitingPanel(this, bear, centre, [this, centre]() {
        PanelLook seeds;
        seeds.text = "The grade depends on \nits seeds number.";
        showWaitingPanel(this, seeds, centre, [this]() {
          closePanels(this);
          ControlTouch = true;
          initNewComerGuideWithLevel();
        });
      });
      break;
    case 7: {
      raiseTargetFrame(this);
      addTargetArrow(this, kZRaisedTarget + 2, kGuideArrowTag);
      bear.text = " Look, new target appears!";
      bear.decorate = [](engine::Node* panel, const engine::Size& size) {
        if (engine::Sprite* ring = board_art::makeSprite("huan_coll.png")) {
          ring->setPosition(size.width / 2 - 60.f, size.height / 2 - 20.f);
          panel->addChild(ring, 4);
        }
      };
      auto last = [this, centre]() {
        PanelLook moves;
        moves.text = "Achieve the target\n in 20 moves.";
        showWaitingPanel(this, moves, centre, [this]() {
          setGuideKey(7);
          endNewComerGuide();
        });
      };
      showWaitingPanel(this, bear, centre, [this, centre, last]() {
        PanelLook any;
        any.text = "   This represents\n any kinds of vegetable.";
        showWaitingPanel(this, any, centre, last);
      });
      break;
    }
    case 9:
      raiseTargetFrame(this);
      addTargetArrow(this, kZRaisedTarget + 2, kGuideArrowTag);
      bear.text = "This is my favorite pine cone.";
      showWaitingPanel(this, bear, centre, [this]() {
        closePanels(this);
        removeAllByTag(this, kGuideArrowTag);
        lowerRaised(this);
        ControlTouch = true;
        initNewComerGuideWithLevel();
        if (m_guideStage != GuideStage::Step) return;
        PanelLook form;
        form.text = "Form it!";
        showStepPanel(this, form, stepPanelPoint(this));
      });
      break;
    case 13:
      addTargetArrow(this, kZLevel13Arrow, kLevel13ArrowTag);
      bear.text = " Look,new target appears\n again!";
      showWaitingPanel(this, bear, centre, [this, centre]() {
        PanelLook l;
        l.text = " Form a L type of tomatoes.";
        showWaitingPanel(this, l, centre, [this]() {
          closePanels(this);
          ControlTouch = true;
          initNewComerGuideWithLevel();
        });
      });
      break;
    default:  // 11, 12, 15, 17: the item gift
      ShowPropTipNew(0);
      break;
  }
}

// ---- A step on the real board ---------------------------------------------------------------
void KernelGame::initNewComerGuideWithLevel() {
  if (m_guideLevel == 0) return;
  unscheduleShowtip();
  const int step = m_guideLevel % 10;
  if (step < 1) return;
  const int i = step - 1;
  if (m_guideCells[i].empty()) {
    // The level's map has no cells for this step (a map without the guide's markers): no
    // move can be shown, and a mask over a board that lifts nothing would lock it.
    SPROUT_LOGW(kTag, "level %d: the map has no guide cells for step %d; the guide ends here",
                curr_Level, step);
    endNewComerGuide();
    return;
  }
  if (!stepMoveStillPlays(this, m_guideStepCells[i])) {
    // What fell in since the map was laid out has changed the step's cells: its move would
    // swing back, and a board that lets nothing else through would be locked for good.
    SPROUT_LOGW(kTag, "level %d: guide step %d's swap no longer makes a line; the guide ends here",
                curr_Level, step);
    endNewComerGuide();
    return;
  }
  m_guideStage = GuideStage::Step;

  // 1. the step's picture: the first of its points that is set
  const engine::Vec2 points[5] = {m_guideGroupPoint[i], m_guidePairPoint[i], m_guidePoint16[i],
                                  m_guidePoint18[i], m_guidePoint17[i]};
  for (int p = 0; p < 5; ++p) {
    if (points[p].x == 0 && points[p].y == 0) continue;
    engine::Sprite* picture = board_art::makeSprite(kTipPictures[p]);
    picture->setPosition(points[p]);
    if (p < 2 && m_guideFlags[i]) picture->setRotation(90);
    addChild(picture, m_guideLevel - 1, kGuidePictureTag);
    break;
  }
  // 2. the step's cells above the mask
  for (const BoardCell& c : m_guideCells[i]) {
    if (PepperBox* p = getPepperItem(c.row, c.col)) p->setLocalZOrder(m_guideLevel);
    if (ObstacleBox* o = getObstacleItem(c.row, c.col)) o->setLocalZOrder(m_guideLevel);
  }
  // 3. the move's cells above them, with a hand at each outer corner of the group
  const CellList& move = m_guideStepCells[i];
  if (move.empty()) return;
  for (const BoardCell& c : move)
    if (PepperBox* p = getPepperItem(c.row, c.col)) p->setLocalZOrder(m_guideLevel + 10);
  auto inMove = [&move](int row, int col) {
    return std::any_of(move.begin(), move.end(),
                       [row, col](const BoardCell& c) { return c.row == row && c.col == col; });
  };
  for (const BoardCell& c : move) {
    for (int h = 0; h < 4; ++h) {
      const int dc = kHandCorner[h][0], dr = kHandCorner[h][1];
      if (inMove(c.row, c.col + dc) || inMove(c.row + dr, c.col)) continue;
      engine::Sprite* hand = board_art::makeSprite(kHandPictures[h]);
      const engine::Vec2 out(dc * 30.f, dr * 30.f);
      hand->setPosition(getPoint(c.row, c.col) + out);
      hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
          {engine::MoveBy::create(0.4f, out / 3.f), engine::MoveBy::create(0.3f, -out / 3.f)})));
      addChild(hand, m_guideLevel - 1, kGuideHandTag + h);
    }
  }
  // 4. the arrow beside the move's first two cells
  const engine::Size vs = visibleSize();
  const engine::Vec2 first = getPoint(move[0].row, move[0].col);
  const bool pair = move.size() > 1;
  const engine::Vec2 p = pair ? (first + getPoint(move[1].row, move[1].col)) / 2.f : first;
  engine::Vec2 at;
  float turn = 0;
  if (pair && move[0].row != move[1].row) {
    const bool hasFive = m_guidePoint17[i].x != 0 || m_guidePoint17[i].y != 0;
    if (p.y < vs.height / 2 + (hasFive ? 400.f : 0.f)) {
      at = p + engine::Vec2(0, 200);
      turn = 180;
    } else {
      at = p - engine::Vec2(0, 200);
    }
  } else if (p.x < vs.width / 2) {
    at = p + engine::Vec2(200, 0);
    turn = -90;
  } else {
    at = p - engine::Vec2(200, 0);
    turn = 90;
  }
  addChild(bobbingArrow(at, turn), m_guideLevel - 1, kGuideArrowTag);
}

// ---- The next step when the board rests ------------------------------------------------------
void KernelGame::New_ShowtipUse() {
  const int level = curr_Level;
  if (!isNewTipLevel(level) || guideKeySet(level) || m_guideLevel == 0) {
    m_guideLevel = 0;
    // A step left on the board would keep its mask over a board that now swaps anywhere.
    if (m_guideStage == GuideStage::Step || m_guideStage == GuideStage::ChooseItem ||
        m_guideStage == GuideStage::LocateItem)
      endNewComerGuide();
    return;
  }
  const int step = m_guideLevel % 10;
  const int t = stepTable(level, step);
  const engine::Vec2 centre = screenCentre();
  auto finish = [this]() {
    // The panel goes, the guide steps on; when nothing is left to show, the board is free.
    closePanels(this);
    lowerRaised(this);
    RemoveNewComerGuide();
    New_ShowtipUse();
    if (m_guideStage == GuideStage::None) endNewComerGuide();
  };
  PanelLook look;
  switch (level) {
    case 1:
      if (t == 0) {
        addMask(this, m_guideLevel - 1);
        initNewComerGuideWithLevel();
        if (m_guideStage != GuideStage::Step) return;
        look.text = "Form 3 kinds of vegetable\n and make them grow.";
        const engine::Vec2 at = stepPanelPoint(this);
        engine::Node* holder = showStepPanel(this, look, at + engine::Vec2(250, 0));
        holder->runAction(engine::MoveBy::create(0.2f, engine::Vec2(-250, 0)));
        return;
      }
      if (t == 1) {
        setGuideKey(1);
        addMask(this, m_guideLevel - 1);
        raiseTargetFrame(this);
        look.text = "Well done!\n I still need the others.";
        showWaitingPanel(this, look, centre, finish);
        return;
      }
      break;
    case 4:
      if (m_guideLevel >= 103 && m_guideLevel <= 105) {
        ControlTouch = true;
        addMask(this, m_guideLevel - 1);
        initNewComerGuideWithLevel();
        if (m_guideStage != GuideStage::Step) return;
        look.text = m_guideLevel == 105 ? "Form 4 kinds of vegetable,\n the entire line's Grade +1"
                    : m_guideLevel == 104
                        ? "Form L &T type of vegetable,\nthe cross range's Grade +1."
                        : " Form 5, the vegetable of \nthe same kinds all Grade +1.";
        showStepPanel(this, look, stepPanelPoint(this));
        return;
      }
      if (m_guideLevel == 102) {
        addMask(this, m_guideLevel - 1);
        initNewComerGuideWithLevel();
        if (m_guideStage != GuideStage::Step) return;
        look.text = "Collect when vegetable upgrade \nto 6th and the same kinds all \nGrade +1.";
        showWaitingPanel(this, look, stepPanelPoint(this, 230.f), [this]() {
          closePanels(this);
          m_guideStage = GuideStage::Step;
          ControlTouch = true;
        });
        return;
      }
      if (m_guideLevel == 101) {
        setGuideKey(4);
        addMask(this, m_guideLevel - 1);
        raiseTargetFrame(this);
        addTargetArrow(this, kZRaisedTarget + 2, kGuideArrowTag);
        look.text = "There are 4 onions of 6th \ngrade need to collect this time.";
        showWaitingPanel(this, look, centre, finish);
        return;
      }
      break;
    case 13:
      if (m_guideLevel == 102) {
        ControlTouch = false;
        removeAllByTag(this, kGuideMaskTag);
        // The mask and its panel go together here: one node with the mask's tag holds both
        // (side by side, so that the panel does not take on the mask's translucency).
        engine::Node* mask = engine::Node::create();
        mask->addChild(makeMask());
        look.text = "Form a T type of any kind.";
        mask->addChild(makePanel(look, centre, [this]() {
          removeAllByTag(this, kGuideMaskTag);
          m_guideStage = GuideStage::None;
          SpecialLevel11Guide();
        }));
        addChild(mask, m_guideLevel - 1, kGuideMaskTag);
        m_guideStage = GuideStage::Panel;
        return;
      }
      if (m_guideLevel == 101) {
        SpecialLevel11Guide();
        return;
      }
      break;
    case 11:
    case 12:
    case 15:
    case 17: {
      // Where to use the item the player has chosen: the panel takes the mask's place.
      removeAllByTag(this, kGuideMaskTag);
      const engine::Size vs = visibleSize();
      look.text = locateText(level);
      engine::Node* panel =
          makePanel(look, engine::Vec2(vs.width / 2, vs.height / 2 - 350.f), nullptr);
      addChild(panel, kZItemPanel, kGuideMaskTag);
      setGuideKey(level);
      initNewComerGuideWithLevel();
      if (m_guideStage == GuideStage::Step) m_guideStage = GuideStage::LocateItem;
      return;
    }
    default:
      break;
  }
  // This step has nothing to show: the guide is over.
  SPROUT_LOGI(kTag, "level %d: the guide has no step %d to show; it ends here", level, step);
  endNewComerGuide();
}

// ---- The item tips ---------------------------------------------------------------------------
void KernelGame::ShowPropTipNew(int index) {
  const int item = tipItemOf(curr_Level);
  engine::Sprite* icon = item >= 0 ? tools_Arr[item] : nullptr;
  if (!icon || !icon->isVisible() || !m_toolUnlocked[static_cast<size_t>(item)]) {
    SPROUT_LOGW(kTag, "level %d: the item the guide gives is not on the bar; no item tip",
                curr_Level);
    endNewComerGuide();
    return;
  }
  const engine::Vec2 centre = screenCentre();
  PanelLook look;
  if (index == 0) {
    // The gift: the item above the mask and what the player gets.
    raise(this, m_toolBgs[static_cast<size_t>(item)], kZRaisedIcon - 1);
    raise(this, icon, kZRaisedIcon);
    look.text = giftText(item);
    showWaitingPanel(this, look, centre, [this]() {
      closePanels(this);
      ShowPropTipNew(1);
    });
    return;
  }
  // Then: choose it.
  look.text = "Click and choose items.";
  showStepPanel(this, look, centre);
  const engine::Vec2 at = icon->getPosition() + engine::Vec2(0, 120);
  addChild(bobbingArrow(at, 180), kZRaisedIcon, kGuideArrowTag);
  ControlTouch = true;
  m_guideStage = GuideStage::ChooseItem;
}

// ---- The booster tips of levels 21, 22, 23 -----------------------------------------------------
void KernelGame::Level212223AddNewTip() {
  const int level = curr_Level;
  if (level < 21 || level > 23) return;
  if (!settings::read(settings::tip212223(level))) return;
  ControlTouch = false;
  removeAllByTag(this, kGuideMaskTag);
  addChild(makeMask(), kZTipDarkLayer, kGuideMaskTag);
  settings::write(settings::tip212223(level), false);
  PanelLook look;
  look.who = Who::Pepper;
  look.text = boosterTipText(level);
  showWaitingPanel(this, look, screenCentre(), [this]() {
    closePanels(this);
    removeAllByTag(this, kGuideMaskTag);
    ControlTouch = true;
    scheduleShowtip(4.5f);
  });
}

// ---- Tip demonstration boards ------------------------------------------------------------------
void KernelGame::showNewComerGuideLayer() {
  const int code = curr_Level * 10 + m_guideLevel % 10;
  ShowTipMapLayer::kernelGame_delegate = this;
  ShowTipMapLayer* tip = ShowTipMapLayer::create(code);
  if (!tip) {
    SPROUT_LOGW(kTag, "level %d: the tip board %d cannot be shown; the guide goes on without it",
                curr_Level, code);
    menuTipPlayCallBack(nullptr);
    return;
  }
  addChild(tip, kZTipBoard, kTipBoardTag);
  m_guideStage = GuideStage::TipBoard;
}

void KernelGame::menuTipPlayCallBack(engine::Ref*) {
  if (engine::Node* tip = getChildByTag(kTipBoardTag)) {
    engine::Ptr<engine::Node> keep(tip);
    tip->removeFromParent();
  }
  m_guideStage = GuideStage::None;
  if (engine::Node* dark = getChildByTag(kTipDarkLayerTag))
    dark->removeFromParent();
  else
    initNewComerGuideWithLevel();
}

// ---- Level 13's boards of its own ------------------------------------------------------------
void KernelGame::SpecialLevel11Guide() {
  // 1.
  removeAllByTag(this, kGuideMaskTag);
  removeAllByTag(this, kGuidePanelTag);
  ControlTouch = false;
  unscheduleShowtip();
  m_guideStage = GuideStage::Replacing;

  // The small map first: a board that cannot be read leaves the vegetables where they are.
  const int step = m_guideLevel % 10;
  char file[40];
  std::snprintf(file, sizeof file, "GameMapTip11_%d.tmx", step);
  engine::TMXTiledMap* map = engine::TMXTiledMap::create(file);
  const engine::TMXObjectGroup* group = map ? map->getObjectGroup("obj") : nullptr;
  if (!group) {
    SPROUT_LOGW(kTag, "%s %s: level 13's guide ends here", file,
                map ? "has no object group \"obj\"" : "cannot be read");
    endNewComerGuide();
    return;
  }
  // 3. (read first) the new vegetable of each cell, and the markers of the steps it holds
  std::array<int, kCells> replacement{};
  std::vector<int> order;  // the cells that take a new vegetable, in the file's order
  for (const engine::Value& entry : group->getObjects()) {
    if (!entry.isMap()) continue;
    const engine::ValueMap& object = entry.asMap();
    auto number = [&object](const char* key, int& out) {
      auto it = object.find(key);
      if (it == object.end() || (!it->second.isNumber() && !it->second.isString())) return false;
      out = static_cast<int>(it->second.asDouble());
      return true;
    };
    int x = 0, y = 0, code = 0;
    if (!number("x", x) || !number("y", y) || !number("name", code)) continue;
    const int col = x / 78, row = y / 78 + 1;
    if (!isInsideBoard(row, col)) continue;
    if (code >= 1 && code <= 59) {
      // Only cells that hold a vegetable now take one; the first of a cell wins.
      if (getPepperItem(row, col) && replacement[cellIndex(row, col)] == 0) {
        replacement[cellIndex(row, col)] = code;
        order.push_back(cellIndex(row, col));
      }
    } else if (code > 100) {
      const int j = code % 10;
      if (j < 1 || j > 9) continue;
      const engine::Vec2 half = getPoint(row, col) / 2.f;
      m_guideCells[j - 1].push_back({row, col});
      if (code >= 101 && code <= 109) m_guideStepCells[j - 1].push_back({row, col});
      if (code >= 160 && code <= 169) m_guidePoint16[j - 1] += half;
      if (code >= 170 && code <= 179) m_guidePoint17[j - 1] += half;
      if (code >= 180 && code <= 189) m_guidePoint18[j - 1] += half;
      if (m_guideLevel % 10 < j) m_guideLevel = 100 + j;
    }
  }
  const engine::Vec2 centre = screenCentre();
  // 2. the board's vegetables fly away; a cell the small map leaves empty keeps its own
  for (int r = 0; r < Row_InMap; ++r) {
    for (int c = 0; c < Col_InMap; ++c) {
      PepperBox* old = getPepperItem(r, c);
      if (!old || replacement[cellIndex(r, c)] == 0) continue;
      old->stopAllActions();
      const float moveRate = 1.f + static_cast<float>(lrand48() % 20);
      const float scaleRate = 1.f + static_cast<float>(lrand48() % 5);
      old->runAction(engine::Sequence::create(
          {engine::Spawn::create(
               {engine::EaseIn::create(engine::MoveTo::create(0.5f, centre), moveRate),
                engine::EaseIn::create(engine::ScaleTo::create(0.5f, 0.05f), scaleRate)}),
           engine::RemoveSelf::create()}));
      PepperBox_Arr[cellIndex(r, c)] = nullptr;
    }
  }
  // 3. the small map's vegetables come out of the centre into their cells
  for (int index : order) {
    {
      const int r = index / kMaxCols, c = index % kMaxCols;
      const int code = replacement[static_cast<size_t>(index)];
      PepperBox* fresh = PepperBox::create(code, code % 10, r, c);
      if (!fresh) {
        SPROUT_LOGW(kTag, "%s: vegetable %d has no picture; row %d, column %d stays empty", file,
                    code, r, c);
        continue;
      }
      fresh->setPosition(centre);
      fresh->setScale(0.1f);
      fresh->setVisible(false);
      const float scaleRate = 1.f + static_cast<float>(lrand48() % 3);
      const float moveRate = 1.f + static_cast<float>(lrand48() % 4);
      fresh->runAction(engine::Sequence::create(
          {engine::DelayTime::create(0.55f), engine::Show::create(),
           engine::Spawn::create(
               {engine::EaseIn::create(engine::ScaleTo::create(0.5f, 1.0f), scaleRate),
                engine::EaseIn::create(engine::MoveTo::create(0.5f, getPoint(r, c)), moveRate)})}));
      addChild(fresh, kZPepper);
      PepperBox_Arr[cellIndex(r, c)] = fresh;
    }
  }
  // 4. two seconds later the step is on the new board
  runAction(
      engine::Sequence::create({engine::DelayTime::create(2.0f), engine::CallFunc::create([this]() {
                                  ControlTouch = true;
                                  addMask(this, m_guideLevel - 1);
                                  initNewComerGuideWithLevel();
                                })}));
}
