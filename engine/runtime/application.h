#pragma once
// The game's entry points, called by the back end (desktop runner, phone, test harness).
#include <string>

namespace engine {

struct GLContextAttrs {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
 public:
  // The one application of the process; construction registers it.
  static Application* getInstance();

  // Before the window exists: the game states the drawing surface it wants.
  virtual void initGLContextAttrs() {}
  static void setGLContextAttrs(const GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();

  // The back end has started the engine; the game sets up and runs its first scene.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  // The process is about to end: save and tear down.
  virtual void applicationWillTerminate() {}

  void setWindowTitle(const std::string& title) { windowTitle_ = title; }
  const std::string& getWindowTitle() const { return windowTitle_; }

 protected:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

 private:
  std::string windowTitle_;
};

}  // namespace engine
