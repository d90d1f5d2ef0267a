#pragma once
// The headless harness used by tests, bots and benchmarks.
//
// It starts a fresh Director with no renderer, a fixed frame size and a FakeClock that moves
// on with the virtual time (each 1/60 s frame advances it by 1/60 s), and tears it all down
// in its destructor. Touch helpers deliver at once: each queues its input and steps one frame.
//
// The fast clock (setFastClock): step, advance, advanceUntil and runUntilIdle then skip the
// frames in which nothing anyone could see happens, and land on the frames in which something
// does, so a game plays out in a fraction of the work with exactly the same outcome (see
// engine/runtime/README.md, "Fast clock"). Playing a scenario both ways is:
//   h.setFastClock(fast); ...the same touches and advances...; h.runUntilIdle(60);
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/events.h"

namespace engine {

class Application;
class Director;
class RecordingAudioBackend;
class FakeClock;
class Node;
class Scene;

class Harness {
 public:
  struct Options {
    float frameWidth = 800;  // pixels; the visible size follows with a fixed height of 1280
    float frameHeight = 1280;
    float designWidth = 800;
    float designHeight = 1280;
    double frameSeconds = 1.0 / 60;
    std::time_t clockStart = 1704110400;  // 2024-01-01 12:00:00 UTC
    bool clockFollowsFrames = true;
  };

  Harness();
  explicit Harness(const Options& options);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Director& director() const;
  // Runs the scene (replacing the running one without a fade) and steps one frame.
  void runScene(Scene* scene);
  Scene* scene() const;

  // Launches an application: calls applicationDidFinishLaunching and steps one frame.
  bool launch(Application& app);
  void enterBackground(Application& app);
  void enterForeground(Application& app);

  // Frames of frameSeconds each. With the fast clock the last one is always stepped in full,
  // so per-frame refreshes have run when it returns.
  void step(int frames = 1);
  // As many whole frames as it takes for `seconds` to pass (rounded up).
  void advance(double seconds);
  // Steps until pred() holds, at most maxSeconds' worth of frames (also while the loop is
  // stopped and time stands still); true when it held. With the fast clock, pred is checked
  // only in the frames that are stepped, so it must depend on what changes in frames where
  // something happens (callbacks, timers, input: board arrays, flags, node counts), not on
  // the time or on where a node is in the middle of a move; for a wait of a given length use
  // advance().
  bool advanceUntil(const std::function<bool()>& pred, double maxSeconds);
  // Steps until the Director is idle (Director::isIdle: nothing left that ends by itself;
  // what repeats for ever may go on) or maxSeconds' worth of frames have passed; true when
  // idle. It stops in the frame in which the last of it ended, with or without the fast
  // clock, and it always ends.
  bool runUntilIdle(double maxSeconds);
  double time() const;
  double frameSeconds() const { return options_.frameSeconds; }

  // Skipping frames in which nothing happens; off by default.
  void setFastClock(bool on) { fastClock_ = on; }
  bool isFastClock() const { return fastClock_; }
  // Frames run in full and frames skipped by this harness so far.
  struct FrameStats {
    unsigned long stepped = 0;
    unsigned long skipped = 0;
  };
  const FrameStats& frameStats() const { return stats_; }
  void resetFrameStats() { stats_ = FrameStats(); }
  // What the next frame that has to be stepped is for, e.g. "the per-frame update of
  // KernelGame ... runs every frame": for finding what keeps a scene from skipping.
  std::string nextEvent() const;
  FakeClock& clock() const { return *clock_; }

  // Touch id 0 in design units; each call steps one frame.
  void touchDown(const Vec2& p);
  void touchMove(const Vec2& p);
  void touchUp(const Vec2& p);
  void touchCancel();
  // Down at `from`, `steps` moves evenly to `to`, up at `to`.
  void drag(const Vec2& from, const Vec2& to, int steps = 10);
  void tap(const Vec2& p);
  void pressKey(KeyCode key);  // press and release
  void pressBack() { pressKey(KeyCode::Back); }

  // Follows getChildByTag from the running scene; null when any link is missing.
  Node* findByTagPath(std::initializer_list<int> tags) const;
  Node* findByTagPath(const std::vector<int>& tags) const;

  // What the audio engine was asked to do, in order, one line per request: the event name
  // and the file, e.g. "PlayEffect Swap.mp3". The harness installs a recording back end.
  std::vector<std::string> audioLog() const;
  void clearAudioLog();
  // The recording back end itself, for counts and details.
  RecordingAudioBackend& audio() const { return *audio_; }

 private:
  Options options_;
  FakeClock* clock_ = nullptr;              // owned by the Clock service while installed
  RecordingAudioBackend* audio_ = nullptr;  // owned by the AudioEngine while installed
  std::unique_ptr<Clock> previousClock_;
  bool fastClock_ = false;
  FrameStats stats_;

  // One frame in full / n skipped frames, the fake clock moving on with them.
  void stepOne();
  void skip(int n);
  // With the fast clock: skips what can be skipped of the next maxFrames frames; how many.
  int skipAhead(int maxFrames);
};

}  // namespace engine
