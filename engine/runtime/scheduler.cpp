#include "engine/runtime/scheduler.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/action/action.h"
#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/scene/node.h"

namespace engine {
namespace {
constexpr const char* kTag = "scheduler";
// A frame that spans more due times than this fires the rest in the following frames.
constexpr int kMaxCallsPerFrame = 100;
}  // namespace

std::string Scheduler::describeOwner(const Ref* ref, const void* owner) {
  if (const auto* node = dynamic_cast<const Node*>(ref)) return describeNode(node);
  char buf[48];
  std::snprintf(buf, sizeof buf, "owner %p", owner);
  return buf;
}

std::string describeNode(const Node* node) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
  std::string type = status == 0 && name ? name : typeid(*node).name();
  std::free(name);
  return type + " " + node->describe();
}

Scheduler::~Scheduler() { unscheduleAll(); }

void Scheduler::add(Callback fn, const void* owner, Ref* ref, double interval, unsigned repeat,
                    double delay, bool paused, const std::string& key, bool isUpdate,
                    UpdateKind kind, NextEventFn nextEvent, CatchUpFn catchUp) {
  SPROUT_ASSERT_MAIN_THREAD("scheduling a timer");
  if (!owner) {
    SPROUT_LOGE(kTag, "schedule \"%s\": no owner; ignored", key.c_str());
    return;
  }
  if (!fn) {
    SPROUT_LOGE(kTag, "schedule \"%s\": empty callback; ignored", key.c_str());
    return;
  }
  auto it = owners_.find(owner);
  if (it == owners_.end()) it = owners_.emplace(owner, Owner{paused, 0}).first;
  // A record left over from timers that are all gone (swept later) takes the new state.
  if (it->second.timers <= 0) it->second.paused = paused;
  Owner* state = &it->second;

  auto timer = std::make_shared<Timer>();
  timer->fn = std::move(fn);
  timer->owner = owner;
  timer->ref = ref;
  timer->state = state;
  timer->key = key;
  timer->isUpdate = isUpdate;
  timer->interval = interval > 0 ? interval : 0;
  timer->delay = delay > 0 ? delay : 0;
  timer->repeat = repeat;
  timer->clock.start(now_);
  // Only a per-frame timer that runs for ever can be left out of frames or replayed: the
  // calls of any other timer are counted (and it ends), so each of them is an event.
  if (timer->perFrame() && repeat == REPEAT_FOREVER) {
    timer->kind = kind;
    if (kind == UpdateKind::SelfContained) {
      timer->nextEvent = std::move(nextEvent);
      timer->catchUp = std::move(catchUp);
    }
  } else if (kind != UpdateKind::Simulation) {
    SPROUT_LOGW(kTag,
                "schedule \"%s\": only a per-frame timer that repeats for ever can be "
                "a refresh or self-contained; it runs as a plain timer",
                key.c_str());
  }

  if (TimerPtr* existing = find(owner, key, isUpdate)) {
    // Same key again: the new timer takes the old one's place in the order.
    kill(**existing);
    *existing = timer;
  } else {
    timers_.push_back(timer);
  }
  ++state->timers;
}

void Scheduler::schedule(Callback fn, Ref* owner, float interval, const std::string& key,
                         const TimerOptions& o) {
  add(std::move(fn), owner, owner, decimalSeconds(interval), o.repeat, decimalSeconds(o.delay),
      o.paused, key, false, o.kind, o.nextEvent);
}
void Scheduler::schedule(Callback fn, const void* owner, float interval, const std::string& key,
                         const TimerOptions& o) {
  add(std::move(fn), owner, nullptr, decimalSeconds(interval), o.repeat, decimalSeconds(o.delay),
      o.paused, key, false, o.kind, o.nextEvent);
}
void Scheduler::schedule(Callback fn, Ref* owner, float interval, bool paused,
                         const std::string& key) {
  TimerOptions o;
  o.paused = paused;
  schedule(std::move(fn), owner, interval, key, o);
}
void Scheduler::schedule(Callback fn, const void* owner, float interval, bool paused,
                         const std::string& key) {
  TimerOptions o;
  o.paused = paused;
  schedule(std::move(fn), owner, interval, key, o);
}

void Scheduler::scheduleUpdate(Callback fn, Ref* owner, bool paused, UpdateKind kind,
                               NextEventFn nextEvent, CatchUpFn catchUp) {
  add(std::move(fn), owner, owner, 0, REPEAT_FOREVER, 0, paused, std::string(), true, kind,
      std::move(nextEvent), std::move(catchUp));
}
void Scheduler::scheduleUpdate(Callback fn, const void* owner, bool paused, UpdateKind kind,
                               NextEventFn nextEvent, CatchUpFn catchUp) {
  add(std::move(fn), owner, nullptr, 0, REPEAT_FOREVER, 0, paused, std::string(), true, kind,
      std::move(nextEvent), std::move(catchUp));
}

Scheduler::TimerPtr* Scheduler::find(const void* owner, const std::string& key, bool isUpdate) {
  for (auto& t : timers_)
    if (t->alive && t->owner == owner && t->isUpdate == isUpdate && (isUpdate || t->key == key))
      return &t;
  return nullptr;
}

const Scheduler::Timer* Scheduler::find(const void* owner, const std::string& key,
                                        bool isUpdate) const {
  for (const auto& t : timers_)
    if (t->alive && t->owner == owner && t->isUpdate == isUpdate && (isUpdate || t->key == key))
      return t.get();
  return nullptr;
}

void Scheduler::kill(Timer& t) {
  if (!t.alive) return;
  t.alive = false;
  --t.state->timers;
  ++dead_;
}

void Scheduler::compact() {
  if (updating_ > 0 || dead_ == 0) return;
  // Replaced timers were never counted as dead; sweep every entry that is not alive.
  timers_.erase(
      std::remove_if(timers_.begin(), timers_.end(), [](const TimerPtr& t) { return !t->alive; }),
      timers_.end());
  for (auto it = owners_.begin(); it != owners_.end();)
    it = it->second.timers <= 0 ? owners_.erase(it) : std::next(it);
  dead_ = 0;
}

void Scheduler::unscheduleUpdate(const void* owner) {
  if (TimerPtr* t = find(owner, std::string(), true)) kill(**t);
  compact();
}

void Scheduler::unschedule(const std::string& key, const void* owner) {
  if (TimerPtr* t = find(owner, key, false)) kill(**t);
  compact();
}

void Scheduler::unscheduleAllForTarget(const void* owner) {
  if (owners_.find(owner) == owners_.end()) return;
  for (auto& t : timers_)
    if (t->alive && t->owner == owner) kill(*t);
  compact();
}

void Scheduler::unscheduleAll() {
  // Destroying callbacks can destroy their owners, which call back here: empty the lists
  // first.
  std::vector<TimerPtr> old;
  old.swap(timers_);
  for (auto& t : old) t->alive = false;
  owners_.clear();
  dead_ = 0;
  old.clear();
}

bool Scheduler::isScheduled(const std::string& key, const void* owner) const {
  return find(owner, key, false) != nullptr;
}

bool Scheduler::isUpdateScheduled(const void* owner) const {
  return find(owner, std::string(), true) != nullptr;
}

void Scheduler::pauseTarget(const void* owner) {
  auto it = owners_.find(owner);
  if (it != owners_.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(const void* owner) {
  auto it = owners_.find(owner);
  if (it != owners_.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const void* owner) const {
  auto it = owners_.find(owner);
  return it != owners_.end() && it->second.paused;
}

void Scheduler::performInMainThread(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(mainThreadMutex_);
  mainThreadQueue_.push_back(std::move(fn));
}

size_t Scheduler::getTimerCount() const {
  size_t n = 0;
  for (const auto& t : timers_) n += t->alive ? 1 : 0;
  return n;
}

double Scheduler::nextDue(const Timer& t) const {
  // Call k (counting from 1) is due at first + (k − 1) · interval of running time, computed
  // from the call number rather than accumulated, so the calls do not drift.
  double first = t.delay > 0 ? t.delay : t.interval;
  return first + double(t.fired) * t.interval;
}

void Scheduler::runTimer(const TimerPtr& t, double now) {
  if (!t->alive) return;
  double dt = now - t->clock.last;
  if (!t->clock.visit(now, t->state->paused)) return;

  Ptr<Ref> keepOwner(t->ref);
  if (t->perFrame()) {
    if (dt <= 0) return;  // no time has passed for it yet (scheduled in this frame)
    ++t->fired;
    if (t->repeat != REPEAT_FOREVER && t->fired > t->repeat) kill(*t);
    t->fn(float(dt));
    return;
  }
  for (int calls = 0; calls < kMaxCallsPerFrame; ++calls) {
    if (!t->alive || t->state->paused) return;
    double due = nextDue(*t);
    if (t->clock.run < due - kTimeEpsilon) return;
    double since = due - t->lastFire;
    t->lastFire = due;
    ++t->fired;
    if (t->repeat != REPEAT_FOREVER && t->fired > t->repeat) kill(*t);
    t->fn(float(since));
  }
}

void Scheduler::update(double now) {
  SPROUT_ASSERT_MAIN_THREAD("a frame's timers");
  now_ = now;
  std::vector<std::function<void()>> queued;
  {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    queued.swap(mainThreadQueue_);
  }
  for (auto& fn : queued)
    if (fn) fn();

  ++updating_;
  for (size_t i = 0; i < timers_.size(); ++i) {
    TimerPtr t = timers_[i];  // the callback may unschedule (and so release) itself
    runTimer(t, now);
  }
  --updating_;
  compact();
}

// --- Fast clock ---------------------------------------------------------------------------

std::string Scheduler::describe(const Timer& t) {
  std::string owner = describeOwner(t.ref, t.owner);
  if (t.isUpdate) return "the per-frame update of " + owner;
  return "timer \"" + t.key + "\" of " + owner;
}

double Scheduler::nextEventTime(std::string* why) const {
  constexpr double kNow = -std::numeric_limits<double>::infinity();
  {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    if (!mainThreadQueue_.empty()) {
      if (why) *why = "main-thread work queued";
      return kNow;
    }
  }
  double best = kNoEvent;
  const Timer* chosen = nullptr;
  for (const auto& t : timers_) {
    if (!t->alive || t->state->paused) continue;
    double at;
    if (t->perFrame()) {
      if (t->kind == UpdateKind::IdempotentRefresh) continue;
      double in = t->kind == UpdateKind::SelfContained && t->nextEvent ? t->nextEvent() : kNoEvent;
      if (t->kind == UpdateKind::Simulation || std::isnan(in) || in <= 0) {
        if (why) *why = describe(*t) + " runs every frame";
        return kNow;
      }
      if (in >= kNoEvent) continue;
      at = t->clock.last + in - kTimeEpsilon - kSkipMargin;
    } else {
      // The first frame whose running time reaches the next call (as runTimer checks it).
      at = t->clock.frameTimeAt(nextDue(*t)) - kTimeEpsilon - kSkipMargin;
    }
    if (at < best) {
      best = at;
      chosen = t.get();
    }
  }
  if (why && chosen) *why = describe(*chosen) + (chosen->perFrame() ? " has an event" : " is due");
  return best;
}

bool Scheduler::hasPendingWork() const {
  {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    if (!mainThreadQueue_.empty()) return true;
  }
  for (const auto& t : timers_) {
    if (!t->alive || t->state->paused) continue;
    if (t->repeat != REPEAT_FOREVER) return true;
    if (!t->perFrame()) continue;  // an interval timer that repeats for ever
    if (t->kind == UpdateKind::Simulation) return true;
    if (t->kind == UpdateKind::SelfContained && t->nextEvent && !(t->nextEvent() >= kNoEvent))
      return true;  // (NaN included)
  }
  return false;
}

bool Scheduler::hasSelfContainedUpdates() const {
  for (const auto& t : timers_)
    if (t->alive && t->kind == UpdateKind::SelfContained) return true;
  return false;
}

void Scheduler::catchUpTimer(const TimerPtr& t, const double* times, size_t count) {
  // The frames as stepping would visit them, with the dt each call would get.
  const RunningTime before = t->clock;
  const bool paused = t->state->paused;
  std::vector<float>& dts = catchUpDts_;
  std::vector<size_t>& frameOf = catchUpFrames_;  // the frame of each call
  dts.clear();
  frameOf.clear();
  for (size_t i = 0; i < count; ++i) {
    const double dt = times[i] - t->clock.last;
    if (dt < 0 || !t->clock.visit(times[i], paused) || dt <= 0) continue;
    dts.push_back(float(dt));
    frameOf.push_back(i);
  }
  t->caughtUpTo = times[count - 1];
  if (dts.empty()) return;
  Ptr<Ref> keepOwner(t->ref);
  const size_t calls = dts.size();
  const size_t took = std::min(t->catchUp(dts.data(), calls), calls);
  t->fired += static_cast<unsigned>(took);
  if (took >= calls) return;
  // It did something others can see in the frame of its last call: the frames after that are
  // visited one by one as stepping would (its node may have left the tree meanwhile).
  t->clock = before;
  t->caughtUpTo = -kNoEvent;
  if (took == 0) return;
  const size_t last = frameOf[took - 1];
  for (size_t i = 0; i <= last; ++i)
    if (times[i] >= t->clock.last) t->clock.visit(times[i], paused);
  t->caughtUpTo = times[last];
}

void Scheduler::replayFrame(double now) {
  now_ = now;
  for (size_t i = 0; i < timers_.size(); ++i) {
    TimerPtr t = timers_[i];
    if (!t->alive || t->kind != UpdateKind::SelfContained) continue;
    if (t->caughtUpTo >= now) continue;  // its catch-up took this frame already
    double dt = now - t->clock.last;
    if (!t->clock.visit(now, t->state->paused) || dt <= 0) continue;
    Ptr<Ref> keepOwner(t->ref);
    ++t->fired;
    t->fn(float(dt));
  }
}

void Scheduler::replaySkippedFrames(const double* times, size_t count,
                                    const std::function<void(size_t)>& setFrame) {
  if (count == 0) return;
  ++updating_;
  // Those that take their frames at once: they change only their own node.
  setFrame(count - 1);
  for (size_t i = 0; i < timers_.size(); ++i) {
    TimerPtr t = timers_[i];
    if (t->alive && t->kind == UpdateKind::SelfContained && t->catchUp)
      catchUpTimer(t, times, count);
  }
  // The others frame by frame (and what a catch-up left over).
  for (size_t f = 0; f < count; ++f) {
    setFrame(f);
    replayFrame(times[f]);
  }
  for (auto& t : timers_) t->caughtUpTo = -kNoEvent;
  --updating_;
  compact();
}

void Scheduler::skipTo(double now) {
  now_ = now;
  for (auto& t : timers_) {
    if (!t->alive) continue;
    if (t->kind == UpdateKind::SelfContained) {
      // Replayed frame by frame already, up to this frame included.
      if (t->clock.last != now) t->clock.visit(now, t->state->paused);
      continue;
    }
    t->clock.visit(now, t->state->paused);
  }
}

}  // namespace engine
