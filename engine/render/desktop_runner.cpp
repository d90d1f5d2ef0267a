#include "engine/render/desktop_runner.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/audio/audio_engine.h"
#include "engine/core/log.h"
#include "engine/render/headless_renderer.h"
#include "engine/render/sdl_renderer.h"
#include "engine/runtime/application.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/texture_cache.h"

namespace engine {

namespace {

const char* kTag = "desktop";
std::atomic<bool> g_quit{false};

bool parseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

bool parseInt(const std::string& s, int& out) {
  double d;
  if (!parseNumber(s, d) || d != std::floor(d) || std::fabs(d) > 1e9) return false;
  out = static_cast<int>(d);
  return true;
}

// The platform clock of a headless run: the real time at the start plus the virtual time
// run since, read in the machine's own calendar (the windowed run's clock, sped up).
class VirtualClock : public SystemClock {
 public:
  explicit VirtualClock(std::time_t start) : start_(start) {}
  // Whole seconds; sixty frames of 1/60 s make one full second despite rounding.
  std::time_t now() override {
    return start_ + static_cast<std::time_t>(std::floor(elapsed_ + 1e-6));
  }
  void advance(double seconds) { elapsed_ += seconds; }

 private:
  std::time_t start_;
  double elapsed_ = 0;
};

KeyCode keyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      return KeyCode::Back;
    case SDLK_MENU:
      return KeyCode::Menu;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Enter;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_DOWN:
      return KeyCode::Down;
    default:
      return KeyCode::Other;
  }
}

}  // namespace

void requestDesktopQuit() { g_quit = true; }

std::string desktopUsage(const std::string& program) {
  return "usage: " + program +
         " [--window WxH] [--screenshot FILE --after SECONDS] [--after SECONDS] [--headless]"
         " [--level N] [--demo] [--sim-NAME[=VALUE]]";
}

bool hasDesktopFlag(int argc, char** argv, const std::string& flag) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] && flag == argv[i]) return true;
  return false;
}

bool parseDesktopArgs(const std::vector<std::string>& args, DesktopOptions& out,
                      std::string& error) {
  DesktopOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i], value;
    bool inlineValue = false;
    size_t eq = flag.find('=');
    if (flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
      inlineValue = true;
    }
    auto takeValue = [&](const char* what) {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) {
        error = flag + " needs " + what;
        return false;
      }
      value = args[++i];
      return true;
    };
    if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--demo") {
      o.demo = true;
    } else if (flag == "--window") {
      if (!takeValue("WxH")) return false;
      size_t x = value.find_first_of("xX");
      int w = 0, h = 0;
      if (x == std::string::npos || !parseInt(value.substr(0, x), w) ||
          !parseInt(value.substr(x + 1), h) || w < 100 || h < 100 || w > 8192 || h > 8192) {
        error = "--window wants WxH between 100 and 8192, not \"" + value + "\"";
        return false;
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else if (flag == "--screenshot") {
      if (!takeValue("a file name")) return false;
      if (value.empty()) {
        error = "--screenshot needs a file name";
        return false;
      }
      o.screenshot = value;
    } else if (flag == "--after") {
      if (!takeValue("SECONDS")) return false;
      if (!parseNumber(value, o.after) || o.after < 0 || o.after > 1e6) {
        error = "--after wants a number of seconds, not \"" + value + "\"";
        return false;
      }
    } else if (flag == "--level") {
      if (!takeValue("N")) return false;
      if (!parseInt(value, o.level) || o.level < 1) {
        error = "--level wants a level number, not \"" + value + "\"";
        return false;
      }
    } else if (flag.rfind("--sim-", 0) == 0) {
      o.simFlags.push_back(args[i]);
    } else {
      error = "unknown flag " + args[i];
      return false;
    }
  }
  if (!o.screenshot.empty() && o.after < 0) {
    error = "--screenshot needs --after SECONDS";
    return false;
  }
  if (o.headless && o.after < 0) {
    error = "--headless needs --after SECONDS";
    return false;
  }
  out = o;
  return true;
}

int runDesktop(Application& app, int argc, char** argv,
               const std::function<void(DesktopOptions&)>& configure) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i] ? argv[i] : "");
  DesktopOptions options;
  std::string error;
  const std::string program = argc > 0 && argv[0] ? argv[0] : "sprout";
  if (!parseDesktopArgs(args, options, error)) {
    std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), error.c_str(),
                 desktopUsage(program).c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s\n", desktopUsage(program).c_str());
    return 0;
  }
  if (configure) configure(options);
  return runDesktop(app, options);
}

namespace {

// One run: owns the renderer and the frame loop.
class Runner {
 public:
  Runner(Application& app, const DesktopOptions& o) : app_(app), o_(o) {}

  int run() {
    g_quit = false;
    app_.initGLContextAttrs();
    if (!openOutput()) return 1;
    Director* d = Director::getInstance();
    d->setFrameSize(static_cast<float>(o_.windowWidth), static_cast<float>(o_.windowHeight));
    d->setRenderer(renderer());
    if (!o_.headless) AudioEngine::setBackend(createDefaultAudioBackend());
    if (!app_.applicationDidFinishLaunching()) {
      SPROUT_LOGE(kTag, "the application did not start");
      teardown();
      return 1;
    }
    int rc = o_.headless ? loopHeadless() : loopWindow();
    teardown();
    return rc;
  }

 private:
  Renderer* renderer() const { return sdl_ ? static_cast<Renderer*>(sdl_.get()) : headless_.get(); }

  bool openOutput() {
    if (o_.headless) {
      // Virtual time: the platform clock moves with the frames, from the real now.
      auto clock = std::make_unique<VirtualClock>(SystemClock().now());
      virtualClock_ = clock.get();
      previousClock_ = Clock::set(std::move(clock));
      clockInstalled_ = true;
      if (!o_.screenshot.empty()) {
        sdl_ = SdlRenderer::createOffscreen(o_.windowWidth, o_.windowHeight);
        if (!sdl_) return false;
      } else {
        headless_ = std::make_unique<HeadlessRenderer>();
      }
      return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      SPROUT_LOGE(kTag, "no display: %s (set DISPLAY, or run with --headless --after SECONDS)",
                  SDL_GetError());
      return false;
    }
    sdlStarted_ = true;
    sdl_ = SdlRenderer::createWindow(o_.title, o_.windowWidth, o_.windowHeight);
    return sdl_ != nullptr;
  }

  // The screenshot is taken on the frame after the time is reached; true when the run
  // should end now.
  bool checkAfter(int& rc) {
    Director* d = Director::getInstance();
    if (o_.after < 0 || d->getTime() + 1e-9 < o_.after) return false;
    if (o_.screenshot.empty()) return true;
    if (!shotRequested_) {
      shotRequested_ = true;
      sdl_->requestScreenshot(o_.screenshot, [this](bool ok) {
        shotDone_ = true;
        shotOk_ = ok;
      });
      return false;
    }
    if (shotDone_) {
      rc = shotOk_ ? 0 : 1;
      return true;
    }
    return false;
  }

  int loopHeadless() {
    Director* d = Director::getInstance();
    int rc = 0;
    // Bounded: a stopped Director (or one that never draws) cannot keep the run alive.
    const long long maxFrames =
        static_cast<long long>((o_.after + 2) / d->getAnimationInterval()) + 600;
    for (long long f = 0; f < maxFrames && !g_quit; ++f) {
      const double dt = d->getAnimationInterval();
      d->stepFrame(dt);
      if (virtualClock_) virtualClock_->advance(dt);
      if (checkAfter(rc)) return rc;
    }
    if (shotRequested_ && !shotDone_) {
      SPROUT_LOGE(kTag, "no frame was drawn for the screenshot %s", o_.screenshot.c_str());
      return 1;
    }
    return rc;
  }

  void toBackground() {
    if (background_) return;
    background_ = true;
    Director::getInstance()->getEventDispatcher()->cancelAllTouches();
    mouseDown_ = false;
    app_.applicationDidEnterBackground();
  }
  void toForeground() {
    if (!background_) return;
    background_ = false;
    app_.applicationWillEnterForeground();
  }

  void handle(const SDL_Event& e, bool& quit) {
    Director* d = Director::getInstance();
    EventDispatcher* input = d->getEventDispatcher();
    auto design = [&](int x, int y) {
      return d->convertFrameToDesign(Vec2(static_cast<float>(x), static_cast<float>(y)));
    };
    switch (e.type) {
      case SDL_QUIT:
        quit = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
          mouseDown_ = true;
          input->queueTouchBegan(0, design(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown_) input->queueTouchMoved(0, design(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          input->queueTouchEnded(0, design(e.button.x, e.button.y));
        }
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) input->queueKey(keyOf(e.key.keysym.sym), true);
        break;
      case SDL_KEYUP:
        input->queueKey(keyOf(e.key.keysym.sym), false);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            toBackground();
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            toForeground();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (e.window.data1 > 0 && e.window.data2 > 0) {
              sdl_->outputResized();
              d->setFrameSize(static_cast<float>(e.window.data1),
                              static_cast<float>(e.window.data2));
            }
            break;
          case SDL_WINDOWEVENT_CLOSE:
            quit = true;
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }

  int loopWindow() {
    Director* d = Director::getInstance();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; };
    double next = now();
    bool quit = false;
    int rc = 0;
    while (!quit && !g_quit) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) handle(e, quit);
      if (quit) break;
      const double interval = d->getAnimationInterval();
      const double t = now();
      if (t < next) {
        SDL_Delay(static_cast<Uint32>(std::max(0.0, (next - t) * 1000.0 - 0.5)));
        continue;
      }
      d->stepFrame(interval);
        next += interval;
      if (t - next > 0.25)
        next = t;  // fell far behind (a breakpoint, a slow load): catch up at once
      if (checkAfter(rc)) break;
    }
    return rc;
  }

  void teardown() {
    app_.applicationWillTerminate();
    TextureCache::getInstance()->cancelPending();
    Director::purge();
    AudioEngine::setBackend(nullptr);
    Renderer::setCurrent(nullptr);
    sdl_.reset();
    headless_.reset();
    if (clockInstalled_) {
      Clock::set(std::move(previousClock_));
      virtualClock_ = nullptr;
    }
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  Application& app_;
  DesktopOptions o_;
  std::unique_ptr<SdlRenderer> sdl_;
  std::unique_ptr<HeadlessRenderer> headless_;
  VirtualClock* virtualClock_ = nullptr;
  std::unique_ptr<Clock> previousClock_;
  bool clockInstalled_ = false;
  bool sdlStarted_ = false;
  bool background_ = false;
  bool mouseDown_ = false;
  bool shotRequested_ = false;
  bool shotDone_ = false;
  bool shotOk_ = false;
};

}  // namespace

int runDesktop(Application& app, const DesktopOptions& options) {
  Runner runner(app, options);
  return runner.run();
}

}  // namespace engine
