#pragma once
// One run of sprout-cli drive: the real application launched in the headless harness, with
// the desktop's simulated Java side, driven one command at a time.
//
//   drive::Session session;
//   if (!session.start(options, error)) ...;
//   drive::Line line = session.run("tap \"Game_Setting.png\"", 3);
//   ... json_dumps(line.json) ...
//
// The application is launched exactly as the phone starts it (AppDelegate, whatever first
// scene it shows); Options::level is the desktop runner's --level shortcut into a level. The
// settings store is a fresh one in a temporary folder (removed at the end, also when the
// program is stopped by SIGINT or SIGTERM) unless Options::storeFile names one. Every command
// gives one JSON object: {"n", "cmd", "ok", "reason" (when not ok), ...its members..., "t"};
// the commands and their members are listed by commandHelp().
//
// Everything printed comes from virtual time and the game's own state, so the same script
// with the same options gives the same bytes every time.
#include <jansson.h>

#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/java_sim.h"
#include "engine/core/math.h"
#include "tools/cli/drive_scene.h"

namespace engine {
class Harness;
class SdlRenderer;
class EventListenerTouchOneByOne;
}  // namespace engine
class AppDelegate;

namespace drive {

// A script's bounds.
constexpr double kMaxSeconds = 24 * 3600.0;  // virtual time
constexpr long kMaxCommands = 100000;

struct Options {
  int level = 0;          // 0: the game's own first scene
  std::string storeFile;  // "": a fresh temporary store
  std::string dataDir;    // a folder in front of the asset roots ("" for none)
  bool seedGiven = false;
  std::time_t seed = 0;  // the board's random seed (FakeClock::setSeed)
  bool nowGiven = false;
  std::time_t now = 0;  // the fake local clock at launch (default 2024-01-01 12:00:00)
  JavaSim::Options sim;
  bool everyFrame = false;  // step every 1/60 s frame instead of the fast clock
  // Values written into the fresh temporary store before the launch (a recording's starting
  // progress); ignored when storeFile is given.
  std::vector<std::pair<std::string, std::string>> storeValues;
};

// What one command gave.
struct Line {
  json_t* json = nullptr;     // the whole object; owned by the Line
  bool ok = false;            // false: the command could not be done
  bool expectFailed = false;  // an expect whose comparison did not hold
  bool stop = false;          // the script's bounds are reached: nothing more is run
  Line() = default;
  Line(Line&& o) noexcept;
  Line& operator=(Line&& o) noexcept;
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  ~Line();
  std::string text() const;  // compact, one line
};

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the store and launches the application; false with the reason when it cannot.
  bool start(const Options& options, std::string& error);
  // Runs one command line (without its comment), numbered n.
  Line run(const std::string& command, int n);

  double time() const;
  engine::Harness& harness() { return *harness_; }
  JavaSim& javaSide() { return *sim_; }

  // Every command with its synopsis and what it gives, for --help.
  static const std::vector<std::pair<std::string, std::string>>& commandHelp();
  // A command line split into words: blanks separate, "..." quotes (with \" and \\),
  // false with the reason for an unfinished quote.
  static bool split(const std::string& line, std::vector<std::string>& words, std::string& error);

 private:
  using Args = std::vector<std::string>;
  // Each command fills `out` with its members and returns "" or the reason it failed.
  std::string cmdWait(const Args& a, json_t* out, bool& stop);
  std::string cmdIdle(const Args& a, json_t* out);
  std::string cmdTap(const Args& a, json_t* out);
  std::string cmdTapText(const Args& a, json_t* out);
  std::string cmdDrag(const Args& a, json_t* out);
  std::string cmdTouch(const Args& a, json_t* out);
  std::string cmdMove(const std::string& name, const Args& a, json_t* out);
  std::string cmdKey(const Args& a, json_t* out);
  std::string cmdScene(const Args& a, json_t* out);
  std::string cmdTree(const Args& a, json_t* out);
  std::string cmdText(const Args& a, json_t* out);
  std::string cmdFind(const Args& a, json_t* out);
  std::string cmdBoard(const Args& a, json_t* out);
  std::string cmdStore(const Args& a, json_t* out);
  std::string cmdClock(const Args& a, json_t* out);
  std::string cmdSim(const Args& a, json_t* out);
  std::string cmdSent(const Args& a, json_t* out);
  std::string cmdSounds(const Args& a, json_t* out);
  std::string cmdBackground(const Args& a, json_t* out);
  std::string cmdForeground(const Args& a, json_t* out);
  std::string cmdShot(const Args& a, json_t* out);
  std::string cmdExpect(const Args& a, json_t* out, bool& failed);

  // A finger down at p (the frame that delivers it is stepped), then up at `up`; "hit" is the
  // node that took the touch.
  json_t* touchAndRelease(const engine::Vec2& p, const engine::Vec2& up);
  void touchDown(const engine::Vec2& p);
  json_t* takeHit();
  // Taps the n-th reachable one of the nodes (topmost first).
  std::string tapFirstReachable(const std::vector<const NodeInfo*>& found, int n,
                                const std::string& what, json_t* out);
  // Moves the sounds played so far out of the audio log.
  void collectSounds();
  double remaining() const;

  std::unique_ptr<engine::Harness> harness_;
  std::unique_ptr<AppDelegate> app_;
  std::shared_ptr<JavaSim> sim_;
  std::unique_ptr<engine::SdlRenderer> renderer_;
  std::string tempDir_;
  bool started_ = false;
  bool temporaryStore_ = true;
  bool background_ = false;
  int moves_ = 0;
  long commands_ = 0;
  std::vector<std::string> sounds_, music_;  // since the last `sounds`
  json_t* last_ = nullptr;                   // the last result, for expect
  json_t* hit_ = nullptr;                    // what took the touch being made
  bool watching_ = false;
};

}  // namespace drive
