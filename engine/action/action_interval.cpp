/*
 * Implements the actions that take time, and the groups that run other actions in order, together
 * or again and again. A simple action stores its settings in init(), reads the node's current
 * state in startWithTarget(), and writes a value for progress t in update(). Groups drive their
 * parts through the same start, update and stop steps, turning their own t into time and then into
 * each part's progress. A part may run a callback that stops the group, so target_ is tested again
 * after such calls. The event and handover queries answer in seconds on the group's own clock,
 * with kNoEvent for none.
 */
#include "engine/action/action_interval.h"

#include <algorithm>
#include <cmath>

#include "engine/action/action_instant.h"
#include "engine/core/log.h"
#include "engine/runtime/running_time.h"
#include "engine/scene/node.h"

namespace engine {
namespace {

constexpr const char* kTag = "action";
// A RepeatForever of very short runs finishes at most this many in one step, so a long step
// always ends; the rest carry over to the next.
constexpr int kMaxRunsPerStep = 1000;

// Returns b itself at the end, so no rounding from the sum is left in the final value.
float lerpf(float a, float b, double t) {
  if (t >= 1) return b;
  return float(a + (double(b) - a) * t);
}

uint8_t lerpByte(uint8_t a, uint8_t b, double t) {
  if (t >= 1) return b;
  double v = a + (double(b) - a) * t;
  // Rounds to the nearest step: 0 to 255 at t = 0.5 is 127.5, stored as 128. The clamp matters
  // when an easing curve gives t below 0: 10 to 110 at t = -0.2 is -10, which would wrap in a byte
  // but becomes 0.
  return uint8_t(clampValue(std::lround(v), 0L, 255L));
}

double clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

}  // namespace

// --- MoveBy / MoveTo ----------------------------------------------------------------------
// The By family stacks: if something else moves the node meanwhile (another action, the
// game), the move carries on from there instead of snapping back.

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  return makeAutoreleased<MoveBy>(duration, delta);
}
bool MoveBy::init(float duration, const Vec2& delta) {
  initWithDuration(duration);
  delta_ = delta;
  return true;
}
void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
  // Equal to start_, so the first update() finds no outside move.
  end_ = start_;  // the position last set by this action
}
void MoveBy::update(double t) {
  if (!target_) return;
  Vec2 now = target_->getPosition();
  // Whatever the node moved since the last update is added to the start. With start 0, delta 100
  // and t = 0.5 the node is put at 50; if the game moves it to 60, the update at t = 0.6 shifts
  // start_ to 10 and writes 70, and the move ends at 110.
  start_ += now - end_;
  end_ = t >= 1 ? start_ + delta_ : start_ + delta_ * float(t);
  target_->setPosition(end_);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return makeAutoreleased<MoveTo>(duration, position);
}
bool MoveTo::init(float duration, const Vec2& position) {
  initWithDuration(duration);
  goal_ = position;
  return true;
}
// The start is read here and not at creation, so a MoveTo late in a Sequence begins where the
// earlier parts left the node.
void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
  delta_ = goal_ - start_;
  end_ = start_;
}
// A MoveTo does not stack: it ends on its goal whatever happened meanwhile.
void MoveTo::update(double t) {
  if (!target_) return;
  target_->setPosition(Vec2(lerpf(start_.x, goal_.x, t), lerpf(start_.y, goal_.y, t)));
}

// --- JumpBy / JumpTo ----------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
  return makeAutoreleased<JumpBy>(duration, delta, height, jumps);
}
bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
  initWithDuration(duration);
  delta_ = delta;
  height_ = height;
  // At least one jump, so zero or a negative count acts as 1.
  jumps_ = jumps < 1 ? 1 : jumps;
  return true;
}
void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
  end_ = start_;
}
void JumpBy::update(double t) {
  if (!target_) return;
  Vec2 now = target_->getPosition();
  start_ += now - end_;
  if (t >= 1) {
    end_ = start_ + delta_;
  } else {
    // frac is the progress inside the current jump, and 4 * frac * (1 - frac) is an arc from 0 up
    // to 1 and back. With 2 jumps of height 40, t = 0.25 gives frac 0.5 and a hop of 40; t = 0.5
    // gives frac 0 and the node is back on the line.
    double frac = std::fmod(t * jumps_, 1.0);
    double hop = height_ * 4.0 * frac * (1.0 - frac);
    // end_ includes the hop, because the next update compares it with the node's real position;
    // without it the hop would be taken for an outside move.
    end_ = Vec2(float(start_.x + delta_.x * t), float(start_.y + delta_.y * t + hop));
  }
  target_->setPosition(end_);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  return makeAutoreleased<JumpTo>(duration, position, height, jumps);
}
bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
  // The delta is not known until the start position is, so zero stands in until startWithTarget().
  JumpBy::init(duration, Vec2::ZERO, height, jumps);
  goal_ = position;
  return true;
}
void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  delta_ = goal_ - start_;
}
void JumpTo::update(double t) {
  if (!target_) return;
  // The last step writes the goal directly. Before that JumpBy::update() carries outside moves
  // along, so a node pushed in mid-air still lands on the goal.
  if (t >= 1) {
    target_->setPosition(goal_);
    return;
  }
  JumpBy::update(t);
}

// --- ScaleTo / ScaleBy --------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
  return makeAutoreleased<ScaleTo>(duration, sx, sy);
}
bool ScaleTo::init(float duration, float sx, float sy) {
  initWithDuration(duration);
  endX_ = sx;
  endY_ = sy;
  return true;
}
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}
void ScaleTo::update(double t) {
  if (target_) target_->setScale(lerpf(startX_, endX_, t), lerpf(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
  return makeAutoreleased<ScaleBy>(duration, sx, sy);
}
bool ScaleBy::init(float duration, float sx, float sy) {
  initWithDuration(duration);
  byX_ = sx;
  byY_ = sy;
  return true;
}
// The end scale is worked out anew at each start, so repeated runs multiply: a ScaleBy of 2
// repeated three times takes a scale of 1 to 2, 4 and then 8.
void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}

// --- RotateTo / RotateBy ------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
  return makeAutoreleased<RotateTo>(duration, degrees);
}
bool RotateTo::init(float duration, float degrees) {
  initWithDuration(duration);
  goal_ = degrees;
  return true;
}
void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The short way round: the turn is at most half a circle either way.
  start_ = std::fmod(target->getRotation(), 360.f);
  float goal = std::fmod(goal_, 360.f);
  diff_ = goal - start_;
  if (diff_ > 180) diff_ -= 360;
  if (diff_ < -180) diff_ += 360;
}
void RotateTo::update(double t) {
  if (!target_) return;
  // The final write uses the goal as given, not the wrapped one. From 0 to 370 the frames approach
  // 10 and the last sets 370, which is the same direction.
  target_->setRotation(t >= 1 ? goal_ : float(start_ + diff_ * t));
}

RotateBy* RotateBy::create(float duration, float degrees) {
  return makeAutoreleased<RotateBy>(duration, degrees);
}
bool RotateBy::init(float duration, float degrees) {
  initWithDuration(duration);
  delta_ = degrees;
  return true;
}
// The rotation is not wrapped here, so a delta of 720 makes two full turns.
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}
void RotateBy::update(double t) {
  if (!target_) return;
  target_->setRotation(t >= 1 ? start_ + delta_ : float(start_ + delta_ * t));
}

// --- Fades --------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  return makeAutoreleased<FadeTo>(duration, opacity);
}
bool FadeTo::init(float duration, uint8_t opacity) {
  initWithDuration(duration);
  to_ = opacity;
  return true;
}
// The fade begins at the node's opacity when the action starts.
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getOpacity();
}
void FadeTo::update(double t) {
  if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) { return makeAutoreleased<FadeIn>(duration, 255); }

FadeOut* FadeOut::create(float duration) { return makeAutoreleased<FadeOut>(duration, 0); }

// --- Tints --------------------------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
  return create(duration, Color3B(r, g, b));
}
TintTo* TintTo::create(float duration, const Color3B& color) {
  return makeAutoreleased<TintTo>(duration, color);
}
bool TintTo::init(float duration, const Color3B& color) {
  initWithDuration(duration);
  to_ = color;
  return true;
}
void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}
// Each colour channel is blended and rounded by itself, all from the colour read at the start.
void TintTo::update(double t) {
  if (!target_) return;
  target_->setColor(Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t),
                            lerpByte(from_.b, to_.b, t)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
  return makeAutoreleased<TintBy>(duration, dr, dg, db);
}
bool TintBy::init(float duration, int16_t dr, int16_t dg, int16_t db) {
  initWithDuration(duration);
  dr_ = dr;
  dg_ = dg;
  db_ = db;
  return true;
}
void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}
void TintBy::update(double t) {
  if (!target_) return;
  auto ch = [t](uint8_t from, int16_t d) {
    // Worked out from the starting colour each time, so rounding does not build up. The sum is
    // clamped because a signed delta can leave the byte range: 200 with a delta of 100 shows 250
    // at t = 0.5 and stays at 255 once the sum passes it.
    double v = from + d * (t >= 1 ? 1.0 : t);
    return uint8_t(clampValue(std::lround(v), 0L, 255L));
  };
  target_->setColor(Color3B(ch(from_.r, dr_), ch(from_.g, dg_), ch(from_.b, db_)));
}

// --- Blink --------------------------------------------------------------------------------

Blink* Blink::create(float duration, int times) { return makeAutoreleased<Blink>(duration, times); }
bool Blink::init(float duration, int times) {
  initWithDuration(duration);
  // At least one blink, which also keeps the division by times_ in update() valid.
  times_ = times < 1 ? 1 : times;
  return true;
}
void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  originalVisible_ = target->isVisible();
}
// Restores the visibility found at the start, so a blink cut short does not leave the node hidden.
// This comes before the base stop() because it still needs target_.
void Blink::stop() {
  if (target_) target_->setVisible(originalVisible_);
  ActionInterval::stop();
}
void Blink::update(double t) {
  if (!target_) return;
  if (t >= 1) {
    target_->setVisible(originalVisible_);
    return;
  }
  // Each blink: hidden for the first half of its slice, shown for the second.
  double slice = 1.0 / times_;
  // With 2 blinks a slice is 0.5: t = 0.1 is in the first quarter and hides the node, t = 0.3
  // shows it, t = 0.6 gives m = 0.1 and hides it again.
  double m = std::fmod(clamp01(t), slice);
  target_->setVisible(m > slice / 2);
}

// --- Bézier -------------------------------------------------------------------------------

namespace {
// The cubic Bézier formula for one axis. At t = 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8.
float bezier(float a, float b, float c, float d, double t) {
  double u = 1 - t;
  return float(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d);
}
}  // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
  return makeAutoreleased<BezierBy>(duration, config);
}
bool BezierBy::init(float duration, const BezierConfig& config) {
  initWithDuration(duration);
  config_ = config;
  return true;
}
void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
  // update() reads path_, not config_, so that BezierTo can fill path_ with its own offsets and
  // share the code.
  path_ = config_;
  last_ = start_;
}
void BezierBy::update(double t) {
  if (!target_) return;
  Vec2 now = target_->getPosition();
  // Outside moves shift the whole curve, in the same way as in MoveBy. The curve itself is made of
  // offsets from the start, which is why its first point is 0.
  start_ += now - last_;
  Vec2 off =
      t >= 1
          ? path_.endPosition
          : Vec2(bezier(0, path_.controlPoint1.x, path_.controlPoint2.x, path_.endPosition.x, t),
                 bezier(0, path_.controlPoint1.y, path_.controlPoint2.y, path_.endPosition.y, t));
  last_ = start_ + off;
  target_->setPosition(last_);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
  return makeAutoreleased<BezierTo>(duration, config);
}
bool BezierTo::init(float duration, const BezierConfig& config) {
  initWithDuration(duration);
  absolute_ = config;
  return true;
}
void BezierTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
  last_ = start_;
  // Turns the absolute points into offsets from the current position. absolute_ stays unchanged,
  // so a later start from another place gets a correct path again.
  path_ = {absolute_.controlPoint1 - start_, absolute_.controlPoint2 - start_,
           absolute_.endPosition - start_};
}
void BezierTo::update(double t) {
  if (!target_) return;
  // Ends exactly on the given end point.
  if (t >= 1) {
    target_->setPosition(absolute_.endPosition);
    return;
  }
  BezierBy::update(t);
}

// --- DelayTime ----------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
  return finishCreate(new DelayTime(), [&](DelayTime* a) { return a->initWithDuration(duration); });
}

// --- ActionGroup --------------------------------------------------------------------------

void ActionGroup::setParts(FiniteTimeAction* const* actions, size_t count, const char* what) {
  // parts_ may point into more_, so the old parts are released before more_ is cleared.
  for (size_t i = 0; i < count_; ++i) parts_[i] = Part();
  more_.clear();
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) kept += actions[i] ? 1 : 0;
  // The non-null parts are counted first so that more_ gets its full size at once. parts_ points
  // into it, and growing it later could move the storage and leave that pointer dangling.
  if (kept > kInlineParts) {
    more_.resize(kept);
    parts_ = more_.data();
  } else {
    parts_ = inline_;
  }
  count_ = 0;
  channels_ = addsTo_ = channel::kNone;
  for (size_t i = 0; i < count; ++i) {
    FiniteTimeAction* a = actions[i];
    if (a) {
      // Parts are packed with no gaps, so a null entry takes no place and no time in the group.
      parts_[count_++].action = a;
      channels_ |= a->channels();
      addsTo_ |= a->addsTo();
    } else {
      SPROUT_LOGW(kTag, "%s: a null part was skipped", what);
    }
  }
}

// --- Sequence -----------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
  return makeAutoreleased<Sequence>(actions.begin(), actions.size());
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  return makeAutoreleased<Sequence>(actions.data(), actions.size());
}
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
  return init(actions.data(), actions.size());
}
bool Sequence::init(FiniteTimeAction* const* actions, size_t count) {
  setParts(actions, count, "Sequence");
  // Each part's end is the running total of the durations: parts of 1, 0 and 2 seconds end at 1, 1
  // and 3. A part's start is the end of the one before it.
  double total = 0;
  for (Part& p : *this) {
    // Only a RepeatForever never ends.
    if (!(p->endTime() < kNoEvent))
      SPROUT_LOGW(kTag, "Sequence: a RepeatForever part never ends; it is treated as one run");
    total += p->getDuration();
    p.end = total;
  }
  initWithDurationExact(total);
  return true;
}
// No part is started here. Each is started by update() when its turn comes, so it reads the node
// as the earlier parts left it.
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  currentStarted_ = false;
}
void Sequence::stop() {
  // Only the current part can be running: earlier ones were stopped as they finished, and later
  // ones have not started.
  if (currentStarted_ && current_ < size()) part(current_)->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}
void Sequence::update(double t) {
  // Time into the sequence; parts are placed end to end, so whatever time a part did not
  // need goes to the next.
  double T = t >= 1 ? duration_ : t * duration_;
  // One call may finish several parts. With ends at 1, 1 and 3 and T = 1.5, the first two get
  // their final update and the third starts at (1.5 - 1) / 2 = 0.25. current_ only moves forward
  // here, so a finished part does not run again if an eased t falls back.
  while (current_ < size() && target_) {
    FiniteTimeAction* p = part(current_).action.get();
    if (!currentStarted_) {
      p->startWithTarget(target_);
      currentStarted_ = true;
    }
    double start = current_ == 0 ? 0 : part(current_ - 1).end;
    double d = p->getDuration();
    // The small tolerance lets a part finish on the frame that reaches its end even when rounding
    // leaves T a hair short. At t >= 1 the remaining parts all finish, whatever the sums say.
    if (t >= 1 || T >= part(current_).end - kTimeEpsilon) {
      p->update(1.0);
      if (!target_) return;  // the part's callback stopped this sequence
      p->stop();
      currentStarted_ = false;
      ++current_;
      continue;
    }
    // A part without length has no progress to divide, so it gets 1.
    p->update(d > 0 ? clamp01((T - start) / d) : 1.0);
    break;
  }
}

double Sequence::nextEventTime() const {
  if (!target_ || current_ >= size()) return kNoEvent;
  auto startOf = [this](size_t i) { return i == 0 ? 0.0 : part(i - 1).end; };
  const FiniteTimeAction* p = part(current_).action.get();
  // A part that has not started has no target and so no next event; its first event counts
  // instead.
  double in = currentStarted_ ? p->nextEventTime() : p->firstEventTime();
  double best = in < kNoEvent ? startOf(current_) + in : kNoEvent;
  // Later parts matter only while they start before the best time so far. If the current part ends
  // at 1 and has no events, and the next reports a first event at 0, the answer is 1.
  for (size_t i = current_ + 1; i < size() && startOf(i) < best; ++i) {
    double f = part(i)->firstEventTime();
    if (f < kNoEvent) best = std::min(best, startOf(i) + f);
  }
  return best;
}
// Asks for times from a fresh start, so it looks at all parts from the beginning and does not
// depend on current_ or target_.
double Sequence::firstEventTime() const {
  double best = kNoEvent;
  for (size_t i = 0; i < size(); ++i) {
    double start = i == 0 ? 0.0 : part(i - 1).end;
    if (start >= best) break;
    double f = part(i)->firstEventTime();
    if (f < kNoEvent) best = std::min(best, start + f);
  }
  return best;
}
// Finds the next time at which control of a channel in mask starts, ends or passes on inside this
// sequence.
double Sequence::nextHandoverTime(unsigned mask) const {
  if (!target_ || current_ >= size()) return kNoEvent;
  auto startOf = [this](size_t i) { return i == 0 ? 0.0 : part(i - 1).end; };
  const FiniteTimeAction* p = part(current_).action.get();
  double best = kNoEvent;
  if (p->channels() & mask) {
    // Not started yet: it starts now. Started: inside it, or at its end.
    if (!currentStarted_) return startOf(current_);
    const double in = p->nextHandoverTime(mask);
    best = std::min(in < kNoEvent ? startOf(current_) + in : kNoEvent, part(current_).end);
  }
  // For a later part its start is enough, since that is where it takes over the channel.
  for (size_t i = current_ + 1; i < size() && startOf(i) < best; ++i)
    if (part(i)->channels() & mask) best = std::min(best, startOf(i));
  return best;
}

// --- Spawn --------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
  return makeAutoreleased<Spawn>(actions.begin(), actions.size());
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  return makeAutoreleased<Spawn>(actions.data(), actions.size());
}
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
  return init(actions.data(), actions.size());
}
bool Spawn::init(FiniteTimeAction* const* actions, size_t count) {
  setParts(actions, count, "Spawn");
  double longest = 0;
  unsigned seen = channel::kNone;
  sharedChannels_ = 0;
  for (const Part& p : *this) {
    longest = std::max(longest, p->getDuration());
    // Tested before the part's own channels join seen, or each part would appear to share with
    // itself. Parts on channels A, B and A leave only A in sharedChannels_.
    sharedChannels_ |= seen & p->channels();
    seen |= p->channels();
  }
  // True when a channel used by several parts is also one that some part adds to, so their results
  // depend on each other in each frame.
  partsAddUp_ = (sharedChannels_ & addsTo()) != 0;
  initWithDurationExact(longest);
  return true;
}
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // All flags are cleared before the first part starts, so none is left over from an earlier run.
  for (Part& p : *this) p.done = false;
  for (Part& p : *this) p->startWithTarget(target);
}
void Spawn::stop() {
  for (Part& p : *this)
    if (!p.done) p->stop();
  // Marking the parts done means a second stop() finds nothing left to stop.
  for (Part& p : *this) p.done = true;
  ActionInterval::stop();
}
void Spawn::update(double t) {
  double T = t >= 1 ? duration_ : t * duration_;
  for (size_t i = 0; i < size() && target_; ++i) {
    Part& p = part(i);
    if (p.done) continue;
    double d = p->getDuration();
    if (t >= 1 || T >= d - kTimeEpsilon) {
      p.done = true;
      p->update(1.0);
      if (!target_) return;
      p->stop();
    } else {
      // All parts start together, so each is measured against its own length: at T = 1.5 a part of
      // 1 second is finished and one of 3 seconds gets 0.5.
      p->update(clamp01(T / d));
    }
  }
}

// The parts share the group's start, so their times need no shift, unlike those in a Sequence.
double Spawn::nextEventTime() const {
  if (!target_) return kNoEvent;
  double best = kNoEvent;
  for (const Part& p : *this)
    if (!p.done) best = std::min(best, p->nextEventTime());
  // Parts that set the same property: the last one's value stands each frame, until one of
  // them hands over (see Action::nextHandoverTime).
  if (partsAddUp_) return 0;  // each adds to what the other set: every frame counts
  if (sharedChannels_) best = std::min(best, nextHandoverTime(sharedChannels_));
  return best;
}
double Spawn::nextHandoverTime(unsigned mask) const {
  if (!target_) return kNoEvent;
  double best = kNoEvent;
  for (const Part& p : *this) {
    if (p.done || !(p->channels() & mask)) continue;
    // A part gives up its channels at its end at the latest, so its duration is the upper limit.
    best = std::min({best, p->nextHandoverTime(mask), p->getDuration()});
  }
  return best;
}
double Spawn::firstEventTime() const {
  if (sharedChannels_) return 0;  // its start is taken as an event; from then on it knows
  double best = kNoEvent;
  for (const Part& p : *this) best = std::min(best, p->firstEventTime());
  return best;
}

// --- Repeat -------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  return makeAutoreleased<Repeat>(action, times);
}
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
  if (!action) {
    SPROUT_LOGE(kTag, "Repeat: null action");
    return false;
  }
  inner_ = action;
  times_ = times;
  // Zero times gives a length of 0, and then the inner action is not started, updated or stopped.
  initWithDurationExact(action->getDuration() * times);
  return true;
}
void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  done_ = 0;
  if (times_ > 0) inner_->startWithTarget(target);
}
void Repeat::stop() {
  // done_ < times_ means a run is under way; after the last run the inner action has already been
  // stopped. Setting done_ to times_ below turns further updates and stops into no-ops for it.
  if (done_ < times_) inner_->stop();
  done_ = times_;
  ActionInterval::stop();
}
void Repeat::update(double t) {
  double d = inner_->getDuration();
  double T = t >= 1 ? duration_ : t * duration_;
  while (done_ < times_ && target_) {
    double runEnd = d * (done_ + 1);
    // With runs of 1 second and T = 2.5, two runs finish in this loop and the third gets 0.5. An
    // action without length finishes at once, so all its runs happen in a single update.
    if (t >= 1 || d <= 0 || T >= runEnd - kTimeEpsilon) {
      inner_->update(1.0);
      // A callback in the inner action may have stopped this Repeat, and stop() has then stopped
      // the inner action already.
      if (!target_) return;
      inner_->stop();
      ++done_;
      // Started again only if a run remains, which is what stop() relies on.
      if (done_ < times_) inner_->startWithTarget(target_);
      continue;
    }
    inner_->update(clamp01((T - d * done_) / d));
    break;
  }
}

double Repeat::nextEventTime() const {
  if (!target_ || done_ >= times_) return kNoEvent;
  double d = inner_->getDuration();
  double in = inner_->nextEventTime();
  double best = in < kNoEvent ? d * done_ + in : kNoEvent;
  // The next run is the furthest that needs a look, since later ones repeat it. With runs of 2
  // seconds, done_ = 1 and a first event at 0.5, the next run's event is at 2 * 2 + 0.5 = 4.5.
  if (done_ + 1 < times_) {
    double f = inner_->firstEventTime();
    if (f < kNoEvent) best = std::min(best, d * (done_ + 1) + f);
  }
  return best;
}
double Repeat::firstEventTime() const { return times_ > 0 ? inner_->firstEventTime() : kNoEvent; }
unsigned Repeat::channels() const { return inner_->channels(); }
unsigned Repeat::addsTo() const { return inner_->addsTo(); }
double Repeat::nextHandoverTime(unsigned mask) const {
  if (!target_ || done_ >= times_ || !(inner_->channels() & mask)) return kNoEvent;
  const double d = inner_->getDuration();
  const double in = inner_->nextHandoverTime(mask);
  // Each run ends and the next starts afresh.
  return std::min(in < kNoEvent ? d * done_ + in : kNoEvent, d * (done_ + 1));
}

// --- RepeatForever ------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
  return makeAutoreleased<RepeatForever>(action);
}
bool RepeatForever::init(ActionInterval* action) {
  if (!action) {
    SPROUT_LOGE(kTag, "RepeatForever: null action");
    return false;
  }
  inner_ = action;
  // The duration is that of one run; endTime() is what tells that the action has no end, and
  // Sequence::init() checks it.
  initWithDurationExact(action->getDuration());
  return true;
}
void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  runStart_ = 0;
  inner_->startWithTarget(target);
}
void RepeatForever::stop() {
  inner_->stop();
  ActionInterval::stop();
}
void RepeatForever::step(double dt) { stepTo(elapsed_ + dt); }
void RepeatForever::stepTo(double elapsed) {
  elapsed_ = elapsed;
  double d = inner_->getDuration();
  // runStart_ is where the current run began on this action's clock, so the inner action gets the
  // time since then. With runs of 1 second and a step to 2.3, the loop below moves runStart_ to 1
  // and then 2, and the third run is left at 0.3.
  inner_->stepTo(std::max(0.0, elapsed - runStart_));
  // Each run starts where the last one ended on this clock, so a frame's left-over time goes
  // to the next run. An action without length runs once a frame.
  int runs = 0;
  // target_ is tested each time round because a callback in the run may have stopped this action.
  while (target_ && inner_->isDone()) {
    inner_->stop();
    // Adding a length of about 0 would not bring runStart_ nearer to elapsed, and the loop would
    // spin up to its limit. Instead the next run begins at the present time and waits for the next
    // step.
    if (d <= kTimeEpsilon) {
      runStart_ = elapsed;
      inner_->startWithTarget(target_);
      break;
    }
    runStart_ += d;
    inner_->startWithTarget(target_);
    if (++runs >= kMaxRunsPerStep) break;
    inner_->stepTo(std::max(0.0, elapsed - runStart_));
  }
}
double RepeatForever::nextEventTime() const {
  if (!target_) return kNoEvent;
  double d = inner_->getDuration();
  if (d <= kTimeEpsilon) return 0;  // a new run every frame
  double in = inner_->nextEventTime();
  double best = in < kNoEvent ? runStart_ + in : kNoEvent;
  double f = inner_->firstEventTime();
  if (f < kNoEvent) best = std::min(best, runStart_ + d + f);
  // Keep well clear of the runs one step may finish.
  return std::min(best, runStart_ + d * (kMaxRunsPerStep - 100));
}
double RepeatForever::firstEventTime() const { return kNoEvent; }
double RepeatForever::endTime() const { return kNoEvent; }
unsigned RepeatForever::channels() const { return inner_->channels(); }
unsigned RepeatForever::addsTo() const { return inner_->addsTo(); }
double RepeatForever::nextHandoverTime(unsigned mask) const {
  if (!target_ || !(inner_->channels() & mask)) return kNoEvent;
  const double d = inner_->getDuration();
  // An action without length starts again each frame, so the handover is always due.
  if (d <= kTimeEpsilon) return 0;
  const double in = inner_->nextHandoverTime(mask);
  // The end of the current run counts as a handover even if the inner action reports none, because
  // the next run reads the node's state afresh.
  return std::min(in < kNoEvent ? runStart_ + in : kNoEvent, runStart_ + d);
}

}  // namespace engine
