/*
 * Runs the game's frame loop around a stack of scenes whose top one is running. Scene changes are
 * mostly recorded as one pending request and carried out at a fixed point of the frame, after
 * timers and actions, so code that asks for a change finishes on a live scene. One time value,
 * advanced by each frame, drives the timers, the actions and the fades. The fast clock asks how
 * many coming frames would show nothing new and passes them in one go, adding up time just as
 * stepping does.
 */
#include "engine/runtime/director.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/action/action.h"
#include "engine/action/action_manager.h"
#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/runtime/events.h"
#include "engine/runtime/running_time.h"
#include "engine/runtime/scheduler.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {
constexpr const char* kTag = "director";
Director* g_director = nullptr;
}  // namespace

Director* Director::getInstance() {
  if (!g_director) g_director = new Director();
  return g_director;
}

Director* Director::peekInstance() { return g_director; }

void Director::purge() {
  if (!g_director) return;
  // g_director still points here during the teardown, so code run by exiting scenes that calls
  // getInstance() gets this Director and does not create a second one.
  g_director->teardown();
  Director* d = g_director;
  g_director = nullptr;
  delete d;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      eventDispatcher_(new EventDispatcher()) {
  markMainThread();  // the engine runs on the thread that made its Director
}

Director::~Director() = default;

void Director::teardown() {
  end();
  statsLabel_ = nullptr;  // its picture belongs to the renderer, which may go next
  statsBack_ = nullptr;
  eventDispatcher_->removeAllListeners();
  AutoreleasePool::drain();
  actionManager_->removeAllActions();
  scheduler_->unscheduleAll();
  // Whatever those held and let go of last.
  while (AutoreleasePool::pending() > 0) AutoreleasePool::drain();
  // Cleared a second time because destructors run by the drains can add actions, timers or
  // listeners again.
  actionManager_->removeAllActions();
  scheduler_->unscheduleAll();
  eventDispatcher_->removeAllListeners();
  // Another renderer may have been made current since; that one is left in place.
  if (renderer_ && Renderer::current() == renderer_) Renderer::setCurrent(nullptr);
  renderer_ = nullptr;
}

// --- Scenes -------------------------------------------------------------------------------

void Director::enter(Scene* scene) {
  scene->onEnter();
  scene->onEnterTransitionDidFinish();
}

// Both notifications come back to back, at the swap itself: a fade does not send the first one
// early.
void Director::exit(Scene* scene) {
  scene->onExitTransitionDidStart();
  scene->onExit();
}

void Director::runWithScene(Scene* scene) {
  if (!scene) {
    SPROUT_LOGE(kTag, "runWithScene: null scene ignored");
    return;
  }
  if (!stack_.empty() || pending_.active) {
    replaceScene(scene);
    return;
  }
  stack_.emplace_back(scene);
  enter(scene);
}

void Director::request(Op op, Scene* scene, double fade) {
  if (pending_.active)
    SPROUT_LOGI(kTag, "a scene change is already pending; the newer request replaces it");
  pending_.active = true;
  pending_.op = op;
  // The pending request holds a reference, which keeps the scene alive through the pool drains of
  // a long fade.
  pending_.scene = scene;
  pending_.fade = fade > 0 ? fade : 0;
  // A newer request starts its fade from its own time, so the black of an earlier fade drops back
  // to 0.
  pending_.start = time_;
}

void Director::replaceScene(Scene* scene, float fadeSeconds) {
  if (!scene) {
    SPROUT_LOGE(kTag, "replaceScene: null scene ignored");
    return;
  }
  // With a fade, even the first scene goes through a request and becomes the running scene only
  // when the fade time has passed.
  if (stack_.empty() && !pending_.active && fadeSeconds <= 0) {
    runWithScene(scene);
    return;
  }
  request(Op::Replace, scene, fadeSeconds > 0 ? decimalSeconds(fadeSeconds) : 0);
}

void Director::pushScene(Scene* scene) {
  if (!scene) {
    SPROUT_LOGE(kTag, "pushScene: null scene ignored");
    return;
  }
  if (stack_.empty() && !pending_.active) {
    runWithScene(scene);
    return;
  }
  request(Op::Push, scene, 0);
}

// The stack depth is judged when the request is carried out, not here.
void Director::popScene() { request(Op::Pop, nullptr, 0); }

Scene* Director::getRunningScene() const { return stack_.empty() ? nullptr : stack_.back().get(); }

void Director::finishPending() {
  // Taken out and cleared before any scene code runs, so a change requested from onEnter or onExit
  // is kept as a new request for a later frame.
  Pending p = std::move(pending_);
  pending_ = Pending();
  // This reference keeps the old scene alive after pop_back, until the function returns.
  Ptr<Scene> old = stack_.empty() ? nullptr : stack_.back();
  switch (p.op) {
    case Op::Replace:
      // Only the top is swapped: with A below B, replacing by C leaves A below C.
      if (old) {
        exit(old);
        stack_.pop_back();
      }
      stack_.push_back(p.scene);
      enter(p.scene);
      break;
    case Op::Push:
      // The old scene exits but stays on the stack; a later pop enters it again.
      if (old) exit(old);
      stack_.push_back(p.scene);
      enter(p.scene);
      break;
    case Op::Pop:
      if (stack_.size() < 2) {
        SPROUT_LOGW(kTag, "popScene: no scene below the running one; ignored");
        return;
      }
      exit(old);
      stack_.pop_back();
      enter(stack_.back());
      break;
  }
  // A touch that began on the old scene must not go on in the new one.
  eventDispatcher_->cancelAllTouches();
  if (p.fade > 0) {
    fadeInStart_ = time_;
    fadeInLength_ = p.fade / 2;
  }
  // `old` goes here; a replaced scene is destroyed now unless someone else holds it.
}

void Director::end() {
  pending_ = Pending();
  std::vector<Ptr<Scene>> old;
  old.swap(stack_);
  // Only the top scene can still be running, as those below exited when they were covered. The
  // stack is already empty here, so getRunningScene() gives null during the exit.
  if (!old.empty() && old.back()->isRunning()) exit(old.back());
  eventDispatcher_->cancelAllTouches();
  while (!old.empty()) old.pop_back();  // top first
  fadeInLength_ = 0;
}

// --- Display ------------------------------------------------------------------------------

void Director::updateVisibleSize() {
  // A design of 800 × 1280 in a frame of 1080 × 2400 shows 1280 · 1080 / 2400 = 576 by 1280 units:
  // the design width plays no part.
  if (frameSize_.height > 0 && frameSize_.width > 0)
    visibleSize_ =
        Size(designSize_.height * frameSize_.width / frameSize_.height, designSize_.height);
  else
    visibleSize_ = designSize_;
  if (renderer_)
    renderer_->setViewport(0, 0, visibleSize_.width, visibleSize_.height,
                           int(std::lround(frameSize_.width)), int(std::lround(frameSize_.height)));
}

void Director::setFrameSize(float width, float height) {
  // Written as a negated test so that NaN is refused too.
  if (!(width > 0) || !(height > 0)) {
    SPROUT_LOGE(kTag, "setFrameSize(%g, %g): sizes must be positive; ignored", width, height);
    return;
  }
  frameSize_ = Size(width, height);
  updateVisibleSize();
}

void Director::setDesignResolution(float width, float height) {
  if (!(width > 0) || !(height > 0)) {
    SPROUT_LOGE(kTag, "setDesignResolution(%g, %g): sizes must be positive; ignored", width,
                height);
    return;
  }
  designSize_ = Size(width, height);
  updateVisibleSize();
}

Vec2 Director::convertFrameToDesign(const Vec2& pixel) const {
  // One scale serves both axes because the height is fixed. With a design height of 1280 and a
  // frame height of 2560, pixel (100, 560) becomes (50, 1000), y now pointing up.
  float scale = frameSize_.height > 0 ? designSize_.height / frameSize_.height : 1.f;
  return {pixel.x * scale, (frameSize_.height - pixel.y) * scale};
}

void Director::setRenderer(Renderer* renderer) {
  // The renderer is not owned: the caller keeps it alive until another one, or null, is set.
  renderer_ = renderer;
  Renderer::setCurrent(renderer);
  updateVisibleSize();
}

// --- Loop ---------------------------------------------------------------------------------

void Director::setAnimationInterval(double seconds) {
  if (!(seconds > 0)) {
    SPROUT_LOGE(kTag, "setAnimationInterval(%g): must be positive; ignored", seconds);
    return;
  }
  animationInterval_ = seconds;
}

uint8_t Director::getTransitionCover() const {
  double f = 0;
  if (pending_.active && pending_.fade > 0) {
    // A fade of 1 s is at 0.25 after a quarter second, a cover of 64. After the swap the black
    // clears over 0.5 s: 0.125 s in, f is 0.75 and the cover 191.
    f = (time_ - pending_.start) / pending_.fade;
  } else if (fadeInLength_ > 0 && time_ < fadeInStart_ + fadeInLength_) {
    f = 1 - (time_ - fadeInStart_) / fadeInLength_;
  }
  f = f < 0 ? 0 : (f > 1 ? 1 : f);
  return uint8_t(std::lround(f * 255));
}

void Director::stepFrame(double dt, bool drawFrame) {
  // Callbacks run inside the frame, so a nested call from one of them does nothing.
  if (!animating_ || inFrame_) return;
  if (!(dt > 0)) dt = 0;  // negative or NaN
  time_ += dt;
  ++frames_;
  inFrame_ = true;
  // Both get the new time before input is delivered, since an input handler may start timers or
  // actions.
  scheduler_->setCurrentTime(time_);
  actionManager_->setCurrentTime(time_);

  // Read before delivery: a fade that an input handler asks for now blocks input from the next
  // frame on.
  bool fadingOut = pending_.active && pending_.fade > 0;
  eventDispatcher_->dispatchQueued(!fadingOut);
  scheduler_->update(time_);
  actionManager_->update(time_);
  // The tolerance is there because a sum of many dt can end a hair short of the fade's exact end
  // and would delay the swap by a frame.
  if (pending_.active &&
      (pending_.fade <= 0 || time_ >= pending_.start + pending_.fade - kTimeEpsilon))
    finishPending();
  AutoreleasePool::drain();
  if (renderer_ && drawFrame) draw();
  inFrame_ = false;
}

void Director::drawNow() {
  if (renderer_ && !inFrame_) draw();
}

// --- Fast clock ---------------------------------------------------------------------------

double Director::nextEventTime(std::string* why) const {
  // Lower than any frame time, so skippableFrames finds no frame before it and returns 0.
  constexpr double kNextFrame = -std::numeric_limits<double>::infinity();
  auto now = [why](const char* what) {
    if (why) *why = what;
    return kNextFrame;
  };
  if (!animating_) {
    if (why) *why = "the loop is stopped";
    return kNoEvent;  // nothing happens at all
  }
  if (eventDispatcher_->hasQueuedInput()) return now("input queued");
  // Objects made since the last frame are destroyed by the next one.
  if (AutoreleasePool::pending() > 0) return now("objects made since the last frame");
  double best = kNoEvent;
  if (pending_.active) {
    // A fade starts by cancelling the touches in progress; without a fade the swap is due.
    if (pending_.fade <= 0) return now("a scene change is due");
    if (eventDispatcher_->getActiveTouchCount() > 0) return now("a fade cancels the touches");
    // The same moment stepFrame tests for, less a margin, so that the frame making the swap is
    // stepped and not skipped.
    best = pending_.start + pending_.fade - kTimeEpsilon - kSkipMargin;
    if (why) *why = "the scene swap of a fade";
  }
  std::string timer, action;
  double t = scheduler_->nextEventTime(why ? &timer : nullptr);
  double a = actionManager_->nextEventTime(why ? &action : nullptr);
  if (t < best) {
    best = t;
    if (why) *why = timer;
  }
  if (a < best) {
    best = a;
    if (why) *why = action;
  }
  if (why && !(best < kNoEvent)) *why = "nothing";
  return best;
}

int Director::skippableFrames(int maxFrames, double dt, double before) const {
  if (maxFrames <= 0 || !(dt > 0) || !animating_ || inFrame_) return 0;
  double limit = std::min(nextEventTime(), before);
  // The frame times exactly as stepping adds them up.
  double t = time_;
  int n = 0;
  while (n < maxFrames) {
    double next = t + dt;
    // The limit itself is excluded: from time 0 with dt 0.25 and a limit of 1, the frames at 0.25,
    // 0.5 and 0.75 can be skipped, so n is 3.
    if (!(next < limit)) break;
    t = next;
    ++n;
  }
  return n;
}

void Director::skipFrames(int n, double dt) {
  if (n <= 0 || !animating_ || inFrame_) return;
  if (!(dt > 0)) dt = 0;
  // Self-contained updates run below; the flag stops them from stepping, skipping or drawing a
  // frame of their own.
  inFrame_ = true;
  if (scheduler_->hasSelfContainedUpdates()) {
    // The frame times exactly as stepping adds them up; the self-contained updates see each
    // frame's time and count as it passes.
    skipTimes_.resize(static_cast<size_t>(n));
    double t = time_;
    for (double& at : skipTimes_) at = t += dt;
    const unsigned long before = frames_;
    scheduler_->replaySkippedFrames(skipTimes_.data(), skipTimes_.size(), [this, before](size_t i) {
      time_ = skipTimes_[i];
      frames_ = before + i + 1;
      scheduler_->setCurrentTime(time_);
      actionManager_->setCurrentTime(time_);
    });
    // Sets the last frame's values whatever the callback has left behind.
    time_ = skipTimes_.back();
    frames_ = before + static_cast<unsigned long>(n);
  } else {
    for (int i = 0; i < n; ++i) {
      time_ += dt;
      ++frames_;
    }
  }
  scheduler_->setCurrentTime(time_);
  actionManager_->setCurrentTime(time_);
  scheduler_->skipTo(time_);
  actionManager_->skipTo(time_);
  AutoreleasePool::drain();
  inFrame_ = false;
}

bool Director::isIdle() const {
  if (eventDispatcher_->hasQueuedInput() || pending_.active) return false;
  return !scheduler_->hasPendingWork() && !actionManager_->hasPendingWork();
}

void Director::draw() {
  renderer_->beginFrame();
  // Drawing order is stacking order: the scene, then the fade's black, then the figures, which
  // stay readable during a fade.
  if (Scene* s = getRunningScene()) s->visit(*renderer_, AffineTransform::IDENTITY, 255);
  if (uint8_t cover = getTransitionCover())
    renderer_->fillRect(Rect(Vec2::ZERO, visibleSize_), AffineTransform::IDENTITY,
                        Color4B(0, 0, 0, cover));
  if (displayStats_) drawStats();
  renderer_->endFrame();
  // Draw calls are known once the frame has gone out (the last batch goes at its end).
  statsDraws_ = renderer_->stats().batches;
}

void Director::drawStats() {
  // Quads: this frame's so far, without the corner's own; draw calls: the last frame's, the
  // corner's one or two included.
  const int quads = renderer_->stats().triangles / 2;
  // Made on first use and held here, because they belong to no scene that would keep them alive or
  // draw them.
  if (!statsLabel_) {
    statsLabel_ = Label::createWithSystemFont("", "", 22);
    statsLabel_->setAnchorPoint(Vec2(0, 0));
    statsLabel_->setPosition(8, 6);
    statsLabel_->setTextColor(Color4B(255, 255, 255, 255));
    statsBack_ = LayerColor::create(Color4B(0, 0, 0, 160));
    statsShownAt_ = 0;
  }
  if (statsShownAt_ == 0 || frames_ >= statsShownAt_ + 15) {
    // drawNow can come before the first step, when frames_ is 0; stored as it is, that would read
    // as "not shown yet".
    statsShownAt_ = std::max(1UL, frames_);
    char text[96];
    std::snprintf(text, sizeof text, "%.2f ms  %d draws  %d quads", frameSeconds_ * 1000,
                  statsDraws_, quads);
    statsLabel_->setString(text);
    const Size size = statsLabel_->getContentSize();
    // The label sits at (8, 6), so 16 and 12 more leave equal borders on opposite sides.
    statsBack_->setContentSize(Size(size.width + 16, size.height + 12));
  }
  statsBack_->visit(*renderer_, AffineTransform::IDENTITY, 255);
  statsLabel_->visit(*renderer_, AffineTransform::IDENTITY, 255);
}

}  // namespace engine
