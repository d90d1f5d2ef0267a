// Thief and shapes: the characters beside the board; the thief's turns, stuns and
// drive-away; the completion of shape targets.
//
// The thief stands above the board in levels marked "witch". A paw marker at the right edge
// of the screen shows the row it attacks next, and translucent markers cover that row's
// cells. Whenever the board comes to rest after a move with the countdown at 0, the thief
// knocks every vegetable of grade 2 or more (on a cell without obstacle) out of that row,
// then moves one row on, bouncing at the bottom and top rows. Big combinations stun it for
// a few moves (paw and markers away, its button slides up out of sight). The drive-away
// button (free the first time) sends it off for the rest of the level.
//
// Everything timed runs as action chains; the chains find the paw, the markers and the
// button again by their tags, so a stun or a drive-away in the middle of a turn never
// touches a node that has gone.
#include <algorithm>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/scene/armature.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/app/game_scene.h"
#include "game/board/board_art.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/platform/audio_system.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/swallow_layer.h"

bool KernelGame::s_thiefGoingDown = false;

namespace {
const char* kTag = "thief";

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// The drive-away button's resting place, where it waits above the screen, and where a stun
// sends it.
const engine::Vec2 kLockButtonHome(250, 1238);
const engine::Vec2 kLockButtonAbove(250, 1500);
const engine::Vec2 kLockButtonStunned(235, 1500);

constexpr int kZCharacter = 11;
constexpr int kZShadow = 10;
constexpr int kZPaw = 121;
constexpr int kZPush = 121;
constexpr int kZRowMarker = 1;
constexpr int kZLockButton = 50;
constexpr int kZStunOverlay = 1000;
constexpr int kZKillerLayer = 999;
constexpr int kZGem = 9999;
constexpr int kZShapeMark = 203;
constexpr int kZShapePicture = 202;

// The paw's move to its next row; stopped by a stun, so the paw never comes back by itself
// while the thief is dizzy.
constexpr int kPawMoveAction = 7301;

// Seconds of the thief's turn.
constexpr float kPushTime = 0.6f;    // the push armature, then the refill
constexpr float kStealStep = 0.04f;  // between columns of the sweep
constexpr float kStealLift = 0.16f;  // from the meteor to the vegetable leaving its cell
constexpr float kPawHidden = 0.6f;
constexpr float kPawMove = 0.3f;

// Shape completion.
constexpr float kShapeTake = 1.05f;  // the picture of the completed shape goes, the next comes

// Thief armature movements.
constexpr int kThiefStand = 0;
constexpr int kThiefSteal = 1;
constexpr int kThiefDizzy = 3;

// The shape slot of the target frame: where the current shape's picture sits.
engine::Vec2 shapeSlot() {
  const engine::Size vs = visibleSize();
  return engine::Vec2(vs.width / 2 + 230, vs.height * 0.855f - 35);
}

// A node's position in the board's coordinates, wherever in the tree it hangs.
engine::Vec2 onBoard(const KernelGame* board, const engine::Node* node) {
  if (node->getParent() == board) return node->getPosition();
  const engine::Node* parent = node->getParent();
  const engine::Vec2 world =
      parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
  return board->convertToNodeSpace(world);
}

engine::Node* hostAboveGame(KernelGame* board) {
  if (engine::Node* parent = board->getParent()) return parent;
  return board;
}

// The label that shows the shapes left: the node with the counter's tag, or the first label
// inside it.
engine::Label* shapeCounterLabel(KernelGame* board) {
  engine::Node* counter = board->getChildByTag(KernelGame::kShapeCounterTag);
  if (!counter) return nullptr;
  if (auto* label = dynamic_cast<engine::Label*>(counter)) return label;
  for (const auto& child : counter->getChildren())
    if (auto* label = dynamic_cast<engine::Label*>(child.get())) return label;
  return nullptr;
}

engine::Node* makeLockButton(KernelGame* board) {
  engine::Sprite* frame = engine::Sprite::create("kuang_quxiao.png");
  if (!frame) return nullptr;
  const engine::Size fs = frame->getContentSize();
  if (engine::Sprite* price = engine::Sprite::create("lock/quxiao100.png")) {
    price->setPosition(fs.width / 2 - 40, fs.height / 2);
    frame->addChild(price, 1);
  }
  engine::MenuItemImage* paw = engine::MenuItemImage::create(
      "lockpaw.png", "lockpaw.png",
      [board](engine::Ref* sender) { board->onClickQuXiaoKuangButton(sender); });
  if (paw) {
    paw->setPosition(fs.width / 2 + 60, fs.height / 2);
    paw->setOpacity(0);
    paw->setName("lockpaw");
    engine::Menu* menu = engine::Menu::create({paw});
    menu->setPosition(0, 0);
    frame->addChild(menu, 2);
  }
  return frame;
}

// The drive-away button's home at the top left reaches into the middle of a phone's top bar
// and would cover the level panel's caption: the panel then moves into the room between the
// button's frame and the gold panel's coin, drawn smaller when that room is narrower than it.
// Where there is no such room at all (the gold panel itself runs into the middle) it is left.
void makeRoomForTheLevelPanel(KernelGame* board, const engine::Node* button) {
  engine::Node* panel = board->getChildByName(KernelGame::kLevelPanelName);
  if (!panel) return;
  constexpr float kGap = 4.f;
  const float left = kLockButtonHome.x + button->getContentSize().width / 2 + kGap;
  float right = engine::Director::getInstance()->getVisibleSize().width;
  if (const engine::Node* gold = board->getChildByName(KernelGame::kGoldPanelName)) {
    right = gold->getPositionX() - gold->getContentSize().width / 2;
    if (const engine::Node* coin = gold->getChildByName(KernelGame::kGoldCoinName))
      right = right + coin->getPositionX() - coin->getContentSize().width / 2;
  }
  right -= kGap;
  const float width = panel->getContentSize().width;
  if (panel->getPositionX() - width / 2 >= left) return;  // clear of the button already
  const float room = right - left;
  if (room < width / 2) return;
  const float scale = std::min(1.f, room / width);
  panel->setScale(scale);
  panel->setPositionX(left + room / 2);
}
}  // namespace

// ---- Characters ------------------------------------------------------------------------------
void KernelGame::initPrincessAndWitch() {
  const engine::Size vs = visibleSize();
  const float boardTop = getPoint(std::max(Row_InMap - 1, 0), 0).y + kCellSize / 2;
  const float y = std::min(boardTop + 90.f, vs.height - 250.f);
  const engine::Vec2 at(vs.width / 2 - 40, y);

  m_personShadow = board_art::makeSprite("Personshadown.png");
  if (m_personShadow) {
    m_personShadow->setPosition(at.x, y - 78);
    addChild(m_personShadow, kZShadow);
  }
  good_person = nullptr;
  bad_person = nullptr;
  engine::Armature* person = engine::Armature::create(Witch_show ? "huaijuese" : "lajiao");
  if (!person) return;
  person->setPosition(at);
  person->setScale(0.85f);
  person->getAnimation()->playWithIndex(0, 1);
  addChild(person, kZCharacter);
  (Witch_show ? bad_person : good_person) = person;
}

// ---- Thief set-up --------------------------------------------------------------------------
engine::Vec2 KernelGame::thiefPawPoint(int row) {
  return engine::Vec2(visibleSize().width - 40, getPoint(row, 0).y);
}

void KernelGame::placeThiefRowMarkers(int row) {
  removeThiefRowMarkers();
  if (row < 0 || row >= Row_InMap) return;
  for (int c = 0; c < Col_InMap; ++c) {
    ObstacleBox* o = getObstacleItem(row, c);
    if (o && o->m_type <= 60) continue;  // holes and plain stone hold nothing to steal
    engine::Sprite* marker = board_art::makeSprite("hhhhh.png");
    if (!marker) continue;
    marker->setPosition(getPoint(row, c));
    marker->setOpacity(150);
    addChild(marker, kZRowMarker, rowMarkerTag(c));
  }
}

void KernelGame::removeThiefRowMarkers() {
  for (int c = 0; c < kMaxCols; ++c)
    while (engine::Node* marker = getChildByTag(rowMarkerTag(c))) marker->removeFromParent();
}

namespace {
engine::Sprite* makePawMarker(KernelGame* board, int row) {
  engine::Sprite* paw = board_art::makeSprite("tuzi/paw1.png");
  if (!paw) return nullptr;
  paw->setPosition(KernelGame::thiefPawPoint(row));
  paw->runAction(board_art::frameAnimation("tuzi/paw%d.png", 1, 3, 0.2f, 0));
  board->addChild(paw, kZPaw, KernelGame::kPawMarkerTag);
  return paw;
}
}  // namespace

void KernelGame::initWitchBoard() {
  m_thiefRow = std::max(0, std::min(m_thiefRow, Row_InMap - 1));
  while (m_thiefRow < Row_InMap - 1 && havePepperBox(m_thiefRow)) ++m_thiefRow;
  if (!getChildByTag(kPawMarkerTag)) makePawMarker(this, m_thiefRow);
  placeThiefRowMarkers(m_thiefRow);
}

void KernelGame::initWitchLockButton() {
  if (!Witch_show || getChildByTag(kLockButtonTag)) return;
  engine::Node* button = makeLockButton(this);
  if (!button) return;
  button->setPosition(kLockButtonAbove);
  addChild(button, kZLockButton, kLockButtonTag);
  makeRoomForTheLevelPanel(this, button);
  float wait = delayTime - (curr_Level == 18 ? 0.5f : 0.f);
  if (wait < 0) wait = 0;
  engine::Ptr<engine::Node> keep(button);
  button->runAction(engine::Sequence::create(
      {engine::DelayTime::create(wait),
       engine::CallFunc::create([]() { AudioSystem::PlaySound_InterFace(); }),
       engine::EaseElasticOut::create(engine::MoveTo::create(1.0f, kLockButtonHome)),
       engine::CallFunc::create([keep]() {
         if (engine::Node* paw = keep->findChildByName("lockpaw"))
           paw->runAction(engine::FadeIn::create(0.5f));
       })}));
}

// ---- Countdown -----------------------------------------------------------------------------
void KernelGame::stepThiefCountdown() {
  if (m_thiefCountdown > 0) --m_thiefCountdown;
  if (m_thiefCountdown != 0 || !Witch_show) return;
  engine::Node* paw = getChildByTag(kPawMarkerTag);
  if (!paw || paw->isVisible()) return;
  // The stun has worn off: the paw, the button and the markers come back.
  paw->stopActionByTag(kPawMoveAction);
  paw->setPosition(thiefPawPoint(m_thiefRow));
  paw->setVisible(true);
  if (engine::Node* button = getChildByTag(kLockButtonTag)) {
    button->stopAllActions();
    button->runAction(engine::MoveTo::create(0.5f, kLockButtonHome));
  }
  placeThiefRowMarkers(m_thiefRow);
}

// ---- The thief's turn ----------------------------------------------------------------------
void KernelGame::ShowWitchAction() {
  if (!Witch_show || Row_InMap <= 0) {
    // Not a thief level (any more): the board simply settles and is handed back.
    FillPepper();
    return;
  }
  // 1. the row to attack: the first one upward that still holds a vegetable
  const int r0 = std::max(0, std::min(m_thiefRow, Row_InMap - 1));
  m_thiefRow = r0;
  while (m_thiefRow < Row_InMap - 1 && havePepperBox(m_thiefRow)) ++m_thiefRow;
  const int r = m_thiefRow;

  // 2.
  engine::Node* paw = getChildByTag(kPawMarkerTag);
  if (!paw) paw = makePawMarker(this, r);
  // 3.
  if (bad_person) bad_person->getAnimation()->playWithIndex(kThiefSteal, 0);
  if (paw && !paw->isVisible()) placeThiefRowMarkers(r);

  // 5. the sweep, right to left
  float lastSteal = 0;
  float d = 0;
  for (int c = Col_InMap - 1; c >= 0; --c, d += kStealStep) {
    PepperBox* box = getPepperItem(r, c);
    if (!box || getObstacleItem(r, c) || box->m_grade < 2) continue;
    const engine::Vec2 at = getPoint(r, c);
    if (engine::Sprite* meteor = board_art::makeSprite("Moteor_Eff1.png")) {
      meteor->setPosition(at);
      meteor->setVisible(false);
      addChild(meteor, 4);
      meteor->runAction(
          engine::Sequence::create({engine::DelayTime::create(d), engine::Show::create(),
                                    board_art::frameAnimation("Moteor_Eff%d.png", 1, 5, 0.08f, 1),
                                    engine::RemoveSelf::create()}));
    }
    box->setLocalZOrder(box->getLocalZOrder() + 100);
    engine::Ptr<PepperBox> stolen(box);
    const int index = cellIndex(r, c);
    box->runAction(engine::Sequence::create(
        {engine::DelayTime::create(d + kStealLift), engine::CallFunc::create([stolen, index]() {
           // Stolen vegetables count for nothing: the cell is simply emptied.
           if (PepperBox_Arr[index] == stolen.get()) PepperBox_Arr[index] = nullptr;
           AudioSystem::PlaySound_toubaoshi();
         }),
         engine::Spawn::create({engine::Sequence::create({engine::ScaleTo::create(0.2f, 1.5f),
                                                          engine::ScaleTo::create(0.3f, 0.6f)}),
                                engine::JumpBy::create(0.5f, engine::Vec2(100, -50), 120, 1)}),
         engine::RemoveSelf::create()}));
    lastSteal = d + kStealLift;
  }

  // 4. the push, then the refill. A wide board's last theft can come after the push has
  // gone; the refill then waits for it, so it never runs over cells about to be emptied.
  const engine::Size vs = visibleSize();
  if (engine::Armature* push = engine::Armature::create("tuishou")) {
    push->setPosition(vs.width / 2 + 65, getPoint(r, 0).y);
    push->setScale(0.9f);
    push->getAnimation()->setSpeedScale(2.0f);
    push->getAnimation()->playWithIndex(0, 0);
    addChild(push, kZPush);
    push->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kPushTime), engine::RemoveSelf::create()}));
  }
  const float refillAt = std::max(kPushTime, lastSteal);
  runAction(engine::Sequence::create({engine::DelayTime::create(kPushTime),
                                      engine::CallFunc::create([this]() { m_thiefCountdown += 1; }),
                                      engine::DelayTime::create(refillAt - kPushTime),
                                      engine::CallFunc::create([this]() { FillPepper(); })}));

  // 6.
  AudioSystem::PlaySound_WitchStonePepper();

  // 7. the next row, bouncing at the bottom and the top. A board with no vegetable left
  // anywhere would never give a row to land on: the walk is bounded by two sweeps.
  for (int guard = 0; guard <= 2 * Row_InMap + 1; ++guard) {
    if (s_thiefGoingDown) {
      if (m_thiefRow - 1 < 0)
        s_thiefGoingDown = false;
      else
        m_thiefRow -= 1;
    } else {
      m_thiefRow += 1;
      if (m_thiefRow >= Row_InMap) {
        m_thiefRow = Row_InMap - 1;
        s_thiefGoingDown = true;
      }
    }
    if (!havePepperBox(m_thiefRow)) break;
  }

  // 8. the paw follows to the new row
  if (paw) {
    const int next = m_thiefRow;
    paw->setVisible(false);
    engine::Action* follow = engine::Sequence::create(
        {engine::DelayTime::create(kPawHidden), engine::CallFunc::create([this]() {
           if (engine::Node* p = getChildByTag(kPawMarkerTag)) p->setVisible(true);
           removeThiefRowMarkers();
         }),
         engine::MoveTo::create(kPawMove, thiefPawPoint(next)),
         engine::CallFunc::create([this, next]() { placeThiefRowMarkers(next); })});
    follow->setTag(kPawMoveAction);
    paw->runAction(follow);
  }
}

// ---- Stunning the thief --------------------------------------------------------------------
void KernelGame::showDizzyThief() {
  engine::Node* host = hostAboveGame(this);
  engine::Layer* overlay = engine::Layer::create();
  if (SwallowLayer* swallow = SwallowLayer::create()) {
    swallow->setOpacity(0);
    overlay->addChild(swallow, 0);
  }
  if (engine::Armature* big = engine::Armature::create("huaijuese")) {
    const engine::Size vs = visibleSize();
    big->setPosition(vs.width / 2, vs.height / 2 - 100);
    big->setScale(1.5f);
    big->getAnimation()->playWithIndex(kThiefDizzy, 1);
    overlay->addChild(big, 1);
  }
  host->addChild(overlay, kZStunOverlay);
  overlay->runAction(
      engine::Sequence::create({engine::DelayTime::create(1.0f), engine::RemoveSelf::create()}));
}

void KernelGame::WitchGiddy(int moves) {
  if (isThiefDrivenAway()) return;
  if (bad_person) bad_person->getAnimation()->playWithIndex(kThiefDizzy, 1);
  m_thiefCountdown += moves;
  if (engine::Node* paw = getChildByTag(kPawMarkerTag)) {
    if (paw->isVisible()) {
      if (engine::Node* button = getChildByTag(kLockButtonTag)) {
        button->stopAllActions();
        button->runAction(engine::MoveTo::create(0.5f, kLockButtonStunned));
      }
    }
    paw->stopActionByTag(kPawMoveAction);
    paw->setVisible(false);
    removeThiefRowMarkers();
  }
  showDizzyThief();
  AudioSystem::PlaySound_WitchWake();
}

// ---- Driving the thief away ----------------------------------------------------------------
void KernelGame::onClickQuXiaoKuangButton(engine::Ref*) {
  AudioSystem::PlaySound_BtnClick();
  const bool firstFree = settings::read(settings::kIsOneQuxiao);
  if (GoldPropSystem::getInstance()->goldNumber > 99 || firstFree) {
    doTool_SpecialKiller();
  } else {
    openGoldShop();
  }
  if (firstFree && curr_Level == 19) settings::write(settings::kIsOneQuxiao, false);
}

void KernelGame::doTool_SpecialKiller() {
  // 1.
  if (engine::Node* button = getChildByTag(kLockButtonTag)) button->removeFromParent();
  Witch_show = false;
  m_thiefCountdown += 999999;

  // 2. a gem bursts out of the paw and flies to the thief
  SwallowLayer* hold = SwallowLayer::create();
  if (hold) {
    hold->setOpacity(0);
    addChild(hold, kZKillerLayer);
  }
  engine::Node* paw = getChildByTag(kPawMarkerTag);
  const engine::Vec2 from = paw ? paw->getPosition() : thiefPawPoint(m_thiefRow);
  const engine::Vec2 to =
      (bad_person ? bad_person->getPosition() : engine::Vec2(visibleSize().width / 2, from.y)) +
      engine::Vec2(30, 100);
  engine::Ptr<SwallowLayer> keepHold(hold);
  if (engine::Sprite* gem = board_art::makeSprite("baoshi_bao_1.png")) {
    gem->setPosition(from);
    addChild(gem, kZGem);
    gem->runAction(
        engine::Sequence::create({board_art::frameAnimation("baoshi_bao_%d.png", 1, 8, 0.1f, 1),
                                  engine::JumpTo::create(1.0f, to, -200, 1),
                                  board_art::frameAnimation("ren_bao_%d.png", 1, 3, 0.1f, 1),
                                  engine::CallFunc::create([keepHold]() {
                                    if (keepHold) keepHold->removeFromParent();
                                  }),
                                  engine::RemoveSelf::create()}));
  } else if (hold) {
    hold->runAction(
        engine::Sequence::create({engine::DelayTime::create(2.1f), engine::RemoveSelf::create()}));
  }
  runAction(
      engine::Sequence::create({engine::DelayTime::create(0.3f), engine::CallFunc::create([this]() {
                                  removeThiefRowMarkers();
                                  if (engine::Node* p = getChildByTag(kPawMarkerTag))
                                    p->removeFromParent();
                                })}));

  // 3.
  if (bad_person) bad_person->getAnimation()->playWithIndex(kThiefDizzy, 1);
  showDizzyThief();
  AudioSystem::PlaySound_WitchWake();
}

// ---- Shape targets -------------------------------------------------------------------------
engine::Node* KernelGame::CreateFormShape(int shapeCode) {
  engine::Node* node = engine::Node::create();
  const int n = shapeCode / 10;
  int u = shapeCode % 10;
  if (!((u >= 0 && u <= 5) || u == 7)) {
    SPROUT_LOGW(kTag, "level %d: shape code %d has no kind digit; shown as any kind", curr_Level,
                shapeCode);
    u = 7;
  }
  constexpr float s = 33.f;  // tiles are 33 points apart
  std::vector<engine::Vec2> tiles;
  switch (n) {
    case 1:  // three in a line
      tiles = {{-s, 0}, {0, 0}, {s, 0}};
      break;
    case 2:  // four in a line
      tiles = {{-1.5f * s, 0}, {-0.5f * s, 0}, {0.5f * s, 0}, {1.5f * s, 0}};
      break;
    case 3:  // T: a row of three and two below its middle
      tiles = {{-s, s}, {0, s}, {s, s}, {0, 0}, {0, -s}};
      break;
    case 4:  // five in a line
      tiles = {{-2 * s, 0}, {-s, 0}, {0, 0}, {s, 0}, {2 * s, 0}};
      break;
    case 5:  // L: a row of three and two above its left end
      tiles = {{-s, -s}, {0, -s}, {s, -s}, {-s, 0}, {-s, s}};
      break;
    default:
      SPROUT_LOGW(kTag, "level %d: shape code %d names no shape", curr_Level, shapeCode);
      break;
  }
  const std::string frame = board_art::format("Form_%d.png", u);
  for (const engine::Vec2& at : tiles) {
    if (engine::Sprite* tile = board_art::makeSprite(frame)) {
      tile->setPosition(at);
      node->addChild(tile);
    }
  }
  return node;
}

void KernelGame::ShowTipWithFormShape(const CellList& cells) {
  auto inShape = [&cells](int r, int c) {
    return std::find(cells.begin(), cells.end(), BoardCell{r, c}) != cells.end();
  };
  engine::Vec2 counter = shapeSlot();
  if (engine::Node* node = getChildByTag(kShapeCounterTag)) counter = onBoard(this, node);
  const engine::Vec2 target = counter + engine::Vec2(60, 0);

  struct Corner {
    const char* frame;
    int dc, dr;  // the outward direction: column step and row step
  };
  static const Corner kCorners[] = {{"Form_LeftUp.png", -1, 1},
                                    {"Form_RightUp.png", 1, 1},
                                    {"Form_LeftDown.png", -1, -1},
                                    {"Form_RightDown.png", 1, -1}};
  for (const BoardCell& cell : cells) {
    const engine::Vec2 centre = getPoint(cell.row, cell.col);
    for (const Corner& k : kCorners) {
      // An outer corner: neither the side neighbour nor the one above (below) is in the shape.
      if (inShape(cell.row, cell.col + k.dc) || inShape(cell.row + k.dr, cell.col)) continue;
      engine::Sprite* mark = board_art::makeSprite(k.frame);
      if (!mark) continue;
      const engine::Vec2 out(static_cast<float>(k.dc), static_cast<float>(k.dr));
      mark->setPosition(centre + out * 25.f);
      mark->setScale(0.75f);
      addChild(mark, kZShapeMark);
      mark->runAction(engine::Sequence::create(
          {engine::Spawn::create(
               {engine::EaseIn::create(engine::ScaleTo::create(0.2f, 1.0f), 2.0f),
                engine::EaseIn::create(engine::MoveBy::create(0.2f, out * 10.f), 2.0f)}),
           engine::MoveBy::create(0.15f, out * -5.f), engine::DelayTime::create(0.1f),
           engine::MoveTo::create(0.6f, target), engine::RemoveSelf::create()}));
    }
    if (engine::Sprite* flash = board_art::makeSprite("game_eff_c_1.png")) {
      flash->setPosition(centre);
      addChild(flash, kZShapeMark);
      flash->runAction(
          engine::Sequence::create({board_art::frameAnimation("game_eff_c_%d.png", 1, 5, 0.1f, 1),
                                    engine::RemoveSelf::create()}));
    }
  }
}

void KernelGame::ShowNextFormShape(const CellList& cells) {
  if (CompletePos >= FormTarget_num || CompletePos >= static_cast<int>(FormTargetTag.size()))
    return;
  // 1.
  ShowTipWithFormShape(cells);

  // 2. the completed shape's picture goes and the counter follows
  const int done = CompletePos;
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(kShapeTake), engine::CallFunc::create([this, done]() {
         AudioSystem::PlaySound_FormTargetChange();
         if (engine::Node* picture = getChildByTag(shapePictureTag(done))) {
           picture->runAction(engine::Sequence::create(
               {engine::DelayTime::create(0.05f),
                engine::Spawn::create({engine::FadeOut::create(0.1f),
                                       engine::MoveBy::create(0.1f, engine::Vec2(0, 100))}),
                engine::RemoveSelf::create()}));
         }
       }),
       engine::DelayTime::create(0.15f), engine::CallFunc::create([this]() {
         m_shapesShown += 1;
         if (engine::Label* label = shapeCounterLabel(this))
           label->setString(std::to_string(FormTarget_num - m_shapesShown));
       })}));

  // 3. the next shape comes up from below its slot
  CompletePos += 1;
  if (CompletePos >= FormTarget_num || CompletePos >= static_cast<int>(FormTargetTag.size()))
    return;
  const int next = FormTargetTag[CompletePos];
  if (next % 10 >= 0 && next % 10 <= 6) Contingent_boolTarget = true;
  engine::Node* picture = CreateFormShape(next);
  picture->setPosition(shapeSlot() - engine::Vec2(0, 100));
  picture->setVisible(false);
  picture->setOpacity(0);
  addChild(picture, kZShapePicture, shapePictureTag(CompletePos));
  picture->runAction(engine::Sequence::create(
      {engine::DelayTime::create(kShapeTake), engine::Show::create(),
       engine::Spawn::create(
           {engine::FadeIn::create(0.1f), engine::MoveBy::create(0.1f, engine::Vec2(0, 100))})}));
}
