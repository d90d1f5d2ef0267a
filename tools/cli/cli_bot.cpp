// sprout-cli bot: a bot plays levels headless through the game's own touch handlers, for
// tuning the levels' difficulty.
//
//   sprout-cli bot --level N [--policy P] [--games K] [--seed S] [--items] [--jobs J] [--data DIR]
//                  [--store FILE]
//   sprout-cli bot --all [--policy P] [--games K] [--seed S] [--items] [--jobs J] [--csv FILE]
//                  [--md FILE]
//
// The policies are those of tools/bot/bot_player.h: "greedy" (the default) scores every legal
// swap on the board at rest by the line shapes it makes (effect, grades merged, wanted kinds
// and obstacles next to it) without playing it; "target" (tools/bot/target_policy.h) scores it
// first by what it does for the level's target, one cascade ahead, then by the same line value.
// The best is played as a finger drag, ties broken by the bot's own generator seeded from
// --seed. A lesson over the board (a hand pointing at a button, as level 19's thief lesson)
// gets its button tapped, and a layer that takes every touch for a moment (the stunned thief)
// is waited out. A newcomer guide is tapped through as a player would (its continue buttons,
// the thief's introduction, a tip board's play button, an item tip's item and cell). With
// --items it also spends its items on what the target counts: hammer or torch on wanted
// obstacles, the glass jar on a wanted kind, the magic wand for grade-6 targets. Game g of
// level N is seeded from S, N and g (the game's lrand48 through the clock, and the bot's own
// generator), whatever the policy, so both policies meet the same starting boards and the same
// command prints the same figures. Each game runs in a child process of its own: a game that
// crashes is counted as "crashed" against its level and the run goes on.
//
// --level prints one JSON object: games, wins, win rate, stuck games (neither won nor out of
// moves: every swap refused, by a guide or by a layer that does not go), the mean and
// quartiles of score, of stars and of moves left (both over wins), the wins with one, two and
// three stars, and the moves played and items used per game. --all plays levels 1..120 and
// writes the table as CSV and as a Markdown summary (defaults assets/levels/report.csv and
// report.md; the summary also gives each block of ten levels' mean win rate). Without --policy
// it plays every game with both policies: the figures are greedy's (the committed report stays
// comparable with earlier ones), and the target policy's win rates (and a few more of its
// figures in the CSV) stand beside them, with the blocks' differences and the levels where the
// two differ most; with --policy only that policy plays. A progress bar goes to stderr for runs
// of 20 games or more. Every game starts from the same progress, in a settings store of its own
// that is thrown away after it: the progress in --store FILE (read, never written), or none,
// with the level being played unlocked, as for a player who has just reached it. --jobs J plays
// J games at once; the figures do not depend on it.
//
// An "endless" game is one whose board never came to rest after a move: it was still making
// lines when the wait ran out (a refill that lines up faster than merges take lines away, as a
// large board with few kinds does). Such games are counted apart from stuck ones (JSON
// "endless", a column of the report), and the command exits 1 when any level had one, after
// printing or writing its figures: a designer's script stops at that level.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/board/check_point_scene.h"
#include "tools/bot/bot_player.h"
#include "game/progress/settings_keys.h"
#include "tools/cli/cli.h"
#include "tools/cli/temp_folder.h"

namespace {

constexpr int kProgressFrom = 20;           // games in a run from which the progress bar shows
constexpr unsigned kGameWallSeconds = 300;  // wall-clock seconds one game may take at most
constexpr size_t kMostDifferent = 10;       // levels listed where the two policies differ most

class Progress {
 public:
  explicit Progress(int total) : total_(total), shown_(total >= kProgressFrom) {}
  void tick(const std::string& label) {
    ++done_;
    if (!shown_) return;
    const int width = 40;
    const int filled = total_ ? done_ * width / total_ : width;
    std::fprintf(stderr, "\r[%s%s] %d/%d %s   ",
                 std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(width - filled), '.').c_str(), done_, total_,
                 label.c_str());
    if (done_ == total_) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  int total_;
  int done_ = 0;
  bool shown_;
};

struct LevelStats {
  int level = 0;
  int games = 0;
  int wins = 0;
  int stuck = 0;
  int endless = 0;  // the board cascaded without end after a move (no rest in restLimit)
  int failed = 0;   // could not be started
  int crashed = 0;  // the game's process died (a fault in the game: see its log)
  double scoreMean = 0, scoreQ1 = 0, scoreMedian = 0, scoreQ3 = 0;
  double starsMean = 0;  // over wins
  double starsQ1 = 0, starsMedian = 0, starsQ3 = 0;
  int starWins[3] = {0, 0, 0};  // wins with one, two and three stars
  double movesLeftMean = 0;     // over wins
  double movesLeftQ1 = 0, movesLeftMedian = 0, movesLeftQ3 = 0;
  double movesPlayedMean = 0;
  double itemsUsedMean = 0;
  double winRate() const { return games ? double(wins) / games : 0; }
};

// Quartile by linear interpolation between the order statistics.
double quantile(std::vector<int> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * (v.size() - 1);
  const size_t lo = static_cast<size_t>(at);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - lo);
}

double mean(const std::vector<int>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / v.size();
}

std::uint64_t botSeed(int seed, int level, int game) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) << 20) ^
         (0x9E3779B97F4A7C15ull * level) ^ (0xC2B2AE3D27D4EB4Full * (game + 1));
}
long gameSeed(int seed, int level, int game) {
  return 1700000000L + static_cast<long>(seed % 100000) * 1000003L + level * 1009L + game;
}

static_assert(std::is_trivially_copyable<bot::GameResult>::value, "a game's result crosses a pipe");

// Plays one game in a child process, so that a fault of the game in one game (a crash, a
// stack overflow) is counted against its level and the run goes on. False when the child
// died or said nothing.
// The progress every game starts from, and the folder the games' own stores go in.
struct StartProgress {
  engine::ValueMap keys;
  std::string dir;
};

// A fresh store at `path` holding the start progress, with `level` unlocked.
bool openGameStore(const StartProgress& start, const std::string& path, int level) {
  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  if (!store.open(path)) return false;
  for (const auto& [key, value] : start.keys) {
    switch (value.type()) {
      case engine::Value::Type::Bool:
        store.setBoolForKey(key, value.asBool());
        break;
      case engine::Value::Type::Int:
        store.setIntegerForKey(key, value.asInt());
        break;
      case engine::Value::Type::Float:
        store.setFloatForKey(key, value.asFloat());
        break;
      default:
        store.setStringForKey(key, value.asString());
        break;
    }
  }
  if (settings::read(settings::kMaxLevel) < level) settings::write(settings::kMaxLevel, level);
  return true;
}

void removeStoreFiles(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

// One game to play: level, game index, the policy playing it, and what came of it.
struct Task {
  int level = 0;
  int game = 0;
  bot::Policy policy = bot::Policy::Greedy;
  bool finished = false;  // false: the game's process died or said nothing
  bot::GameResult result;
};

// Starts one game in a child process, so that a fault of the game in one game (a crash, a
// stack overflow) is counted against its level and the run goes on. The child writes its
// result into the pipe whose read end is returned in *readEnd; -1 when it could not start.
pid_t startGame(const Task& t, int seed, const bot::Options& options, const StartProgress& start,
                int* readEnd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t parent = getpid();
  cli::StopSignalsHeld held;  // until the child is watched
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    cli::forgetTempFoldersInChild(parent);
    close(fds[0]);
    // A game that hangs (it never should: every wait is bounded) is ended by the clock and
    // counted as crashed, so a run always ends.
    alarm(kGameWallSeconds);
    bot::GameResult r;
    const std::string path = start.dir + "/game-" + std::to_string(getpid()) + ".db";
    if (openGameStore(start, path, t.level)) {
      bot::Options played = options;
      played.policy = t.policy;
      bot::Player player(botSeed(seed, t.level, t.game), played);
      r = player.playLevel(t.level, gameSeed(seed, t.level, t.game));
      engine::SettingsStore::getInstance().close();
    }
    removeStoreFiles(path);
    const ssize_t written = write(fds[1], &r, sizeof r);
    close(fds[1]);
    _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
  }
  close(fds[1]);
  cli::watchChild(pid);
  *readEnd = fds[0];
  return pid;
}

// Plays every task, `jobs` games at a time (each game is seeded on its own, so the order in
// which they finish changes nothing).
void playAll(std::vector<Task>& tasks, int jobs, int seed, const bot::Options& options,
             const StartProgress& start, Progress& progress) {
  struct Running {
    pid_t pid;
    int readEnd;
    size_t task;
  };
  std::vector<Running> running;
  size_t next = 0;
  while (next < tasks.size() || !running.empty()) {
    while (next < tasks.size() && static_cast<int>(running.size()) < jobs) {
      if (!CheckPointScene::getLevel(tasks[next].level)) {
        // No usable catalogue entry (the catalogue said so once): not started, as the game
        // itself would find, without a process for it.
        tasks[next].finished = true;
        progress.tick("level " + std::to_string(tasks[next].level));
        ++next;
        continue;
      }
      int readEnd = -1;
      const pid_t pid = startGame(tasks[next], seed, options, start, &readEnd);
      if (pid < 0) {
        // Counted as a game that died: it never said how it went.
        std::fprintf(stderr, "sprout-cli: bot: cannot start a game of level %d: %s\n",
                     tasks[next].level, std::strerror(errno));
        progress.tick("level " + std::to_string(tasks[next].level));
      } else {
        running.push_back({pid, readEnd, next});
      }
      ++next;
    }
    if (running.empty()) continue;
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    if (done < 0) {
      if (errno == EINTR) continue;
      break;  // no children left to wait for (should not happen)
    }
    cli::unwatchChild(done);
    auto it = std::find_if(running.begin(), running.end(),
                           [done](const Running& r) { return r.pid == done; });
    if (it == running.end()) continue;
    Task& t = tasks[it->task];
    // The result is far smaller than a pipe's buffer: it is all there once the child is gone.
    size_t got = 0;
    char* at = reinterpret_cast<char*>(&t.result);
    while (got < sizeof t.result) {
      const ssize_t n = read(it->readEnd, at + got, sizeof t.result - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    close(it->readEnd);
    t.finished = got == sizeof t.result && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!t.finished)
      std::fprintf(stderr, "\nsprout-cli: bot: game %d of level %d %s\n", t.game + 1, t.level,
                   WIFSIGNALED(status)
                       ? (std::string("died of signal ") + strsignal(WTERMSIG(status))).c_str()
                       : "ended without a result");
    progress.tick("level " + std::to_string(t.level));
    running.erase(it);
  }
}

// Reads the catalogue and the game's atlases and armatures once, before the games fork, so
// that each game starts from warm caches as a game in the app does.
void warmCaches() {
  engine::Harness harness;
  AppDelegate::applySearchPaths();
  AppDelegate::preloadGameResources();
  CheckPointScene::getLevels();
}

// A level's figures from the finished tasks of one policy.
LevelStats summarise(int level, bot::Policy policy, const std::vector<Task>& tasks) {
  LevelStats st;
  st.level = level;
  std::vector<int> scores, stars, movesLeft, played, itemsUsed;
  for (const Task& t : tasks) {
    if (t.level != level || t.policy != policy) continue;
    const bot::GameResult& r = t.result;
    if (!t.finished) {
      ++st.crashed;
      continue;
    }
    if (!r.loaded) {
      ++st.failed;
      continue;
    }
    ++st.games;
    scores.push_back(r.score);
    played.push_back(r.movesPlayed);
    itemsUsed.push_back(r.itemsUsed);
    if (r.won) {
      ++st.wins;
      stars.push_back(r.stars);
      if (r.stars >= 1 && r.stars <= 3) ++st.starWins[r.stars - 1];
      movesLeft.push_back(r.movesLeft);
    }
    if (r.stuck) ++st.stuck;
    if (r.endless) ++st.endless;
  }
  st.scoreMean = mean(scores);
  st.scoreQ1 = quantile(scores, 0.25);
  st.scoreMedian = quantile(scores, 0.5);
  st.scoreQ3 = quantile(scores, 0.75);
  st.starsMean = mean(stars);
  st.starsQ1 = quantile(stars, 0.25);
  st.starsMedian = quantile(stars, 0.5);
  st.starsQ3 = quantile(stars, 0.75);
  st.movesLeftMean = mean(movesLeft);
  st.movesLeftQ1 = quantile(movesLeft, 0.25);
  st.movesLeftMedian = quantile(movesLeft, 0.5);
  st.movesLeftQ3 = quantile(movesLeft, 0.75);
  st.movesPlayedMean = mean(played);
  st.itemsUsedMean = mean(itemsUsed);
  return st;
}

std::string fixed(double v, int digits = 1) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string jsonLine(const LevelStats& s, int seed, bool items, bot::Policy policy) {
  std::ostringstream o;
  o << "{\"level\":" << s.level << ",\"games\":" << s.games << ",\"seed\":" << seed
    << ",\"items\":" << (items ? "true" : "false") << ",\"policy\":\"" << bot::policyName(policy)
    << "\",\"wins\":" << s.wins << ",\"win_rate\":" << fixed(s.winRate(), 3)
    << ",\"stuck\":" << s.stuck << ",\"endless\":" << s.endless << ",\"crashed\":" << s.crashed
    << ",\"not_started\":" << s.failed << ",\"score\":{\"mean\":" << fixed(s.scoreMean)
    << ",\"q1\":" << fixed(s.scoreQ1) << ",\"median\":" << fixed(s.scoreMedian)
    << ",\"q3\":" << fixed(s.scoreQ3) << "},\"stars_mean\":" << fixed(s.starsMean, 2)
    << ",\"stars\":{\"mean\":" << fixed(s.starsMean, 2) << ",\"q1\":" << fixed(s.starsQ1, 2)
    << ",\"median\":" << fixed(s.starsMedian, 2) << ",\"q3\":" << fixed(s.starsQ3, 2)
    << "},\"star_wins\":[" << s.starWins[0] << ',' << s.starWins[1] << ',' << s.starWins[2]
    << "],\"moves_left\":{\"mean\":" << fixed(s.movesLeftMean) << ",\"q1\":" << fixed(s.movesLeftQ1)
    << ",\"median\":" << fixed(s.movesLeftMedian) << ",\"q3\":" << fixed(s.movesLeftQ3)
    << "},\"moves_played_mean\":" << fixed(s.movesPlayedMean)
    << ",\"items_used_mean\":" << fixed(s.itemsUsedMean, 2) << "}";
  return o.str();
}

const char* kCsvHeader =
    "level,games,wins,win_rate,stuck,endless,crashed,not_started,score_mean,score_q1,score_median,"
    "score_q3,"
    "stars_mean,"
    "moves_left_mean,moves_left_median,moves_played_mean,wins_1_star,wins_2_stars,wins_3_stars,"
    "items_used_mean";

std::string csvRow(const LevelStats& s) {
  std::ostringstream o;
  o << s.level << ',' << s.games << ',' << s.wins << ',' << fixed(s.winRate(), 3) << ',' << s.stuck
    << ',' << s.endless << ',' << s.crashed << ',' << s.failed << ',' << fixed(s.scoreMean) << ','
    << fixed(s.scoreQ1) << ',' << fixed(s.scoreMedian) << ',' << fixed(s.scoreQ3) << ','
    << fixed(s.starsMean, 2) << ',' << fixed(s.movesLeftMean) << ',' << fixed(s.movesLeftMedian)
    << ',' << fixed(s.movesPlayedMean) << ',' << s.starWins[0] << ',' << s.starWins[1] << ','
    << s.starWins[2] << ',' << fixed(s.itemsUsedMean, 2);
  return o.str();
}

// The second policy's columns, after the first policy's (named after the policy).
std::string csvSideHeader(bot::Policy policy) {
  const std::string p = bot::policyName(policy);
  return "," + p + "_wins," + p + "_win_rate," + p + "_stuck," + p + "_endless," + p + "_crashed," +
         p + "_stars_mean," + p + "_moves_left_mean," + p + "_moves_played_mean";
}

std::string csvSide(const LevelStats& s) {
  std::ostringstream o;
  o << ',' << s.wins << ',' << fixed(s.winRate(), 3) << ',' << s.stuck << ',' << s.endless << ','
    << s.crashed << ',' << fixed(s.starsMean, 2) << ',' << fixed(s.movesLeftMean) << ','
    << fixed(s.movesPlayedMean);
  return o.str();
}

// Percentage points, signed: "+15", "-5", "0".
std::string points(double difference) {
  const long rounded = std::lround(100 * difference);
  return (rounded > 0 ? "+" : "") + std::to_string(rounded);
}

// The report of one policy's games (`all`), with a second policy's win rates beside it when
// `side` is not empty (one entry per level of `all`, in the same order).
std::string markdown(const std::vector<LevelStats>& all, bot::Policy policy,
                     const std::vector<LevelStats>& side, bot::Policy sidePolicy, int games,
                     int seed, bool items) {
  const bool both = !side.empty();
  const std::string name = bot::policyName(policy);
  const std::string sideName = bot::policyName(sidePolicy);
  std::ostringstream o;
  o << "# Level difficulty report\n\n"
    << "Written by `sprout-cli bot --all"
    << (both ? "" : std::string(" --policy ") + bot::policyName(policy)) << " --games " << games
    << " --seed " << seed << (items ? " --items" : "") << "`: ";
  if (both)
    o << "each level was played " << games
      << " times by each of the bot's two policies (tools/bot/bot_player.h), from the same "
         "starting boards: `"
      << name << "`, a careless player who takes the biggest line in sight, and `" << sideName
      << "`, a purposeful one who plays for the level's target. The figures are " << name
      << "'s, except in the columns named " << sideName
      << "; the two win rates give the range between a careless and a purposeful player. ";
  else
    o << "the bot's " << name << " policy (tools/bot/bot_player.h) played each level " << games
      << " times. ";
  o << "Win rate is the share of games won; moves left are counted when the win was decided, "
       "over the games won; a stuck game ended neither won nor out of moves; an endless game's "
       "board never came to rest after a move (it still made lines after 300 s).\n\n";
  auto tally = [](const std::vector<LevelStats>& table, int& never, int& stuck, int& crashed,
                  int& endless) {
    never = stuck = crashed = endless = 0;
    for (const LevelStats& s : table) {
      if (s.wins == 0) ++never;
      if (s.stuck > 0) ++stuck;
      if (s.crashed > 0) ++crashed;
      if (s.endless > 0) ++endless;
    }
  };
  int unwinnable = 0, stuckLevels = 0, crashLevels = 0, endlessLevels = 0;
  tally(all, unwinnable, stuckLevels, crashLevels, endlessLevels);
  o << "Levels never won: " << unwinnable << ". Levels with stuck games: " << stuckLevels
    << ". Levels with crashed games (a fault in the game, each game runs in a process of its own): "
    << crashLevels
    << ". Levels with endless games (the refill makes lines without end): " << endlessLevels << ".";
  if (both) {
    tally(side, unwinnable, stuckLevels, crashLevels, endlessLevels);
    o << " With the " << sideName << " policy: " << unwinnable << ", " << stuckLevels << ", "
      << crashLevels << " and " << endlessLevels << ".";
  }
  o << "\n\n";
  // The curve at a glance: each block of ten levels, its mean and its hardest level.
  o << "## By ten levels\n\n| levels | mean win rate |"
    << (both ? " " + sideName + " | difference |" : "")
    << " hardest | easiest | wins with 1 / 2 / 3 stars |\n"
    << "|---|---:|" << (both ? "---:|---:|" : "") << "---|---|---|\n";
  double sumAll = 0, sumSide = 0;
  for (size_t from = 0; from < all.size(); from += 10) {
    const size_t to = std::min(all.size(), from + 10);
    double sum = 0, sideSum = 0;
    int stars[3] = {0, 0, 0};
    const LevelStats* hardest = &all[from];
    const LevelStats* easiest = &all[from];
    for (size_t i = from; i < to; ++i) {
      sum += all[i].winRate();
      if (both) sideSum += side[i].winRate();
      for (int k = 0; k < 3; ++k) stars[k] += all[i].starWins[k];
      if (all[i].winRate() < hardest->winRate()) hardest = &all[i];
      if (all[i].winRate() > easiest->winRate()) easiest = &all[i];
    }
    sumAll += sum;
    sumSide += sideSum;
    const double meanRate = sum / static_cast<double>(to - from);
    const double sideRate = sideSum / static_cast<double>(to - from);
    o << "| " << all[from].level << "–" << all[to - 1].level << " | " << fixed(100 * meanRate, 0)
      << "% " << std::string(static_cast<size_t>(meanRate * 20 + 0.5), '#') << " | ";
    if (both)
      o << fixed(100 * sideRate, 0) << "% "
        << std::string(static_cast<size_t>(sideRate * 20 + 0.5), '#') << " | "
        << points(sideRate - meanRate) << " | ";
    o << hardest->level << " (" << fixed(100 * hardest->winRate(), 0) << "%) | " << easiest->level
      << " (" << fixed(100 * easiest->winRate(), 0) << "%) | " << stars[0] << " / " << stars[1]
      << " / " << stars[2] << " |\n";
  }
  if (both && !all.empty()) {
    const double n = static_cast<double>(all.size());
    o << "\nOver all " << all.size() << " levels: " << fixed(100 * sumAll / n, 1) << "% with "
      << name << ", " << fixed(100 * sumSide / n, 1) << "% with " << sideName << " ("
      << points(sumSide / n - sumAll / n) << " points).\n";
    // The levels where the two players fare most differently, either way; equal differences
    // (in the points shown) in level order.
    std::vector<size_t> order(all.size());
    std::iota(order.begin(), order.end(), size_t{0});
    auto gap = [&](size_t i) { return side[i].winRate() - all[i].winRate(); };
    auto shown = [&](size_t i) { return std::labs(std::lround(100 * gap(i))); };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return shown(x) > shown(y); });
    o << "\n## Where the policies differ most\n\n| level | " << name << " | " << sideName
      << " | difference |\n|---:|---:|---:|---:|\n";
    for (size_t k = 0; k < std::min<size_t>(kMostDifferent, order.size()); ++k) {
      const size_t i = order[k];
      if (std::lround(100 * gap(i)) == 0) break;
      o << "| " << all[i].level << " | " << fixed(100 * all[i].winRate(), 0) << "% | "
        << fixed(100 * side[i].winRate(), 0) << "% | " << points(gap(i)) << " |\n";
    }
  }
  o << "\n## Every level\n\n";
  o << "| level | win rate |" << (both ? " " + sideName + " |" : "")
    << " stuck | endless | crashed | score median (q1–q3) | stars | wins with 1 / 2 / 3 "
       "stars | moves left | moves played |\n"
    << "|---:|---:|" << (both ? "---:|" : "") << "---:|---:|---:|---|---:|---|---:|---:|\n";
  for (size_t i = 0; i < all.size(); ++i) {
    const LevelStats& s = all[i];
    o << "| " << s.level << " | " << fixed(100 * s.winRate(), 0) << "% | ";
    if (both) o << fixed(100 * side[i].winRate(), 0) << "% | ";
    o << s.stuck << " | " << s.endless << " | " << s.crashed << " | " << fixed(s.scoreMedian, 0)
      << " (" << fixed(s.scoreQ1, 0) << "–" << fixed(s.scoreQ3, 0) << ") | "
      << fixed(s.starsMean, 2) << " | " << s.starWins[0] << " / " << s.starWins[1] << " / "
      << s.starWins[2] << " | " << fixed(s.movesLeftMean) << " | " << fixed(s.movesPlayedMean)
      << " |\n";
  }
  return o.str();
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

SPROUT_CLI_COMMAND(
    runBot, "bot",
    "bot (--level N | --all [--csv FILE] [--md FILE]) [--policy greedy|target] [--games K] "
    "[--seed S] [--items] [--jobs J] [--data DIR] [--store FILE]   the level bot plays levels; "
    "win rate, score, stars, moves left") {
  std::string levelText, gamesText, seedText, dataDir, storeFile, csvPath, mdPath, policyText,
      error;
  bool missing = false;
  if (cli::takeFlag(args, "help")) {
    std::printf(
        "usage: sprout-cli bot (--level N | --all [--csv FILE] [--md FILE])\n"
        "                      [--policy greedy|target] [--games K] [--seed S] [--items]\n"
        "                      [--jobs J] [--data DIR] [--store FILE]\n"
        "\n"
        "Plays levels headless through the game's own touch handlers and prints how they went.\n"
        "\n"
        "On the board at rest every legal swap (two neighbouring vegetables the touch rules\n"
        "let move) is weighed without playing it: the two pieces are swapped in the board\n"
        "arrays, the board's matching rules say which lines the swap makes, and the pieces go\n"
        "back. The policy (--policy) says what a swap is worth:\n"
        "  greedy  (the default) a careless player: the line value alone. A line is worth its\n"
        "          effect (plain 10, row/column 30, T/L 45, five 60), plus 2 per grade it\n"
        "          merges, 15 when it merges a kind the target wants and 6 per obstacle next\n"
        "          to it; a potion swap 25.\n"
        "  target  a purposeful player: first what the swap does for the level's target, then\n"
        "          the same line value. The target's worth counts the vegetables the merges\n"
        "          clear against what the collect target still wants (its kinds, and its\n"
        "          grade-6 vegetables: the bombs the merges and their beams and meteors\n"
        "          make), 10 each; the layers taken off the stones and ice it counts (by the\n"
        "          beams that end on them, the bombs beside them, the meteors), 100 each; the\n"
        "          current shape of a shape target, completed by a merge (the board's own\n"
        "          shape test), 100; bombs towards a colour jewel, 3 each; and, when the\n"
        "          thief is due after the swap, minus 6 per grade over 1 it would take from\n"
        "          its row of a kind the target wants at grade 6. It looks one cascade ahead:\n"
        "          the pieces above the cleared cells fall straight down, up to the first\n"
        "          obstacle, as the refill moves them (new vegetables are unknown), and the\n"
        "          lines they make there count in the same way, target and line value.\n"
        "The best swap is played (ties broken by the bot's own generator seeded from --seed);\n"
        "swaps the board refuses are struck off until one goes ahead, and a game whose swaps\n"
        "are all refused counts as stuck. A lesson over the board (a hand pointing at a\n"
        "button, as level 19's thief lesson) gets that button tapped; a layer that takes\n"
        "every touch for a moment (the stunned thief) is waited out. With --items, before a\n"
        "swap, the hammer (else the torch) goes on an obstacle the collect target counts, the\n"
        "glass jar on the wanted kind with the most free vegetables (5 or more), the magic\n"
        "wand on a kind for grade-6 targets. Every game ends: at most 400 swaps and 200\n"
        "refusals. Each game runs in a process of its own, from the same progress; one that\n"
        "dies is counted as crashed and the run goes on. A game whose board still makes lines\n"
        "300 s after a move (the refill lines up faster than the merges take lines away) is\n"
        "endless: counted apart from stuck, and the command then exits 1 (after printing or\n"
        "writing its figures), so that a script stops at that level.\n"
        "\n"
        "Newcomer guides are played as a player plays them: each continue button of a guide's\n"
        "panel (\"btn/contitnue.png\"), the thief's introduction (a tap on its panel), a tip\n"
        "board's play button (\"btn/play_01.png\") and an item tip's item, then the cell its\n"
        "hands point at, is tapped as a finger would; a guide step lets only its own move\n"
        "through.\n"
        "\n"
        "--level N   one level; prints one JSON line\n"
        "--all       levels 1..120; writes --csv (default assets/levels/report.csv) and --md\n"
        "            (default assets/levels/report.md). Without --policy both policies play the\n"
        "            same games: the figures are greedy's, with target's win rates beside them\n"
        "            (the range between a careless and a purposeful player); with --policy, that\n"
        "            policy alone\n"
        "--policy P  greedy or target (default greedy)\n"
        "--games K   games per level (default 20)   --seed S   (default 1)\n"
        "--jobs J    games played at once, each in its own process (default 1; the figures do not\n"
        "            depend on it)\n"
        "--items     let the bot use its items (the rule above)\n"
        "--store FILE  the progress every game starts from (read, never written; default none)\n"
        "--data DIR  a folder of maps and catalogue in front of the shipped ones\n"
        "--every-frame  step every 1/60 s frame instead of the fast clock (same games)\n");
    return 0;
  }
  if (!cli::takeStorePath(args, storeFile, error)) return cli::fail("bot: " + error);
  const bool all = cli::takeFlag(args, "all");
  const bool items = cli::takeFlag(args, "items");
  const bool everyFrame = cli::takeFlag(args, "every-frame");
  const bool haveLevel = cli::takeOption(args, "level", levelText, &missing);
  cli::takeOption(args, "games", gamesText, &missing);
  cli::takeOption(args, "seed", seedText, &missing);
  cli::takeOption(args, "data", dataDir, &missing);
  cli::takeOption(args, "csv", csvPath, &missing);
  cli::takeOption(args, "md", mdPath, &missing);
  std::string jobsText;
  cli::takeOption(args, "jobs", jobsText, &missing);
  const bool havePolicy = cli::takeOption(args, "policy", policyText, &missing);
  if (missing) return cli::fail("bot: an option is missing its value");
  if (!args.empty()) return cli::fail("bot: unexpected argument \"" + args.front() + "\"");
  if (all == haveLevel) return cli::fail("bot: give either --level N or --all");
  int level = 0, games = 20, seed = 1;
  if (haveLevel &&
      (!cli::parseInt(levelText, level) || level < 1 || level > CheckPointScene::kLevelCount))
    return cli::fail("bot: --level must be a level number 1.." +
                     std::to_string(CheckPointScene::kLevelCount));
  if (!gamesText.empty() && (!cli::parseInt(gamesText, games) || games < 1 || games > 100000))
    return cli::fail("bot: --games must be a number 1..100000");
  if (!seedText.empty() && !cli::parseInt(seedText, seed))
    return cli::fail("bot: --seed must be an integer");
  bot::Policy policy = bot::Policy::Greedy;
  if (havePolicy && !bot::parsePolicy(policyText, policy))
    return cli::fail("bot: --policy must be greedy or target");
  int jobs = 1;
  if (!jobsText.empty() && (!cli::parseInt(jobsText, jobs) || jobs < 1 || jobs > 256))
    return cli::fail("bot: --jobs must be a number 1..256");
  if (csvPath.empty()) csvPath = "assets/levels/report.csv";
  if (mdPath.empty()) mdPath = "assets/levels/report.md";

  if (!dataDir.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec))
      return cli::fail("bot: --data " + dataDir + " is not a folder");
    engine::FileUtils::getInstance().addResourceRootFront(dataDir);
  }
  cli::TempFolder tempFolder;
  if (!tempFolder.create("sprout-bot"))
    return cli::fail("bot: cannot make a folder for the games' settings stores");
  StartProgress start;
  start.dir = tempFolder.dir();
  if (!storeFile.empty()) {
    // Read once from a private copy; the games play on copies of the keys, so the player's
    // progress is never touched, not even when the file is damaged.
    if (!cli::readStoreFile(storeFile, start.keys, error)) return cli::fail("bot: " + error);
  }
  bot::Options options;
  options.items = items;
  options.fastClock = !everyFrame;
  warmCaches();

  std::vector<int> levels;
  if (haveLevel)
    levels.push_back(level);
  else
    for (int l = 1; l <= CheckPointScene::kLevelCount; ++l) levels.push_back(l);
  // --all without --policy plays both policies on the same games; the figures are the
  // default's (greedy), the other's win rates stand beside them.
  std::vector<bot::Policy> policies{policy};
  const bot::Policy sidePolicy = bot::Policy::Target;
  if (all && !havePolicy) policies.push_back(sidePolicy);
  std::vector<Task> tasks;
  for (bot::Policy p : policies)
    for (int l : levels)
      for (int g = 0; g < games; ++g) {
        Task t;
        t.level = l;
        t.game = g;
        t.policy = p;
        tasks.push_back(t);
      }
  Progress progress(static_cast<int>(tasks.size()));
  playAll(tasks, jobs, seed, options, start, progress);

  if (haveLevel) {
    const LevelStats s = summarise(level, policy, tasks);
    if (s.games == 0 && s.crashed == 0)
      return cli::fail("bot: level " + std::to_string(level) + " cannot be started (see the log)");
    std::printf("%s\n", jsonLine(s, seed, items, policy).c_str());
    if (s.endless > 0) {
      std::fprintf(stderr, "sprout-cli: bot: level %d: %d endless game%s\n", level, s.endless,
                   s.endless == 1 ? "" : "s");
      return 1;
    }
    return 0;
  }
  std::vector<LevelStats> table, side;
  for (int l : levels) table.push_back(summarise(l, policy, tasks));
  if (policies.size() > 1)
    for (int l : levels) side.push_back(summarise(l, sidePolicy, tasks));
  std::string csv =
      std::string(kCsvHeader) + (side.empty() ? "" : csvSideHeader(sidePolicy)) + "\n";
  for (size_t i = 0; i < table.size(); ++i)
    csv += csvRow(table[i]) + (side.empty() ? "" : csvSide(side[i])) + "\n";
  if (!writeFile(csvPath, csv)) return cli::fail("bot: cannot write " + csvPath);
  if (!writeFile(mdPath, markdown(table, policy, side, sidePolicy, games, seed, items)))
    return cli::fail("bot: cannot write " + mdPath);
  std::printf("wrote %s and %s\n", csvPath.c_str(), mdPath.c_str());
  // A level whose board can cascade without end must be seen before players see it: the run
  // fails, so that a designer's script stops here.
  std::string endless;
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].endless > 0 || (!side.empty() && side[i].endless > 0))
      endless += (endless.empty() ? "" : ", ") + std::to_string(table[i].level);
  if (!endless.empty()) {
    std::fprintf(stderr, "sprout-cli: bot: endless games on level%s %s\n",
                 endless.find(',') == std::string::npos ? "" : "s", endless.c_str());
    return 1;
  }
  return 0;
}
