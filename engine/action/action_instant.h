#pragma once
// Actions that happen at once, in the frame their turn comes.
#include <functional>

#include "engine/action/action.h"
#include "engine/core/math.h"
#include "engine/runtime/running_time.h"

namespace engine {

// Calls a function. The function may start and stop actions, remove nodes (the target
// included) and replace the scene.
class CallFunc : public ActionInstant {
 public:
  unsigned channels() const override { return channel::kNone; }
  static CallFunc* create(std::function<void()> fn);
  bool init(std::function<void()> fn);
  void update(double t) override;

 private:
  std::function<void()> fn_;
};

// Calls a function with the node the action runs on.
class CallFuncN : public ActionInstant {
 public:
  unsigned channels() const override { return channel::kNone; }
  static CallFuncN* create(std::function<void(Node*)> fn);
  bool init(std::function<void(Node*)> fn);
  void update(double t) override;

 private:
  std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
 public:
  // Only sets its node's state: not an event.
  double nextEventTime() const override { return kNoEvent; }
  double firstEventTime() const override { return kNoEvent; }
  unsigned channels() const override { return channel::kVisible; }
  static Show* create();
  bool init() { return true; }
  void update(double t) override;
};

class Hide : public ActionInstant {
 public:
  // Only sets its node's state: not an event.
  double nextEventTime() const override { return kNoEvent; }
  double firstEventTime() const override { return kNoEvent; }
  unsigned channels() const override { return channel::kVisible; }
  static Hide* create();
  bool init() { return true; }
  void update(double t) override;
};

class ToggleVisibility : public ActionInstant {
 public:
  // Only sets its node's state: not an event.
  double nextEventTime() const override { return kNoEvent; }
  double firstEventTime() const override { return kNoEvent; }
  unsigned channels() const override { return channel::kVisible; }
  static ToggleVisibility* create();
  bool init() { return true; }
  void update(double t) override;
};

// Removes the node from its parent (which usually destroys it, with its actions).
class RemoveSelf : public ActionInstant {
 public:
  unsigned channels() const override { return channel::kNone; }
  static RemoveSelf* create();
  bool init() { return true; }
  void update(double t) override;
};

// Sets the position.
class Place : public ActionInstant {
 public:
  // Only sets its node's state: not an event.
  double nextEventTime() const override { return kNoEvent; }
  double firstEventTime() const override { return kNoEvent; }
  unsigned channels() const override { return channel::kPosition; }
  static Place* create(const Vec2& position);
  bool init(const Vec2& position);
  void update(double t) override;

 private:
  Vec2 position_;
};

}  // namespace engine
