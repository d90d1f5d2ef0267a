#pragma once
// The level-tuning bot: plays a level headless through the game scene's own touch handlers.
//
// Two policies choose the swaps. "greedy" (the default, the one the committed level report's
// figures come from) weighs each swap by the lines it makes at once, as below. "target" plays
// for the level's target: tools/bot/target_policy.h weighs each swap first by what it does for
// the target (wanted kinds and grades, obstacles the target counts, the next shape, the
// thief's row), one cascade ahead, and then by the same line value; everything else (lessons,
// waits, items, refusals, the bounds) is the same for both.
//
// The greedy policy (greedy on the immediate result, seeded tie-break):
//   1. On the board at rest, list every legal swap: two neighbouring vegetables that the
//      touch rules let move (no obstacle on either cell, both above a guide's mask, a
//      catalyst swap only where the potion may go).
//   2. Score each without playing it: swap the two pieces in the board arrays, ask the
//      matching rules for each swapped cell's line shape (KernelGame::classifyLine), swap
//      back. A line is worth its effect (plain 10, row or column 30, T or L 45, five 60),
//      plus 2 per grade of the pieces it merges (higher grades grow towards bombs), plus 15
//      when it merges a kind the collect target still wants and 6 per obstacle next to or
//      under it. A catalyst swap is worth 25. Swaps that make no line are not candidates.
//   3. Pick the best; ties are broken by the bot's own generator (seeded from --seed; the
//      game's lrand48 is seeded separately, per game, through the clock).
//   4. Play it as a finger drag and wait for rest. A swap the board refuses (a guide step
//      that wants another one) is struck from the list until the next swap goes ahead; when
//      every candidate is refused, or none exists, the game is "stuck". Rest also means that
//      no layer taking every touch is shown (a SwallowLayer: the stunned thief's moment, the
//      drive-away's gem): touches may be allowed while one is up, and a player waits for it
//      to go before the next swap. One still up after restLimit is no longer waited for.
//   Guides: before each swap, when a newcomer guide waits for the player (a panel's continue
//   button, the thief's introduction, a tip board's play button, an item tip's item and then
//   the cell its hands point at), the bot taps it through the harness as a finger would and
//   waits for rest (touch_play::tapThroughGuide), at most kGuideTaps rounds a game. A guide
//   step lets only its own move through: the other swaps are refused and struck off.
//   Lessons: before each swap, when a lesson shows over the board (a pointing hand, the
//   "NewAnimation" armature, anywhere in the running scene, on a layer of its own whose
//   backdrop takes every touch), the bot does what the lesson asks: it takes the enabled
//   menu item on the hand's layer nearest the hand (the lesson's one button: in level 19's
//   thief lesson the drive-away button's copy, which drives the thief away free that once),
//   waits until the button has stopped sliding in, taps its centre through the harness as a
//   finger would, and waits until the lesson has gone and no layer that takes every touch is
//   left (the drive-away's gem holds the board a moment). The button's callback is never
//   called directly. A lesson without a button, or whose button does not take three taps,
//   is left alone for the rest of the game; the swaps then go on, are refused, and the game
//   ends stuck.
//   With items on, before each swap the first of these that applies is used (an item applies
//   when it is unlocked, in stock and its icon shows; it is tapped on the bar, then on the
//   cell, as a finger would), and the next swap waits for the board to rest again:
//     a. the collect target still counts obstacles: the hammer, else the torch, on the first
//        such obstacle from the bottom left;
//     b. it counts vegetables of some kinds: the glass jar on the kind of those with the most
//        free vegetables on the board (at least kJarLeast of them), its first from the bottom
//        left;
//     c. it counts grade-6 vegetables (of a kind, or of any): the magic wand on the kind with
//        the most free vegetables.
//   Items are used as soon as a rule applies, like a player spending what they have; when
//   none applies or the board does not take the use (the stock stays), no item is tried
//   again until a swap has gone ahead.
// Every loop ends: at most maxMoves swaps and maxAttempts refused tries per game, and each
// wait for rest is bounded in virtual time. A wait after a move that runs out while the board is
// still starting merges (in its last kEndlessWindow seconds) ends the game as "endless": the
// board cascades without end. One that runs out on a quiet board ends it stuck.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace engine {
class Harness;
class MenuItem;
class Node;
}  // namespace engine

namespace bot {

// A glass jar is worth using on a kind only with at least this many of it on the board.
constexpr int kJarLeast = 5;
// A wait for rest that runs out with a merge started in its last this many seconds (at most
// half the wait) is a cascade without end.
constexpr double kEndlessWindow = 10.0;

enum class Policy { Greedy, Target };
// "greedy" or "target", as sprout-cli bot --policy names them.
const char* policyName(Policy policy);
// The policy of a name; false for a name that is neither.
bool parsePolicy(const std::string& name, Policy& out);

struct Options {
  Policy policy = Policy::Greedy;
  bool items = false;
  bool fastClock = true;
  int maxMoves = 400;
  int maxAttempts = 200;
  double restLimit = 300.0;  // seconds of virtual time per wait
};

struct GameResult {
  bool loaded = false;  // false: the level could not be started (logged)
  bool won = false;
  bool stuck = false;  // ended neither won nor out of moves (nor endless)
  // The board never came to rest after a move: it was still starting merges at the end of the
  // restLimit wait (a refill that keeps making lines faster than merges take them away).
  bool endless = false;
  int score = 0;
  int stars = 0;      // 0 unless won
  int movesLeft = 0;  // when the win was decided
  int movesPlayed = 0;
  int itemsUsed = 0;
  int swapsRefused = 0;             // swaps the board did not take (at most maxAttempts)
  int lessonsTapped = 0;            // lessons whose button the bot tapped and that went away
  unsigned long framesStepped = 0;  // frames run in full by the harness
  unsigned long framesSkipped = 0;  // frames the fast clock skipped
};

// One candidate swap: drag the piece at (row, col) in direction (w, a, s, d).
struct Swap {
  int row = 0;
  int col = 0;
  char direction = 'd';
  int target = 0;  // what it does for the target (the target policy; 0 for greedy)
  int value = 0;   // its line value (the target policy: with the cascade it leads to)
  bool operator==(const Swap& o) const {
    return row == o.row && col == o.col && direction == o.direction;
  }
};

class Player {
 public:
  explicit Player(std::uint64_t seed, Options options = Options())
      : rng_(seed), options_(options) {}

  // Every legal swap on the live board that makes a line, with its worth under `policy`.
  static std::vector<Swap> candidates(Policy policy = Policy::Greedy);
  // The best candidate of the player's policy not in `refused` (by target, then line value;
  // random among equals); false when there is none.
  bool choose(const std::vector<Swap>& refused, Swap& out);

  // Plays the level already loaded in the harness (KernelGame::MyKernelGame) to its end.
  GameResult playLoaded(engine::Harness& harness);
  // Starts level `level` in a harness of its own, the game seeded by gameSeed, and plays it.
  // The caller has pointed the settings store somewhere.
  GameResult playLevel(int level, long gameSeed);

  const Options& options() const { return options_; }

  // The item rule above on the live board: which item (0 hammer, 1 magic wand, 2 glass jar,
  // 3 torch) on which cell; false when none applies.
  static bool pickItem(int& item, int& row, int& col);

 private:
  bool useItem(engine::Harness& harness);
  // Taps the button of the lesson showing over the board; true when the lesson went away.
  bool tapLesson(engine::Harness& harness, GameResult& result);
  std::mt19937_64 rng_;
  Options options_;
};

// The button a lesson showing under `root` wants tapped (the enabled menu item on the pointing
// hand's layer nearest the hand); null when no lesson shows.
engine::MenuItem* lessonButton(engine::Node* root);

}  // namespace bot
