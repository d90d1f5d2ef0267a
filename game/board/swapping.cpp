// Swapping: the swap a drag starts, the check after it with its swing-back, and the swap of
// the catalyst potion.
//
// A swap locks the board (ControlTouch false) from its start until the swing-back ends or,
// after a good swap, until the board is next at rest (the rest decision gives touch back).
// The board arrays change the moment a swap starts; the animation follows.
#include "engine/action/actions.h"
#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/platform/audio_system.h"

namespace {
const char* kTag = "swap";

constexpr float kSwapTime = 0.24f;      // an ordinary swap, and its swing-back
constexpr float kCatalystTime = 0.2f;   // the catalyst's swap
constexpr float kSwapGrow = 1.5f;       // pieces swell half-way through a swap
constexpr float kShowtipPeriod = 6.0f;  // idle-hint check period after a swing-back
constexpr int kSwapTripTag = 0x5A9;     // the action of a piece's way there and back

bool isCatalyst(const PepperBox* p) { return p && p->m_code == 9; }
int lastDigit(const PepperBox* p) { return p->m_code % 10; }

// The move of one piece of an ordinary swap: to the cell in 0.24 s, swelling to 1.5 and back.
engine::FiniteTimeAction* swapMove(const engine::Vec2& to) {
  return engine::Spawn::create(
      {engine::MoveTo::create(kSwapTime, to),
       engine::Sequence::create({engine::ScaleTo::create(kSwapTime / 2, kSwapGrow),
                                 engine::ScaleTo::create(kSwapTime / 2, 1.0f)})});
}
}  // namespace

PepperBox* KernelGame::getBox2ByDirection(PepperBox* box, char direction) {
  if (!box) return nullptr;
  int row = box->m_row, col = box->m_col;
  switch (direction) {
    case 'd':
      ++col;
      break;
    case 'a':
      --col;
      break;
    case 'w':
      ++row;
      break;
    case 's':
      --row;
      break;
    default:
      return nullptr;
  }
  return getPepperItem(row, col);
}

void KernelGame::ChangeBoxWithBox(PepperBox* a, PepperBox* b) {
  if (!a || !b || a == b) return;
  std::swap(a->m_row, b->m_row);
  std::swap(a->m_col, b->m_col);
  if (isInsideBoard(a->m_row, a->m_col)) PepperBox_Arr[cellIndex(a->m_row, a->m_col)] = a;
  if (isInsideBoard(b->m_row, b->m_col)) PepperBox_Arr[cellIndex(b->m_row, b->m_col)] = b;
}

bool KernelGame::canSwapCatalyst(PepperBox* a, PepperBox* b) {
  if (!a || !b) return false;
  if (lastDigit(a) == 8) return false;                       // a cross booster dragged onto it
  if (lastDigit(b) == 7 || lastDigit(b) == 8) return false;  // the potion dragged onto a booster
  return true;
}

void KernelGame::spendMove() {
  m_cascadeCount = 0;
  Game_Moves -= 1;
  ++m_swapsAccepted;
  stepThiefCountdown();
  RefreshMoveLab();
}

void KernelGame::SwapCenter(PepperBox* a, PepperBox* b) {
  if (!a || !b || a == b) return;
  // During a guide step only the pieces lifted above the mask may move.
  if (a->getLocalZOrder() <= m_guideLevel || b->getLocalZOrder() <= m_guideLevel) return;
  if (getChildByTag(kTipBoardTag)) return;

  GoodPersonAni(1, 0);
  guandianVisibleFalse();
  if (isCatalyst(a) || isCatalyst(b)) {
    // A catalyst swap that is refused must not cost the move: check before spending it.
    if (!canSwapCatalyst(a, b)) return;
    spendMove();
    RemoveNewComerGuide();
    SwapCatalyst(a, b);
    return;
  }
  SwapPepperBox(a, b);
}

void KernelGame::SwapPepperBox(PepperBox* a, PepperBox* b) {
  if (!a || !b || a == b) return;
  // A piece under any obstacle (ice, chain, cover) is held in place.
  if (getObstacleItem(a->m_row, a->m_col) || getObstacleItem(b->m_row, b->m_col)) return;

  ControlTouch = false;
  unscheduleShowtip();
  engine::Ptr<PepperBox> pa(a), pb(b);
  const engine::Vec2 atA = getPoint(a->m_row, a->m_col);
  const engine::Vec2 atB = getPoint(b->m_row, b->m_col);
  // Each piece's whole round trip is one sequence, so that a swing-back ends exactly 0.48 s
  // after the start; when the check finds a line it cuts both short at the half-way point.
  auto* tripA =
      engine::Sequence::create({swapMove(atB), swapMove(atA), engine::CallFunc::create([this]() {
                                  ControlTouch = true;
                                  scheduleShowtip(kShowtipPeriod);
                                })});
  auto* tripB = engine::Sequence::create({swapMove(atA), engine::CallFunc::create([this, pa, pb]() {
                                            afterSwapCheck(pa.get(), pb.get());
                                          }),
                                          swapMove(atB)});
  tripA->setTag(kSwapTripTag);
  tripB->setTag(kSwapTripTag);
  a->runAction(tripA);
  b->runAction(tripB);
  ChangeBoxWithBox(a, b);
  AudioSystem::PlaySound_Swap();
}

void KernelGame::afterSwapCheck(PepperBox* a, PepperBox* b) {
  // Touches stay locked from the start of a swap until it swings back or the board rests: a
  // second swap in the middle of this one would move pieces whose slots are changing.
  SPROUT_ASSERT(!ControlTouch, "touches were handed back while a swap ran");
  engine::Ptr<PepperBox> pa(a), pb(b);
  const BoardCell cellA{a->m_row, a->m_col};
  const BoardCell cellB{b->m_row, b->m_col};
  if (!ValidationItem(cellA.row, cellA.col, false) &&
      !ValidationItem(cellB.row, cellB.col, false)) {
    // Nothing lines up: both go on with the way back; the board is handed back when a is home.
    AudioSystem::PlaySound_Swap();
    ChangeBoxWithBox(a, b);
    return;
  }
  // The swap stands: both stay where the first half left them.
  for (PepperBox* p : {a, b}) {
    p->stopActionByTag(kSwapTripTag);
    p->setPosition(getPoint(p->m_row, p->m_col));
    p->setScale(1.0f);
  }
  // The dragged vegetable's new cell is classified first, then its partner's.
  const bool mergedA = ValidationItem(cellA.row, cellA.col, true);
  const bool mergedB = ValidationItem(cellB.row, cellB.col, true);
  spendMove();
  // Both cells can lie in lines that start no merge: lines that defer to a junction which is
  // never a centre (a cross whose junction sits under a cover), or a bomb whose partners all
  // stay under their covers, which would change nothing. The swap still stands (it made a
  // line) but nothing would bring the board to rest: the refill does, and its rest decision
  // hands the board back.
  if (!mergedA && !mergedB) FillPepper();
}

void KernelGame::SwapCatalyst(PepperBox* a, PepperBox* b) {
  if (!canSwapCatalyst(a, b)) return;
  if (!isCatalyst(a) && !isCatalyst(b)) {
    SPROUT_LOGW(kTag, "catalyst swap between codes %d and %d: neither is the catalyst", a->m_code,
                b->m_code);
    return;
  }
  ControlTouch = false;
  engine::Ptr<PepperBox> pa(a), pb(b);
  a->runAction(engine::MoveTo::create(kCatalystTime, getPoint(b->m_row, b->m_col)));
  b->runAction(engine::MoveTo::create(kCatalystTime, getPoint(a->m_row, a->m_col)));
  ChangeBoxWithBox(a, b);
  // Timed on the board rather than on the pieces: the catalyst leaves the board on arrival.
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(kCatalystTime),
       engine::CallFunc::create([this, pa, pb]() { catalystStep(pa.get(), pb.get()); }),
       engine::DelayTime::create(kCatalystTime),
       engine::CallFunc::create([this]() { FillPepper(); })}));
}

void KernelGame::catalystStep(PepperBox* a, PepperBox* b) {
  engine::Ptr<PepperBox> catalyst(isCatalyst(a) ? a : b);
  PepperBox* partner = catalyst.get() == a ? b : a;
  doToolsCenterWithId(4, partner->m_row, partner->m_col);
  if (isInsideBoard(catalyst->m_row, catalyst->m_col)) {
    PepperBox*& slot = PepperBox_Arr[cellIndex(catalyst->m_row, catalyst->m_col)];
    if (slot == catalyst.get()) slot = nullptr;
  }
  catalyst->removeFromParent();
}
