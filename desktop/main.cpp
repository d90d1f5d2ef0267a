// The desktop program: the game in a window (or the engine demo with --demo), with the
// simulated Java side answering the game's requests.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop/demo_scene.h"
#include "desktop/java_sim.h"
#include "desktop/session_recorder.h"
#include "engine/audio/audio_backend.h"
#include "engine/render/desktop_runner.h"
#include "game/app/app_delegate.h"
#include "game/board/check_point_scene.h"

namespace {

// The flags the runner hands on to the game and to the simulated Java side: a start level
// the catalogue has and can start, and --sim-* choices it understands. False with the reason.
bool checkGameFlags(const engine::DesktopOptions& o, std::string& error) {
  for (const std::string& flag : o.simFlags)
    if (!JavaSim::checkFlag(flag, error)) return false;
  if (o.level != 0) {
    const std::string level = std::to_string(o.level);
    if (o.level < 1 || o.level > CheckPointScene::kLevelCount) {
      error = "--level " + level + ": there is no such level; the catalogue has levels 1.." +
              std::to_string(CheckPointScene::kLevelCount);
      return false;
    }
    AppDelegate::applySearchPaths();
    if (!CheckPointScene::getLevel(o.level)) {
      error = "--level " + level + ": level " + level +
              " has no usable entry in the catalogue (see the log line above)";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (engine::hasDesktopFlag(argc, argv, "--demo")) {
    DemoApp demo;
    return engine::runDesktop(demo, argc, argv,
                              [](engine::DesktopOptions& o) { o.title = "Sprout — engine demo"; });
  }
  // The runner reports its own flags; what it passes on is checked here first, so a flag the
  // game or the simulated Java side cannot use stops the program instead of being ignored.
  const std::string program = argc > 0 && argv[0] ? argv[0] : "sprout";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i] ? argv[i] : "");
  engine::DesktopOptions parsed;
  std::string error;
  if (engine::parseDesktopArgs(args, parsed, error) && !parsed.help &&
      !checkGameFlags(parsed, error)) {
    std::fprintf(stderr, "%s: %s\n%s\n%s", program.c_str(), error.c_str(),
                 engine::desktopUsage(program).c_str(), JavaSim::usage());
    return 2;
  }
  AppDelegate app;
  std::shared_ptr<JavaSim> javaSide;
  std::unique_ptr<SessionRecorder> recorder;
  return engine::runDesktop(app, argc, argv, [&](engine::DesktopOptions& o) {
    if (o.level > 0) app.setStartLevel(o.level);
    std::vector<std::string> simFlags = o.simFlags;
    const JavaSim::Options sim = JavaSim::optionsFromArgs(simFlags);
    javaSide = JavaSim::install(sim);
    javaSide->onExitRequest = [] { engine::requestDesktopQuit(); };
    if (!o.record.empty()) {
      std::string error;
      recorder = SessionRecorder::open(o, sim, error);
      if (!recorder) {
        std::fprintf(stderr, "sprout: %s\n", error.c_str());
        std::exit(2);
      }
      SessionRecorder* r = recorder.get();
      o.onEvent = [r](const engine::DesktopEvent& e) { r->onEvent(e); };
      o.wrapAudio = [r](std::unique_ptr<engine::AudioBackend> real) {
        return r->wrapAudio(std::move(real));
      };
    }
  });
}
