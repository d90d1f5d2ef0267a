#include "tools/bot/bot_player.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/fast_cast.h"
#include "engine/core/log.h"
#include "engine/scene/armature.h"
#include "engine/scene/menu.h"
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
#include "game/scenes/swallow_layer.h"
#include "tools/bot/target_policy.h"
#include "tools/bot/touch_play.h"

namespace bot {
namespace {

const char* kTag = "bot";
constexpr double kStartupLimit = 30.0;  // seconds of virtual time for the start-up overlays
constexpr int kCatalystValue = 25;
constexpr int kTargetKindBonus = 15;
constexpr int kObstacleBonus = 6;
constexpr int kGradeWeight = 2;
constexpr int kJunctionLineValue = 20;
constexpr double kLessonLimit =
    30.0;                       // seconds of virtual time for a lesson's button to settle and go
constexpr int kLessonTaps = 3;  // taps on one lesson's button before the bot gives up on it
constexpr int kGuideTaps = 60;  // taps on a guide's panels and items in one game, at most
const char* const kLessonHandArmature = "NewAnimation";  // the hand that points at what to tap

int effectValue(int effect) {
  switch (effect) {
    case 12:
    case 22:
      return 30;
    case 3:
    case 5:
      return 45;
    case 4:
      return 60;
    default:
      return 10;
  }
}

bool wantsKind(int kind) {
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
  for (const auto& s : steps) n += isHittable(row + s[0], col + s[1]) ? 1 : 0;
  return n;
}

}  // namespace

int lineValue(KernelGame* board, int row, int col) {
  // Most swapped cells lie in no line: asked first, that alone settles them.
  if (!board->ValidationItem(row, col, false)) return 0;
  int effect = 0;
  PepperList partners;
  if (!board->classifyLine(row, col, effect, partners)) {
    // A line whose centre is another cell (the junction of a larger shape) still merges: it
    // is valued when that cell is, or at least as a plain line here.
    return kJunctionLineValue;
  }
  PepperBox* centre = KernelGame::getPepperItem(row, col);
  int value = effectValue(effect);
  int grades = centre ? centre->m_grade : 0;
  int obstacles = obstaclesAround(row, col);
  for (const auto& p : partners) {
    grades += p->m_grade;
    obstacles += obstaclesAround(p->m_row, p->m_col);
  }
  value += kGradeWeight * grades + kObstacleBonus * obstacles;
  if (centre && wantsKind(centre->kind())) value += kTargetKindBonus;
  return value;
}

namespace {

bool movable(const KernelGame* board, PepperBox* p) {
  if (!p) return false;
  if (KernelGame::getObstacleItem(p->m_row, p->m_col)) return false;  // held under an obstacle
  return p->getLocalZOrder() > board->m_guideLevel;                   // above a guide's mask
}

// Every node of the tree under `node` that is shown (hidden branches are skipped), parents first.
template <class F>
void forEachShown(engine::Node* node, const F& f) {
  if (!node || !node->isVisible()) return;
  f(node);
  for (const engine::Ptr<engine::Node>& child : node->getChildren()) forEachShown(child.get(), f);
}

// The pointing hand of a lesson, anywhere on the screen; null when none shows. A lesson is a
// layer of its own that takes every touch (a SwallowLayer child) with the hand on it.
engine::Armature* lessonHand(engine::Node* root) {
  engine::Armature* hand = nullptr;
  forEachShown(root, [&hand](engine::Node* n) {
    auto* a = engine::fastCast<engine::Armature>(n);
    if (hand || !a || a->getArmatureName() != kLessonHandArmature || !a->getParent()) return;
    for (const engine::Ptr<engine::Node>& sibling : a->getParent()->getChildren())
      if (sibling->isVisible() && engine::fastCast<SwallowLayer>(sibling.get())) hand = a;
  });
  return hand;
}

engine::Vec2 worldCentre(const engine::Node* node) {
  const engine::Rect box = node->getBoundingBox();
  const engine::Vec2 centre(box.getMidX(), box.getMidY());
  return node->getParent() ? node->getParent()->convertToWorldSpace(centre) : centre;
}

// Nothing on the way from the node up to `top` is moving: the button is where it will stay.
bool settled(const engine::Node* node, const engine::Node* top) {
  for (const engine::Node* n = node; n; n = n->getParent()) {
    if (n->getNumberOfRunningActions() > 0) return false;
    if (n == top) break;
  }
  return true;
}

// A layer that takes every touch is up somewhere (a lesson's backdrop, the drive-away's hold).
bool swallowerShown(engine::Node* root) {
  bool found = false;
  forEachShown(root, [&found](engine::Node* n) {
    found = found || engine::fastCast<SwallowLayer>(n) != nullptr;
  });
  return found;
}

}  // namespace

engine::MenuItem* lessonButton(engine::Node* root) {
  engine::Armature* hand = lessonHand(root);
  if (!hand || !hand->getParent()) return nullptr;
  const engine::Vec2 pointer = worldCentre(hand);
  engine::MenuItem* best = nullptr;
  float bestDistance = 0;
  forEachShown(hand->getParent(), [&](engine::Node* n) {
    auto* item = engine::fastCast<engine::MenuItem>(n);
    if (!item || !item->isEnabled()) return;
    auto* menu = engine::fastCast<engine::Menu>(item->getParent());
    if (!menu || !menu->isEnabled()) return;
    const float d = worldCentre(item).distance(pointer);
    if (!best || d < bestDistance) {
      best = item;
      bestDistance = d;
    }
  });
  return best;
}

const char* policyName(Policy policy) { return policy == Policy::Target ? "target" : "greedy"; }

bool parsePolicy(const std::string& name, Policy& out) {
  for (Policy p : {Policy::Greedy, Policy::Target})
    if (name == policyName(p)) {
      out = p;
      return true;
    }
  return false;
}

std::vector<Swap> Player::candidates(Policy policy) {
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
        const int ar = a->m_row, ac = a->m_col, br = b->m_row, bc = b->m_col;
        board->ChangeBoxWithBox(a, b);
        s.value = lineValue(board, br, bc) + lineValue(board, ar, ac);
        if (s.value > 0 && policy == Policy::Target) {
          const Worth w = targetWorth(board, BoardCell{br, bc}, BoardCell{ar, ac});
          s.target = w.target;
          s.value = w.line;
        }
        board->ChangeBoxWithBox(a, b);  // and back
        if (s.value > 0) out.push_back(s);
      }
    }
  }
  return out;
}

bool Player::choose(const std::vector<Swap>& refused, Swap& out) {
  std::vector<Swap> best;
  // By target first (always 0 for the greedy policy), then by line value.
  auto rank = [](const Swap& s) { return std::make_pair(s.target, s.value); };
  for (const Swap& s : candidates(options_.policy)) {
    if (std::find(refused.begin(), refused.end(), s) != refused.end()) continue;
    if (best.empty() || rank(s) > rank(best.front()))
      best.assign(1, s);
    else if (rank(s) == rank(best.front()))
      best.push_back(s);
  }
  if (best.empty()) return false;
  out = best[best.size() == 1 ? 0 : static_cast<size_t>(rng_() % best.size())];
  return true;
}

namespace {

constexpr int kHammer = 0, kWand = 1, kJar = 2, kTorch = 3;

// An obstacle the collect target still counts (stones, ice, chains: by the tens digit).
bool wantedObstacle(int row, int col) {
  ObstacleBox* o = KernelGame::getObstacleItem(row, col);
  if (!o || o->m_type < 61) return false;
  for (const CollectPair& p : KernelGame::MycollectTag)
    if (p.count > 0 && p.code >= 61 && p.code <= 99 && p.code / 10 == o->m_type / 10) return true;
  return false;
}

// A plain vegetable of `kind` free of obstacles (what the wand grows and the jar takes).
bool freeVegetableOf(int row, int col, int kind) {
  PepperBox* p = KernelGame::getPepperItem(row, col);
  return p && !p->isTools() && p->kind() == kind && !KernelGame::getObstacleItem(row, col);
}

// The first cell from the bottom left for which `fits` holds; false when there is none.
template <class Fits>
bool firstCell(Fits fits, int& row, int& col) {
  for (row = 0; row < KernelGame::Row_InMap; ++row)
    for (col = 0; col < KernelGame::Col_InMap; ++col)
      if (fits(row, col)) return true;
  return false;
}

// Of the kinds `wanted` says yes to, the one with the most free vegetables on the board (the
// lower kind among equals), with at least `least` of them; -1 when none has that many.
template <class Wanted>
int richestKind(Wanted wanted, int least) {
  int best = -1, most = least - 1;
  for (int kind = 0; kind < 6; ++kind) {
    if (!wanted(kind)) continue;
    int n = 0;
    for (int row = 0; row < KernelGame::Row_InMap; ++row)
      for (int col = 0; col < KernelGame::Col_InMap; ++col)
        n += freeVegetableOf(row, col, kind) ? 1 : 0;
    if (n > most) {
      most = n;
      best = kind;
    }
  }
  return best;
}

}  // namespace

bool Player::pickItem(int& item, int& row, int& col) {
  auto ready = [](int index) {
    engine::Sprite* icon = KernelGame::tools_Arr[index];
    return KernelGame::isToolUnlocked(index) && KernelGame::toolCount(index) > 0 && icon &&
           icon->isVisible();
  };
  // Obstacles the target counts: the hammer, else the torch (it burns an obstacle away too).
  for (int index : {kHammer, kTorch})
    if (ready(index) && firstCell(wantedObstacle, row, col)) {
      item = index;
      return true;
    }
  // Vegetables the target counts: the jar takes every free one of a kind at once.
  if (ready(kJar)) {
    const int kind = richestKind(wantsKind, kJarLeast);
    if (kind >= 0 &&
        firstCell([kind](int r, int c) { return freeVegetableOf(r, c, kind); }, row, col)) {
      item = kJar;
      return true;
    }
  }
  // Grade-6 vegetables the target counts (of one kind, or of any): the wand grows a kind.
  if (ready(kWand)) {
    const int kind = richestKind(
        [](int k) {
          for (const CollectPair& p : KernelGame::MycollectTag)
            if (p.count > 0 && (p.code == 10 * k + 6 || p.code == 60)) return true;
          return false;
        },
        1);
    if (kind >= 0 &&
        firstCell([kind](int r, int c) { return freeVegetableOf(r, c, kind); }, row, col)) {
      item = kWand;
      return true;
    }
  }
  return false;
}

bool Player::useItem(engine::Harness& harness) {
  KernelGame* board = KernelGame::MyKernelGame;
  if (!board || !KernelGame::ControlTouch || GameScene::m_tool_index != -1) return false;
  int item = -1, row = 0, col = 0;
  if (!pickItem(item, row, col)) return false;
  // The same taps as sprout-cli play's and drive's item moves.
  return touch_play::useItem(harness, item, row, col, options_.restLimit).accepted;
}

bool Player::tapLesson(engine::Harness& harness, GameResult& result) {
  engine::Scene* scene = harness.scene();
  engine::Armature* hand = lessonHand(scene);
  if (!hand) return false;
  engine::Ptr<engine::Node> lesson(hand->getParent());
  if (!lesson) return false;
  if (!lessonButton(scene)) {
    SPROUT_LOGW(kTag, "level %d: a lesson shows but has no button to tap", KernelGame::curr_Level);
    return false;
  }
  for (int tap = 0; tap < kLessonTaps; ++tap) {
    // The button slides in: wait until it stands still, then tap where it is, as a finger would.
    auto ready = [&harness, &lesson] {
      if (!lesson->getParent()) return true;  // it went by itself
      engine::MenuItem* b = lessonButton(harness.scene());
      return b && settled(b, lesson.get());
    };
    if (!harness.advanceUntil(ready, kLessonLimit)) break;
    if (!lesson->getParent()) return true;
    engine::MenuItem* button = lessonButton(harness.scene());
    if (!button) break;
    harness.tap(worldCentre(button));
    // The lesson removes itself; what the button set off may hold the board a moment longer.
    auto done = [&harness, &lesson] {
      return !lesson->getParent() && !swallowerShown(harness.scene()) && touch_play::atRest();
    };
    if (harness.advanceUntil(done, kLessonLimit)) {
      ++result.lessonsTapped;
      SPROUT_LOGI(kTag, "level %d: tapped the lesson's button", KernelGame::curr_Level);
      return true;
    }
    if (!lesson->getParent()) {  // gone, but something still holds the board: the swaps will tell
      ++result.lessonsTapped;
      return true;
    }
  }
  SPROUT_LOGW(kTag, "level %d: the lesson's button did not take the bot's taps; it stays",
              KernelGame::curr_Level);
  return false;
}

GameResult Player::playLoaded(engine::Harness& harness) {
  GameResult result;
  KernelGame* board = KernelGame::MyKernelGame;
  if (!board) return result;
  result.loaded = true;
  // The target overlay stays up for delayTime seconds; touches come back when it has gone.
  harness.advance(KernelGame::delayTime);
  if (!harness.advanceUntil(touch_play::atRest, kStartupLimit))
    SPROUT_LOGW(kTag, "level %d: touches still locked after the start", KernelGame::curr_Level);

  int movesAtWin = -1;
  auto restOrWin = [&movesAtWin] {
    const KernelGame* k = KernelGame::MyKernelGame;
    if (k && movesAtWin < 0 && k->isLevelWon()) movesAtWin = KernelGame::Game_Moves;
    return touch_play::atRest();
  };
  // The wait for rest after a move (a swap, an item, a guide's tap): false when it ran out. A
  // board that was still starting merges near its end cascades without end: the game is
  // endless, and it ends here.
  const double endlessWindow = std::min(kEndlessWindow, options_.restLimit / 2);
  auto waitForRest = [&](const char* after) {
    const KernelGame* watched = KernelGame::MyKernelGame;
    int merges = watched ? watched->m_mergesStarted : 0;
    double lastMerge = harness.time();
    const bool rested = harness.advanceUntil(
        [&] {
          const KernelGame* k = KernelGame::MyKernelGame;
          if (k && k->m_mergesStarted != merges) {
            merges = k->m_mergesStarted;
            lastMerge = harness.time();
          }
          return restOrWin();
        },
        options_.restLimit);
    if (!rested) {
      result.endless = harness.time() - lastMerge <= endlessWindow;
      SPROUT_LOGW(kTag, "level %d: no rest %.0f s after %s%s", KernelGame::curr_Level,
                  options_.restLimit, after,
                  result.endless ? ": the board cascades without end (an endless game)" : "");
    }
    return rested;
  };
  std::vector<Swap> refused;
  int guideTaps = 0;
  int itemTries = 0;
  bool itemRefused = false;
  bool lessonRefused =
      false;  // a lesson's button did not take the taps: the swaps go on and are refused
  bool overlayStays =
      false;  // a layer took every touch for restLimit: the swaps go on and are refused
  while (result.movesPlayed < options_.maxMoves && result.swapsRefused < options_.maxAttempts) {
    board = KernelGame::MyKernelGame;
    if (!board || board->phase() != KernelGame::LevelPhase::Playing) break;
    if (!KernelGame::ControlTouch && !waitForRest("the last move")) break;
    if (board->phase() != KernelGame::LevelPhase::Playing) break;
    // A newcomer guide waits for its panels, its tip board or its item to be tapped, as a
    // player does; after the taps it shows the one move it lets through.
    if (guideTaps < kGuideTaps && touch_play::tapThroughGuide(harness, true, kGuideTaps - guideTaps,
                                                              options_.restLimit) > 0) {
      ++guideTaps;
      continue;
    }
    if (!lessonRefused && result.lessonsTapped < options_.maxAttempts &&
        lessonHand(harness.scene())) {
      // A lesson over the board takes every touch until its button is tapped.
      lessonRefused = !tapLesson(harness, result);
      continue;
    }
    if (!overlayStays && swallowerShown(harness.scene())) {
      // Touches are allowed but a layer over the board takes them all (the stunned thief's
      // moment, the drive-away's gem): a player waits for it to go before the next swap.
      auto gone = [&harness, &restOrWin] {
        restOrWin();  // notes a win decided meanwhile
        const KernelGame* k = KernelGame::MyKernelGame;
        return !k || k->phase() != KernelGame::LevelPhase::Playing ||
               !swallowerShown(harness.scene());
      };
      if (!harness.advanceUntil(gone, options_.restLimit)) {
        SPROUT_LOGW(kTag, "level %d: a layer over the board still takes every touch after %.0f s",
                    KernelGame::curr_Level, options_.restLimit);
        overlayStays = true;
      }
      continue;
    }
    if (options_.items && !itemRefused && itemTries < options_.maxAttempts) {
      ++itemTries;
      if (useItem(harness)) {
        ++result.itemsUsed;
        continue;
      }
      // Not taken (or none applies): no more items until a swap has gone ahead.
      itemRefused = true;
    }
    Swap s;
    if (!choose(refused, s)) {  // nothing left to try: stuck
      SPROUT_LOGI(kTag,
                  "level %d: stuck after %d swaps: no swap left that makes a line (%zu refused)",
                  KernelGame::curr_Level, result.movesPlayed, refused.size());
      break;
    }
    const int before = board->m_swapsAccepted;
    touch_play::dragCell(harness, s.row, s.col, s.direction);
    if (!waitForRest("a swap")) break;
    board = KernelGame::MyKernelGame;
    if (board && board->m_swapsAccepted > before) {
      ++result.movesPlayed;
      refused.clear();
      itemRefused = false;
    } else {
      ++result.swapsRefused;
      refused.push_back(s);
      SPROUT_LOGD(kTag, "level %d: swap (%d, %d) %c refused (touch %d, item %d, rest %d)",
                  KernelGame::curr_Level, s.row, s.col, s.direction,
                  KernelGame::ControlTouch ? 1 : 0, GameScene::m_tool_index,
                  touch_play::atRest() ? 1 : 0);
      if (PepperBox* p = KernelGame::getPepperItem(s.row, s.col)) {
        const engine::Vec2 at = p->getPosition(), want = KernelGame::getPoint(s.row, s.col);
        SPROUT_LOGD(
            kTag, "  piece %d at (%.1f, %.1f), cell centre (%.1f, %.1f), z %d guide %d scale %.2f",
            p->m_code, at.x, at.y, want.x, want.y, p->getLocalZOrder(), board->m_guideLevel,
            p->getScale());
      }
    }
  }
  board = KernelGame::MyKernelGame;
  if (board && board->isLevelWon()) {
    // The rest after the winning swap waits for the celebration; make sure of it.
    harness.advanceUntil(restOrWin, options_.restLimit);
    result.won = true;
    result.stars = KernelGame::GetStarNumber;
    result.movesLeft = std::max(0, movesAtWin);
  } else if (!result.endless && (!board || board->phase() != KernelGame::LevelPhase::OutOfMoves)) {
    result.stuck = true;
  }
  result.score = KernelGame::Game_Score;
  result.framesStepped = harness.frameStats().stepped;
  result.framesSkipped = harness.frameStats().skipped;
  return result;
}

GameResult Player::playLevel(int level, long gameSeed) {
  engine::Harness harness;
  harness.setFastClock(options_.fastClock);
  harness.clock().setNow(static_cast<std::time_t>(gameSeed));
  AppDelegate::applySearchPaths();
  AppDelegate::preloadGameResources();
  AppDelegate::loadAudioSwitches();
  if (!CheckPointScene::getLevel(level)) {
    SPROUT_LOGE(kTag, "level %d has no usable catalogue entry", level);
    return GameResult();
  }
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
