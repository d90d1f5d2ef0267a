// The desktop program: the game in a window (or the engine demo with --demo).
#include "desktop/demo_scene.h"
#include "engine/render/desktop_runner.h"
#include "game/app/app_delegate.h"

int main(int argc, char** argv) {
  if (engine::hasDesktopFlag(argc, argv, "--demo")) {
    DemoApp demo;
    return engine::runDesktop(demo, argc, argv);
  }
  AppDelegate app;
  return engine::runDesktop(app, argc, argv, [&app](const engine::DesktopOptions& o) {
    if (o.level > 0) app.setStartLevel(o.level);
  });
}
