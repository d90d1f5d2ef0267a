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
// Unknown flags print the usage line and exit with 2.
//
// Input: the mouse is a single touch (window pixels → design units), Escape and Backspace
// are the Back key. Minimising or losing focus sends the app to the background; restoring
// it brings it back; closing the window tears the app down.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Application;

struct DesktopOptions {
  int windowWidth = 450;
  int windowHeight = 720;
  std::string screenshot;
  double after = -1;  // seconds; −1: run until the window closes
  bool headless = false;
  bool demo = false;
  bool help = false;
  int level = 0;                      // 0: the game's own choice
  std::vector<std::string> simFlags;  // "--sim-…" flags, as given
  // The window's title. The title an app asks of a phone's view (Application's window
  // title) is not the desktop window's name.
  std::string title = "Sprout";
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
