#pragma once
// The desktop runner: runs an Application in an SDL window (or headless) until the window
// closes. The program's main is three lines:
//
//   int main(int argc, char** argv) {
//     AppDelegate app;
//     return engine::runDesktop(app, argc, argv);
//   }
//
// Flags:
//   --window WxH          window size in pixels (default 450x720, the design aspect)
//   --screenshot FILE     write the frame shown at --after SECONDS as a PNG, then exit
//   --after SECONDS       run that long (game time), then exit (after the screenshot)
//   --headless            no window: virtual time as fast as possible (needs --after); a
//                         screenshot is then drawn off-screen
//   --level N             the level to start (the game reads it through `configure`)
//   --demo                the engine's demo scene instead of the game (main decides)
//   --sim-NAME[=VALUE]    passed on to the simulated Java side
//   --seed S              the board's random seed at the start (a session on a fixed clock)
//   --now "YYYY-MM-DD hh:mm:ss"  the local date and time at the start (the same)
//   --record FILE         the program records the session there (see onEvent); the same
//   --stats               frame time, draw calls and quads on screen in the bottom left
//                         corner (Director::setDisplayStats); on exit one line on stdout
//                         with the frame-time median, 95th and 99th percentile and the peak
//                         RSS, and a log line for the first frame of each new scene
// Unknown flags print the usage line and exit with 2.
//
// Input: the mouse is a single touch (window pixels → design units, to 1/100 of a unit),
// Escape and Backspace are the Back key (pressed and released in the frame it goes down).
// Minimising or losing focus sends the app to the background; restoring it brings it back;
// closing the window tears the app down.
//
// Time: the window runs the game on fixed steps of the animation interval, caught up against
// the real clock (an accumulator; after a hitch of more than 0.25 s the game slows down rather
// than rushing), so a slow machine plays the same game; only the last step of a catch-up is
// drawn. Each step delivers at most one input (a press, a move, a release, a key) and
// pictures load on the main thread, in the frame after they are asked for, so what the game
// sees depends on the frames alone. With --seed, --now or --record the platform clock moves
// with the frames too (by the real time spent in the background while the app is away) and
// reads its calendar at UTC offset 0 from `now`; the session then replays exactly in the
// headless harness from its inputs and their frames (sprout-cli drive).
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/runtime/events.h"

namespace engine {

class Application;
class AudioBackend;

// What the window did for the game, in the order it happened: each input it delivered, with
// the frame that delivered it, and the session's turns.
struct DesktopEvent {
  enum class Kind { TouchDown, TouchMove, TouchUp, Key, Background, Foreground, End };
  Kind kind = Kind::End;
  // Inputs: the frame that delivers it (Director::getTotalFrames() in it). Background,
  // Foreground and End: the frames run so far (they happen between frames; after a
  // Foreground the next frame is stepped before anything else happens, without input).
  unsigned long frame = 0;
  Vec2 point;                   // touches, in design units
  KeyCode key = KeyCode::None;  // Key (pressed and released in its frame)
  std::string away;             // Foreground: the seconds spent away, as the clock moved on
};

struct DesktopOptions {
  int windowWidth = 450;
  int windowHeight = 720;
  std::string screenshot;
  double after = -1;  // seconds; −1: run until the window closes
  bool headless = false;
  bool demo = false;
  bool help = false;
  bool stats = false;
  int level = 0;                      // 0: the game's own choice
  std::vector<std::string> simFlags;  // "--sim-…" flags, as given
  // The window's title. The title an app asks of a phone's view (Application's window
  // title) is not the desktop window's name.
  std::string title = "Sprout";
  // A session on a fixed clock: --seed, --now or --record given. runDesktop fills in what
  // was left out before `configure` sees it: now = the machine's local date and time, read
  // at UTC offset 0; seed = now.
  bool fixedClock = false;
  bool seedGiven = false;
  std::time_t seed = 0;
  bool nowGiven = false;
  std::time_t now = 0;
  std::string record;  // --record FILE; the program's recorder writes it (onEvent)
  // Told of every DesktopEvent of a window run, as it happens.
  std::function<void(const DesktopEvent&)> onEvent;
  // Wraps the window's audio back end (for a recorder that also notes the sounds).
  std::function<std::unique_ptr<AudioBackend>(std::unique_ptr<AudioBackend>)> wrapAudio;
};

// False with a reason for a bad or unknown flag.
bool parseDesktopArgs(const std::vector<std::string>& args, DesktopOptions& out,
                      std::string& error);
std::string desktopUsage(const std::string& program);
bool hasDesktopFlag(int argc, char** argv, const std::string& flag);

// Parses the flags (usage line and 2 on error), lets `configure` read them (and set what no
// flag sets, such as the title), runs the app.
// Returns 0 when the run ended normally, 1 when it could not start or the screenshot
// failed, 2 for bad flags.
int runDesktop(Application& app, int argc, char** argv,
               const std::function<void(DesktopOptions&)>& configure = nullptr);
int runDesktop(Application& app, const DesktopOptions& options);

// Ends the run after the current frame (the simulated Java side's exit request).
void requestDesktopQuit();

}  // namespace engine
