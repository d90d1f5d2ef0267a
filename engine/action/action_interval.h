#pragma once
// Actions that take time, and the actions that combine others.
//
// "To" actions end on the given value; "By" actions end on the start value plus the change.
// All of them take their start value from the node when they start, not when they are made.
#include <initializer_list>
#include <vector>

#include "engine/action/action.h"
#include "engine/core/math.h"

namespace engine {

class MoveBy : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kPosition; }
  unsigned addsTo() const override { return channel::kPosition; }
  static MoveBy* create(float duration, const Vec2& delta);
  bool init(float duration, const Vec2& delta);
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  Vec2 delta_;
  Vec2 start_;
  Vec2 end_;
};

class MoveTo : public MoveBy {
 public:
  unsigned addsTo() const override { return channel::kNone; }
  static MoveTo* create(float duration, const Vec2& position);
  bool init(float duration, const Vec2& position);
  void startWithTarget(Node* target) override;
  void update(double t) override;  // ends exactly on the goal

 private:
  Vec2 goal_;
};

// Hops `jumps` times along the way, each hop `height` high (a parabola per hop).
class JumpBy : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kPosition; }
  unsigned addsTo() const override { return channel::kPosition; }
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  bool init(float duration, const Vec2& delta, float height, int jumps);
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  Vec2 delta_;
  float height_ = 0;
  int jumps_ = 1;
  Vec2 start_;
  Vec2 end_;
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  bool init(float duration, const Vec2& position, float height, int jumps);
  void startWithTarget(Node* target) override;
  void update(double t) override;  // ends exactly on the goal

 private:
  Vec2 goal_;
};

class ScaleTo : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kScale; }
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  bool init(float duration, float scaleX, float scaleY);
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  float endX_ = 1, endY_ = 1;
  float startX_ = 1, startY_ = 1;
};

// Multiplies the scale: ScaleBy(d, 2) doubles it.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float scale);
  static ScaleBy* create(float duration, float scaleX, float scaleY);
  bool init(float duration, float scaleX, float scaleY);
  void startWithTarget(Node* target) override;

 private:
  float byX_ = 1, byY_ = 1;
};

// Turns to the given angle the short way round and ends on exactly that angle.
class RotateTo : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kRotation; }
  static RotateTo* create(float duration, float degrees);
  bool init(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(double t) override;

 private:
  float goal_ = 0;
  float start_ = 0;
  float diff_ = 0;
};

// Turns by the given angle (clockwise for positive degrees).
class RotateBy : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kRotation; }
  static RotateBy* create(float duration, float degrees);
  bool init(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(double t) override;

 private:
  float delta_ = 0;
  float start_ = 0;
};

class FadeTo : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kOpacity; }
  static FadeTo* create(float duration, uint8_t opacity);
  bool init(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  uint8_t to_ = 255;
  uint8_t from_ = 255;
};

// From the current opacity to 255.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
};

// From the current opacity to 0.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
};

class TintTo : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kColor; }
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
  static TintTo* create(float duration, const Color3B& color);
  bool init(float duration, const Color3B& color);
  void startWithTarget(Node* target) override;
  void update(double t) override;

 private:
  Color3B to_;
  Color3B from_;
};

// Adds the (signed) change to each channel, clamped to 0..255 at the end.
class TintBy : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kColor; }
  static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
  bool init(float duration, int16_t dr, int16_t dg, int16_t db);
  void startWithTarget(Node* target) override;
  void update(double t) override;

 private:
  int16_t dr_ = 0, dg_ = 0, db_ = 0;
  Color3B from_;
};

// Hides and shows the node `times` times over the duration; the node ends with the
// visibility it had at the start.
class Blink : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kVisible; }
  static Blink* create(float duration, int times);
  bool init(float duration, int times);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(double t) override;

 private:
  int times_ = 1;
  bool originalVisible_ = true;
};

// A cubic Bézier path from the start position through two control points to the end.
struct BezierConfig {
  Vec2 controlPoint1;
  Vec2 controlPoint2;
  Vec2 endPosition;
};

// Control points and end relative to the start position.
class BezierBy : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kPosition; }
  unsigned addsTo() const override { return channel::kPosition; }
  static BezierBy* create(float duration, const BezierConfig& config);
  bool init(float duration, const BezierConfig& config);
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  BezierConfig config_;
  Vec2 start_;
  BezierConfig path_;  // relative to start_
  Vec2 last_;          // the position last set by this action
};

// Control points and end in the parent's space.
class BezierTo : public BezierBy {
 public:
  static BezierTo* create(float duration, const BezierConfig& config);
  bool init(float duration, const BezierConfig& config);
  void startWithTarget(Node* target) override;
  void update(double t) override;  // ends exactly on the end point

 private:
  BezierConfig absolute_;
};

class DelayTime : public ActionInterval {
 public:
  unsigned channels() const override { return channel::kNone; }
  static DelayTime* create(float duration);
  void update(double t) override {}
};

// What Sequence and Spawn share: their parts (null ones are skipped with a log line), and
// the properties they set and add to, which are those of their parts (worked out once: the
// parts of a group do not change).
class ActionGroup : public ActionInterval {
 public:
  unsigned channels() const override { return channels_; }
  unsigned addsTo() const override { return addsTo_; }
  size_t size() const { return count_; }

 protected:
  struct Part {
    Ptr<FiniteTimeAction> action;
    double end = 0;     // a Sequence's: when the part ends on the sequence's clock
    bool done = false;  // a Spawn's: the part has ended
    FiniteTimeAction* operator->() const { return action.get(); }
  };
  // Keeps the parts that are not null; `what` names the group in the line about a null one.
  void setParts(FiniteTimeAction* const* actions, size_t count, const char* what);
  Part& part(size_t i) { return parts_[i]; }
  const Part& part(size_t i) const { return parts_[i]; }
  Part* begin() { return parts_; }
  Part* end() { return parts_ + count_; }
  const Part* begin() const { return parts_; }
  const Part* end() const { return parts_ + count_; }

 private:
  // Most groups have a few parts: those live in the group itself (no allocation of their own).
  static constexpr size_t kInlineParts = 5;
  Part inline_[kInlineParts];
  std::vector<Part> more_;
  Part* parts_ = inline_;
  size_t count_ = 0;
  unsigned channels_ = channel::kNone;
  unsigned addsTo_ = channel::kNone;
};

// Runs its parts one after another; each starts with the time its predecessor left over,
// and parts that take no time (calls, Show, ...) run in the same frame as the step before.
class Sequence : public ActionGroup {
 public:
  double nextEventTime() const override;
  double firstEventTime() const override;
  double nextHandoverTime(unsigned mask) const override;
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  bool init(const std::vector<FiniteTimeAction*>& actions);
  bool init(FiniteTimeAction* const* actions, size_t count);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(double t) override;

 private:
  size_t current_ = 0;  // the first part not finished yet
  bool currentStarted_ = false;
};

// Runs its parts together; lasts as long as its longest part (the others wait at their end).
class Spawn : public ActionGroup {
 public:
  double nextEventTime() const override;
  double firstEventTime() const override;
  double nextHandoverTime(unsigned mask) const override;
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  bool init(const std::vector<FiniteTimeAction*>& actions);
  bool init(FiniteTimeAction* const* actions, size_t count);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(double t) override;

 private:
  unsigned sharedChannels_ = 0;  // the properties two or more parts set
  bool partsAddUp_ = false;      // and one of those adds to what another sets
};

// Runs its action `times` times back to back.
class Repeat : public ActionInterval {
 public:
  double nextEventTime() const override;
  double firstEventTime() const override;
  unsigned channels() const override;
  unsigned addsTo() const override;
  double nextHandoverTime(unsigned mask) const override;
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  bool init(FiniteTimeAction* action, unsigned times);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(double t) override;
  FiniteTimeAction* getInnerAction() const { return inner_.get(); }

 private:
  Ptr<FiniteTimeAction> inner_;
  unsigned times_ = 1;
  unsigned done_ = 0;  // completed runs
};

// Runs its action again and again until stopped. Each run starts with the time the last one
// left over. An action that takes no time runs once per frame.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);
  bool init(ActionInterval* action);
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(double dt) override;
  void stepTo(double elapsed) override;
  bool isDone() const override { return false; }
  ActionInterval* getInnerAction() const { return inner_.get(); }
  // The events of the run under way and of the next one. Inside a Sequence (where it is
  // taken as one run that does nothing) it has none.
  double nextEventTime() const override;
  double firstEventTime() const override;
  double endTime() const override;
  unsigned channels() const override;
  double nextHandoverTime(unsigned mask) const override;
  unsigned addsTo() const override;

 private:
  Ptr<ActionInterval> inner_;
  double runStart_ = 0;  // own clock at the start of the run under way
};

}  // namespace engine
