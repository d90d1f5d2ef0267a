/*
 * Implements the easing curves and the action wrapper that applies them. The wrapper takes over
 * the duration of an inner interval action and starts and stops it along with itself. On each
 * update it passes the progress t through ease() and hands the result to the inner action, except
 * at the ends, where t goes through untouched. The concrete classes are generated by two macros
 * that pair a create() with one curve. Questions about channels go straight to the inner action,
 * while event and handover times are reduced to "now" or "none".
 */
#include "engine/action/action_ease.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/runtime/running_time.h"

namespace engine {

namespace easing {
namespace {
constexpr double kBack = 1.70158;
}  // namespace

// With rate 2, t = 0.5 gives 0.25 here and about 0.707 in out(), which uses the inverse power.
double in(double t, double rate) { return std::pow(t, rate); }
double out(double t, double rate) { return std::pow(t, 1.0 / rate); }
double inOut(double t, double rate) {
  // Doubling t lets each half run over a full unit. With rate 2, t = 0.25 gives 0.5 * 0.5^2 =
  // 0.125 and t = 0.75 gives 1 - 0.5 * 0.5^2 = 0.875, so the halves mirror each other and meet at
  // 0.5.
  t *= 2;
  if (t < 1) return 0.5 * std::pow(t, rate);
  return 1.0 - 0.5 * std::pow(2 - t, rate);
}

// A sine wave whose size grows as 2^(10(t - 1)). The quarter-period shift s puts the sine at -1
// when t reaches 1, so the negated product comes to 1 there. The wave is small but not zero at t =
// 0, hence the early return for the ends.
double elasticIn(double t, double period) {
  if (t <= 0 || t >= 1) return t;
  double s = period / 4;
  t -= 1;
  return -std::pow(2, 10 * t) * std::sin((t - s) * kPiD * 2 / period);
}
double elasticOut(double t, double period) {
  if (t <= 0 || t >= 1) return t;
  double s = period / 4;
  return std::pow(2, -10 * t) * std::sin((t - s) * kPiD * 2 / period) + 1;
}
double elasticInOut(double t, double period) {
  if (t <= 0 || t >= 1) return t;
  double s = period / 4;
  // Maps t to [-1, 1], growing wave below 0 and dying wave above. At the middle the sine is -1, so
  // the second branch gives -0.5 + 1 = 0.5.
  t = t * 2 - 1;
  if (t < 0) return -0.5 * std::pow(2, 10 * t) * std::sin((t - s) * kPiD * 2 / period);
  return std::pow(2, -10 * t) * std::sin((t - s) * kPiD * 2 / period) * 0.5 + 1;
}

// Dips below 0 before it rises: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088. backOut()
// is the same curve turned round, so it passes 1 before it settles.
double backIn(double t) { return t * t * ((kBack + 1) * t - kBack); }
double backOut(double t) {
  t -= 1;
  return t * t * ((kBack + 1) * t + kBack) + 1;
}
double backInOut(double t) {
  const double s = kBack * 1.525;
  t *= 2;
  if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
  t -= 2;
  return 0.5 * (t * t * ((s + 1) * t + s) + 2);
}

// Four pieces of one parabola. Since 7.5625 is 2.75 squared, each piece reaches 1 where it meets
// the next: the first ends at 7.5625 / 2.75^2 = 1, and the second, half a unit either side of its
// centre, at 0.25 + 0.75 = 1. Changing one constant alone breaks the joins.
double bounceOut(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}
double bounceIn(double t) { return 1 - bounceOut(1 - t); }
double bounceInOut(double t) {
  if (t < 0.5) return 0.5 * bounceIn(t * 2);
  return 0.5 * bounceOut(t * 2 - 1) + 0.5;
}

// The bare formula gives 2^-10 at t = 0, not 0, so that end is set by hand; exponentialOut() does
// the same at t = 1.
double exponentialIn(double t) { return t <= 0 ? 0 : std::pow(2, 10 * (t - 1)); }
double exponentialOut(double t) { return t >= 1 ? 1 : 1 - std::pow(2, -10 * t); }
double exponentialInOut(double t) {
  if (t <= 0 || t >= 1) return t;
  if (t < 0.5) return 0.5 * std::pow(2, 10 * (t * 2 - 1));
  return 0.5 * (2 - std::pow(2, -10 * (t * 2 - 1)));
}

double sineIn(double t) { return 1 - std::cos(t * kPiD / 2); }
double sineOut(double t) { return std::sin(t * kPiD / 2); }
double sineInOut(double t) { return -0.5 * (std::cos(kPiD * t) - 1); }
}  // namespace easing

// On a null action it returns false with inner_ unset. The other methods use inner_ without a
// check, so an ease whose init failed must not be run.
bool ActionEase::initWithAction(ActionInterval* action) {
  if (!action) {
    SPROUT_LOGE("action", "ease: null action");
    return false;
  }
  inner_ = action;
  initWithDurationExact(action->getDuration());
  return true;
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

// Undoes startWithTarget() in reverse: the inner action stops first, then the wrapper.
void ActionEase::stop() {
  inner_->stop();
  ActionInterval::stop();
}

void ActionEase::update(double t) {
  // The ends are fixed whatever the curve computes, so the eased action lands exactly.
  if (t <= 0 || t >= 1) {
    inner_->update(t);
    return;
  }
  inner_->update(ease(t));
}

// Any event time the inner action reports becomes 0, which asks for every frame; kNoEvent stays as
// it is.
double ActionEase::nextEventTime() const {
  return inner_->nextEventTime() < kNoEvent ? 0 : kNoEvent;
}
double ActionEase::firstEventTime() const {
  return inner_->firstEventTime() < kNoEvent ? 0 : kNoEvent;
}
unsigned ActionEase::channels() const { return inner_->channels(); }
unsigned ActionEase::addsTo() const { return inner_->addsTo(); }
double ActionEase::nextHandoverTime(unsigned mask) const {
  return inner_->nextHandoverTime(mask) < kNoEvent ? 0 : kNoEvent;
}

// Plain eases: `Name` with curve `expr` (of t).
#define SPROUT_DEFINE_EASE(Name, expr)                                                   \
  Name* Name::create(ActionInterval* action) {                                           \
    return finishCreate(new Name(), [&](Name* a) { return a->initWithAction(action); }); \
  }                                                                                      \
  double Name::ease(double t) const { return expr; }

// param_ is stored by init(), so ease() has its value before the first update. The names must be
// declared with the matching parameter macro in the header.
#define SPROUT_DEFINE_EASE_PARAM(Name, expr)            \
  Name* Name::create(ActionInterval* action, float p) { \
    return makeAutoreleased<Name>(action, p);           \
  }                                                     \
  bool Name::init(ActionInterval* action, float p) {    \
    param_ = p;                                         \
    return initWithAction(action);                      \
  }                                                     \
  double Name::ease(double t) const { return expr; }

SPROUT_DEFINE_EASE_PARAM(EaseIn, easing::in(t, param_))
SPROUT_DEFINE_EASE_PARAM(EaseOut, easing::out(t, param_))
SPROUT_DEFINE_EASE_PARAM(EaseInOut, easing::inOut(t, param_))
SPROUT_DEFINE_EASE_PARAM(EaseElasticIn, easing::elasticIn(t, param_))
SPROUT_DEFINE_EASE_PARAM(EaseElasticOut, easing::elasticOut(t, param_))
SPROUT_DEFINE_EASE_PARAM(EaseElasticInOut, easing::elasticInOut(t, param_))
SPROUT_DEFINE_EASE(EaseBackIn, easing::backIn(t))
SPROUT_DEFINE_EASE(EaseBackOut, easing::backOut(t))
SPROUT_DEFINE_EASE(EaseBackInOut, easing::backInOut(t))
SPROUT_DEFINE_EASE(EaseBounceIn, easing::bounceIn(t))
SPROUT_DEFINE_EASE(EaseBounceOut, easing::bounceOut(t))
SPROUT_DEFINE_EASE(EaseBounceInOut, easing::bounceInOut(t))
SPROUT_DEFINE_EASE(EaseExponentialIn, easing::exponentialIn(t))
SPROUT_DEFINE_EASE(EaseExponentialOut, easing::exponentialOut(t))
SPROUT_DEFINE_EASE(EaseExponentialInOut, easing::exponentialInOut(t))
SPROUT_DEFINE_EASE(EaseSineIn, easing::sineIn(t))
SPROUT_DEFINE_EASE(EaseSineOut, easing::sineOut(t))
SPROUT_DEFINE_EASE(EaseSineInOut, easing::sineInOut(t))

}  // namespace engine
