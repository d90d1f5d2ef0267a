// Clearing: merges into the centre vegetable, grade-up, the row, column, cross and five
// effects, bombs and obstacle hits.
//
// A line does not simply vanish: its partners merge into the centre vegetable, which grows
// by the grades it absorbs. The board arrays change at once (partners leave their cells the
// moment the merge starts, grades rise when the growth step or a meteor arrives); the
// pictures follow on their delays. Every delayed step holds a reference to the pieces it
// touches, so a piece that leaves the board in the meantime is never reached through a
// dangling pointer.
//
// Bombs under obstacles. A grade-6 vegetable cleared on a cell with an obstacle hits the
// obstacle and is cleared again while the obstacle is still there, so a bomb breaks every
// layer of ice above it. Some obstacles never change when hit (ice other than 76/77, the
// covers, stones other than 66..68); a bomb can get under one through the catalyst or the
// magic wand. Such a bomb still goes off: it leaves its cell once, uncounted, and the
// obstacle stays behind on the now empty cell (which the refill never fills). Clearing thus
// always ends.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/scene/animation.h"
#include "engine/scene/sprite.h"
#include "game/board/beam_art.h"
#include "game/board/board_art.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/platform/audio_system.h"

namespace {

// A "null.png" sprite on the board that plays the frames pattern(first..last) `loops` times
// and removes itself.
engine::Sprite* playOnce(KernelGame* board, const engine::Vec2& at, const char* pattern, int first,
                         int last, float perFrame, unsigned loops, int z) {
  engine::Sprite* s = board_art::makeSprite("null.png");
  if (!s) return nullptr;
  s->setPosition(at);
  board->addChild(s, z);
  s->runAction(
      engine::Sequence::create({board_art::frameAnimation(pattern, first, last, perFrame, loops),
                                engine::RemoveSelf::create()}));
  return s;
}

bool isOnBoard(PepperBox* box) {
  return box && box->getParent() && KernelGame::getPepperItem(box->m_row, box->m_col) == box;
}

// A partner that a merge copies but leaves on its cell: a vegetable of grade 5 or less under
// a cover 87..99, which no hit changes (a grade-6 one is cleared again, a chained one freed).
bool staysUnderCover(PepperBox* box) {
  ObstacleBox* o = KernelGame::getObstacleItem(box->m_row, box->m_col);
  return o && o->m_type >= 87 && box->m_grade <= 5;
}

// The vegetable goes up one grade; one above grade 5 is queued as a bomb (mode as given).
void growOne(KernelGame* board, PepperBox* box, int bombMode) {
  box->ResetPeppType_WithLevel(box->m_grade + 1);
  if (box->m_grade > 5) board->PushBackBomb(box, bombMode);
}

// The vegetables a five effect or a bomb sends its meteors to: every vegetable of the
// kind other than the source, not an item piece, below grade 6, in board order.
std::vector<engine::Ptr<PepperBox>> meteorTargets(PepperBox* source) {
  std::vector<engine::Ptr<PepperBox>> targets;
  const int kind = source->kind();
  for (int r = 0; r < KernelGame::Row_InMap; ++r)
    for (int c = 0; c < KernelGame::Col_InMap; ++c) {
      PepperBox* v = KernelGame::getPepperItem(r, c);
      if (v && v != source && v->kind() == kind && !v->isTools() && v->m_grade < 6)
        targets.emplace_back(v);
    }
  return targets;
}

// A meteor of the source's kind from the source to the target; `arrive` runs on arrival,
// after the meteor has gone. Returns the flight time (distance / 1200 s).
float launchMeteor(KernelGame* board, PepperBox* source, PepperBox* target,
                   std::function<void()> arrive) {
  const engine::Vec2 from = source->getPosition();
  const engine::Vec2 to = target->getPosition();
  const float distance = from.distance(to);
  const float seconds = distance / 1200.f;
  engine::Sprite* meteor = board_art::makeSprite(board_art::format("Moteor%d.png", source->kind()));
  if (!meteor) {
    board_art::after(board, seconds, std::move(arrive));
    return seconds;
  }
  // The meteor's tail points back at where it came from: its anchor leads.
  const float degrees = board_art::meteorRotation(from, to, target->m_row >= source->m_row);
  meteor->setAnchorPoint(engine::Vec2(0.5f, 0.f));
  meteor->setPosition(from);
  meteor->setRotation(degrees);
  board->addChild(meteor, 5);
  engine::Ptr<engine::Sprite> hold(meteor);
  meteor->runAction(engine::Sequence::create(
      {engine::MoveTo::create(seconds, to), engine::CallFunc::create([hold, arrive]() {
         hold->removeFromParent();
         arrive();
       })}));
  return seconds;
}

// Part of a shape target the merge completes: the shape's cells, or false.
bool shapeCells(int effect, int kind, const CellList& cells, CellList& out) {
  if (KernelGame::Target_Type == 1) return false;
  const int pos = KernelGame::CompletePos;
  if (pos < 0 || pos >= KernelGame::FormTarget_num ||
      pos >= static_cast<int>(KernelGame::FormTargetTag.size()))
    return false;
  const int s = KernelGame::FormTargetTag[pos];
  const int n = s / 10, u = s % 10;
  const bool fits = u == kind || u == 7;
  if (fits && effect % 10 == n) {
    out = cells;
    return true;
  }
  if (!fits) return false;
  auto in = [&cells](int r, int c) {
    return std::find(cells.begin(), cells.end(), BoardCell{r, c}) != cells.end();
  };
  auto down = [&out](int r, int c, int len) {
    out.clear();
    for (int i = 0; i < len; ++i) out.push_back({r - i, c});
    return true;
  };
  auto left = [&out](int r, int c, int len) {
    out.clear();
    for (int i = 0; i < len; ++i) out.push_back({r, c - i});
    return true;
  };
  for (const BoardCell& cell : cells) {
    const int r = cell.row, c = cell.col;
    switch (effect) {
      case 3:
      case 5:
        if (in(r - 2, c) && n == 1) return down(r, c, 3);
        if (in(r - 3, c) && n == 2) return down(r, c, 4);
        if (in(r, c - 3) && n == 2) return left(r, c, 4);
        break;
      case 4:
        if (in(r - 2, c) && n == 1) return down(r, c, 3);
        if (in(r, c - 2) && n == 1) return left(r, c, 3);
        if (in(r - 3, c) && n == 2) return down(r, c, 4);
        if (in(r, c - 3) && n == 2) return left(r, c, 4);
        break;
      case 12:
        if (n == 1 && in(r, c - 2)) return left(r, c, 3);
        break;
      case 22:
        if (n == 1 && in(r - 2, c)) return down(r, c, 3);
        break;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

// ---- Lines on the board after a merge or an explosion ---------------------------------------

// Merges every line on the board; false when none of them could start a merge (a line whose
// every possible centre sits under a cover defers to a centre that is never visited), so
// that the caller refills instead of waiting for a refill nobody schedules.
bool KernelGame::mergeBoardLines() {
  const int before = m_mergesStarted;
  ValidationAll(true);
  return m_mergesStarted != before;
}

// ---- The merge ------------------------------------------------------------------------------
void KernelGame::doPepperActionWithEff(int row, int col, const PepperList& list, int effect) {
  PepperBox* centre = getPepperItem(row, col);
  if (!centre) return;
  // A centre that cannot grow (a bomb, already at grade 6, or the catalyst, which stays an
  // item) whose partners all stay under their covers would merge into itself again at every
  // rest for ever: such a merge changes nothing and is not made.
  const bool cannotGrow = centre->m_grade >= 6 || centre->m_catalystFlag;
  if (cannotGrow && !list.empty() &&
      std::all_of(list.begin(), list.end(),
                  [](const engine::Ptr<PepperBox>& p) { return !p || staysUnderCover(p.get()); }))
    return;
  engine::Ptr<PepperBox> M(centre);
  ++m_mergesStarted;

  // 1.
  RemoveNewComerGuide();
  // 2. the centre counts for the target but stays
  int S = M->m_grade;
  doClearPeppAcion(M.get(), false, true, 0.8f);
  // 3. a merge that completes the shape target pauses the board a little
  CellList cells{{row, col}};
  for (const auto& p : list)
    if (p) cells.push_back({p->m_row, p->m_col});
  const int kind = M->kind();
  float w = 0;
  if (doEffActioncenter(M.get(), effect, kind, cells, false, 0)) {
    PauseTime = 0.5f;
    w = 0.5f;
  }
  // 4.
  if (effect != 1) PauseTime = PauseTime >= 0.5f ? 0.9f : 0.4f;
  // 5. the partners fly into the centre and leave their cells
  const engine::Vec2 home = getPoint(row, col);
  float d = 0.8f;
  bool partnerLeft = false;
  for (const auto& partner : list) {
    if (!partner) continue;
    engine::Ptr<PepperBox> P(partner);
    d += 0.1f;
    S += P->m_grade;
    const engine::Vec2 at = P->getPosition();
    if (P->m_code % 10 != 9) {
      if (PepperBox* copy = PepperBox::create(P.get())) {
        copy->setPosition(at);
        addChild(copy, 2);
        copy->runAction(engine::Sequence::create(
            {engine::DelayTime::create(w),
             engine::EaseIn::create(engine::MoveTo::create(0.2f, home), 5.0f),
             engine::RemoveSelf::create()}));
      }
    }
    doClearPeppAcion(P.get(), true, true, d);
    if (!isOnBoard(P.get())) partnerLeft = true;
    board_art::ParticleOptions change;
    change.scale = 1.5f;
    change.z = 1;
    board_art::addParticle(this, "particle/bianshen.plist", at, change);
  }
  // 6. the new grade; above 5 the centre becomes a bomb
  const int n = S - 1;
  if (n <= 5) {
    AddGameScoreAction(200 * (S - 2));
  } else if (!ValidationItem(row, col, false)) {
    PushBackBomb(M.get(), -1);
  }
  // 7.
  doEffActioncenter(M.get(), effect, kind, cells, true, w);
  // 8. the growth step
  M->runAction(engine::Sequence::create(
      {engine::DelayTime::create(w), engine::CallFunc::create([n]() {
         AudioSystem::PlaySound_MatchSUC();
         if (n > 3) AudioSystem::PlaySound_Match5Pepp();
       }),
       engine::DelayTime::create(0.2f), engine::CallFunc::create([this, M, n]() {
         if (!isOnBoard(M.get())) return;
         if (M->m_crossFlag) {
           doToolsCenterWithId(6, M->m_row, M->m_col);
           M->m_crossFlag = false;
         }
         if (M->m_bombFlag) {
           doToolsCenterWithId(5, M->m_row, M->m_col);
           M->m_bombFlag = false;
         }
         M->ResetPeppType_WithLevel(n);
         doObstacle_Center(M->m_row, M->m_col, false);
       }),
       engine::ScaleTo::create(0.1f, 1.4f), engine::ScaleTo::create(0.1f, 1.0f)}));
  // 9. further lines merge now; the innermost merge schedules the refill. A merge that took no
  // partner off the board (all stay under covers) would find its own line again at once and
  // merge it without end: it goes straight to the refill, and the rest decision takes it up.
  if (!partnerLeft || !ValidationAll(false) || !mergeBoardLines()) scheduleRefillAfterMerge();
}

// ---- Clearing one piece ---------------------------------------------------------------------
void KernelGame::doClearPeppAcion(PepperBox* box, bool clear, bool count, float delay) {
  // A piece that has already left the board is not cleared twice.
  if (!box || !box->getParent()) return;
  engine::Ptr<PepperBox> V(box);
  const int row = V->m_row, col = V->m_col;
  ObstacleBox* obstacle = getObstacleItem(row, col);
  // 1.
  if (!obstacle && count) {
    CollectTargetCenter(V->m_code, V->getPosition(), delay);
    if (V->m_grade > 5) CollectTargetCenter(V->kind() * 10 + 1, V->getPosition(), delay + 0.05f);
  }
  // 2.
  if (!clear) return;
  // 3. the obstacle takes the hit; a bomb or a chained vegetable goes on through it
  if (obstacle) {
    engine::Ptr<ObstacleBox> held(obstacle);
    const bool chain = obstacle->isChain();
    const int typeBefore = obstacle->m_type;
    doObstacle_Center(row, col, false);
    if (V->m_grade <= 5 && !chain) return;
    const bool changed = getObstacleItem(row, col) != obstacle || obstacle->m_type != typeBefore;
    if (changed) {
      doClearPeppAcion(V.get(), true, true, 0.8f);
      return;
    }
    // A bomb under an obstacle no hit changes: it goes off once and leaves the obstacle.
    SPROUT_LOGI("board", "bomb at row %d, column %d goes off under obstacle %d, which stays", row,
                col, typeBefore);
  }
  // 4. a bomb goes off
  const engine::Vec2 at = V->getPosition();
  if (V->m_grade > 5) {
    auto it = std::find_if(m_pendingBombs.begin(), m_pendingBombs.end(),
                           [&V](const engine::Ptr<PepperBox>& p) { return p.get() == V.get(); });
    if (it != m_pendingBombs.end()) m_pendingBombs.erase(it);
    GetBombPepperArounddoStoneClear(V.get());
    playOnce(this, at, "Remove_Eff%d.png", 1, 6, 0.08f, 1, 5);
    bool sound = (levelOpen() || m_bombSoundCount < 1) && m_bombSoundState == 0;
    if (m_bombSoundState == 999) {
      sound = true;
      m_bombSoundState = 1000;
    }
    if (sound) AudioSystem::PlaySound_PepperBomb();
    if (!levelOpen()) m_bombSoundCount += 1;
  }
  // 5. boosters fire when they are cleared
  if (V->m_code % 10 == 7) doToolsCenterWithId(5, row, col);
  if (V->m_code % 10 == 8) doToolsCenterWithId(6, row, col);
  // 6. off the board
  const int i = cellIndex(row, col);
  if (isInsideBoard(row, col) && PepperBox_Arr[i] == V.get()) PepperBox_Arr[i] = nullptr;
  V->stopAllActions();
  V->removeFromParent();
}

// ---- Effects --------------------------------------------------------------------------------
bool KernelGame::doEffActioncenter(PepperBox* centre, int effect, int kind, const CellList& cells,
                                   bool act, float delay) {
  CellList shape;
  const bool made = shapeCells(effect, kind, cells, shape);
  if (!act || !centre) return made;
  engine::Ptr<PepperBox> M(centre);
  board_art::after(this, delay + 0.25f, [this, M, effect]() {
    switch (effect) {
      case 3:
      case 5:
        AudioSystem::PlaySound_PowerEff();
        doCrossEffAction(M.get());
        break;
      case 4:
        AudioSystem::PlaySound_PowerEff();
        doFiveEffAction(M.get());
        doCrossEffAction(M.get());
        break;
      case 12:
        AudioSystem::PlaySound_PowerEff();
        doRowEffAction(M.get());
        break;
      case 22:
        AudioSystem::PlaySound_PowerEff();
        doColEffAction(M.get());
        break;
      default:
        break;
    }
  });
  if (made && m_shapeCheckArmed) {
    ShowNextFormShape(shape);
    m_shapeCheckArmed = false;
  }
  return made;
}

// The beams: every direction steps out one cell at a time, all directions together. A
// direction stops at the border region of its line (the holes at the line's end) or at an
// obstacle of type 1 and above, which takes one hit; holes inside the board are passed.
// Every cell passed raises its vegetable by one grade.
void KernelGame::runBeams(PepperBox* centre, const std::vector<BoardCell>& directions,
                          std::vector<int>& lengths) {
  const int row = centre->m_row, col = centre->m_col;
  const int leftEdge = LeftBorder_Number(row);
  const int rightEdge = Col_InMap - RightBorder_Number(row);
  const int downEdge = DownBorder_Number(col);
  const int upEdge = Row_InMap - UpBorder_Number(col);
  lengths.assign(directions.size(), 0);
  std::vector<bool> going(directions.size(), true);
  bool any = true;
  for (int i = 1; any; ++i) {
    any = false;
    for (size_t k = 0; k < directions.size(); ++k) {
      if (!going[k]) continue;
      const int r = row + directions[k].row * i, c = col + directions[k].col * i;
      bool stop = (directions[k].col < 0 && c < leftEdge) ||
                  (directions[k].col > 0 && c >= rightEdge) ||
                  (directions[k].row < 0 && r < downEdge) || (directions[k].row > 0 && r >= upEdge);
      ObstacleBox* o = getObstacleItem(r, c);
      if (o && o->m_type >= 1) stop = true;
      if (!isInsideBoard(r, c)) stop = true;
      if (stop) {
        going[k] = false;
        if (isInsideBoard(r, c)) doObstacle_Center(r, c, false);
        continue;
      }
      any = true;
      ++lengths[k];
      if (PepperBox* v = getPepperItem(r, c)) growOne(this, v, -1);
    }
  }
}

void KernelGame::doRowEffAction(PepperBox* centre) {
  if (!centre) return;
  std::vector<int> len;
  runBeams(centre, {{0, -1}, {0, 1}}, len);
  showRowEff(centre, len[0], len[1]);
}

void KernelGame::doColEffAction(PepperBox* centre) {
  if (!centre) return;
  std::vector<int> len;
  runBeams(centre, {{-1, 0}, {1, 0}}, len);
  showColEff(centre, len[0], len[1]);
}

void KernelGame::doCrossEffAction(PepperBox* centre) {
  if (!centre) return;
  std::vector<int> len;
  runBeams(centre, {{0, 1}, {0, -1}, {-1, 0}, {1, 0}}, len);
  showCrossEff(centre, len[0], len[1], len[2], len[3]);
}

// The beams and the ring are drawn over the pieces, with their flashes at the beams' last cells.
namespace {
constexpr beam_art::Depths kBeamDepths{5, 5, 5, 6};

beam_art::Centre beamCentre(PepperBox* centre) {
  return beam_art::Centre{centre->m_row, centre->m_col, centre->getPosition()};
}
}  // namespace

void KernelGame::showRowEff(PepperBox* centre, int oneWay, int otherWay) {
  if (!centre) return;
  beam_art::showRow(this, &KernelGame::getPoint, beamCentre(centre), oneWay, otherWay,
                    kBeamDepths);
}

void KernelGame::showColEff(PepperBox* centre, int oneWay, int otherWay) {
  if (!centre) return;
  beam_art::showColumn(this, &KernelGame::getPoint, beamCentre(centre), oneWay, otherWay,
                       kBeamDepths);
}

void KernelGame::showCrossEff(PepperBox* centre, int right, int left, int down, int up) {
  showRowEff(centre, left, right);
  showColEff(centre, down, up);
}

void KernelGame::showCircleEff(engine::Vec2 point) {
  beam_art::showCircle(this, point, kBeamDepths.circle);
}

void KernelGame::doFiveEffAction(PepperBox* centre) {
  if (!centre) return;
  if (Witch_show) WitchGiddy(2);
  for (const auto& target : meteorTargets(centre)) {
    const BoardCell cell{target->m_row, target->m_col};
    launchMeteor(this, centre, target.get(), [this, cell]() {
      PepperBox* v = getPepperItem(cell.row, cell.col);
      if (!v) return;
      playOnce(this, getPoint(cell.row, cell.col), "Moteor_Eff%d.png", 1, 5, 0.08f, 1, 4);
      ObstacleBox* o = getObstacleItem(cell.row, cell.col);
      if (o && !o->isChain()) {
        doObstacle_Center(cell.row, cell.col, false);
        return;
      }
      growOne(this, v, m_pendingBombs.empty() ? -1 : 0);
    });
  }
}

// ---- Bombs ----------------------------------------------------------------------------------
void KernelGame::PushBackBomb(PepperBox* box, int mode) {
  if (!box) return;
  for (const auto& p : m_pendingBombs)
    if (p.get() == box) return;
  if (mode == -1) {
    m_pendingBombs.emplace_back(box);
    return;
  }
  auto it =
      std::find_if(m_pendingBombs.begin(), m_pendingBombs.end(),
                   [box](const engine::Ptr<PepperBox>& p) { return p->kind() != box->kind(); });
  m_pendingBombs.insert(it, engine::Ptr<PepperBox>(box));
}

void KernelGame::doBombPepperAction(PepperBox* bomb) {
  if (!bomb) return;
  engine::Ptr<PepperBox> B(bomb);
  auto dequeue = [this, &B]() {
    auto it = std::find_if(m_pendingBombs.begin(), m_pendingBombs.end(),
                           [&B](const engine::Ptr<PepperBox>& p) { return p.get() == B.get(); });
    if (it != m_pendingBombs.end()) m_pendingBombs.erase(it);
  };
  if (!isOnBoard(B.get())) {
    // The bomb left the board while it waited (a thief, an item): the chain goes on.
    dequeue();
    board_art::after(this, 0.5f, [this]() { FillPepper(); });
    return;
  }
  // 1. meteors to every other vegetable of the kind
  float m = 0.15f;
  for (const auto& target : meteorTargets(B.get())) {
    const BoardCell cell{target->m_row, target->m_col};
    m = std::max(m, launchMeteor(this, B.get(), target.get(), [this, cell]() {
                   playOnce(this, getPoint(cell.row, cell.col), "Moteor_Eff%d.png", 1, 5, 0.08f, 1,
                            4);
                   PepperBox* v = getPepperItem(cell.row, cell.col);
                   ObstacleBox* o = getObstacleItem(cell.row, cell.col);
                   if (!v || (o && !o->isChain())) {
                     doObstacle_Center(cell.row, cell.col, false);
                     return;
                   }
                   growOne(this, v, m_pendingBombs.empty() ? -1 : 0);
                 }));
  }
  // 2.
  dequeue();
  // 3.
  B->runAction(engine::Sequence::create(
      {engine::ScaleTo::create(0.1f, 1.1f),
       engine::CallFunc::create([this, B]() { doClearPeppAcion(B.get(), true, true, 0.8f); })}));
  // 4. the neighbours shake
  const int row = B->m_row, col = B->m_col;
  auto shakes = [](int type) {
    return type == 66 || type == 67 || type == 68 || type == 76 || type == 77;
  };
  auto jump = [this, &shakes](int r, int c, float height) {
    if (!isInsideBoard(r, c)) return;
    if (PepperBox* v = getPepperItem(r, c))
      v->runAction(engine::JumpBy::create(0.3f, engine::Vec2(0, 0), height, 1));
    ObstacleBox* o = getObstacleItem(r, c);
    if (o && shakes(o->m_type))
      o->runAction(engine::JumpBy::create(0.3f, engine::Vec2(0, 0), height, 1));
  };
  auto nudge = [this, &shakes](int r, int c, float dx) {
    if (!isInsideBoard(r, c)) return;
    auto make = [dx]() {
      return engine::Sequence::create({engine::MoveBy::create(0.15f, engine::Vec2(dx, 0)),
                                       engine::MoveBy::create(0.15f, engine::Vec2(-dx, 0))});
    };
    if (PepperBox* v = getPepperItem(r, c)) v->runAction(make());
    ObstacleBox* o = getObstacleItem(r, c);
    if (o && shakes(o->m_type)) o->runAction(make());
  };
  jump(row - 1, col, -10);
  jump(row + 1, col, 10);
  nudge(row, col - 1, -10);
  nudge(row, col + 1, 10);
  // 5. lines made by the meteors merge; otherwise the board refills
  board_art::after(this, m + 0.35f, [this]() {
    if (!ValidationAll(false) || !mergeBoardLines()) FillPepper();
  });
}

// ---- Obstacle hits --------------------------------------------------------------------------
void KernelGame::doObstacle_Center(int row, int col, bool destroy) {
  ObstacleBox* o = getObstacleItem(row, col);
  if (!o) return;
  if (o->isStone())
    doObstacle_StoneClear(row, col, destroy);
  else if (o->isIce())
    doObstacle_IceClear(row, col, destroy);
  else if (o->isChain())
    doObstacle_ChainClear(row, col);
}

namespace {
void removeObstacle(int row, int col) {
  ObstacleBox*& slot = KernelGame::ObstacleBox_Arr[KernelGame::cellIndex(row, col)];
  ObstacleBox* o = slot;
  slot = nullptr;
  if (o) {
    o->stopAllActions();
    o->removeFromParent();
  }
}
}  // namespace

void KernelGame::doObstacle_StoneClear(int row, int col, bool destroy) {
  ObstacleBox* o = getObstacleItem(row, col);
  if (!o || !o->isStone()) return;
  const engine::Vec2 at = getPoint(row, col);
  bool gone = false;
  if (destroy) {
    CollectTargetCenter(68, o->getPosition(), 0.6f);
    gone = true;
  } else if (o->m_type == 68 || o->m_type == 67) {
    o->ReSetObstacleWithType(o->m_type - 1);
  } else if (o->m_type == 66) {
    CollectTargetCenter(68, o->getPosition(), 0.6f);
    gone = true;
  }
  if (gone) {
    removeObstacle(row, col);
    AudioSystem::PlaySound_StoneBroken_True();
  }
  // The stone's crack: frames "stone_eff21.png" .. "stone_eff25.png".
  std::vector<std::string> crack;
  for (int i = 1; i <= 5; ++i) crack.push_back(board_art::format("stone_eff%d%d.png", 2, i));
  if (engine::Sprite* s = board_art::makeSprite("null.png")) {
    s->setPosition(at);
    addChild(s, 100);
    s->runAction(engine::Sequence::create(
        {engine::Animate::create(engine::Animation::createWithFrameNames(crack, 0.1f, 1)),
         engine::RemoveSelf::create()}));
  }
}

void KernelGame::doObstacle_IceClear(int row, int col, bool destroy) {
  ObstacleBox* o = getObstacleItem(row, col);
  if (!o || !o->isIce()) return;
  const engine::Vec2 at = getPoint(row, col);
  bool gone = false;
  if (destroy) {
    // Counted as the ice target (76) whatever its layers: a double ice destroyed outright by
    // a hammer or a torch would otherwise vanish uncounted, and a level that asks for all its
    // ice could no longer be won.
    CollectTargetCenter(76, o->getPosition(), 0.6f);
    gone = true;
  } else if (o->m_type == 77) {
    o->ReSetObstacleWithType(76);
  } else if (o->m_type == 76) {
    CollectTargetCenter(76, o->getPosition(), 0.6f);
    gone = true;
  }
  if (gone) {
    removeObstacle(row, col);
    AudioSystem::PlaySound_IceBroken();
    Contingent_IceNumber -= 1;
  }
  playOnce(this, at + engine::Vec2(0, 20), "Ice_eff%d.png", 1, 4, 0.1f, 1, 6);
}

void KernelGame::doObstacle_ChainClear(int row, int col) {
  ObstacleBox* o = getObstacleItem(row, col);
  if (!o || !o->isChain()) return;
  removeObstacle(row, col);
  Contingent_IronNumber -= 1;
  playOnce(this, getPoint(row, col), "chain_eff%d.png", 1, 5, 0.1f, 1, 100);
}

void KernelGame::GetBombPepperArounddoStoneClear(PepperBox* box) {
  if (!box) return;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      if (dr == 0 && dc == 0) continue;
      const int r = box->m_row + dr, c = box->m_col + dc;
      ObstacleBox* o = getObstacleItem(r, c);
      if (o && o->isStone()) doObstacle_StoneClear(r, c, false);
    }
}

// ---- Border regions: the holes at the ends of a row or a column ----------------------------
namespace {
bool isHoleCell(int row, int col) {
  ObstacleBox* o = KernelGame::getObstacleItem(row, col);
  return o && o->m_type <= 0;
}
}  // namespace

int KernelGame::LeftBorder_Number(int row) {
  int n = 0;
  while (n < Col_InMap && isHoleCell(row, n)) ++n;
  return n;
}

int KernelGame::RightBorder_Number(int row) {
  int n = 0;
  while (n < Col_InMap && isHoleCell(row, Col_InMap - 1 - n)) ++n;
  return n;
}

int KernelGame::DownBorder_Number(int col) {
  int n = 0;
  while (n < Row_InMap && isHoleCell(n, col)) ++n;
  return n;
}

int KernelGame::UpBorder_Number(int col) {
  int n = 0;
  while (n < Row_InMap && isHoleCell(Row_InMap - 1 - n, col)) ++n;
  return n;
}
