#include "tools/bot/target_policy.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"

namespace bot {
namespace {

constexpr int kNoObstacle = -1000;  // no obstacle on the cell (or no more, as forecast)
constexpr int kJunctionReach = 4;   // a line of five reaches four cells from any of its cells
constexpr int kStoneCode = 68;      // what a broken stone counts as
constexpr int kIceCode = 76;        // what a broken ice counts as
constexpr int kChain = 86;
constexpr int kJewelCode = 100;  // the colour jewel
// Effect codes of a merge.
constexpr int kFive = 4, kRowFour = 12, kColumnFour = 22, kT = 3, kL = 5;
// Holes the refill looks up through, and spawn markers (new vegetables below them).
constexpr int kPassThroughHole = -1, kSpawnMarker = -2, kSpawnMarkerToo = -4;

struct Merge {
  PepperBox* centre = nullptr;
  int effect = 1;
  PepperList partners;
};

bool holds(const PepperList& list, const PepperBox* p) {
  return std::any_of(list.begin(), list.end(),
                     [p](const engine::Ptr<PepperBox>& q) { return q.get() == p; });
}

// The merge that takes the piece at (row, col), as the board makes it: the line the matching
// code gives for the cell, or, when the cell defers to the junction of a larger shape, the
// junction's line that holds the piece. False when the piece is in no line.
bool mergeThrough(KernelGame* board, int row, int col, Merge& out) {
  PepperBox* p = KernelGame::getPepperItem(row, col);
  if (!p) return false;
  out = Merge();
  // A piece in no line is settled by the cheaper question.
  if (!board->ValidationItem(row, col, false)) return false;
  if (board->classifyLine(row, col, out.effect, out.partners)) {
    out.centre = p;
    return true;
  }
  for (int d = -kJunctionReach; d <= kJunctionReach; ++d) {
    if (d == 0) continue;
    for (const BoardCell& c : {BoardCell{row + d, col}, BoardCell{row, col + d}}) {
      PepperBox* j = KernelGame::getPepperItem(c.row, c.col);
      if (!j || j->kind() != p->kind()) continue;
      Merge m;
      if (board->classifyLine(c.row, c.col, m.effect, m.partners) && holds(m.partners, p)) {
        m.centre = j;
        out = m;
        return true;
      }
    }
  }
  return false;
}

// Adds the merges through `cells` to `merges`, in the order given, each line once: a line
// found again from another of its cells (with another centre) is the same merge.
void addMerges(KernelGame* board, const std::vector<BoardCell>& cells, std::vector<Merge>& merges) {
  for (const BoardCell& c : cells) {
    Merge m;
    if (!mergeThrough(board, c.row, c.col, m)) continue;
    const bool seen = std::any_of(merges.begin(), merges.end(), [&m](const Merge& o) {
      return o.centre == m.centre || holds(o.partners, m.centre) || holds(m.partners, o.centre);
    });
    if (!seen) merges.push_back(std::move(m));
  }
}

int obstacleType(int row, int col) {
  ObstacleBox* o = KernelGame::getObstacleItem(row, col);
  return o ? o->m_type : kNoObstacle;
}

// The board one move ahead, forecast in the board arrays themselves; the destructor puts the
// arrays and the pieces' cells back.
class Forecast {
 public:
  explicit Forecast(KernelGame* board) : board_(board) {
    for (int row = 0; row < KernelGame::Row_InMap; ++row)
      for (int col = 0; col < KernelGame::Col_InMap; ++col) {
        PepperBox* p = KernelGame::getPepperItem(row, col);
        slots_.push_back(p);
        if (p) cells_.push_back({p, BoardCell{p->m_row, p->m_col}});
      }
    for (const CollectPair& e : KernelGame::MycollectTag) need_.push_back(e.count);
    // The thief is due after this swap (its countdown goes to 0): the row it sweeps is the
    // first from its row up that holds a vegetable.
    if (KernelGame::Witch_show && !board->isThiefDrivenAway() && board->m_thiefCountdown <= 1 &&
        KernelGame::Row_InMap > 0) {
      thiefRow_ = std::max(0, std::min(board->m_thiefRow, KernelGame::Row_InMap - 1));
      while (thiefRow_ < KernelGame::Row_InMap - 1 && KernelGame::havePepperBox(thiefRow_))
        ++thiefRow_;
    }
  }
  ~Forecast() {
    size_t i = 0;
    for (int row = 0; row < KernelGame::Row_InMap; ++row)
      for (int col = 0; col < KernelGame::Col_InMap; ++col)
        KernelGame::PepperBox_Arr[KernelGame::cellIndex(row, col)] = slots_[i++];
    for (const auto& [piece, cell] : cells_) {
      piece->m_row = cell.row;
      piece->m_col = cell.col;
    }
  }
  Forecast(const Forecast&) = delete;
  Forecast& operator=(const Forecast&) = delete;

  // The swap's own merges, the fall after them and the cascade the fallen pieces make.
  Worth weigh(const BoardCell& a, const BoardCell& b) {
    Worth w;
    w.line = lineValue(board_, a.row, a.col) + lineValue(board_, b.row, b.col);
    std::vector<Merge> merges;
    addMerges(board_, {a, b}, merges);
    for (const Merge& m : merges) merge(m, true);
    fall();
    const int thiefLoss = thiefRowLoss();
    // The cascade comes after a refill, which arms the shape test again; a shape the swap has
    // completed moves the target on to the next shape, which is not weighed here.
    shapeArmed_ = shapeArmed_ && KernelGame::Target_Type != 1;
    // The board merges the lines it finds in its own order: row by row from the bottom.
    std::sort(fallen_.begin(), fallen_.end(), [](const BoardCell& x, const BoardCell& y) {
      return x.row != y.row ? x.row < y.row : x.col < y.col;
    });
    std::vector<Merge> cascade;
    addMerges(board_, fallen_, cascade);
    for (const Merge& m : cascade) {
      w.line += lineValue(board_, m.centre->m_row, m.centre->m_col);
      merge(m, false);
    }
    w.target = points_ - thiefLoss;
    return w;
  }

 private:
  int gradeOf(PepperBox* p) const {
    auto it = grade_.find(p);
    return it == grade_.end() ? p->m_grade : it->second;
  }
  int obstacleAt(int row, int col) const {
    auto it = obstacle_.find(KernelGame::cellIndex(row, col));
    return it != obstacle_.end() ? it->second : obstacleType(row, col);
  }
  bool gone(PepperBox* p) const { return gone_.count(p) > 0; }

  // A cleared thing with this code lowers the collect entries as the board counts it (a
  // finished entry ends the count), against the forecast's copy of the remaining counts.
  void count(int code) {
    if (KernelGame::Target_Type != 1) return;
    for (size_t i = 0; i < need_.size(); ++i) {
      if (!KernelGame::collectEntryCounts(KernelGame::MycollectTag[i].code, code)) continue;
      if (need_[i] <= 0) return;
      need_[i] -= 1;
      points_ += code >= 61 && code <= 99 ? kObstaclePoints : kCountedPoints;
    }
  }
  // Some collect entry still wants a cleared thing with this code.
  bool wanted(int code) const {
    if (KernelGame::Target_Type != 1) return false;
    for (size_t i = 0; i < need_.size(); ++i)
      if (need_[i] > 0 && KernelGame::collectEntryCounts(KernelGame::MycollectTag[i].code, code))
        return true;
    return false;
  }
  bool wantedAtSix(int kind) const { return wanted(10 * kind + 6); }

  // A vegetable cleared on a free cell counts under its code, a grade-6 one also as a grade 1.
  void countCleared(PepperBox* p) {
    const int g = gradeOf(p);
    count(p->isTools() ? p->m_code : 10 * p->kind() + std::min(g, 6));
    if (g > 5) count(10 * p->kind() + 1);
  }

  // One hit on the obstacle of a cell: a layer off a stone or an ice (the last one breaks it
  // and counts), a chain gone.
  void hit(int row, int col) {
    const int type = obstacleAt(row, col);
    int after = type;
    if (type == 68 || type == 67) {
      after = type - 1;
      if (wanted(kStoneCode)) points_ += kObstaclePoints;
    } else if (type == 66) {
      after = kNoObstacle;
      count(kStoneCode);
    } else if (type == 77) {
      after = 76;
      if (wanted(kIceCode)) points_ += kObstaclePoints;
    } else if (type == 76) {
      after = kNoObstacle;
      count(kIceCode);
    } else if (type == kChain) {
      after = kNoObstacle;
    }
    if (after != type) obstacle_[KernelGame::cellIndex(row, col)] = after;
  }

  // The vegetable goes up one grade; past grade 5 it is a bomb.
  void grow(PepperBox* v) {
    if (!v || gone(v) || v->isTools()) return;
    const int g = gradeOf(v);
    if (g >= 6) return;
    grade_[v] = g + 1;
    if (g + 1 > 5) bomb(v, false);
  }

  // A bomb goes off in the chain after the move: it counts as a grade-6 vegetable where it
  // stands free, hits the stones around it, and its meteors raise every other vegetable of its
  // kind (followed for the swap's own bombs only: one step of the chain).
  void bomb(PepperBox* v, bool followMeteors) {
    if (gone(v)) return;
    gone_.insert(v);
    grade_[v] = 6;
    if (wanted(kJewelCode)) points_ += kJewelBombPoints;
    const int row = v->m_row, col = v->m_col;
    const int under = obstacleAt(row, col);
    if (under != kNoObstacle) hit(row, col);
    if (under == kNoObstacle || under == kChain) countCleared(v);
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        const int t = obstacleAt(row + dr, col + dc);
        if ((dr || dc) && t >= 60 && t <= 69) hit(row + dr, col + dc);
      }
    if (followMeteors) meteors(v);
  }

  // A five's or a bomb's meteors: every other vegetable of the source's kind below grade 6
  // grows, or the obstacle holding it takes the hit.
  void meteors(PepperBox* source) {
    std::vector<PepperBox*> targets;
    for (int r = 0; r < KernelGame::Row_InMap; ++r)
      for (int c = 0; c < KernelGame::Col_InMap; ++c) {
        PepperBox* v = KernelGame::getPepperItem(r, c);
        if (v && v != source && !gone(v) && v->kind() == source->kind() && !v->isTools() &&
            gradeOf(v) < 6)
          targets.push_back(v);
      }
    for (PepperBox* v : targets) {
      const int o = obstacleAt(v->m_row, v->m_col);
      if (o != kNoObstacle && o != kChain)
        hit(v->m_row, v->m_col);
      else
        grow(v);
    }
  }

  // A beam from the centre: every vegetable it passes grows; it stops at the holes that end its
  // line or at the first obstacle, which takes the hit.
  void beam(PepperBox* centre, int dr, int dc) {
    const int row = centre->m_row, col = centre->m_col;
    const int left = board_->LeftBorder_Number(row);
    const int right = KernelGame::Col_InMap - board_->RightBorder_Number(row);
    const int down = board_->DownBorder_Number(col);
    const int up = KernelGame::Row_InMap - board_->UpBorder_Number(col);
    for (int i = 1;; ++i) {
      const int r = row + dr * i, c = col + dc * i;
      if (!KernelGame::isInsideBoard(r, c)) return;
      if ((dc < 0 && c < left) || (dc > 0 && c >= right) || (dr < 0 && r < down) ||
          (dr > 0 && r >= up) || obstacleAt(r, c) >= 1) {
        hit(r, c);
        return;
      }
      grow(KernelGame::getPepperItem(r, c));
    }
  }

  void merge(const Merge& m, bool swapOwn) {
    PepperBox* centre = m.centre;
    if (!centre || gone(centre)) return;
    const int kind = centre->kind();
    CellList cells{{centre->m_row, centre->m_col}};
    int S = gradeOf(centre);
    for (const auto& p : m.partners) {
      cells.push_back({p->m_row, p->m_col});
      S += gradeOf(p.get());
    }
    if (KernelGame::Target_Type != 1 && shapeArmed_ &&
        board_->doEffActioncenter(centre, m.effect, kind, cells, false, 0)) {
      points_ += kShapePoints;
      shapeArmed_ = false;
    }
    // The centre counts and stays; the partners on free or chained cells count and leave.
    if (obstacleAt(centre->m_row, centre->m_col) == kNoObstacle) countCleared(centre);
    for (const auto& p : m.partners) {
      if (gone(p.get())) continue;
      const int o = obstacleAt(p->m_row, p->m_col);
      if (o != kNoObstacle && o != kChain) continue;  // held under a cover
      if (o == kChain) hit(p->m_row, p->m_col);
      countCleared(p.get());
      gone_.insert(p.get());
      left_.push_back({p->m_row, p->m_col});
    }
    // The centre takes the grades merged into it; past grade 5 it is a bomb.
    if (S - 1 <= 5)
      grade_[centre] = S - 1;
    else
      bomb(centre, swapOwn);
    if (obstacleAt(centre->m_row, centre->m_col) != kNoObstacle) hit(centre->m_row, centre->m_col);
    switch (m.effect) {
      case kFive:
        stunned_ = true;  // the five stuns the thief for two moves
        meteors(centre);
        [[fallthrough]];
      case kT:
      case kL:
        beam(centre, 0, 1);
        beam(centre, 0, -1);
        beam(centre, -1, 0);
        beam(centre, 1, 0);
        break;
      case kRowFour:
        beam(centre, 0, -1);
        beam(centre, 0, 1);
        break;
      case kColumnFour:
        beam(centre, -1, 0);
        beam(centre, 1, 0);
        break;
      default:
        break;
    }
  }

  // The refill's fall, where it is certain. In a column with emptied cells the pieces above
  // the lowest of them drop straight into the room, up to the first obstacle (holes at the top
  // of a column only lower its top). What comes into the top of the room is unknown and left
  // empty: new vegetables from the top or below a spawn marker; below a hole the refill looks up
  // through, whatever falls through it (that column is unknown from the hole up); below any
  // other obstacle, pieces sliding in from the columns beside it, which then fall in their
  // turn (those columns are unknown from the obstacle's row up).
  void fall() {
    std::set<int> columns;
    for (const BoardCell& c : left_) {
      KernelGame::PepperBox_Arr[KernelGame::cellIndex(c.row, c.col)] = nullptr;
      columns.insert(c.col);
    }
    std::vector<BoardCell> unknown;  // free cells from this row up in this column are unknown
    for (int col : columns) {
      int lowest = KernelGame::Row_InMap;
      for (const BoardCell& c : left_)
        if (c.col == col) lowest = std::min(lowest, c.row);
      int top = KernelGame::Row_InMap - 1;
      while (top >= 0 && obstacleType(top, col) == 0) --top;
      int end = lowest;
      while (end <= top && !KernelGame::getObstacleItem(end, col)) ++end;
      std::vector<PepperBox*> column;
      for (int r = lowest; r < end; ++r) {
        PepperBox*& slot = KernelGame::PepperBox_Arr[KernelGame::cellIndex(r, col)];
        if (slot) column.push_back(slot);
        slot = nullptr;
      }
      int r = lowest;
      for (PepperBox* p : column) {
        KernelGame::PepperBox_Arr[KernelGame::cellIndex(r, col)] = p;
        if (p->m_row != r) fallen_.push_back({r, col});
        p->m_row = r;
        ++r;
      }
      if (end > top) continue;
      const int type = obstacleType(end, col);
      if (type == kPassThroughHole) {
        unknown.push_back({end, col});
      } else if (type != kSpawnMarker && type != kSpawnMarkerToo) {
        unknown.push_back({end, col - 1});
        unknown.push_back({end, col + 1});
      }
    }
    for (const BoardCell& u : unknown)
      for (int r = u.row; r < KernelGame::Row_InMap; ++r)
        if (KernelGame::isInsideBoard(r, u.col) && !KernelGame::getObstacleItem(r, u.col))
          KernelGame::PepperBox_Arr[KernelGame::cellIndex(r, u.col)] = nullptr;
  }

  // What the thief takes from its row after this swap, as far as the target loses by it:
  // the grades over 1 of the vegetables on free cells of kinds the target wants at grade 6
  // (the bombs have gone off by then). Nothing when it is not due or the swap's five stuns it.
  int thiefRowLoss() const {
    if (thiefRow_ < 0 || stunned_) return 0;
    int loss = 0;
    for (int col = 0; col < KernelGame::Col_InMap; ++col) {
      PepperBox* p = KernelGame::getPepperItem(thiefRow_, col);
      if (!p || gone(p) || obstacleAt(thiefRow_, col) != kNoObstacle) continue;
      const int g = gradeOf(p);
      if (g >= 2 && wantedAtSix(p->kind())) loss += (g - 1) * kThiefGradePoints;
    }
    return loss;
  }

  KernelGame* board_;
  std::vector<PepperBox*> slots_;                        // the arrays as they were
  std::vector<std::pair<PepperBox*, BoardCell>> cells_;  // and each piece's cell
  std::vector<int> need_;                                // remaining counts, as forecast
  std::map<PepperBox*, int> grade_;                      // grades, as forecast
  std::map<int, int> obstacle_;                          // obstacle types, as forecast
  std::set<PepperBox*> gone_;                            // pieces cleared or gone off
  std::vector<BoardCell> left_;                          // cells the partners left
  std::vector<BoardCell> fallen_;                        // cells a piece fell into
  int points_ = 0;
  int thiefRow_ = -1;
  bool stunned_ = false;
  bool shapeArmed_ = true;
};

}  // namespace

Worth targetWorth(KernelGame* board, const BoardCell& a, const BoardCell& b) {
  if (!board) return Worth();
  Forecast forecast(board);
  return forecast.weigh(a, b);
}

}  // namespace bot
