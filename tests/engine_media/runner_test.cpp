// The desktop runner's flags and its headless runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>

#include "engine/render/desktop_runner.h"
#include "engine/render/image_loader.h"
#include "engine/runtime/application.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "media_test_support.h"

using namespace engine;

TEST(RunnerArgsTest, ParsesFlagsAndRefusesBadOnes) {
  DesktopOptions o;
  std::string err;
  ASSERT_TRUE(parseDesktopArgs({"--window", "600x960", "--screenshot", "a.png", "--after", "2.5", "--level=12",
                                "--sim-video=none", "--headless"},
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
  EXPECT_LT(d.after, 0);

  const std::vector<std::vector<std::string>> bad = {
      {"--fullscreen"},          {"--window", "wide"},       {"--window", "10x10"},
      {"--after", "-1"},         {"--after", "soon"},        {"--level", "0"},
      {"--screenshot", "x.png"},  // no --after
      {"--headless"},            // no --after
      {"--window"},              {"stray"},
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
    startClock = Clock::get().now();
    return true;
  }
  void applicationWillTerminate() override {
    ++terminated;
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
  std::remove(shot.c_str());
  std::string a0 = "sprout", a1 = "--headless", a2 = "--after", a3 = "3", a4 = "--screenshot", a5 = shot,
              a6 = "--window", a7 = "225x360";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data(), a7.data()};
  EXPECT_EQ(runDesktop(app, 8, argv), 0);
  EXPECT_EQ(app.launched, 1);
  EXPECT_EQ(app.terminated, 1);
  EXPECT_GE(app.endTime, 3.0);
  EXPECT_LT(app.endTime, 3.1);
  EXPECT_GE(app.endClock - app.startClock, 2) << "the clock follows virtual time";
  SDL_Surface* s = decodeImageFile(shot);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 225);
  EXPECT_EQ(s->h, 360);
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
  EXPECT_EQ(app.launched, 0);
}

TEST(RunnerTest, UnwritableScreenshotIsAFailure) {
  TinyApp app;
  DesktopOptions o;
  o.headless = true;
  o.after = 0.1;
  o.screenshot = "/nonexistent-dir/shot.png";
  EXPECT_EQ(runDesktop(app, o), 1);
  EXPECT_EQ(app.terminated, 1);
}
