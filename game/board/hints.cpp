// Hints: the possible-move search, the dead-board reshuffle, the idle hint and the cell
// highlights that show an item's target.
//
// The search looks, from each vegetable, one way at a time for the two shapes a single swap
// can complete: a pair with a third vegetable of the kind next to the cell beyond it
// (X X _ + X beside the gap), and a vegetable that can step between two of its kind
// (X _ X with an X above or below the gap). A vegetable under a chain or a cover 87..99
// lines up with its neighbours, so it can be one of the pair or a neighbour that stays where
// it is, but never one that is swapped: a swap refuses every vegetable under an obstacle,
// and a board whose only "moves" need one would be left dead without a reshuffle.
//
// A dead board is reshuffled. The shuffle keeps every vegetable's kind and grade, so a board
// whose movable vegetables can never form a move (too few of each kind, or too few cells)
// would stay dead whatever the order: after kShuffleRounds dead shuffles in a row the board
// gets fresh vegetables instead, and after kFreshRounds fresh boards that are still dead the
// reshuffling stops and the player keeps the board (the items can still change it; lines it
// holds are merged as after any reshuffle).
#include <cstdlib>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/scene/sprite.h"
#include "game/app/game_scene.h"
#include "game/board/board_art.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/platform/audio_system.h"
#include "game/scenes/swallow_layer.h"

namespace {
const char* kTag = "hints";

// Tag of the hint wobble on a vegetable (a new touch stops it).
constexpr int kHintWobbleTag = 222;

// The reshuffle's layer and spinner on the game scene.
constexpr int kZReshuffleLayer = 100;
constexpr int kZReshuffleSpinner = 101;
constexpr float kSpinTime = 0.9f;
constexpr float kExamineAfter = 0.8f;

int obstacleType(int row, int col) {
  ObstacleBox* o = KernelGame::getObstacleItem(row, col);
  return o ? o->m_type : 1000;  // 1000: no obstacle, above every limit
}

// The cell holds no obstacle of type <= limit.
bool freeUpTo(int row, int col, int limit) { return obstacleType(row, col) > limit; }

bool hasAnyObstacle(int row, int col) { return KernelGame::getObstacleItem(row, col) != nullptr; }

// The vegetable on the cell when it has the kind of the code, else null.
PepperBox* qualifying(int row, int col, int code) {
  PepperBox* p = KernelGame::getPepperItem(row, col);
  return p && p->kind() == code / 10 ? p : nullptr;
}

void showGuideCell(int row, int col) {
  if (!KernelGame::isInsideBoard(row, col)) return;
  if (engine::Sprite* s = KernelGame::guandianBox_Arr[KernelGame::cellIndex(row, col)])
    s->setVisible(true);
}

engine::CallFunc* hideGuideCell(int row, int col) {
  return engine::CallFunc::create([row, col]() {
    if (!KernelGame::isInsideBoard(row, col)) return;
    if (engine::Sprite* s = KernelGame::guandianBox_Arr[KernelGame::cellIndex(row, col)])
      s->setVisible(false);
  });
}

// The wobble of the vegetables that make the line: swell, rock three times, settle.
void runMoverWobble(PepperBox* box) {
  box->stopActionByTag(kHintWobbleTag);
  auto* rock = engine::Sequence::create(
      {engine::RotateTo::create(0.4f, 30.f), engine::RotateTo::create(0.4f, -30.f)});
  engine::Action* a = engine::Sequence::create(
      {engine::ScaleTo::create(0.5f, 1.2f), engine::Repeat::create(rock, 3),
       engine::RotateTo::create(0.2f, 0.f), engine::ScaleTo::create(0.2f, 1.0f),
       hideGuideCell(box->m_row, box->m_col)});
  a->setTag(kHintWobbleTag);
  box->runAction(a);
  showGuideCell(box->m_row, box->m_col);
}

// The wobble of the third vegetable, the one to be swapped in: each rock comes back to 0.
void runThirdWobble(PepperBox* box) {
  box->stopActionByTag(kHintWobbleTag);
  auto* rock = engine::Sequence::create({engine::RotateTo::create(0.4f, 30.f),
                                         engine::RotateTo::create(0.4f, -30.f),
                                         engine::RotateTo::create(0.2f, 0.f)});
  engine::Action* a = engine::Sequence::create(
      {engine::ScaleTo::create(0.5f, 1.2f), engine::Repeat::create(rock, 3),
       engine::RotateTo::create(0.2f, 0.f), engine::ScaleTo::create(0.2f, 1.0f),
       hideGuideCell(box->m_row, box->m_col)});
  a->setTag(kHintWobbleTag);
  box->runAction(a);
  showGuideCell(box->m_row, box->m_col);
}

constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
}  // namespace

const char* const KernelGame::kShowtipKey = "update_Showtip";

void KernelGame::scheduleShowtip(float interval) {
  schedule([this](float dt) { update_Showtip(dt); }, interval, kShowtipKey);
}

void KernelGame::unscheduleShowtip() { unschedule(kShowtipKey); }

// ---- The possible-move search ----------------------------------------------------------------
bool KernelGame::isNotRestartBox(PepperBox* x, PepperBox* y, int code, bool show) {
  if (!y || hasAnyObstacle(y->m_row, y->m_col)) return false;
  const int around[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};  // above, below, left, right
  for (const auto& d : around) {
    const int r = y->m_row + d[0], c = y->m_col + d[1];
    PepperBox* z = qualifying(r, c, code);
    if (!z || z == x || hasAnyObstacle(r, c)) continue;  // z is swapped: nothing may hold it
    if (show) runThirdWobble(z);
    return true;
  }
  return false;
}

bool KernelGame::isNotRestart(int code, int row, int col, int rowStep, int colStep, bool show) {
  const int tr = row + rowStep, tc = col + colStep;
  const int br = row + 2 * rowStep, bc = col + 2 * colStep;
  PepperBox* self = getPepperItem(row, col);

  // Kind 1: a pair (this vegetable and X on T) and a third one that can be swapped into B.
  PepperBox* x = qualifying(tr, tc, code);
  PepperBox* y = getPepperItem(br, bc);
  if (x && freeUpTo(tr, tc, 85) && y && freeUpTo(br, bc, 86) && isNotRestartBox(x, y, code, show)) {
    if (show) {
      if (self) runMoverWobble(self);
      runMoverWobble(x);
    }
    return true;
  }

  // Kind 2: this vegetable steps into T, between two of its kind; both are swapped, so
  // neither may be held by an obstacle.
  if (hasAnyObstacle(row, col)) return false;
  if (!getPepperItem(tr, tc) || hasAnyObstacle(tr, tc)) return false;
  int ar, ac, cr, cc;  // the two cells beside T, across the step
  if (rowStep == 0) {
    ar = tr + 1, ac = tc, cr = tr - 1, cc = tc;
  } else {
    ar = tr, ac = tc + 1, cr = tr, cc = tc - 1;
  }
  PepperBox* a = qualifying(ar, ac, code);
  PepperBox* b = qualifying(cr, cc, code);
  if (!a || !b || !freeUpTo(ar, ac, 85) || !freeUpTo(cr, cc, 85)) return false;
  if (show) {
    if (self) runMoverWobble(self);
    runMoverWobble(a);
    runMoverWobble(b);
  }
  return true;
}

// The first move found from the bottom row up, each row left to right; with show it is
// displayed. False when there is none.
static bool findMove(KernelGame* board, bool show) {
  for (int r = 0; r < KernelGame::Row_InMap; ++r)
    for (int c = 0; c < KernelGame::Col_InMap; ++c) {
      PepperBox* p = KernelGame::getPepperItem(r, c);
      if (!p || !freeUpTo(r, c, 85)) continue;
      for (const auto& s : kSteps)
        if (board->isNotRestart(p->m_code, r, c, s[0], s[1], show)) return true;
    }
  return false;
}

bool KernelGame::validationBoxs() { return !findMove(this, false); }

void KernelGame::update_Showtip(float) {
  // While a newcomer guide shows its panel or its step, the guide points at the move.
  if (m_guideStage != GuideStage::None) return;
  findMove(this, true);
}

void KernelGame::guandianVisibleFalse() {
  for (engine::Sprite* s : guandianBox_Arr)
    if (s) s->setVisible(false);
}

// ---- The reshuffle ---------------------------------------------------------------------------
void KernelGame::ReSetPeppers() {
  ++m_reshuffleCount;
  ++m_reshuffleRound;
  m_reshuffledThisMove = true;

  // 1. touches are swallowed while the spinner turns once
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  engine::Node* host = GameScene::mySelf ? static_cast<engine::Node*>(GameScene::mySelf) : this;
  if (SwallowLayer* layer = SwallowLayer::create()) {
    layer->setOpacity(0);
    host->addChild(layer, kZReshuffleLayer);
    m_reshuffleLayer = layer;
    engine::Ptr<SwallowLayer> keep(layer);
    engine::Sprite* spinner = board_art::makeSprite("null.png");
    if (spinner) {
      spinner->setPosition(vs.width / 2, vs.height / 2);
      host->addChild(spinner, kZReshuffleSpinner);
      spinner->runAction(engine::Sequence::create(
          {engine::RotateBy::create(kSpinTime, 360.f),
           engine::CallFunc::create([keep]() { keep->removeFromParent(); }),
           engine::RemoveSelf::create()}));
    } else {
      layer->runAction(engine::Sequence::create(
          {engine::DelayTime::create(kSpinTime), engine::RemoveSelf::create()}));
    }
  }
  AudioSystem::PlaySound_Switch();

  // 2. the pieces on free cells change places; kinds, grades and codes stay
  if (m_reshuffleRound <= kShuffleRounds) {
    shufflePieces();
  } else {
    SPROUT_LOGI(kTag, "level %d: the board is still dead after %d shuffles; fresh vegetables",
                curr_Level, kShuffleRounds);
    freshVegetables();
  }

  // 3. every piece on a free cell jumps to its cell
  for (int r = 0; r < Row_InMap; ++r)
    for (int c = 0; c < Col_InMap; ++c) {
      PepperBox* p = getPepperItem(r, c);
      if (!p || hasAnyObstacle(r, c)) continue;
      const engine::Vec2 centre = getPoint(r, c);
      const float a = r <= 5 ? 1.f : -1.f;
      engine::Ptr<PepperBox> keep(p);
      p->runAction(engine::Sequence::create(
          {engine::Spawn::create(
               {engine::JumpTo::create(0.5f, centre, 60.f, 1),
                engine::Sequence::create({engine::ScaleTo::create(0.2f, 1.5f),
                                          engine::DelayTime::create(0.1f),
                                          engine::ScaleTo::create(0.2f, 1.0f)}),
                engine::Sequence::create({engine::RotateBy::create(0.3f, a * 160.f),
                                          engine::RotateBy::create(0.2f, a * 200.f)})}),
           engine::CallFunc::create([keep, centre]() {
             keep->setPosition(centre);
             keep->setRotation(0.f);
           })}));
    }

  // 4. the new board is examined
  runAction(engine::Sequence::create({engine::DelayTime::create(kExamineAfter),
                                      engine::CallFunc::create([this]() { examineReshuffle(); })}));
}

bool KernelGame::isReshuffling() const {
  return m_reshuffleRound > 0 || (m_reshuffleLayer && m_reshuffleLayer->getParent());
}

void KernelGame::shufflePieces() {
  auto movable = [](int r, int c) { return getPepperItem(r, c) && !hasAnyObstacle(r, c); };
  for (int r = 0; r < Row_InMap; ++r)
    for (int c = 0; c < Col_InMap; ++c) {
      if (!movable(r, c)) continue;
      int r2 = 0, c2 = 0;
      do {  // ends: the cell (r, c) itself qualifies
        r2 = static_cast<int>(lrand48() % Row_InMap);
        c2 = static_cast<int>(lrand48() % Col_InMap);
      } while (!movable(r2, c2));
      PepperBox* a = PepperBox_Arr[cellIndex(r, c)];
      PepperBox* b = PepperBox_Arr[cellIndex(r2, c2)];
      PepperBox_Arr[cellIndex(r, c)] = b;
      PepperBox_Arr[cellIndex(r2, c2)] = a;
      a->m_row = r2, a->m_col = c2;
      b->m_row = r, b->m_col = c;
    }
}

void KernelGame::freshVegetables() {
  for (int r = 0; r < Row_InMap; ++r)
    for (int c = 0; c < Col_InMap; ++c) {
      PepperBox* old = getPepperItem(r, c);
      if (!old || old->isTools() || hasAnyObstacle(r, c)) continue;
      PepperBox* box = PepperBox::createRandomBox(r, c);
      if (!box) continue;
      const engine::Vec2 at = old->getPosition();
      PepperBox_Arr[cellIndex(r, c)] = box;
      old->removeFromParent();
      box->setPosition(at);
      addChild(box, kZPepper);
    }
}

void KernelGame::examineReshuffle() {
  const bool dead = validationBoxs();
  if (dead && m_reshuffleRound < kShuffleRounds + kFreshRounds) {
    ReSetPeppers();
    return;
  }
  if (dead)
    SPROUT_LOGW(kTag,
                "level %d: no vegetables this board can hold make a move; the board stays as it is",
                curr_Level);
  m_reshuffleRound = 0;
  // The lines a reshuffle made merge; so do those of a board left as it is. The merge holds
  // the board until it is at rest. Lines that no merge can take (every end defers to a
  // junction under a cover) leave the board with the player instead of locking it.
  if (ValidationAll(false) && mergeBoardLines()) ControlTouch = false;
}

// ---- Item target highlights ------------------------------------------------------------------
namespace {
bool hasTip(engine::Node* n) { return n && n->getChildByTag(PepperBox::kTipEffTag); }
void dropTip(engine::Node* n) {
  if (n) n->removeChildByTag(PepperBox::kTipEffTag);
}
void tipPepper(PepperBox* p) {
  if (p && !hasTip(p)) p->AddToolTipEff();
}
}  // namespace

void KernelGame::ShowTip_Eff(engine::Vec2 point, int mode) {
  if (point.x == -1 && point.y == -1 && mode == -1) {
    RemoveAllGameTipEff();
    return;
  }
  int fr = -1, fc = -1;
  for (int r = 0; r < Row_InMap && fr < 0; ++r)
    for (int c = 0; c < Col_InMap; ++c) {
      PepperBox* p = getPepperItem(r, c);
      ObstacleBox* o = getObstacleItem(r, c);
      const bool onPepper = p && p->getBoxRect().containsPoint(point);
      const bool onObstacle =
          mode == 0 && o && o->m_type >= 1 && o->getBoxRect().containsPoint(point);
      if (onPepper || onObstacle) {
        fr = r, fc = c;
        break;
      }
    }
  if (fr < 0) return;

  PepperBox* found = getPepperItem(fr, fc);
  const int kind = found ? found->kind() : -1;
  for (int r = 0; r < Row_InMap; ++r)
    for (int c = 0; c < Col_InMap; ++c) {
      PepperBox* p = getPepperItem(r, c);
      ObstacleBox* o = getObstacleItem(r, c);
      const bool here = r == fr && c == fc;
      if (mode == 0) {
        if (!here) {
          dropTip(p);
          dropTip(o);
        } else if (o && !hasTip(o)) {
          o->AddToolTipEff();
        } else {
          tipPepper(p);
        }
      } else if (mode == 3) {
        if (here)
          tipPepper(p);
        else
          dropTip(p);
      } else if (p) {
        if (p->kind() == kind && p->m_code % 10 < 7 && !o)
          tipPepper(p);
        else
          dropTip(p);
      }
    }
}

void KernelGame::RemoveAllGameTipEff() {
  for (int i = 0; i < kCells; ++i) {
    dropTip(PepperBox_Arr[i]);
    dropTip(ObstacleBox_Arr[i]);
  }
}
