// The desktop program: the game in a window (or the engine demo with --demo), with the
// simulated Java side answering the game's requests.
#include <memory>

#include "desktop/demo_scene.h"
#include "desktop/java_sim.h"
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
  return engine::runDesktop(app, argc, argv, [&](const engine::DesktopOptions& o) {
    if (o.level > 0) app.setStartLevel(o.level);
    std::vector<std::string> simFlags = o.simFlags;
    javaSide = JavaSim::install(JavaSim::optionsFromArgs(simFlags));
    javaSide->onExitRequest = [] { engine::requestDesktopQuit(); };
  });
}
