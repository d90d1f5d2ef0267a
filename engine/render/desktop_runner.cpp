#include "engine/render/desktop_runner.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/log.h"
#include "engine/render/headless_renderer.h"
#include "engine/render/sdl_renderer.h"
#include "engine/runtime/application.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/scene.h"
#include "engine/scene/texture_cache.h"

namespace engine {

namespace {

const char* kTag = "desktop";
std::atomic<bool> g_quit{false};
// Taken as the program is loaded: start-up is timed from here.
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

double secondsSinceStart() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_programStart).count();
}

// The p-th percentile (0..100) of the values, nearest rank.
double percentile(std::vector<float> values, double p) {
  if (values.empty()) return 0;
  size_t rank = static_cast<size_t>(std::ceil(p / 100 * values.size()));
  rank = std::min(values.size(), std::max<size_t>(1, rank)) - 1;
  std::nth_element(values.begin(), values.begin() + rank, values.end());
  return values[rank];
}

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

// The platform clock of a headless run or a session on a fixed clock: the time at the start
// plus the virtual time run since, read in the machine's own calendar (a headless run: the
// windowed run's clock, sped up) or at UTC offset 0 (a fixed session, whose start is the
// local date and time as fields). Its seed moves on with it from a start of its own.
class VirtualClock : public SystemClock {
 public:
  VirtualClock(std::time_t start, bool utcCalendar, std::time_t seed)
      : start_(start), seed_(seed), utcCalendar_(utcCalendar) {}
  // Whole seconds; sixty frames of 1/60 s make one full second despite rounding.
  std::time_t now() override { return start_ + whole(); }
  std::time_t seedTime() override { return seed_ + whole(); }
  std::tm localTime(std::time_t t) override {
    if (!utcCalendar_) return SystemClock::localTime(t);
    std::tm out{};
    gmtime_r(&t, &out);
    out.tm_isdst = 0;
    return out;
  }
  void advance(double seconds) { elapsed_ += seconds; }

 private:
  std::time_t whole() const { return static_cast<std::time_t>(std::floor(elapsed_ + 1e-6)); }
  std::time_t start_;
  std::time_t seed_;
  bool utcCalendar_;
  double elapsed_ = 0;
};

// A design point to 1/100 of a unit, exactly as the same text reads back (a recording writes
// the point with two decimals and its replay reads them).
Vec2 toHundredths(const Vec2& p) {
  char x[32], y[32];
  std::snprintf(x, sizeof x, "%.2f", p.x);
  std::snprintf(y, sizeof y, "%.2f", p.y);
  return Vec2(static_cast<float>(std::strtod(x, nullptr)),
              static_cast<float>(std::strtod(y, nullptr)));
}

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
         " [--level N] [--demo] [--sim-NAME[=VALUE]] [--seed S] [--now \"YYYY-MM-DD hh:mm:ss\"]"
         " [--record FILE] [--stats]";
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
    } else if (flag == "--stats") {
      o.stats = true;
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
    } else if (flag == "--seed") {
      int seed = 0;
      if (!takeValue("S")) return false;
      if (!parseInt(value, seed)) {
        error = "--seed wants a whole number, not \"" + value + "\"";
        return false;
      }
      o.seedGiven = true;
      o.seed = seed;
    } else if (flag == "--now") {
      if (!takeValue("\"YYYY-MM-DD hh:mm:ss\"")) return false;
      if (!parseCalendarTime(value, o.now)) {
        error = "--now wants a real date and time \"YYYY-MM-DD hh:mm:ss\", not \"" + value + "\"";
        return false;
      }
      o.nowGiven = true;
    } else if (flag == "--record") {
      if (!takeValue("a file name")) return false;
      if (value.empty()) {
        error = "--record needs a file name";
        return false;
      }
      o.record = value;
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
  options.fixedClock = options.seedGiven || options.nowGiven || !options.record.empty();
  if (options.fixedClock && !options.nowGiven) {
    // The machine's local date and time, as fields read at UTC offset 0.
    SystemClock system;
    std::tm local = system.localTime(system.now());
    options.now = timegm(&local);
  }
  if (options.fixedClock && !options.seedGiven) options.seed = options.now;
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
    if (!o_.headless) {
      std::unique_ptr<AudioBackend> audio = createDefaultAudioBackend();
      if (o_.wrapAudio) audio = o_.wrapAudio(std::move(audio));
      AudioEngine::setBackend(std::move(audio));
    }
    // Pictures asked for in a frame arrive in the next one, whatever the machine's speed (a
    // headless run too: its virtual time would otherwise race the decoding).
    TextureCache::getInstance()->setUseWorkerThread(false);
    if (!app_.applicationDidFinishLaunching()) {
      SPROUT_LOGE(kTag, "the application did not start");
      teardown();
      return 1;
    }
    // After the launch: an app turns the figures off as it starts; the flag asked for them.
    if (o_.stats) d->setDisplayStats(true);
    int rc = o_.headless ? loopHeadless() : loopWindow();
    teardown();
    if (o_.stats) printStats();
    return rc;
  }

 private:
  Renderer* renderer() const { return sdl_ ? static_cast<Renderer*>(sdl_.get()) : headless_.get(); }

  void installClock(std::unique_ptr<VirtualClock> clock) {
    virtualClock_ = clock.get();
    previousClock_ = Clock::set(std::move(clock));
    clockInstalled_ = true;
  }

  bool openOutput() {
    if (o_.fixedClock) {
      installClock(std::make_unique<VirtualClock>(o_.now, true, o_.seed));
    } else if (o_.headless) {
      // Virtual time: the platform clock moves with the frames, from the real now.
      const std::time_t start = SystemClock().now();
      installClock(std::make_unique<VirtualClock>(start, false, start));
    }
    if (o_.headless) {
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

  // One frame of dt: the platform clock of a virtual run shows the frame's time while it runs.
  void stepFrame(double dt, bool draw) {
    Director* d = Director::getInstance();
    if (virtualClock_ && d->isAnimating()) virtualClock_->advance(dt);
    d->stepFrame(dt, draw);
    if (draw && o_.stats) noteDrawn();
  }

  // ---- --stats ------------------------------------------------------------------------------
  // After a drawn frame: the first frame of a new scene is logged with the time since start.
  void noteDrawn() {
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    if (!scene || scene == lastScene_) return;
    lastScene_ = scene;
    ++scenesShown_;
    const std::string name = scene->getName().empty() ? "(unnamed)" : scene->getName();
    SPROUT_LOGI(kTag, "first frame of scene %d %s after %.0f ms", scenesShown_, name.c_str(),
                secondsSinceStart() * 1000);
  }
  // The real time of the work of one drawn frame (its steps, drawing and showing).
  void noteFrameTime(double seconds) {
    Director::getInstance()->reportFrameTime(seconds);
    frameTimes_.push_back(static_cast<float>(seconds * 1000));
  }
  void printStats() const {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "stats: %zu frames, frame time median %.2f ms, 95th %.2f ms, 99th %.2f ms; peak RSS "
        "%.1f MiB\n",
        frameTimes_.size(), percentile(frameTimes_, 50), percentile(frameTimes_, 95),
        percentile(frameTimes_, 99), usage.ru_maxrss / 1024.0);
    std::fflush(stdout);
  }

  int loopHeadless() {
    Director* d = Director::getInstance();
    int rc = 0;
    // Bounded: a stopped Director (or one that never draws) cannot keep the run alive.
    const long long maxFrames =
        static_cast<long long>((o_.after + 2) / d->getAnimationInterval()) + 600;
    for (long long f = 0; f < maxFrames && !g_quit; ++f) {
      const double start = secondsSinceStart();
      stepFrame(d->getAnimationInterval(), true);
      if (o_.stats) noteFrameTime(secondsSinceStart() - start);
      if (checkAfter(rc)) return rc;
    }
    if (shotRequested_ && !shotDone_) {
      SPROUT_LOGE(kTag, "no frame was drawn for the screenshot %s", o_.screenshot.c_str());
      return 1;
    }
    return rc;
  }

  // ---- The window's input, one item a frame ------------------------------------------------
  struct Pending {
    DesktopEvent::Kind kind;
    Vec2 point;
    KeyCode key = KeyCode::None;
  };

  void notify(DesktopEvent::Kind kind, unsigned long frame, const Vec2& point = Vec2(),
              KeyCode key = KeyCode::None, const std::string& away = "") {
    if (!o_.onEvent) return;
    DesktopEvent e;
    e.kind = kind;
    e.frame = frame;
    e.point = point;
    e.key = key;
    e.away = away;
    o_.onEvent(e);
  }

  void push(DesktopEvent::Kind kind, const Vec2& point = Vec2(), KeyCode key = KeyCode::None) {
    // A move replaces the move before it that has not gone out yet: one per frame is plenty.
    if (kind == DesktopEvent::Kind::TouchMove && !pending_.empty() &&
        pending_.back().kind == DesktopEvent::Kind::TouchMove) {
      pending_.back().point = point;
      return;
    }
    pending_.push_back({kind, point, key});
  }

  // Seconds of real time as the clock takes them: to the millisecond, as the same text reads
  // back in a replay.
  static std::string secondsText(double seconds, double& value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::floor(std::max(0.0, seconds) * 1000) / 1000);
    value = std::strtod(text, nullptr);
    return text;
  }

  void toBackground(double realNow) {
    if (background_) return;
    background_ = true;
    awaySince_ = realNow;
    Director* d = Director::getInstance();
    d->getEventDispatcher()->cancelAllTouches();
    notify(DesktopEvent::Kind::Background, d->getTotalFrames());
    app_.applicationDidEnterBackground();
  }
  void toForeground(double realNow) {
    if (!background_) return;
    background_ = false;
    double away = 0;
    const std::string text = secondsText(realNow - awaySince_, away);
    // The world's clock went on while the app was away.
    if (virtualClock_) virtualClock_->advance(away);
    notify(DesktopEvent::Kind::Foreground, Director::getInstance()->getTotalFrames(), Vec2(),
           KeyCode::None, text);
    app_.applicationWillEnterForeground();
    frameOwed_ = true;  // the next frame is the foreground's own
  }

  // Before a step: the turns and at most one input waiting at the head of the queue.
  void deliverPending(double realNow) {
    if (frameOwed_) {
      frameOwed_ = false;
      return;
    }
    Director* d = Director::getInstance();
    EventDispatcher* input = d->getEventDispatcher();
    while (!pending_.empty()) {
      const Pending p = pending_.front();
      pending_.pop_front();
      switch (p.kind) {
        case DesktopEvent::Kind::Background:
          toBackground(realNow);
          continue;
        case DesktopEvent::Kind::Foreground:
          toForeground(realNow);
          if (frameOwed_) {
            frameOwed_ = false;
            return;
          }
          continue;
        default:
          break;
      }
      // Away, the game hears nothing (its loop is stopped).
      if (background_ || !d->isAnimating()) continue;
      const unsigned long frame = d->getTotalFrames() + 1;
      switch (p.kind) {
        case DesktopEvent::Kind::TouchDown:
          input->queueTouchBegan(0, p.point);
          break;
        case DesktopEvent::Kind::TouchMove:
          input->queueTouchMoved(0, p.point);
          break;
        case DesktopEvent::Kind::TouchUp:
          input->queueTouchEnded(0, p.point);
          break;
        default:
          input->queueKey(p.key, true);
          input->queueKey(p.key, false);
          break;
      }
      notify(p.kind, frame, p.point, p.key);
      return;
    }
  }

  void handle(const SDL_Event& e, bool& quit) {
    Director* d = Director::getInstance();
    auto design = [&](int x, int y) {
      return toHundredths(
          d->convertFrameToDesign(Vec2(static_cast<float>(x), static_cast<float>(y))));
    };
    switch (e.type) {
      case SDL_QUIT:
        quit = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
          mouseDown_ = true;
          push(DesktopEvent::Kind::TouchDown, design(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown_) push(DesktopEvent::Kind::TouchMove, design(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          push(DesktopEvent::Kind::TouchUp, design(e.button.x, e.button.y));
        }
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) push(DesktopEvent::Kind::Key, Vec2(), keyOf(e.key.keysym.sym));
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            mouseDown_ = false;
            push(DesktopEvent::Kind::Background);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            push(DesktopEvent::Kind::Foreground);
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
    constexpr double kMostBehind = 0.25;  // seconds of real time caught up at most
    double last = now();
    double behind = 0;  // real time not yet run as game steps
    bool quit = false;
    int rc = 0;
    frameOwed_ = true;  // the first frame is the launch's own
    while (!quit && !g_quit) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) handle(e, quit);
      if (quit) break;
      const double interval = d->getAnimationInterval();
      const double t = now();
      behind = std::min(behind + (t - last), kMostBehind);
      last = t;
      if (behind < interval) {
        SDL_Delay(static_cast<Uint32>(std::max(0.0, (interval - behind) * 1000.0 - 0.5)));
        continue;
      }
      while (behind >= interval) {
        behind -= interval;
        deliverPending(t);
        const bool draw = behind < interval;  // only the last step of a catch-up is drawn
        stepFrame(interval, draw);
        if (draw && o_.stats) noteFrameTime(now() - t);
        if (checkAfter(rc)) return rc;
        if (g_quit) break;
      }
    }
    return rc;
  }

  void teardown() {
    if (!o_.headless) notify(DesktopEvent::Kind::End, Director::getInstance()->getTotalFrames());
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
  bool frameOwed_ = false;
  double awaySince_ = 0;
  std::deque<Pending> pending_;
  std::vector<float> frameTimes_;  // ms, drawn frames (--stats)
  Scene* lastScene_ = nullptr;     // only compared, never followed
  int scenesShown_ = 0;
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
