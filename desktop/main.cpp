// The desktop program: the game in a window (or the engine demo with --demo), with the
// simulated Java side answering the game's requests.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "desktop/demo_scene.h"
#include "desktop/java_sim.h"
#include "desktop/session_recorder.h"
#include "engine/audio/audio_backend.h"
#include "engine/render/desktop_runner.h"
#include "game/app/app_delegate.h"

int main(int argc, char** argv) {
  if (engine::hasDesktopFlag(argc, argv, "--demo")) {
    DemoApp demo;
    return engine::runDesktop(demo, argc, argv,
                              [](engine::DesktopOptions& o) { o.title = "Sprout — engine demo"; });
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
