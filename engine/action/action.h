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
#include <cstdint>
#include <string>

#include "engine/core/ref.h"

namespace engine {

class Node;

// Two times closer than this count as equal.
constexpr double kTimeEpsilon = 1e-9;

// The float a caller wrote, as the decimal it stands for (0.1f → 0.1).
double decimalSeconds(float seconds);

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  // A fresh, not started copy.
  virtual Action* clone() const = 0;
  // The action that undoes this one, or null (with a log line) when there is none.
  virtual Action* reverse() const;

  // Binds the action to its node and captures the start state. Called by the ActionManager.
  virtual void startWithTarget(Node* target);
  // Ends the action; it lets go of its target. Called when the action is done or stopped.
  virtual void stop();
  virtual bool isDone() const { return true; }
  // Advances by dt seconds of running time.
  virtual void step(double dt) {}
  // Sets the state at progress t (0 = start, 1 = end; easing may overshoot in between).
  virtual void update(double t) {}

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
};

// An action with a known length.
class FiniteTimeAction : public Action {
 public:
  double getDuration() const { return duration_; }
  void setDuration(double d) { duration_ = d < 0 ? 0 : d; }

  FiniteTimeAction* clone() const override = 0;
  FiniteTimeAction* reverse() const override;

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

  ActionInterval* clone() const override = 0;
  ActionInterval* reverse() const override;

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

  ActionInstant* clone() const override = 0;
  ActionInstant* reverse() const override;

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
  void setSpeed(float s) { speed_ = s < 0 ? 0 : s; }
  ActionInterval* getInnerAction() const { return inner_.get(); }

  Speed* clone() const override;
  Speed* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(double dt) override;
  bool isDone() const override;

 private:
  Ptr<ActionInterval> inner_;
  float speed_ = 1;
};

}  // namespace engine
