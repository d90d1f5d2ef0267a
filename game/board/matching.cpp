// Matching: lines of three or more vegetables of one kind.
//
// A run through a cell is the unbroken sequence of vegetables of the cell's kind along a
// row or a column. A neighbour extends a run only when it holds a vegetable of that kind
// and its cell has no obstacle, a chain (86) or a cover 87..99; holes, stones, ice, covers
// 80..85, empty cells and the board's edge end it. The starting cell's own obstacle is not
// examined.
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"

// The run walks below are asked hundreds of thousands of times a game (every swap the
// bot weighs, every rest check): they are built into each caller.
#if defined(__GNUC__)
#define SPROUT_RUN_INLINE inline __attribute__((always_inline))
#else
#define SPROUT_RUN_INLINE inline
#endif

namespace {
// Whether the cell (row, col) extends a run of the given kind.
SPROUT_RUN_INLINE bool extendsRun(int row, int col, int kind) {
  PepperBox* box = KernelGame::getPepperItem(row, col);
  if (!box || box->kind() != kind) return false;
  ObstacleBox* o = KernelGame::getObstacleItem(row, col);
  return !o || o->m_type >= 86;
}

// Cells taken from (row, col) stepping by (dr, dc) while the run goes on.
SPROUT_RUN_INLINE int runLength(int row, int col, int dr, int dc, int kind) {
  int n = 0;
  for (int i = 1; extendsRun(row + i * dr, col + i * dc, kind); ++i) ++n;
  return n;
}
}  // namespace

bool KernelGame::ValidationY(int row, int col) {
  PepperBox* box = getPepperItem(row, col);
  if (!box) return false;
  const int kind = box->kind();
  return 1 + runLength(row, col, 0, -1, kind) + runLength(row, col, 0, 1, kind) >= 3;
}

bool KernelGame::ValidationX(int row, int col) {
  PepperBox* box = getPepperItem(row, col);
  if (!box) return false;
  const int kind = box->kind();
  return 1 + runLength(row, col, -1, 0, kind) + runLength(row, col, 1, 0, kind) >= 3;
}

namespace {
// The partners of a cell along one line, nearer cells first: at each distance the cell on
// the (dr, dc) side comes before the one on the opposite side, each side stopping on its own.
PepperList linePartners(int row, int col, int dr, int dc, int kind) {
  PepperList list;
  bool first = true, second = true;
  for (int i = 1; first || second; ++i) {
    if (first && (first = extendsRun(row + i * dr, col + i * dc, kind)))
      list.push_back(KernelGame::getPepperItem(row + i * dr, col + i * dc));
    if (second && (second = extendsRun(row - i * dr, col - i * dc, kind)))
      list.push_back(KernelGame::getPepperItem(row - i * dr, col - i * dc));
  }
  return list;
}
}  // namespace

bool KernelGame::classifyLine(int row, int col, int& effect, PepperList& partners) {
  partners.clear();
  PepperBox* box = getPepperItem(row, col);
  if (!box) return false;
  const int kind = box->kind();
  // Most cells asked lie in no line: that needs only the run lengths, not the partners.
  if (1 + runLength(row, col, -1, 0, kind) + runLength(row, col, 1, 0, kind) < 3 &&
      1 + runLength(row, col, 0, -1, kind) + runLength(row, col, 0, 1, kind) < 3)
    return false;
  const PepperList vertical = linePartners(row, col, -1, 0, kind);    // below before above
  const PepperList horizontal = linePartners(row, col, 0, -1, kind);  // left before right
  const int V = 1 + static_cast<int>(vertical.size());
  const int H = 1 + static_cast<int>(horizontal.size());

  auto partnerIsJunction = [this](const PepperList& list) {
    for (const auto& p : list)
      if (ValidationX(p->m_row, p->m_col) && ValidationY(p->m_row, p->m_col)) return true;
    return false;
  };
  // 1, 2: a partner is the junction of a larger shape; it will be the centre when its own
  // cell is classified.
  if ((H == 3 || H == 4) && V < 3 && partnerIsJunction(horizontal)) return false;
  if ((V == 3 || V == 4) && H < 3 && partnerIsJunction(vertical)) return false;
  // 3
  if (H < 3 && V < 3) return false;
  if (V >= 5) {  // 4: tested first, so runs of five both ways list the vertical partners first
    effect = 4;
    partners = vertical;
    if (H >= 3) partners.insert(partners.end(), horizontal.begin(), horizontal.end());
  } else if (H >= 5) {  // 5
    effect = 4;
    partners = horizontal;
    if (V >= 3) partners.insert(partners.end(), vertical.begin(), vertical.end());
  } else if (V < 3) {  // 6
    effect = H == 4 ? 12 : 1;
    partners = horizontal;
  } else if (H < 3) {  // 7
    effect = V == 4 ? 22 : 1;
    partners = vertical;
  } else {  // 8: runs of 3 or 4 crossing here
    partners = horizontal;
    partners.insert(partners.end(), vertical.begin(), vertical.end());
    effect = isT_effType(box, partners) ? 3 : 5;
  }
  return true;
}

bool KernelGame::ValidationItem(int row, int col, bool act) {
  PepperBox* box = getPepperItem(row, col);
  if (!box) return false;
  if (!act) return ValidationY(row, col) || ValidationX(row, col);
  int effect = 0;
  PepperList partners;
  if (!classifyLine(row, col, effect, partners)) return false;
  // The merge can decline a line that would change nothing (a bomb whose partners all stay
  // under their covers): then nothing was handed on, and the caller must bring the board to
  // rest itself.
  const int before = m_mergesStarted;
  doPepperActionWithEff(row, col, partners, effect);
  return m_mergesStarted != before;
}

namespace {
// Whether any line of three lies on the board, seen from a cell the whole-board check
// classifies (one with no obstacle, or a chain): one walk along every row and every column.
// A line through such a cell is the unbroken run of cells that extend it, so a run of three
// or more with one such cell in it is exactly what the cell-by-cell check would find.
bool anyLine(int rows, int cols, bool alongRows) {
  const int lines = alongRows ? rows : cols, length = alongRows ? cols : rows;
  for (int line = 0; line < lines; ++line) {
    int kind = -1, run = 0;
    bool centre = false;
    for (int i = 0; i < length; ++i) {
      const int row = alongRows ? line : i, col = alongRows ? i : line;
      PepperBox* box = KernelGame::getPepperItem(row, col);
      ObstacleBox* o = KernelGame::getObstacleItem(row, col);
      if (!box || (o && o->m_type < 86)) {
        run = 0;
        continue;
      }
      if (run == 0 || box->kind() != kind) {
        kind = box->kind();
        run = 0;
        centre = false;
      }
      ++run;
      centre = centre || !o || o->m_type == 86;
      if (run >= 3 && centre) return true;
    }
  }
  return false;
}
}  // namespace

bool KernelGame::ValidationAll(bool act) {
  if (!act) return anyLine(Row_InMap, Col_InMap, true) || anyLine(Row_InMap, Col_InMap, false);
  for (int row = 0; row < Row_InMap; ++row) {
    for (int col = 0; col < Col_InMap; ++col) {
      ObstacleBox* o = getObstacleItem(row, col);
      if (o && o->m_type != 86) continue;
      ValidationItem(row, col, true);
    }
  }
  return false;
}

bool KernelGame::isT_effType(PepperBox* centre, const PepperList& list) {
  if (!centre) return false;
  const int r = centre->m_row, c = centre->m_col;
  const BoardCell arms[4] = {{r, c + 2}, {r, c - 2}, {r + 2, c}, {r - 2, c}};
  int count = 0;
  for (const BoardCell& a : arms) {
    PepperBox* p = getPepperItem(a.row, a.col);
    if (!p) continue;
    for (const auto& q : list)
      if (q.get() == p) {
        ++count;
        break;
      }
  }
  return count == 1;
}
