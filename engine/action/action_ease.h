#pragma once
// Easing: wrappers that run an interval action along a curve instead of at an even pace.
// Every curve maps 0 to 0 and 1 to 1, so the eased action starts and ends where the plain one
// does; some (back, elastic) overshoot in between.
#include "engine/action/action.h"

namespace engine {

// The curves themselves, for progress t in [0, 1].
namespace easing {
double in(double t, double rate);     // t^rate
double out(double t, double rate);    // t^(1/rate)
double inOut(double t, double rate);  // t^rate on each half, mirrored
double elasticIn(double t, double period);
double elasticOut(double t, double period);
double elasticInOut(double t, double period);
double backIn(double t);
double backOut(double t);
double backInOut(double t);
double bounceIn(double t);
double bounceOut(double t);
double bounceInOut(double t);
double exponentialIn(double t);
double exponentialOut(double t);
double exponentialInOut(double t);
double sineIn(double t);
double sineOut(double t);
double sineInOut(double t);
}  // namespace easing

class ActionEase : public ActionInterval {
 public:
  bool initWithAction(ActionInterval* action);
  ActionInterval* getInnerAction() const { return inner_.get(); }

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(double t) override;
  // Events inside an eased action cannot be placed on the eased clock (a curve may overshoot
  // and come back): if there are any, every frame counts.
  double nextEventTime() const override;
  double firstEventTime() const override;
  unsigned channels() const override;
  // The same holds for handovers inside it.
  double nextHandoverTime(unsigned mask) const override;
  unsigned addsTo() const override;
  // The curve; t = 0 and t = 1 are always passed through unchanged.
  virtual double ease(double t) const = 0;

 protected:
  ActionEase() = default;
  Ptr<ActionInterval> inner_;
};

// The engine's own way of declaring an ease class: create(action[, parameter]) and the curve.
#define SPROUT_DECLARE_EASE(Name)                \
  class Name : public ActionEase {               \
   public:                                       \
    static Name* create(ActionInterval* action); \
    double ease(double t) const override;        \
  };

#define SPROUT_DECLARE_EASE_PARAM(Name, Param, Default)                 \
  class Name : public ActionEase {                                      \
   public:                                                              \
    static Name* create(ActionInterval* action, float Param = Default); \
    bool init(ActionInterval* action, float Param);                     \
    double ease(double t) const override;                               \
    float getParameter() const { return param_; }                       \
                                                                        \
   private:                                                             \
    float param_ = Default;                                             \
  };

SPROUT_DECLARE_EASE_PARAM(EaseIn, rate, 2.0f)
SPROUT_DECLARE_EASE_PARAM(EaseOut, rate, 2.0f)
SPROUT_DECLARE_EASE_PARAM(EaseInOut, rate, 2.0f)
SPROUT_DECLARE_EASE_PARAM(EaseElasticIn, period, 0.3f)
SPROUT_DECLARE_EASE_PARAM(EaseElasticOut, period, 0.3f)
SPROUT_DECLARE_EASE_PARAM(EaseElasticInOut, period, 0.3f)
SPROUT_DECLARE_EASE(EaseBackIn)
SPROUT_DECLARE_EASE(EaseBackOut)
SPROUT_DECLARE_EASE(EaseBackInOut)
SPROUT_DECLARE_EASE(EaseBounceIn)
SPROUT_DECLARE_EASE(EaseBounceOut)
SPROUT_DECLARE_EASE(EaseBounceInOut)
SPROUT_DECLARE_EASE(EaseExponentialIn)
SPROUT_DECLARE_EASE(EaseExponentialOut)
SPROUT_DECLARE_EASE(EaseExponentialInOut)
SPROUT_DECLARE_EASE(EaseSineIn)
SPROUT_DECLARE_EASE(EaseSineOut)
SPROUT_DECLARE_EASE(EaseSineInOut)

#undef SPROUT_DECLARE_EASE
#undef SPROUT_DECLARE_EASE_PARAM

}  // namespace engine
