// Refill: gravity, diagonal slides and new vegetables from the top and below spawn markers.
//
// FillPepper decides every move at once on the board arrays and only then plays them: each
// vegetable collects its steps in its path (one step per cell it falls or slides), new
// vegetables are stacked above the top of their column, and when the longest path has played
// the board is at rest and the rest decision runs (doDownActionKernel).
//
// A cell is filled from straight above when it can be (looking up through pass-through holes
// of type -1), else diagonally from the upper left and then the upper right, but only by a
// vegetable that could not fall straight down itself. The cells below the top of a column
// (holes of type 0 lower the top) and the cells below a spawn marker (-2, -4) receive new
// vegetables.
#include <algorithm>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/platform/audio_system.h"

namespace {
const char* kTag = "refill";
const char* kRestKey = "refill_rest";

bool hasObstacle(int row, int col) { return KernelGame::getObstacleItem(row, col) != nullptr; }
bool isEmptyCell(int row, int col) {
  return KernelGame::isInsideBoard(row, col) && !KernelGame::getPepperItem(row, col) &&
         !hasObstacle(row, col);
}
}  // namespace

// The refill after the last merge of a move: PauseTime (what the merges since the last refill
// asked for) + 0.4 s later. In level 4 at guide step 102 the guide's next step comes instead.
void KernelGame::scheduleRefillAfterMerge() {
  const bool guideStep = curr_Level == 4 && m_guideLevel == 102;
  runAction(
      engine::Sequence::create({engine::DelayTime::create(PauseTime + (guideStep ? 0.7f : 0.4f)),
                                engine::CallFunc::create([this, guideStep]() {
                                  if (guideStep)
                                    New_ShowtipUse();
                                  else
                                    FillPepper();
                                })}));
}

void KernelGame::FillPepper() {
  // 1.
  m_shapeCheckArmed = true;
  PauseTime = 0;
  std::fill(std::begin(m_spawnCount), std::end(m_spawnCount), 0);
  // 2. Every fill moves a vegetable down or creates one, so this ends; the bound only
  // guards against a board that cannot be filled at all (no picture for new vegetables).
  int row = 0, col = 0;
  int rounds = 0;
  const int maxRounds = kCells * (kMaxRows + 2);
  while (findNeedToFill(row, col)) {
    if (++rounds > maxRounds) {
      SPROUT_LOGE(kTag,
                  "level %d: the refill cannot fill row %d, column %d; the board is left as it is",
                  curr_Level, row, col);
      break;
    }
    fill(row, col, true);
  }
  // 3.
  const float t = runAllBoxAction();
  AudioSystem::PlaySound_toubaoshi();
  // 4. The rest decision runs once the longest path has played, and never before the next
  // frame. A refill that starts while an earlier one is still falling waits for both.
  engine::Director* director = engine::Director::getInstance();
  const double now = director->getTime();
  double due = now + std::max(t, 1e-4f);
  if (isScheduled(kRestKey) && m_restDueAt > due) due = m_restDueAt;
  m_restDueAt = due;
  scheduleOnce(
      [this](float) {
        m_restDueAt = -1;
        doDownActionKernel();
      },
      static_cast<float>(due - now), kRestKey);
}

bool KernelGame::findNeedToFill(int& row, int& col) {
  for (int c = 0; c < Col_InMap; ++c) {
    for (int r = Row_InMap - 1; r >= 0; --r) {
      if (!isEmptyCell(r, c)) continue;
      if (r == Row_InMap - 1 || fill(r, c, false)) {
        row = r;
        col = c;
        return true;
      }
    }
  }
  return false;
}

bool KernelGame::fill(int row, int col, bool apply) {
  int r = row, q = col;
  for (;;) {
    // 1.
    if (!isExistDown(r, q)) return false;
    int sourceRow = -1, sourceCol = -1;
    // 2. straight up, through pass-through holes
    for (int k = 1; r + k < Row_InMap; ++k) {
      const int ur = r + k;
      ObstacleBox* o = getObstacleItem(ur, q);
      if (getPepperItem(ur, q)) {
        if (!o) {
          sourceRow = ur;
          sourceCol = q;
        }
        break;
      }
      if (!o) {
        if (fill(ur, q, apply)) return true;
        break;
      }
      if (o->m_type == -1) continue;
      break;
    }
    if (sourceRow < 0) {
      // 3. upper left
      if (r + 1 < Row_InMap && q - 1 >= 0) {
        if (canLeftRight(r + 1, q - 1)) {
          sourceRow = r + 1;
          sourceCol = q - 1;
        } else if (isEmptyCell(r + 1, q - 1) && fill(r + 1, q - 1, apply)) {
          return true;
        }
      }
    }
    if (sourceRow < 0) {
      // 4. upper right; an empty one is filled in its own right
      if (r + 1 >= Row_InMap || q + 1 >= Col_InMap) return false;
      if (canLeftRight(r + 1, q + 1)) {
        sourceRow = r + 1;
        sourceCol = q + 1;
      } else if (!isEmptyCell(r + 1, q + 1)) {
        return false;
      } else {
        r += 1;
        q += 1;
        continue;
      }
    }
    if (apply) replare(r, q, sourceRow, sourceCol);
    return true;
  }
}

void KernelGame::replare(int row, int col, int sourceRow, int sourceCol) {
  PepperBox* box = getPepperItem(sourceRow, sourceCol);
  if (!box || !isInsideBoard(row, col)) return;
  PepperBox_Arr[cellIndex(row, col)] = box;
  PepperBox_Arr[cellIndex(sourceRow, sourceCol)] = nullptr;
  box->m_row = row;
  box->m_col = col;
  box->m_path.push_back({row - sourceRow, col - sourceCol});
  fill(sourceRow, sourceCol, true);
}

bool KernelGame::isExistDown(int row, int col) {
  int top = Row_InMap - 1;
  while (top >= 0) {
    ObstacleBox* o = getObstacleItem(top, col);
    if (!o || o->m_type != 0) break;
    --top;
  }
  ObstacleBox* above = getObstacleItem(row + 1, col);
  if (row == top || (above && (above->m_type == -2 || above->m_type == -4)))
    addNewPepperBox(row, col);
  return isEmptyCell(row, col);
}

bool KernelGame::addNewPepperBox(int row, int col) {
  if (!isEmptyCell(row, col)) return false;
  PepperBox* box = PepperBox::createRandomBox(row, col);
  if (!box) {
    SPROUT_LOGW(kTag, "level %d: no picture for a new vegetable at row %d, column %d", curr_Level,
                row, col);
    return false;
  }
  const int n = m_spawnCount[col];
  box->setPosition(getPoint(row + n + 1, col));
  for (int i = 0; i <= n; ++i) box->m_path.push_back({-1, 0});
  addChild(box, kZPepper);
  PepperBox_Arr[cellIndex(row, col)] = box;
  m_spawnCount[col] += 1;
  return true;
}

bool KernelGame::canLeftRight(int row, int col) {
  if (!isInsideBoard(row, col) || !getPepperItem(row, col) || hasObstacle(row, col)) return false;
  if (row == 0) return true;  // on the floor of the board
  int k = row - 1;
  while (k > 0 && getPepperItem(k, col) && !hasObstacle(k, col)) --k;
  return getPepperItem(k, col) != nullptr || hasObstacle(k, col);
}

float KernelGame::runAllBoxAction() {
  float longest = 0;
  for (int r = 0; r < Row_InMap; ++r)
    for (int c = 0; c < Col_InMap; ++c)
      if (PepperBox* box = getPepperItem(r, c)) longest = std::max(longest, box->move());
  return longest;
}
