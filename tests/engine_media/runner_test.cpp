// The desktop runner's flags and its headless runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>

#include "engine/render/desktop_runner.h"
#include "engine/render/image_loader.h"
#include "engine/runtime/application.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "media_test_support.h"
#include "tests/sdl_input.h"

using namespace engine;

// Checks the desktop runner from its flag parser up to complete runs. The parser turns a list of
// strings into DesktopOptions or refuses it with a reason; runDesktop takes either argv or ready
// options, carries an Application from launch to termination and returns an exit code. The small
// applications here record what the runner does to them, and the tests read those records once
// runDesktop has returned. Input is pushed into SDL's queue from a scheduled callback, so it
// arrives while the runner is already looping.
TEST(RunnerArgsTest, ParsesFlagsAndRefusesBadOnes) {
  DesktopOptions o;
  std::string err;
  ASSERT_TRUE(parseDesktopArgs({"--window", "600x960", "--screenshot", "a.png", "--after", "2.5",
                                "--level=12", "--sim-video=none", "--headless"},
                               o, err))
      << err;
  EXPECT_EQ(o.windowWidth, 600);
  EXPECT_EQ(o.windowHeight, 960);
  EXPECT_EQ(o.screenshot, "a.png");
  EXPECT_DOUBLE_EQ(o.after, 2.5);
  EXPECT_EQ(o.level, 12);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.simFlags, std::vector<std::string>{"--sim-video=none"});

  DesktopOptions d;
  ASSERT_TRUE(parseDesktopArgs({}, d, err));
  EXPECT_EQ(d.windowWidth, 450);
  EXPECT_EQ(d.windowHeight, 720);
  // A negative default stands for "no time given". It can't be confused with a given value,
  // because "--after -1" is refused below.
  EXPECT_LT(d.after, 0);

  // Each list holds one fault. "10x10" is well formed and still refused, so the size has a lower
  // bound; the bare "--window" ends before its value.
  const std::vector<std::vector<std::string>> bad = {
      {"--fullscreen"},
      {"--window", "wide"},
      {"--window", "10x10"},
      {"--after", "-1"},
      {"--after", "soon"},
      {"--level", "0"},
      {"--screenshot", "x.png"},  // no --after
      {"--headless"},             // no --after
      {"--window"},
      {"stray"},
  };
  for (auto& args : bad) {
    DesktopOptions x;
    std::string why;
    EXPECT_FALSE(parseDesktopArgs(args, x, why)) << args[0];
    EXPECT_FALSE(why.empty());
  }
}

namespace {

// A tiny application: a red screen; it counts its hooks.
class TinyApp : public Application {
 public:
  bool applicationDidFinishLaunching() override {
    ++launched;
    Director* d = Director::getInstance();
    d->setDesignResolution(800, 1280);
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(200, 20, 20, 255)));
    d->runWithScene(s);
    // Read at the end of launching, so the difference to endClock covers the run alone.
    startClock = Clock::get().now();
    return true;
  }
  void applicationWillTerminate() override {
    ++terminated;
    // Copied into the application because the test looks at it only after runDesktop has returned.
    endTime = Director::getInstance()->getTime();
    endClock = Clock::get().now();
  }
  int launched = 0, terminated = 0;
  double endTime = 0;
  std::time_t startClock = 0, endClock = 0;
};

}  // namespace

TEST(RunnerTest, HeadlessRunTakesScreenshotAfterVirtualTimeAndTearsDown) {
  TinyApp app;
  const std::string shot = ::testing::TempDir() + "/runner_shot.png";
  // A picture left by an earlier run would let the decoding below succeed even if this run wrote
  // nothing.
  std::remove(shot.c_str());
  // argv needs writable char pointers, so each argument is a named string that outlives the call.
  std::string a0 = "sprout", a1 = "--headless", a2 = "--after", a3 = "3", a4 = "--screenshot",
              a5 = shot, a6 = "--window", a7 = "225x360";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(),
                  a4.data(), a5.data(), a6.data(), a7.data()};
  EXPECT_EQ(runDesktop(app, 8, argv), 0);
  EXPECT_EQ(app.launched, 1);
  EXPECT_EQ(app.terminated, 1);
  EXPECT_GE(app.endTime, 3.0);
  EXPECT_LT(app.endTime, 3.1);
  // Whole seconds are compared, so one is left for rounding: 3 virtual seconds must show as at
  // least 2.
  EXPECT_GE(app.endClock - app.startClock, 2) << "the clock follows virtual time";
  SDL_Surface* s = decodeImageFile(shot);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 225);
  EXPECT_EQ(s->h, 360);
  // The centre pixel: row 180 times the pitch, plus column 112 times 4 bytes. The pitch is used
  // because rows may be padded beyond 225 * 4 bytes.
  auto* p = static_cast<uint8_t*>(s->pixels) + (s->h / 2) * s->pitch + (s->w / 2) * 4;
  EXPECT_EQ(p[0], 200);
  EXPECT_EQ(p[1], 20);
  SDL_FreeSurface(s);
}

TEST(RunnerTest, BadFlagsExitWithUsageAndNeverLaunch) {
  TinyApp app;
  std::string a0 = "sprout", a1 = "--bogus";
  char* argv[] = {a0.data(), a1.data()};
  EXPECT_EQ(runDesktop(app, 2, argv), 2);
  // No launch at all: the flags are parsed before the application is started.
  EXPECT_EQ(app.launched, 0);
}

TEST(RunnerTest, UnwritableScreenshotIsAFailure) {
  TinyApp app;
  DesktopOptions o;
  o.headless = true;
  o.after = 0.1;
  o.screenshot = "/nonexistent-dir/shot.png";
  EXPECT_EQ(runDesktop(app, o), 1);
  // The failed write changes only the exit code; the application is still terminated in the normal
  // way.
  EXPECT_EQ(app.terminated, 1);
}

namespace {

// Window-system input pushed into SDL's queue, as a player would cause it.
using sdl_input::pushKey;
using sdl_input::pushMouse;

// SDL_PushEvent copies the event into the queue, so a local one is enough.
void pushWindow(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  SDL_PushEvent(&e);
}

class InputApp : public Application {
 public:
  bool applicationDidFinishLaunching() override {
    setWindowTitle("My Game");  // what the game asks of a phone's view
    Director* d = Director::getInstance();
    d->setDesignResolution(800, 1280);
    Scene* s = Scene::create();
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this](Touch* t, Event*) {
      began.push_back(t->getLocation());
      return true;
    };
    touch->onTouchEnded = [this](Touch* t, Event*) { ended.push_back(t->getLocation()); };
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode k, Event*) {
      if (k == KeyCode::Back) ++backs;
    };
    d->getEventDispatcher()->addListener(touch, s);
    d->getEventDispatcher()->addListener(keys, s);
    s->scheduleOnce(
        [this](float) {
          // Read during the run, while the window exists. Without a window of this ID the string
          // stays empty and the title check fails.
          if (SDL_Window* w = SDL_GetWindowFromID(1)) windowTitle = SDL_GetWindowTitle(w);
          pushMouse(SDL_MOUSEBUTTONDOWN, 225, 360);  // the window's centre
          pushMouse(SDL_MOUSEMOTION, 0, 720);
          pushMouse(SDL_MOUSEBUTTONUP, 0, 720);  // its bottom-left corner
          pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
          pushKey(SDL_KEYUP, SDLK_ESCAPE);
          pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
          pushKey(SDL_KEYUP, SDLK_BACKSPACE);
          pushWindow(SDL_WINDOWEVENT_MINIMIZED);
          pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);  // already in the background: no second call
          pushWindow(SDL_WINDOWEVENT_RESTORED);
        },
        0.1f, "input");
    d->runWithScene(s);
    return true;
  }
  void applicationDidEnterBackground() override { ++background; }
  void applicationWillEnterForeground() override { ++foreground; }
  std::vector<Vec2> began, ended;
  int backs = 0, background = 0, foreground = 0;
  std::string windowTitle;
};

}  // namespace

TEST(RunnerTest, WindowMapsMouseToTouchKeysToBackAndMinimiseToBackground) {
  // The 1 replaces a value already set. Both drivers must be chosen before runDesktop starts SDL.
  setenv("SDL_VIDEODRIVER", "dummy", 1);  // a window without a display
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  InputApp app;
  DesktopOptions o;
  // The input is pushed at about 0.1 s, which leaves some 0.3 s of frames to deliver it.
  o.after = 0.4;
  ASSERT_EQ(runDesktop(app, o), 0);
  ASSERT_EQ(app.began.size(), 1u);
  // The 450x720 window shows an 800x1280 design, a factor of 16/9: (225, 360) becomes (400, 640).
  // Window y grows downwards and design y upwards, so (0, 720) becomes (0, 0).
  EXPECT_TRUE(app.began[0].fuzzyEquals(Vec2(400, 640), 0.01f));
  ASSERT_EQ(app.ended.size(), 1u);
  EXPECT_TRUE(app.ended[0].fuzzyEquals(Vec2(0, 0), 0.01f));
  // One for Escape and one for Backspace, counted on release.
  EXPECT_EQ(app.backs, 2);
  EXPECT_EQ(app.background, 1);
  EXPECT_EQ(app.foreground, 1);
  EXPECT_EQ(app.windowTitle, "Sprout") << "the desktop window is the game's, not the phone view's";
}
