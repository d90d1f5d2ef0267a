#pragma once
// Actions: changes of a node over time (or at once), run by the ActionManager.
//
// Time is kept in double-precision seconds. Durations are given as decimal seconds: a duration
// passed as the float 0.1f is taken as exactly 0.1 s (its shortest decimal spelling), so that
// chains of short steps add up to the round figure a designer wrote.
//
// An action of duration d ends in the first frame whose time is at or past its start + d
// (within kTimeEpsilon) and lands exactly on its end state. Sequences and repeats hand the
// left-over time of a frame to their next step. See engine/runtime/README.md for the frame.
//
// Each action can also tell the headless fast clock what in its future others could see
// (nextEventTime, endTime) and which properties of its node it sets (channels), so that frames
// in which it only moves its node along can be skipped without changing any outcome.
#include <cstdint>
#include <string>

#include "engine/core/ref.h"

namespace engine {

class Node;

// Two times closer than this count as equal.
constexpr double kTimeEpsilon = 1e-9;

// The float a caller wrote, as the decimal it stands for (0.1f → 0.1).
double decimalSeconds(float seconds);

// Moves on whenever a running action's future is changed from outside (a Speed given a new
// speed), so that what was worked out of its future is worked out again.
unsigned& actionTimelineGeneration();

// The node properties an action sets, as bits of channels(). Two running actions of one node
// that share one make every frame count (each may start from, or add to, what the other set).
namespace channel {
constexpr unsigned kNone = 0;
constexpr unsigned kPosition = 1u << 0;
constexpr unsigned kScale = 1u << 1;
constexpr unsigned kRotation = 1u << 2;
constexpr unsigned kOpacity = 1u << 3;
constexpr unsigned kColor = 1u << 4;
constexpr unsigned kVisible = 1u << 5;
constexpr unsigned kAll = ~0u;  // what an action that does not say is taken to set
}  // namespace channel

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  // Binds the action to its node and captures the start state. Called by the ActionManager.
  virtual void startWithTarget(Node* target);
  // Ends the action; it lets go of its target. Called when the action is done or stopped.
  virtual void stop();
  virtual bool isDone() const { return true; }
  // Advances by dt seconds of running time.
  virtual void step(double dt) {}
  // Advances to `elapsed` seconds on the action's own clock (0 = its start). The state
  // reached depends on `elapsed` only, not on how many steps it took to get there; the
  // ActionManager drives actions through this. The default steps by the difference.
  virtual void stepTo(double elapsed);
  // Sets the state at progress t (0 = start, 1 = end; easing may overshoot in between).
  virtual void update(double t) {}

  // --- Fast clock (engine/runtime/README.md) ---------------------------------------------
  // On the action's own clock: when its next step that others can see is due — a call, a
  // removal, anything more than its node's state moving along. kNoEvent when none is left; a
  // time at or before now means the very next frame. The base says "every frame", the safe
  // answer for an action that does not know.
  virtual double nextEventTime() const { return 0; }
  // The same for the action as started afresh: when its first such step comes.
  virtual double firstEventTime() const { return 0; }
  // When it is done, on its own clock (kNoEvent: never). A running action's end is an event.
  virtual double endTime() const { return 0; }
  // The channel bits of the properties it sets.
  virtual unsigned channels() const { return channel::kAll; }
  // The channels it adds to rather than sets: each step carries on from whatever others set
  // since its last one (a move "by" follows the game's or another action's moves), so its
  // value depends on every frame in which another sets the same property.
  virtual unsigned addsTo() const { return channels(); }
  // For a node that another running action also sets some of `mask` on: when, on this
  // action's own clock, what it sets of `mask` next changes hands — a part that sets some of
  // it starts (taking its start value from the node, which the other action may have set
  // last) or ends (leaving the property to the other). Between two such times each of the
  // two sets its value every frame, in the same order, so only the last frame's values can
  // be seen. kNoEvent when nothing changes hands any more; the base says "every frame".
  virtual double nextHandoverTime(unsigned mask) const { return 0; }

  Node* getTarget() const { return target_; }
  Node* getOriginalTarget() const { return originalTarget_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }

  virtual std::string describe() const;

 protected:
  Action() = default;
  friend class ActionManager;

  Node* target_ = nullptr;          // the node while the action runs; null once stopped
  Node* originalTarget_ = nullptr;  // the node it was started on
  int tag_ = INVALID_TAG;
  double steppedTo_ = 0;  // the default stepTo's clock
};

// An action with a known length.
class FiniteTimeAction : public Action {
 public:
  double getDuration() const { return duration_; }
  void setDuration(double d) { duration_ = d < 0 ? 0 : d; }

 protected:
  FiniteTimeAction() = default;
  double duration_ = 0;
};

// An action that takes time: progress t = elapsed / duration.
class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float duration);
  bool initWithDurationExact(double duration);

  double getElapsed() const { return elapsed_; }
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  void stepTo(double elapsed) override;
  // A plain interval action only moves its node's state along: nothing inside is an event.
  double nextEventTime() const override;
  double firstEventTime() const override;
  double endTime() const override { return duration_; }
  // A plain interval action takes its start values once, when it starts, and sets its
  // properties every frame until it ends (its end is an event of its own).
  double nextHandoverTime(unsigned mask) const override;
  // A plain interval action sets its values outright, unless it does not say what it sets.
  unsigned addsTo() const override {
    return channels() == channel::kAll ? channel::kAll : channel::kNone;
  }

 protected:
  ActionInterval() = default;
  double elapsed_ = 0;
};

// An action that happens at once: it has no duration and is done after its first step.
class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return done_; }
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  void stepTo(double elapsed) override;
  // It happens at once: an event (a call, a removal) unless a subclass says otherwise.
  double nextEventTime() const override;
  double firstEventTime() const override { return 0; }
  double endTime() const override { return 0; }
  // Inside a sequence its moment is a handover of the sequence's.
  double nextHandoverTime(unsigned mask) const override;
  unsigned addsTo() const override {
    return channels() == channel::kAll ? channel::kAll : channel::kNone;
  }

 protected:
  ActionInstant() = default;
  bool done_ = false;
};

// Runs an interval action faster (speed > 1) or slower (speed < 1). Never done while the
// inner action runs on; done when it ends.
class Speed : public Action {
 public:
  static Speed* create(ActionInterval* action, float speed);
  bool init(ActionInterval* action, float speed);

  float getSpeed() const { return speed_; }
  // A new speed applies from now on; the time run so far stays as it was.
  void setSpeed(float s);
  ActionInterval* getInnerAction() const { return inner_.get(); }

  void startWithTarget(Node* target) override;
  void stop() override;
  void step(double dt) override;
  void stepTo(double elapsed) override;
  bool isDone() const override;
  double nextEventTime() const override;
  double firstEventTime() const override;
  double endTime() const override;
  unsigned channels() const override;
  unsigned addsTo() const override;
  double nextHandoverTime(unsigned mask) const override;

 private:
  // Own clock → inner clock; a change of speed takes effect from the time it is made.
  double innerTimeAt(double own) const { return innerBase_ + (own - ownBase_) * speed_; }
  double ownTimeAt(double inner) const;

  Ptr<ActionInterval> inner_;
  float speed_ = 1;
  double own_ = 0;        // own clock at the last step
  double ownBase_ = 0;    // own clock at the last change of speed
  double innerBase_ = 0;  // inner clock then
};

}  // namespace engine
