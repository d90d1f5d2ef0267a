/*
 * Runs actions on clocks of their own, in seconds since their start. An interval action turns
 * elapsed time into progress and hands it to update; an instant one goes straight to 1 and is
 * done. Speed maps its own clock onto the inner action's and maps event times back again, so the
 * two directions have to agree. startWithTarget must come before stepping, since it binds the node
 * and resets the running state.
 */
#include "engine/action/action.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "engine/runtime/running_time.h"

#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace engine {

namespace {

// The shortest decimal spelling of the float, read back as a double.
double spelled(float seconds) {
  char buf[32];
  // to_chars writes no terminator, so one byte is kept back for the one strtod needs. Widened
  // directly, 0.1f would be about 0.10000000149; by way of its text it becomes the double 0.1.
  auto res = std::to_chars(buf, buf + sizeof buf - 1, seconds);
  if (res.ec != std::errc()) return double(seconds);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}
}  // namespace

double decimalSeconds(float seconds) {
  // The shortest decimal that reads back as the same float is what the caller wrote. A game
  // uses a few dozen durations over and over: the last ones seen are remembered.
  struct Seen {
    uint32_t bits = 0;
    double value = 0;
    bool used = false;
  };
  thread_local Seen seen[64];
  uint32_t bits;
  std::memcpy(&bits, &seconds, sizeof bits);
  // A clash just overwrites the older entry. The shifts bring in the exponent bits, because round
  // values have empty low bits: 0.5, 1 and 2 land in slots 62, 63 and 0.
  Seen& slot = seen[(bits ^ (bits >> 11) ^ (bits >> 23)) & 63];
  if (slot.used && slot.bits == bits) return slot.value;
  slot.bits = bits;
  slot.used = true;
  slot.value = spelled(seconds);
  return slot.value;
}

// --- Action -------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
  target_ = target;
  originalTarget_ = target;
  steppedTo_ = 0;
}

void Action::stepTo(double elapsed) {
  double dt = elapsed - steppedTo_;
  steppedTo_ = elapsed;
  step(dt);
}

void Action::stop() { target_ = nullptr; }

std::string Action::describe() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "action(tag %d)", tag_);
  return buf;
}

// --- ActionInterval -----------------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
  return initWithDurationExact(decimalSeconds(duration));
}

bool ActionInterval::initWithDurationExact(double duration) {
  setDuration(duration);
  elapsed_ = 0;
  return true;
}

// The tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1 and still finish
// a one-second action.
bool ActionInterval::isDone() const { return elapsed_ >= duration_ - kTimeEpsilon; }

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
}

void ActionInterval::step(double dt) { stepTo(elapsed_ + dt); }

void ActionInterval::stepTo(double elapsed) {
  elapsed_ = elapsed;
  // The same test as in isDone, so the step that finishes the action also sets progress to exactly
  // 1. It catches a zero duration before the division below as well.
  if (elapsed_ >= duration_ - kTimeEpsilon) {
    update(1.0);
  } else {
    double t = elapsed_ / duration_;
    update(t < 0 ? 0 : t);
  }
}

double ActionInterval::nextEventTime() const { return kNoEvent; }
double ActionInterval::nextHandoverTime(unsigned mask) const {
  // An action that does not say what it sets may read or set anything at any time.
  return channels() == channel::kAll ? 0 : kNoEvent;
}
double ActionInterval::firstEventTime() const { return kNoEvent; }

// --- ActionInstant ------------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(double dt) {
  done_ = true;
  update(1.0);
}

void ActionInstant::stepTo(double elapsed) { step(0); }

// Until it has run it is due at time 0, which means the very next frame.
double ActionInstant::nextEventTime() const { return done_ ? kNoEvent : 0; }
double ActionInstant::nextHandoverTime(unsigned mask) const {
  return done_ || !(channels() & mask) ? kNoEvent : 0;
}

// --- Speed --------------------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) {
  return makeAutoreleased<Speed>(action, speed);
}

bool Speed::init(ActionInterval* action, float speed) {
  if (!action) {
    SPROUT_LOGE("action", "Speed: null action");
    return false;
  }
  inner_ = action;
  setSpeed(speed);
  return true;
}

void Speed::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  // Only the clocks go back to 0; speed_ keeps its value over a restart.
  own_ = ownBase_ = innerBase_ = 0;
  inner_->startWithTarget(target);
}

void Speed::stop() {
  inner_->stop();
  Action::stop();
}

unsigned& actionTimelineGeneration() {
  static unsigned generation = 0;
  return generation;
}

void Speed::setSpeed(float s) {
  ++actionTimelineGeneration();
  // The bases are worked out before speed_ changes, so the inner clock does not jump. After 2 s at
  // speed 1 and a change to 3, own time 3 maps to 2 + (3 - 2) * 3 = 5, not 9.
  innerBase_ = innerTimeAt(own_);
  ownBase_ = own_;
  speed_ = s < 0 ? 0 : s;
}

void Speed::step(double dt) { stepTo(own_ + dt); }

void Speed::stepTo(double elapsed) {
  own_ = elapsed;
  inner_->stepTo(innerTimeAt(elapsed));
}

bool Speed::isDone() const { return inner_->isDone(); }

double Speed::ownTimeAt(double inner) const {
  // kNoEvent passes through unscaled, and speed 0 holds the inner clock still, so no time can be
  // given and the division must be avoided. Otherwise this inverts innerTimeAt: with bases 2 and 2
  // and speed 3, inner time 5 gives 2 + (5 - 2) / 3 = 3.
  if (!(inner < kNoEvent) || !(speed_ > 0)) return kNoEvent;
  return ownBase_ + (inner - innerBase_) / speed_;
}
double Speed::nextEventTime() const { return ownTimeAt(inner_->nextEventTime()); }
double Speed::firstEventTime() const { return ownTimeAt(inner_->firstEventTime()); }
double Speed::endTime() const { return ownTimeAt(inner_->endTime()); }
unsigned Speed::channels() const { return inner_->channels(); }
unsigned Speed::addsTo() const { return inner_->addsTo(); }
double Speed::nextHandoverTime(unsigned mask) const {
  return ownTimeAt(inner_->nextHandoverTime(mask));
}

}  // namespace engine
