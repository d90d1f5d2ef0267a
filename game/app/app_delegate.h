#pragma once
// The application delegate: what the engine calls when the app is launched, sent to the
// background, brought back and torn down.
//
// Launch sets the asset search paths, the 800 x 1280 fixed-height design resolution and the
// 1/60 s frame interval, lets the lives clock catch up and shows the first scene through the
// screen seam (flow::launch): the loading scene, or, with setStartLevel (the desktop runner's
// --level N), that level once loading is done.
#include <string>
#include <vector>

#include "engine/runtime/application.h"

class AppDelegate : public engine::Application {
 public:
  AppDelegate();
  ~AppDelegate() override;

  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void applicationWillTerminate() override;

  void setStartLevel(int level) { m_startLevel = level; }
  int startLevel() const { return m_startLevel; }

  // The asset search paths of the game, in their order.
  static const std::vector<std::string>& searchPaths();
  // Sets them on FileUtils (also used by the headless tools and tests).
  static void applySearchPaths();
  // For the tools and tests that skip the loading scene: registers the atlases and
  // armatures of its tables synchronously. Safe to call more than once.
  static void preloadGameResources();
  // What the loading scene does for the sound catalogue: preload it and read the two
  // switches from the settings store.
  static void loadAudioSwitches();

 private:
  int m_startLevel = 0;  // 0: the game's own first scene
  void saveState();
};
