/*
 * Plays a level of the board game by itself, sending drags and taps through a test harness that
 * steps virtual time, and reports how the level ended. Each turn reads the live board through
 * KernelGame's static state, scores the possible swaps by trying them on the board and undoing
 * them, then performs the best one as a real touch. Between touches the harness advances until the
 * board is at rest, because scoring and touch input both need a settled board. A swap the game
 * refuses is remembered until another is accepted, so the same one is not repeated.
 */
#include "game/bot/bot_player.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/bot/touch_play.h"

namespace bot {
namespace {

const char* kTag = "bot";
constexpr double kStartupLimit = 30.0;  // seconds of virtual time for the start-up overlays
constexpr int kCatalystValue = 25;
constexpr int kTargetKindBonus = 15;
constexpr int kObstacleBonus = 6;
constexpr int kGradeWeight = 2;
constexpr int kJunctionLineValue = 20;

// These numbers only rank swaps against each other, so their order matters more than their size.
// Effects not listed fall back to 10, which leaves grades, obstacles and targets to decide between
// them.
int effectValue(int effect) {
  switch (effect) {
    case 12:
    case 22: return 30;
    case 3:
    case 5: return 45;
    case 4: return 60;
    default: return 10;
  }
}

bool wantsKind(int kind) {
  // Entries whose count has reached zero are skipped, so a finished target no longer attracts
  // swaps.
  for (const CollectPair& p : KernelGame::MycollectTag)
    if (p.count > 0 && p.code == kind) return true;
  return false;
}

// An obstacle that a merge next to it (or on it) hits: stones, ice, chains and covers.
bool isHittable(int row, int col) {
  ObstacleBox* o = KernelGame::getObstacleItem(row, col);
  return o && o->m_type >= 60;
}

int obstaclesAround(int row, int col) {
  int n = isHittable(row, col) ? 1 : 0;
  static const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  // On an edge cell these steps leave the board, so getObstacleItem is called with an index of -1
  // or one past the end and has to answer for such cells.
  for (const auto& s : steps) n += isHittable(row + s[0], col + s[1]) ? 1 : 0;
  return n;
}

// The worth of the line through (row, col) on the board as it stands; 0 when none.
int lineValue(KernelGame* board, int row, int col) {
  int effect = 0;
  PepperList partners;
  if (!board->classifyLine(row, col, effect, partners)) {
    // A line whose centre is another cell (the junction of a larger shape) still merges: it
    // is valued when that cell is, or at least as a plain line here.
    return board->ValidationItem(row, col, false) ? kJunctionLineValue : 0;
  }
  PepperBox* centre = KernelGame::getPepperItem(row, col);
  int value = effectValue(effect);
  int grades = centre ? centre->m_grade : 0;
  int obstacles = obstaclesAround(row, col);
  for (const auto& p : partners) {
    grades += p->m_grade;
    obstacles += obstaclesAround(p->m_row, p->m_col);
  }
  // An obstacle touching two cells of the line is counted once for each. For example, effect 3
  // with grades summing to 4 and two obstacle hits gives 45 + 2*4 + 6*2 = 65, and 80 if the centre
  // is a wanted kind.
  value += kGradeWeight * grades + kObstacleBonus * obstacles;
  if (centre && wantsKind(centre->kind())) value += kTargetKindBonus;
  return value;
}

bool movable(const KernelGame* board, PepperBox* p) {
  // Accepts null, so callers can pass an empty cell or a missing neighbour straight in.
  if (!p) return false;
  if (KernelGame::getObstacleItem(p->m_row, p->m_col)) return false;  // held under an obstacle
  return p->getLocalZOrder() > board->m_guideLevel;                  // above a guide's mask
}

// Fast-clock switch where the harness has one (it is optional in older engines).
template <class H>
auto setFast(H& h, bool on, int) -> decltype(h.setFastClock(on), void()) {
  h.setFastClock(on);
}
template <class H>
void setFast(H&, bool, long) {}
// Chosen by the same int/long ranking; a harness without frameStats leaves the two counters in the
// result as they were.
template <class H>
auto frameCounts(const H& h, GameResult& r, int) -> decltype(h.frameStats(), void()) {
  r.framesStepped = h.frameStats().stepped;
  r.framesSkipped = h.frameStats().skipped;
}
template <class H>
void frameCounts(const H&, GameResult&, long) {}

}  // namespace

void enableFastClock(engine::Harness& harness, bool on) { setFast(harness, on, 0); }

std::vector<Swap> Player::candidates() {
  std::vector<Swap> out;
  KernelGame* board = KernelGame::MyKernelGame;
  if (!board) return out;
  for (int row = 0; row < KernelGame::Row_InMap; ++row) {
    for (int col = 0; col < KernelGame::Col_InMap; ++col) {
      PepperBox* a = KernelGame::getPepperItem(row, col);
      if (!movable(board, a)) continue;
      for (char direction : {'d', 'w'}) {
        PepperBox* b = board->getBox2ByDirection(a, direction);
        if (!movable(board, b)) continue;
        Swap s{row, col, direction, 0};
        if (a->m_code == 9 || b->m_code == 9) {
          // The potion swap plays whichever way it is dragged, where the rules allow it.
          if (KernelGame::canSwapCatalyst(a, b)) {
            s.value = kCatalystValue;
            out.push_back(s);
          }
          continue;
        }
        // The cells are saved before the exchange, since the pieces' own row and column cannot be
        // relied on while they are swapped.
        const int ar = a->m_row, ac = a->m_col, br = b->m_row, bc = b->m_col;
        board->ChangeBoxWithBox(a, b);
        // Both ends are scored because one swap can complete a line at each. A line at one end
        // only, worth 20, gives 20 + 0; a total of 0 means the swap makes nothing and is left out.
        s.value = lineValue(board, br, bc) + lineValue(board, ar, ac);
        board->ChangeBoxWithBox(a, b);  // and back
        if (s.value > 0) out.push_back(s);
      }
    }
  }
  return out;
}

bool Player::choose(const std::vector<Swap>& refused, Swap& out) {
  std::vector<Swap> best;
  for (const Swap& s : candidates()) {
    if (std::find(refused.begin(), refused.end(), s) != refused.end()) continue;
    // A higher value restarts the list and an equal one joins it: values 28, 40, 40, 35 leave the
    // two 40s. The random generator is drawn from only when there is such a tie.
    if (best.empty() || s.value > best.front().value) best.assign(1, s);
    else if (s.value == best.front().value) best.push_back(s);
  }
  if (best.empty()) return false;
  out = best[best.size() == 1 ? 0 : static_cast<size_t>(rng_() % best.size())];
  return true;
}

bool Player::useItem(engine::Harness& harness) {
  KernelGame* board = KernelGame::MyKernelGame;
  // An item needs unlocked touches and no tool already selected, otherwise the two taps below
  // would not mean "pick the tool, then hit the cell".
  if (!board || !KernelGame::ControlTouch || GameScene::m_tool_index != -1) return false;
  const int hammer = 0;
  if (!KernelGame::isToolUnlocked(hammer) || KernelGame::toolCount(hammer) <= 0) return false;
  engine::Sprite* icon = KernelGame::tools_Arr[hammer];
  if (!icon || !icon->isVisible()) return false;
  for (int row = 0; row < KernelGame::Row_InMap; ++row) {
    for (int col = 0; col < KernelGame::Col_InMap; ++col) {
      ObstacleBox* o = KernelGame::getObstacleItem(row, col);
      // Target and obstacle match by their tens digit, so a target code of 63 accepts an obstacle
      // of type 61. The first match in row order is hit, and a call makes at most one try.
      if (!o || o->m_type < 61) continue;
      bool wanted = false;
      for (const CollectPair& p : KernelGame::MycollectTag)
        if (p.count > 0 && p.code >= 61 && p.code <= 99 && p.code / 10 == o->m_type / 10) wanted = true;
      if (!wanted) continue;
      const int stock = KernelGame::toolCount(hammer);
      harness.tap(board->convertToWorldSpace(icon->getPosition()));
      harness.tap(board->convertToWorldSpace(KernelGame::getPoint(row, col)));
      harness.advanceUntil(touch_play::atRest, options_.restLimit);
      // A tool still selected here would make the next drag act as a tool tap and block later
      // calls.
      if (GameScene::m_tool_index != -1) board->cancelToolSelection();
      // Success is judged by the stock going down, not by the taps having been sent.
      return KernelGame::toolCount(hammer) < stock;
    }
  }
  return false;
}

GameResult Player::playLoaded(engine::Harness& harness) {
  GameResult result;
  KernelGame* board = KernelGame::MyKernelGame;
  if (!board) return result;
  result.loaded = true;
  // The target overlay stays up for delayTime seconds; touches come back when it has gone.
  harness.advance(KernelGame::delayTime);
  if (!harness.advanceUntil([] { return KernelGame::ControlTouch; }, kStartupLimit))
    SPROUT_LOGW(kTag, "level %d: touches still locked after the start", KernelGame::curr_Level);

  int movesAtWin = -1;
  // This wait condition also records the moves left the first time it sees the level won, before
  // the celebration can change Game_Moves. Later polls keep that first number.
  auto restOrWin = [&movesAtWin] {
    const KernelGame* k = KernelGame::MyKernelGame;
    if (k && movesAtWin < 0 && std::string(k->levelStateName()) == "won") movesAtWin = KernelGame::Game_Moves;
    return touch_play::atRest();
  };
  std::vector<Swap> refused;
  int attempts = 0;
  int itemTries = 0;
  while (result.movesPlayed < options_.maxMoves && attempts < options_.maxAttempts) {
    board = KernelGame::MyKernelGame;
    if (!board || std::string(board->levelStateName()) != "playing") break;
    if (!KernelGame::ControlTouch && !harness.advanceUntil(restOrWin, options_.restLimit)) break;
    // The wait above may have let the level finish, so the state is checked again before touching
    // the board.
    if (std::string(board->levelStateName()) != "playing") break;
    if (options_.items && itemTries < options_.maxAttempts && useItem(harness)) {
      ++itemTries;
      ++result.itemsUsed;
      continue;
    }
    Swap s;
    if (!choose(refused, s)) {  // nothing left to try: stuck
      SPROUT_LOGI(kTag, "level %d: stuck after %d swaps: no swap left that makes a line (%zu refused)",
                  KernelGame::curr_Level, result.movesPlayed, refused.size());
      break;
    }
    // The game's own counter of accepted swaps tells whether the drag took effect; comparing it
    // before and after avoids inspecting the pieces.
    const int before = board->m_swapsAccepted;
    touch_play::dragCell(harness, s.row, s.col, s.direction);
    if (!harness.advanceUntil(restOrWin, options_.restLimit)) {
      SPROUT_LOGW(kTag, "level %d: no rest %.0f s after a swap", KernelGame::curr_Level, options_.restLimit);
      break;
    }
    board = KernelGame::MyKernelGame;
    if (board && board->m_swapsAccepted > before) {
      ++result.movesPlayed;
      // An accepted swap changes the board, so earlier refusals no longer apply. The attempts
      // counter is not reset and limits refusals over the whole level.
      refused.clear();
    } else {
      ++attempts;
      refused.push_back(s);
      SPROUT_LOGD(kTag, "level %d: swap (%d, %d) %c refused (touch %d, item %d, rest %d)", KernelGame::curr_Level, s.row,
                  s.col, s.direction, KernelGame::ControlTouch ? 1 : 0, GameScene::m_tool_index, touch_play::atRest() ? 1 : 0);
      if (PepperBox* p = KernelGame::getPepperItem(s.row, s.col)) {
        const engine::Vec2 at = p->getPosition(), want = KernelGame::getPoint(s.row, s.col);
        SPROUT_LOGD(kTag, "  piece %d at (%.1f, %.1f), cell centre (%.1f, %.1f), z %d guide %d scale %.2f", p->m_code, at.x,
                    at.y, want.x, want.y, p->getLocalZOrder(), board->m_guideLevel, p->getScale());
      }
    }
  }
  board = KernelGame::MyKernelGame;
  const std::string state = board ? board->levelStateName() : "playing";
  if (state == "won") {
    // The rest after the winning swap waits for the celebration; make sure of it.
    harness.advanceUntil(restOrWin, options_.restLimit);
    result.won = true;
    result.stars = KernelGame::GetStarNumber;
    result.movesLeft = std::max(0, movesAtWin);
  } else if (state != "out_of_moves") {
    // Covers every other ending: no swap left, a wait that timed out, a limit reached, or no board
    // at all, which is treated as "playing".
    result.stuck = true;
  }
  result.score = KernelGame::Game_Score;
  frameCounts(harness, result, 0);
  return result;
}

GameResult Player::playLevel(int level, long gameSeed) {
  engine::Harness harness;
  enableFastClock(harness, options_.fastClock);
  // The seed becomes the starting time of the virtual clock, and is set before any loading so that
  // code reading that clock sees the same time on each run with the same seed.
  harness.clock().setNow(static_cast<std::time_t>(gameSeed));
  AppDelegate::applySearchPaths();
  AppDelegate::preloadGameResources();
  AppDelegate::loadAudioSwitches();
  if (!CheckPointScene::getLevel(level)) {
    SPROUT_LOGE(kTag, "level %d has no usable catalogue entry", level);
    return GameResult();
  }
  // createScene takes no argument, so the level number has to be in this static before the call.
  KernelGame::curr_Level = level;
  engine::Scene* scene = GameScene::createScene();
  if (!scene) {
    SPROUT_LOGE(kTag, "level %d cannot be loaded", level);
    return GameResult();
  }
  harness.runScene(scene);
  return playLoaded(harness);
}

}  // namespace bot
