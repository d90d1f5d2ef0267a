#pragma once
// Timers and per-frame updates, driven by the Director's frame step.
//
// Every timer belongs to an owner (a node, a singleton: any address) and has a key unique
// for that owner. Timers run in the order they were scheduled. An interval timer scheduled at
// time t fires at t + interval, t + 2·interval, ... exactly (no drift: a 6 s timer fires at
// 6, 12, 18 s), counting only time during which its owner is not paused; a frame that spans
// several due times fires it once for each. A per-frame timer (interval 0) and the per-frame
// update run once in every frame after the one they were scheduled in.
//
// Scheduling and unscheduling from inside a callback is safe: a timer removed during the pass
// does not run again, a timer added during the pass is checked in the same pass (so a
// one-shot with no delay added by an earlier timer fires in the same frame).
//
// Running time is kept as RunningTime (engine/runtime/running_time.h), so the fast clock can
// skip frames and still see every timer fire in the frame it would have fired in.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/runtime/running_time.h"
#include "engine/runtime/update_kind.h"

namespace engine {

class Node;
class Ref;

// A node's type and description ("KernelGame Node(tag 3, ...)"), for diagnostics.
std::string describeNode(const Node* node);

class Scheduler {
 public:
  using Callback = std::function<void(float)>;
  static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

  // How a timer runs, beyond its interval and key. The defaults make a timer that fires every
  // interval until it is unscheduled.
  struct TimerOptions {
    // The calls after the first (REPEAT_FOREVER: until unscheduled; 0: one call).
    unsigned repeat = REPEAT_FOREVER;
    // Seconds before the first call when positive (it replaces the first interval).
    float delay = 0;
    // Applies when the owner has no timers yet; otherwise the owner's pause state is kept.
    bool paused = false;
    // Only for a per-frame timer that repeats for ever: what it does, for the fast clock (see
    // UpdateKind), and for a self-contained one when its next event is due.
    UpdateKind kind = UpdateKind::Simulation;
    NextEventFn nextEvent = nullptr;
  };

  Scheduler() = default;
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Calls `fn(secondsSinceLastCall)` every `interval` seconds (0 or less = every frame), as
  // `options` say. Scheduling an existing key of the owner replaces that timer (keeping its
  // place) and restarts its count from now. A Ref owner (a node) is kept alive while its
  // callback runs. An interval timer's calls are counted, so each one is a frame the fast
  // clock lands on.
  void schedule(Callback fn, Ref* owner, float interval, const std::string& key,
                const TimerOptions& options);
  void schedule(Callback fn, const void* owner, float interval, const std::string& key,
                const TimerOptions& options);
  // Shorthands: repeat forever, no delay.
  void schedule(Callback fn, Ref* owner, float interval, bool paused, const std::string& key);
  void schedule(Callback fn, const void* owner, float interval, bool paused,
                const std::string& key);

  // The per-frame update of an owner (one per owner, separate from its keyed timers).
  // A self-contained one may also take the frames the fast clock skips at once (CatchUpFn).
  void scheduleUpdate(Callback fn, Ref* owner, bool paused,
                      UpdateKind kind = UpdateKind::Simulation, NextEventFn nextEvent = nullptr,
                      CatchUpFn catchUp = nullptr);
  void scheduleUpdate(Callback fn, const void* owner, bool paused,
                      UpdateKind kind = UpdateKind::Simulation, NextEventFn nextEvent = nullptr,
                      CatchUpFn catchUp = nullptr);
  void unscheduleUpdate(const void* owner);

  void unschedule(const std::string& key, const void* owner);
  void unscheduleAllForTarget(const void* owner);
  void unscheduleAll();
  bool isScheduled(const std::string& key, const void* owner) const;
  bool isUpdateScheduled(const void* owner) const;

  void pauseTarget(const void* owner);
  void resumeTarget(const void* owner);
  bool isTargetPaused(const void* owner) const;

  // Thread-safe: runs fn on the main thread at the start of the next frame's timer pass, in
  // the order of the calls (background loaders deliver their results through this).
  void performInMainThread(std::function<void()> fn);

  // The Director sets the frame's time before input runs and calls update once per frame.
  void setCurrentTime(double now) { now_ = now; }
  double getCurrentTime() const { return now_; }
  void update(double now);

  size_t getTimerCount() const;

  // --- Fast clock (engine/runtime/README.md) -------------------------------------------
  // A frame time before which no timer does anything others can see: every frame earlier
  // than it may be skipped. kNoEvent when no timer ever will; −infinity for the next frame.
  // `why`, when given, is set to what the time is for (for finding what keeps frames busy).
  double nextEventTime(std::string* why = nullptr) const;
  // True while something is scheduled that will end or that must be stepped frame by frame:
  // queued main-thread work, one-shot and counted timers, Simulation per-frame updates and
  // self-contained ones with an event ahead. Timers that repeat for ever do not count.
  bool hasPendingWork() const;
  // Frames the fast clock skips, at the given frame times: only the self-contained per-frame
  // updates are called, once a frame with each frame's dt (those with a catch-up function get
  // all their frames in one call; they change only their own node, so the order between them
  // does not matter). setFrame(i) is called before the calls of frame i (the Director's clocks
  // then show that frame).
  void replaySkippedFrames(const double* times, size_t count,
                           const std::function<void(size_t)>& setFrame);
  bool hasSelfContainedUpdates() const;
  // The last skipped frame: every timer takes the frame's time into account as if it had
  // been stepped, without being called.
  void skipTo(double now);

 private:
  struct Owner {
    bool paused = false;
    int timers = 0;
  };
  struct Timer {
    Callback fn;
    const void* owner = nullptr;
    Ref* ref = nullptr;  // retained around calls when the owner is a Ref
    Owner* state = nullptr;
    std::string key;
    bool isUpdate = false;
    double interval = 0;  // <= 0: every frame
    double delay = 0;
    unsigned repeat = REPEAT_FOREVER;
    unsigned fired = 0;
    RunningTime clock;                         // running (unpaused) time since scheduled
    double lastFire = 0;                       // running time at the last call
    UpdateKind kind = UpdateKind::Simulation;  // as far as skipping goes (see effectiveKind)
    NextEventFn nextEvent;
    CatchUpFn catchUp;                         // self-contained ones only
    double caughtUpTo = -kNoEvent;             // frame time its catch-up took it to
    bool alive = true;
    bool perFrame() const { return isUpdate || (interval <= 0 && repeat != 0); }
  };
  using TimerPtr = std::shared_ptr<Timer>;

  void add(Callback fn, const void* owner, Ref* ref, double interval, unsigned repeat, double delay,
           bool paused, const std::string& key, bool isUpdate, UpdateKind kind,
           NextEventFn nextEvent, CatchUpFn catchUp = nullptr);
  void replayFrame(double now);
  void catchUpTimer(const TimerPtr& t, const double* times, size_t count);
  TimerPtr* find(const void* owner, const std::string& key, bool isUpdate);
  const Timer* find(const void* owner, const std::string& key, bool isUpdate) const;
  void kill(Timer& t);
  void compact();
  double nextDue(const Timer& t) const;
  void runTimer(const TimerPtr& t, double now);
  static std::string describe(const Timer& t);
  static std::string describeOwner(const Ref* ref, const void* owner);

  std::vector<TimerPtr> timers_;
  std::unordered_map<const void*, Owner> owners_;
  double now_ = 0;
  int updating_ = 0;
  size_t dead_ = 0;

  std::vector<float> catchUpDts_;  // replaySkippedFrames' scratch
  std::vector<size_t> catchUpFrames_;

  mutable std::mutex mainThreadMutex_;
  std::vector<std::function<void()>> mainThreadQueue_;
};

}  // namespace engine
