// Items: the item bar under the board, the boosters placed before the level, and the effect
// of each of the seven items.
//
// Item ids: 0 hammer, 1 magic wand, 2 glass jar, 3 fire torch (the bar, used by touching the
// item and then a cell), 4 catalyst potion, 5 bomb, 6 cross (boosters bought before the
// level, placed on the board as item pieces; the potion acts when swapped, the bomb and the
// cross when cleared). Every use goes through doToolsCenterWithId, which locks the board,
// runs the effect and reports the use to analytics. The board is handed back when it next
// comes to rest (or at once for a hammer on an empty cell, which spends nothing).
//
// A bar item is usable once the player has got past the level that introduces it: the
// hammer after level 9, the magic wand after 12, the jar after 15, the torch after 17 —
// or in that very level while it is the newest reached. Stock lives in GoldPropSystem and
// is lowered in memory only; the next save of the stock stores it.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/scene/armature.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"
#include "game/app/game_scene.h"
#include "game/board/board_art.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"

namespace {
const char* kTag = "items";

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// The level whose guide introduces each bar item.
constexpr int kUnlockLevel[4] = {9, 12, 15, 17};
// Analytics: the event name and value of each item id.
const char* const kEventName[7] = {"chuizi",  "mofabang", "pingzi",  "huoba",
                                   "yaoping", "zhadan",   "shizijia"};
constexpr int kEventValue[7] = {150, 150, 200, 200, 100, 100, 100};
// The purchase dialog's code for each bar item.
constexpr int kPurchaseCode[4] = {21, 23, 26, 22};
// What the tip panel says while an item is selected.
const char* const kToolTip[4] = {
    "Hammers can clear any kinds \nof vegetable and obstacles.",
    "This item can Grade +1 up for \nall the same kinds of vegetable.",
    "This item is used to collect \nthe same kinds of vegetable.",
    "This item is used to upgrade \nthe vegetable to 6th",
};

// Where the tip's text starts on its panel, and the room it leaves before the panel's edge.
constexpr float kToolTipLeft = 118.f;
constexpr float kToolTipRightMargin = 28.f;

constexpr int kZToolBg = 9;
constexpr int kZToolIcon = 10;
constexpr int kZToolMenu = 11;
constexpr int kZSelectedBg = 999;
constexpr int kZSelectedIcon = 1000;
constexpr int kZToolDim = 998;
constexpr int kZHammer = 7;
constexpr int kZJar = 117;
constexpr int kZJarPepper = 111;
constexpr int kZBombBurst = 5;

// How often a booster cell is drawn at random before the draw takes the board's plain
// vegetables one by one (a board with few of them could otherwise keep drawing).
constexpr int kBoosterDraws = 1000;

int* stockOf(int index) {
  GoldPropSystem* g = GoldPropSystem::getInstance();
  switch (index) {
    case 0:
      return &g->hammerNumber;
    case 1:
      return &g->magicwandNumber;
    case 2:
      return &g->collectNumber;
    case 3:
      return &g->gamecatalystNumber;
    default:
      return nullptr;
  }
}

void spend(int index) {
  if (int* n = stockOf(index)) *n -= 1;
}

// "tool<n>_1.png" in stock, "tool<n>_2.png" (greyed) when none is left. The bar refreshes
// every frame, so the eight names are spelled once.
const std::string& iconFrame(int index, int count) {
  static const auto names = [] {
    std::array<std::array<std::string, 2>, 4> n;
    for (int i = 0; i < 4; ++i)
      for (int v = 0; v < 2; ++v) n[i][v] = board_art::format("tool%d_%d.png", i + 1, v + 1);
    return n;
  }();
  return names[static_cast<size_t>(index) & 3][count > 0 ? 0 : 1];
}

// A count on the bar: the label is told only when what it shows differs from the number.
void setCount(engine::Label* label, int n) {
  if (!label) return;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  const std::string& shown = label->getString();
  if (shown.size() == static_cast<size_t>(end - digits) &&
      shown.compare(0, shown.size(), digits, shown.size()) == 0)
    return;
  label->setString(std::string(digits, end));
}

// The icon shows iconFrame(index, count); the frame of that name is looked up only while the
// frame cache has changed since the last look.
void setIcon(engine::Sprite* icon, int index, int count) {
  struct Resolved {
    unsigned generation = ~0u;
    std::array<std::array<engine::SpriteFrame*, 2>, 4> frames{};
  };
  static Resolved resolved;
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  if (resolved.generation != cache->generation()) {
    for (int i = 0; i < 4; ++i)
      for (int v = 0; v < 2; ++v)
        resolved.frames[i][v] = cache->getSpriteFrameByName(iconFrame(i, v == 0 ? 1 : 0));
    resolved.generation = cache->generation();
  }
  const std::string& name = iconFrame(index, count);
  engine::SpriteFrame* f = resolved.frames[static_cast<size_t>(index) & 3][count > 0 ? 0 : 1];
  if (f && icon->getSpriteFrame() == f && icon->getTextureName() == name) return;
  icon->setSpriteFrame(name);
}

// A plain vegetable on a free cell: where a booster may go.
bool plainVegetableAt(int row, int col) {
  if (!KernelGame::isInsideBoard(row, col)) return false;
  PepperBox* p = KernelGame::getPepperItem(row, col);
  return p && !p->isTools() && !KernelGame::getObstacleItem(row, col);
}

// Raises a vegetable one grade and queues it when it has become a bomb.
void raiseGrade(KernelGame* board, PepperBox* p) {
  p->ResetPeppType_WithLevel(p->m_grade + 1);
  if (p->m_grade > 5) board->PushBackBomb(p, -1);
}

// A one-shot frame animation on the board that removes itself.
void playOnce(engine::Node* parent, const engine::Vec2& at, const char* pattern, int first,
              int last, float delay, int z) {
  engine::Sprite* s = board_art::makeSprite(board_art::format(pattern, first));
  if (!s) return;
  s->setPosition(at);
  parent->addChild(s, z);
  s->runAction(engine::Sequence::create(
      {board_art::frameAnimation(pattern, first, last, delay, 1), engine::RemoveSelf::create()}));
}
}  // namespace

// ---- The bar -------------------------------------------------------------------------------
bool KernelGame::isToolUnlocked(int index) {
  if (index < 0 || index > 3) return false;
  const int u = kUnlockLevel[index];
  const int maxLevel = settings::read(settings::kMaxLevel);
  return u < maxLevel || (u == maxLevel && maxLevel == curr_Level);
}

int KernelGame::toolCount(int index) {
  const int* n = stockOf(index);
  return n ? *n : 0;
}

void KernelGame::initTools() {
  const engine::Size vs = visibleSize();
  tools_Posi = std::make_unique<std::array<engine::Vec2, 4>>();
  m_toolMenu = engine::Menu::create();
  m_toolMenu->setPosition(0, 0);
  addChild(m_toolMenu, kZToolMenu);
  for (int i = 0; i < 4; ++i) {
    const int count = toolCount(i);
    const engine::Vec2 at(vs.width / 2 - 280 + 140.f * i, 75);
    (*tools_Posi)[i] = at;

    engine::Sprite* bg = board_art::makeSprite("Game_ToolBg.png");
    bg->setPosition(at);
    addChild(bg, kZToolBg);
    m_toolBgs[i] = bg;

    engine::Sprite* icon = board_art::makeSprite(iconFrame(i, count));
    icon->setPosition(at);
    addChild(icon, kZToolIcon);
    tools_Arr[i] = icon;

    engine::MenuItemImage* add = engine::MenuItemImage::create(
        "Btn_Add.png", "Btn_Add.png", [this, i](engine::Ref*) { MenuBuyPropCallBack(i); });
    add->setPosition(at + engine::Vec2(30, -30));
    add->setTag(i);
    m_toolMenu->addChild(add);
    m_toolAddButtons[i] = add;

    engine::Label* label =
        engine::Label::createWithBMFont("btn_font/lifeAndGold.fnt", std::to_string(count));
    label->setPosition(at + engine::Vec2(30, -30));
    label->setTag(i + 10);
    m_toolMenu->addChild(label);
    m_toolLabels[i] = label;

    m_toolUnlocked[i] = isToolUnlocked(i);
    if (!m_toolUnlocked[i]) {
      icon->setVisible(false);
      add->setVisible(false);
      label->setVisible(false);
      bg->setSpriteFrame("lock/unlock01.png");
    }
    // Only one of "+" and the count shows: the count while the player has the item.
    if (count > 0)
      add->setVisible(false);
    else
      label->setVisible(false);
  }
}

void KernelGame::update(float) {
  for (int i = 0; i < 4; ++i) {
    const int count = toolCount(i);
    if (engine::Sprite* icon = tools_Arr[i]) setIcon(icon, i, count);
    setCount(m_toolLabels[i], count);
    // Whether an item is usable does not change while a level is played: the rule was
    // taken when the bar was built, and a locked item stays hidden.
    if (m_toolUnlocked[i]) {
      if (m_toolLabels[i]) m_toolLabels[i]->setVisible(count > 0);
      if (m_toolAddButtons[i]) m_toolAddButtons[i]->setVisible(count <= 0);
    }
  }
  setCount(m_goldLabel, GoldPropSystem::getInstance()->goldNumber);
  for (engine::Armature* person : {good_person, bad_person}) {
    if (person && !person->getAnimation()->isPlaying()) person->getAnimation()->playWithIndex(0, 1);
  }
}

void KernelGame::MenuBuyPropCallBack(int index) {
  AudioSystem::PlaySound_BtnClick();
  openToolPurchase(index);
}

// The item purchase dialog of a bar item, over the game scene.
void KernelGame::openToolPurchase(int index) {
  if (index < 0 || index > 3) return;
  flow::openItemPurchase(GameScene::mySelf, kPurchaseCode[index], 1.0f,
                         flow::place::kItemPurchaseInGame);
}

// ---- Selecting and using a bar item (the touch handlers' part) -----------------------------
bool KernelGame::selectToolAt(const engine::Vec2& point) {
  if (!ControlTouch || GameScene::m_tool_index != -1) return false;
  const engine::Vec2 p = convertToNodeSpace(point);
  engine::Node* mask = getChildByTag(kGuideMaskTag);
  for (int i = 0; i < 4; ++i) {
    engine::Sprite* icon = tools_Arr[i];
    if (!icon || !icon->isVisible() || !icon->getBoundingBox().containsPoint(p)) continue;
    if (mask && icon->getLocalZOrder() <= mask->getLocalZOrder()) continue;  // under a guide's mask
    if (toolCount(i) <= 0) {
      openToolPurchase(i);
      // An item tip asking for an item the player has none of cannot go on: it ends here.
      if (mask && isPropTipLevel(curr_Level)) endNewComerGuide();
      return false;
    }
    GameScene::m_tool_index = i;
    icon->setLocalZOrder(kZSelectedIcon);
    if (m_toolBgs[i]) m_toolBgs[i]->setLocalZOrder(kZSelectedBg);

    const engine::Size vs = visibleSize();
    engine::Sprite* dim = board_art::makeSprite("Prop_mengbankang.png");
    const engine::Size ds = dim->getContentSize();
    dim->setPosition(vs.width / 2, vs.height / 2);
    if (ds.width > 0) dim->setScale(vs.width / ds.width);
    addChild(dim, kZToolDim, kToolDimTag);
    // An item-tip guide shows where to use the item in the lower half: the tip goes up then.
    const bool guided = mask && isPropTipLevel(curr_Level);
    if (engine::Sprite* panel = board_art::makeSprite("btn/guideBG.png")) {
      panel->setScale(1.2f);
      panel->setPosition(ds.width / 2, guided ? ds.height - 330 : 330);
      dim->addChild(panel, 1);
      const engine::Size ps = panel->getContentSize();
      if (engine::Sprite* frame = board_art::makeSprite("Game_ToolBg.png")) {
        frame->setScale(0.8f);
        frame->setPosition(62, ps.height / 2);
        panel->addChild(frame, 1);
        if (engine::Sprite* tool =
                board_art::makeSprite(board_art::format("tool%d_1.png", i + 1))) {
          const engine::Size fs = frame->getContentSize();
          tool->setPosition(fs.width / 2, fs.height / 2);
          frame->addChild(tool, 1);
        }
      }
      if (engine::Label* text = engine::Label::createWithTTF(kToolTip[i], "w9_BG.ttf", 28)) {
        text->setColor(engine::Color3B(255, 255, 255));
        text->setAnchorPoint(engine::Vec2(0, 0.5f));
        text->setPosition(kToolTipLeft, ps.height / 2);
        // The longer tips are drawn smaller, so they end inside the panel's frame.
        const float room = ps.width - kToolTipLeft - kToolTipRightMargin;
        const float width = text->getContentSize().width;
        if (width > room && room > 0) text->setScale(room / width);
        panel->addChild(text, 1);
      }
    }
    // An item-tip guide has shown the player this item: its mask goes and the guide steps on.
    if (guided) RemoveNewComerGuide();
    return true;
  }
  return false;
}

bool KernelGame::toolCellAt(int tool, const engine::Vec2& p, int& row, int& col) const {
  engine::Node* mask = getChildByTag(kGuideMaskTag);
  for (int r = 0; r < Row_InMap; ++r) {
    for (int c = 0; c < Col_InMap; ++c) {
      engine::Node* piece = nullptr;
      PepperBox* pepper = getPepperItem(r, c);
      ObstacleBox* obstacle = getObstacleItem(r, c);
      if (pepper && pepper->getBoxRect().containsPoint(p))
        piece = pepper;
      else if (tool == 0 && obstacle && obstacle->m_type >= 1 &&
               obstacle->getBoxRect().containsPoint(p))
        piece = obstacle;  // the hammer also breaks obstacles; holes are no part of the board
      if (!piece) continue;
      if (mask && piece->getLocalZOrder() <= mask->getLocalZOrder()) continue;
      row = r;
      col = c;
      return true;
    }
  }
  return false;
}

void KernelGame::useToolAt(const engine::Vec2& point) {
  const int tool = GameScene::m_tool_index;
  if (tool < 0 || tool > 3) return;
  const engine::Vec2 p = convertToNodeSpace(point);
  ShowTip_Eff(p, tool);
  int row = 0, col = 0;
  if (!toolCellAt(tool, p, row, col)) {
    // While an item tip shows where to use the item, a touch elsewhere keeps it in hand.
    if (isPropTipLevel(curr_Level) && getChildByTag(kGuideMaskTag)) return;
    cancelToolSelection();
    return;
  }
  doToolsCenterWithId(tool, row, col);
  RemoveNewComerGuide();
  // In an item-tip level a guide mask on screen keeps the item selected for its next step.
  if (isPropTipLevel(curr_Level) && getChildByTag(kGuideMaskTag)) return;
  cancelToolSelection();
}

void KernelGame::cancelToolSelection() {
  const int i = GameScene::m_tool_index;
  if (i >= 0 && i < 4) {
    if (engine::Sprite* icon = tools_Arr[i]) {
      if (tools_Posi) icon->setPosition((*tools_Posi)[i]);
      icon->setLocalZOrder(kZToolIcon);
    }
    if (m_toolBgs[i]) m_toolBgs[i]->setLocalZOrder(kZToolBg);
  }
  while (engine::Node* dim = getChildByTag(kToolDimTag)) dim->removeFromParent();
  GameScene::m_tool_index = -1;
  // An item tip whose item goes back on the bar unused cannot show its cell any more.
  if (m_guideStage == GuideStage::LocateItem) endNewComerGuide();
}

// ---- Boosters on the board -----------------------------------------------------------------
// Rows and columns are drawn in the board's own numbering, 0 .. size - 1, so every draw
// reads a cell of the level's board.
bool KernelGame::drawBoosterCell(int& row, int& col) {
  if (Row_InMap <= 0 || Col_InMap <= 0) return false;
  for (int i = 0; i < kBoosterDraws; ++i) {
    const int r = static_cast<int>(lrand48() % Row_InMap);
    const int c = static_cast<int>(lrand48() % Col_InMap);
    if (plainVegetableAt(r, c)) {
      row = r;
      col = c;
      return true;
    }
  }
  // Chance found nothing: one of the board's plain vegetables, chosen evenly.
  int eligible = 0;
  for (int r = 0; r < Row_InMap; ++r)
    for (int c = 0; c < Col_InMap; ++c) eligible += plainVegetableAt(r, c) ? 1 : 0;
  if (eligible == 0) return false;
  int pick = static_cast<int>(lrand48() % eligible);
  for (int r = 0; r < Row_InMap; ++r) {
    for (int c = 0; c < Col_InMap; ++c) {
      if (!plainVegetableAt(r, c)) continue;
      if (pick-- == 0) {
        row = r;
        col = c;
        return true;
      }
    }
  }
  return false;
}

void KernelGame::initMapTools() {
  struct Booster {
    bool chosen;
    const char* name;
    int guideLevel, guideRow, guideCol;  // the fixed cell while that level's guide runs
    int lastDigit;                       // 7 bomb, 8 cross, 9 the catalyst
  };
  const Booster boosters[] = {{Buy_BombPrower, "bomb", 22, 3, 2, 7},
                              {Buy_CatalystPrower, "catalyst", 21, 5, 2, 9},
                              {Buy_CrossPrower, "cross", 23, 4, 3, 8}};
  for (const Booster& b : boosters) {
    if (!b.chosen) continue;
    int row = -1, col = -1;
    const bool guided = curr_Level == b.guideLevel && m_guideLevel > 100;
    if (guided && plainVegetableAt(b.guideRow, b.guideCol)) {
      row = b.guideRow;
      col = b.guideCol;
    } else if (!drawBoosterCell(row, col)) {
      SPROUT_LOGW(kTag,
                  "level %d: no plain vegetable on the board for the %s booster; it is not placed",
                  curr_Level, b.name);
      continue;
    }
    PepperBox* p = PepperBox_Arr[cellIndex(row, col)];
    p->SetPepperToToolsWithType(b.lastDigit == 9 ? 9 : p->kind() * 10 + b.lastDigit);
  }
}

// ---- The common entry ----------------------------------------------------------------------
void KernelGame::doToolsCenterWithId(int id, int row, int col) {
  KernelGame* board = MyKernelGame;
  if (!board || id < 0 || id > 6) {
    SPROUT_LOGW(kTag,
                "item %d used on row %d, column %d without a board or an item of that id; ignored",
                id, row, col);
    return;
  }
  ControlTouch = false;
  board->m_cascadeCount = 0;
  switch (id) {
    case 0:
      board->doTool_ShovelEff(row, col);
      break;
    case 1:
    case 2:
    case 3: {
      // The bar icon flies to the cell, the cell lights up, then the item acts.
      const engine::Vec2 cell = getPoint(row, col);
      auto act = [board, id, row, col, cell]() {
        board->ShowTip_Eff(engine::Vec2(-1, -1), -1);
        if (engine::Sprite* icon = tools_Arr[id])
          if (tools_Posi) icon->setPosition((*tools_Posi)[id]);
        if (id == 1) board->doTool_Growth_hormoneEff(row, col);
        if (id == 2) board->doTool_Pepper_CollectorEff(row, col);
        if (id == 3) board->doTool_TorchEff(row, col);
      };
      engine::Node* runner = tools_Arr[id] ? static_cast<engine::Node*>(tools_Arr[id]) : board;
      runner->runAction(engine::Sequence::create(
          {engine::MoveTo::create(0.3f, tools_Arr[id] ? cell : runner->getPosition()),
           engine::CallFunc::create([board, id, cell]() { board->ShowTip_Eff(cell, id); }),
           engine::DelayTime::create(0.2f), engine::CallFunc::create(act)}));
      break;
    }
    case 4:
      board->doTool_CatalystEff(row, col);
      break;
    case 5:
      board->doTool_BombEff(row, col);
      break;
    case 6:
      board->doTool_CrossProwerEff(row, col);
      break;
  }
  char detail[64];
  std::snprintf(detail, sizeof detail, "%s, %d, %d", kEventName[id], 1, kEventValue[id]);
  SDKUtil::addUserEvent("use", detail);
}

// ---- The seven effects ---------------------------------------------------------------------
void KernelGame::doTool_ShovelEff(int row, int col) {
  ObstacleBox* obstacle = getObstacleItem(row, col);
  const bool hasObstacle = obstacle && obstacle->m_type >= 1;  // a hole is no part of the board
  if (!hasObstacle && !getPepperItem(row, col)) {
    ControlTouch = true;  // nothing to hit: the hammer is not spent
    return;
  }
  const engine::Vec2 at = getPoint(row, col);
  if (engine::Armature* hammer = engine::Armature::create("chuizi")) {
    hammer->setPosition(at);
    hammer->setScale(1.0f);
    hammer->getAnimation()->playWithIndex(0, 0);
    addChild(hammer, kZHammer);
    hammer->runAction(
        engine::Sequence::create({engine::DelayTime::create(0.5f), engine::RemoveSelf::create()}));
  }
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.3f), engine::CallFunc::create([this, row, col]() {
         AudioSystem::PlaySound_propHammer();
         ObstacleBox* o = getObstacleItem(row, col);
         if (o && o->m_type >= 1) {
           doObstacle_Center(row, col, true);  // the blow goes to the obstacle; the vegetable stays
         } else if (PepperBox* p = getPepperItem(row, col)) {
           doClearPeppAcion(p, true, true, 0.8f);
         }
       }),
       engine::DelayTime::create(0.2f), engine::CallFunc::create([this]() {
         RemoveAllGameTipEff();
         FillPepper();
       })}));
  spend(0);
}

void KernelGame::doTool_Growth_hormoneEff(int row, int col) {
  AudioSystem::PlaySound_PropMagicWand();
  if (PepperBox* target = getPepperItem(row, col)) {
    const int kind = target->kind();
    for (int r = 0; r < Row_InMap; ++r) {
      for (int c = 0; c < Col_InMap; ++c) {
        PepperBox* p = getPepperItem(r, c);
        if (!p || p->kind() != kind) continue;
        ObstacleBox* o = getObstacleItem(r, c);
        if (o && !(o->m_type >= 80 && o->m_type <= 89))
          continue;  // covers and chains let it through
        raiseGrade(this, p);
      }
    }
  }
  FillPepper();
  spend(1);
}

void KernelGame::doTool_Pepper_CollectorEff(int row, int col) {
  const engine::Size vs = visibleSize();
  const engine::Vec2 end(vs.width / 2 - 210, vs.height * 0.825f);
  PepperBox* target = getPepperItem(row, col);
  const int kind = target ? target->kind() : -1;

  engine::Sprite* jar = board_art::makeSprite("tool3_1.png");
  jar->setPosition(getPoint(row, col));
  addChild(jar, kZJar);
  jar->runAction(engine::Sequence::create(
      {engine::Spawn::create(
           {engine::RotateTo::create(0.8f, 180), engine::MoveTo::create(0.8f, end)}),
       engine::CallFunc::create([]() { AudioSystem::PlaySound_propCollect(); }),
       board_art::frameAnimation("bo_%d.png", 1, 13, 0.1f, 1),
       engine::CallFunc::create([this]() { FillPepper(); }), engine::RemoveSelf::create()}));

  // Every free vegetable of the kind flies into the jar, in board order.
  int n = 0;
  for (int r = 0; r < Row_InMap && kind >= 0; ++r) {
    for (int c = 0; c < Col_InMap; ++c) {
      PepperBox* p = getPepperItem(r, c);
      if (!p || p->isTools() || p->kind() != kind || getObstacleItem(r, c)) continue;
      ++n;
      const float d = 0.05f * n;
      engine::Ptr<PepperBox> keep(p);
      p->setLocalZOrder(kZJarPepper);
      p->runAction(engine::Sequence::create(
          {engine::DelayTime::create(0.8f),
           engine::Spawn::create({engine::ScaleTo::create(0.9f, 0.3f),
                                  engine::MoveTo::create(0.9f, end + engine::Vec2(-55, 100))}),
           engine::CallFunc::create([this, keep, d]() {
             if (getPepperItem(keep->m_row, keep->m_col) == keep.get())
               doClearPeppAcion(keep.get(), true, true, d + 0.8f);
           })}));
    }
  }
  spend(2);
}

void KernelGame::doTool_TorchEff(int row, int col) {
  AudioSystem::PlaySound_PropBomb();
  if (PepperBox* p = getPepperItem(row, col)) {
    p->ResetPeppType_WithLevel(6);
    if (p->m_grade > 5) PushBackBomb(p, -1);  // an item piece keeps being what it is
  }
  ObstacleBox* o = getObstacleItem(row, col);
  if (o && o->m_type >= 1) doObstacle_Center(row, col, true);
  FillPepper();
  spend(3);
}

void KernelGame::doTool_CatalystEff(int row, int col) {
  AudioSystem::PlaySound_PropBomb();
  PepperBox* partner = getPepperItem(row, col);
  if (!partner) return;
  const int kind = partner->kind();
  for (int r = 0; r < Row_InMap; ++r)
    for (int c = 0; c < Col_InMap; ++c)
      if (PepperBox* p = getPepperItem(r, c))
        if (p->kind() == kind) raiseGrade(this, p);  // whatever covers the cell
}

void KernelGame::doTool_BombEff(int row, int col) {
  AudioSystem::PlaySound_PropBomb();
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      if (dr == 0 && dc == 0) continue;
      const int r = row + dr, c = col + dc;
      if (!isInsideBoard(r, c) || !getPepperItem(r, c)) continue;
      doObstacle_Center(r, c, false);
      if (PepperBox* p = getPepperItem(r, c)) raiseGrade(this, p);
    }
  }
  playOnce(this, getPoint(row, col) + engine::Vec2(0, 30), "bomb_eff%d.png", 1, 5, 0.1f,
           kZBombBurst);
}

void KernelGame::doTool_CrossProwerEff(int row, int col) {
  AudioSystem::PlaySound_PowerEff();
  // Right, left, down, up: each beam steps out until it leaves the playable part of its line
  // or meets an obstacle, which takes one hit.
  struct Beam {
    int dr, dc;
    int length = 0;
    bool stopped = false;
  };
  Beam beams[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  const int left = LeftBorder_Number(row), right = RightBorder_Number(row);
  const int down = DownBorder_Number(col), up = UpBorder_Number(col);
  for (int i = 1; i <= kMaxRows + kMaxCols; ++i) {
    bool running = false;
    for (Beam& b : beams) {
      if (b.stopped) continue;
      const int r = row + b.dr * i, c = col + b.dc * i;
      bool beyond = false;
      if (b.dc > 0) beyond = c >= Col_InMap - right;
      if (b.dc < 0) beyond = c < left;
      if (b.dr < 0) beyond = r < down;
      if (b.dr > 0) beyond = r >= Row_InMap - up;
      ObstacleBox* o = beyond ? nullptr : getObstacleItem(r, c);
      if (beyond || (o && o->m_type >= 1)) {
        if (isInsideBoard(r, c)) doObstacle_Center(r, c, false);
        b.stopped = true;
        continue;
      }
      if (PepperBox* p = getPepperItem(r, c)) raiseGrade(this, p);
      ++b.length;  // holes inside the board are passed over and still count
      running = true;
    }
    if (!running) break;
  }
  // The beams are drawn from a stand-in vegetable on the centre cell; it is not part of the
  // board and goes when the beams have faded.
  PepperBox* centre = PepperBox::createRandomBox(row, col);
  if (!centre) return;
  centre->setPosition(getPoint(row, col));
  centre->setVisible(false);
  addChild(centre, 2);
  showCrossEff(centre, beams[0].length, beams[1].length, beams[2].length, beams[3].length);
  centre->runAction(
      engine::Sequence::create({engine::DelayTime::create(2.0f), engine::RemoveSelf::create()}));
}
