/*
 * Drives the Director singleton without a renderer, on a fake clock and a recording audio back end
 * that are installed by the constructor and taken out by the destructor. Frames pass in two ways:
 * stepOne runs one in full, and skip passes over those the Director reports as skippable, moving
 * the fake clock by the same amounts. The waiting methods share one pattern: skipAhead to at most
 * one frame short of the limit, then stepOne. Input helpers queue an event and then step, so it
 * has been handed on by the time they return.
 */
#include "engine/testing/harness.h"

#include <climits>
#include <cmath>
#include <limits>

#include "engine/action/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio.h"
#include "engine/runtime/application.h"
#include "engine/runtime/director.h"
#include "engine/scene/scene.h"
#include "engine/testing/fake_clock.h"

namespace engine {

Harness::Harness() : Harness(Options()) {}

Harness::Harness(const Options& options) : options_(options) {
  // Written as a negation so that NaN is replaced too; framesIn divides by this value.
  if (!(options_.frameSeconds > 0)) options_.frameSeconds = 1.0 / 60;
  Director::purge();  // start clean even if something ran before
  auto clock = std::make_unique<FakeClock>(options_.clockStart);
  clock_ = clock.get();
  previousClock_ = Clock::set(std::move(clock));

  auto audio = std::make_unique<RecordingAudioBackend>();
  audio_ = audio.get();
  AudioEngine::setBackend(std::move(audio));

  Director* d = Director::getInstance();
  d->setRenderer(nullptr);
  d->setDesignResolution(options_.designWidth, options_.designHeight);
  d->setFrameSize(options_.frameWidth, options_.frameHeight);
  d->setAnimationInterval(options_.frameSeconds);
}

Harness::~Harness() {
  // Purged first, while the fake clock and the recorder are still installed, so teardown does not
  // reach the previous clock.
  Director::purge();
  AudioEngine::setBackend(nullptr);
  audio_ = nullptr;
  Clock::set(std::move(previousClock_));
  clock_ = nullptr;
}

Director& Harness::director() const { return *Director::getInstance(); }

void Harness::runScene(Scene* scene) {
  Director* d = Director::getInstance();
  if (!d->getRunningScene())
    d->runWithScene(scene);
  else
    d->replaceScene(scene);
  step();
}

Scene* Harness::scene() const { return Director::getInstance()->getRunningScene(); }

bool Harness::launch(Application& app) {
  bool ok = app.applicationDidFinishLaunching();
  step();
  return ok;
}

void Harness::enterBackground(Application& app) { app.applicationDidEnterBackground(); }

void Harness::enterForeground(Application& app) {
  app.applicationWillEnterForeground();
  step();
}

namespace {
// Whole frames of `frame` seconds in `seconds` (rounded up); 0 for none.
double framesIn(double seconds, double frame) {
  // The small tolerance keeps rounding noise from adding a frame: 30.0000001 frames count as 30,
  // while 0.51 s at 1/60 s is 30.6 and gives 31.
  return seconds > 0 ? std::ceil(seconds / frame - kTimeEpsilon * 1e3) : 0;
}
// Limits the count before the cast, since converting a double outside the range of int is
// undefined.
int clampFrames(double frames) {
  return frames <= 0 ? 0 : frames >= double(INT_MAX) ? INT_MAX : int(frames);
}
}  // namespace

void Harness::stepOne() {
  Director* d = Director::getInstance();
  // The wall clock stands still while the loop is stopped, like the frames do.
  if (options_.clockFollowsFrames && clock_ && d->isAnimating())
    clock_->advance(options_.frameSeconds);
  // The clock has already moved, so callbacks in this frame read the time at its end.
  d->stepFrame(options_.frameSeconds);
  ++stats_.stepped;
}

void Harness::skip(int n) {
  if (n <= 0) return;
  // Frame by frame, as stepping adds it up, so the clock reads the same afterwards.
  if (options_.clockFollowsFrames && clock_)
    for (int i = 0; i < n; ++i) clock_->advance(options_.frameSeconds);
  Director::getInstance()->skipFrames(n, options_.frameSeconds);
  stats_.skipped += static_cast<unsigned long>(n);
}

int Harness::skipAhead(int maxFrames) {
  if (!fastClock_) return 0;
  int n = Director::getInstance()->skippableFrames(maxFrames, options_.frameSeconds);
  skip(n);
  return n;
}

void Harness::step(int frames) {
  // For example, step(10) offers 9 frames for skipping; if 6 are skipped, 4 remain, one is
  // stepped, and the next round offers 2 of the last 3.
  while (frames > 0) {
    // The last frame is always stepped in full.
    frames -= skipAhead(frames - 1);
    stepOne();
    --frames;
  }
}

void Harness::advance(double seconds) {
  step(clampFrames(framesIn(seconds, options_.frameSeconds)));
}

bool Harness::advanceUntil(const std::function<bool()>& pred, double maxSeconds) {
  // Bounded by frames, not by the clock: with the loop stopped time stands still, and the
  // wait must still end.
  const double frames = framesIn(maxSeconds, options_.frameSeconds);
  // Counts skipped and stepped frames alike, in a double so that limits beyond INT_MAX still work.
  // The condition is tested before the limit, so one that already holds costs no frame and one met
  // in the last frame still counts.
  for (double stepped = 0; !pred(); ++stepped) {
    if (stepped >= frames) return false;
    stepped += skipAhead(clampFrames(frames - stepped - 1));
    stepOne();
  }
  return true;
}

bool Harness::runUntilIdle(double maxSeconds) {
  const double frames = framesIn(maxSeconds, options_.frameSeconds);
  for (double stepped = 0; !director().isIdle(); ++stepped) {
    if (stepped >= frames) return false;
    stepped += skipAhead(clampFrames(frames - stepped - 1));
    stepOne();
  }
  return true;
}

std::string Harness::nextEvent() const {
  std::string why;
  director().nextEventTime(&why);
  return why;
}

double Harness::time() const { return Director::getInstance()->getTime(); }

void Harness::touchDown(const Vec2& p) {
  director().getEventDispatcher()->queueTouchBegan(0, p);
  step();
}
void Harness::touchMove(const Vec2& p) {
  director().getEventDispatcher()->queueTouchMoved(0, p);
  step();
}
void Harness::touchUp(const Vec2& p) {
  director().getEventDispatcher()->queueTouchEnded(0, p);
  step();
}
void Harness::touchCancel() {
  director().getEventDispatcher()->queueTouchCancelled(0);
  step();
}

void Harness::drag(const Vec2& from, const Vec2& to, int steps) {
  if (steps < 1) steps = 1;
  touchDown(from);
  // Starts at 1 because touchDown covered the start. From x 100 to 200 in 10 steps the first move
  // is at 110 and the last at 200; with down and up that makes 12 frames.
  for (int i = 1; i <= steps; ++i) touchMove(from.lerp(to, float(i) / float(steps)));
  touchUp(to);
}

void Harness::tap(const Vec2& p) {
  touchDown(p);
  touchUp(p);
}

void Harness::pressKey(KeyCode key) {
  EventDispatcher* e = director().getEventDispatcher();
  e->queueKey(key, true);
  e->queueKey(key, false);
  step();
}

Node* Harness::findByTagPath(std::initializer_list<int> tags) const {
  return findByTagPath(std::vector<int>(tags));
}

Node* Harness::findByTagPath(const std::vector<int>& tags) const {
  Node* n = scene();
  // An empty path gives the running scene itself.
  for (int tag : tags) {
    if (!n) return nullptr;
    n = n->getChildByTag(tag);
  }
  return n;
}

std::vector<std::string> Harness::audioLog() const {
  std::vector<std::string> out;
  if (!audio_) return out;
  for (const AudioRecord& r : audio_->records()) {
    std::string line = audioEventName(r.kind);
    if (!r.file.empty()) line += " " + r.file;
    out.push_back(line);
  }
  return out;
}

void Harness::clearAudioLog() {
  if (audio_) audio_->clear();
}

}  // namespace engine
