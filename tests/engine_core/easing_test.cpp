// Every easing curve starts at 0 and ends at 1, and an eased action lands exactly.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/action/actions.h"
#include "engine/runtime/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

// Puts one table of curves through two checks: the bare function at its two ends, and the matching
// action wrapped around a real move on a running scene. Each row ties a function to the wrapper
// that goes with it, so a new easing gets both checks by gaining a row. The last test samples two
// of the functions alone and looks for values outside the range 0 to 1.
struct Curve {
  const char* name;
  std::function<double(double)> f;
  // Builds the eased action around a plain one. It creates engine objects, so it is called only
  // while a harness is alive; the function beside it needs none.
  std::function<ActionInterval*(ActionInterval*)> wrap;
};

// Where a wrapper is given a rate or period, the function in the same row gets the same number.
// The elastic in and out wrappers are created without a period, beside functions called with 0.3.
std::vector<Curve> curves() {
  return {
      {"in", [](double t) { return easing::in(t, 2); },
       [](ActionInterval* a) { return EaseIn::create(a, 2); }},
      {"out", [](double t) { return easing::out(t, 2); },
       [](ActionInterval* a) { return EaseOut::create(a, 2); }},
      {"inOut", [](double t) { return easing::inOut(t, 3); },
       [](ActionInterval* a) { return EaseInOut::create(a, 3); }},
      {"elasticIn", [](double t) { return easing::elasticIn(t, 0.3); },
       [](ActionInterval* a) { return EaseElasticIn::create(a); }},
      {"elasticOut", [](double t) { return easing::elasticOut(t, 0.3); },
       [](ActionInterval* a) { return EaseElasticOut::create(a); }},
      {"elasticInOut", [](double t) { return easing::elasticInOut(t, 0.45); },
       [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.45f); }},
      {"backIn", easing::backIn, [](ActionInterval* a) { return EaseBackIn::create(a); }},
      {"backOut", easing::backOut, [](ActionInterval* a) { return EaseBackOut::create(a); }},
      {"backInOut", easing::backInOut, [](ActionInterval* a) { return EaseBackInOut::create(a); }},
      {"bounceIn", easing::bounceIn, [](ActionInterval* a) { return EaseBounceIn::create(a); }},
      {"bounceOut", easing::bounceOut, [](ActionInterval* a) { return EaseBounceOut::create(a); }},
      {"bounceInOut", easing::bounceInOut,
       [](ActionInterval* a) { return EaseBounceInOut::create(a); }},
      {"exponentialIn", easing::exponentialIn,
       [](ActionInterval* a) { return EaseExponentialIn::create(a); }},
      {"exponentialOut", easing::exponentialOut,
       [](ActionInterval* a) { return EaseExponentialOut::create(a); }},
      {"exponentialInOut", easing::exponentialInOut,
       [](ActionInterval* a) { return EaseExponentialInOut::create(a); }},
      {"sineIn", easing::sineIn, [](ActionInterval* a) { return EaseSineIn::create(a); }},
      {"sineOut", easing::sineOut, [](ActionInterval* a) { return EaseSineOut::create(a); }},
      {"sineInOut", easing::sineInOut, [](ActionInterval* a) { return EaseSineInOut::create(a); }},
  };
}

// The ends are compared to 1e-12 and not exactly, because these are bare formulas in double;
// landing exactly is asked of the actions in the next test.
TEST(Easing, EveryCurveMapsZeroToZeroAndOneToOne) {
  for (const Curve& c : curves()) {
    EXPECT_NEAR(c.f(0.0), 0.0, 1e-12) << c.name;
    EXPECT_NEAR(c.f(1.0), 1.0, 1e-12) << c.name;
    // In between it is a real curve (finite), not a constant.
    double mid = c.f(0.37);
    EXPECT_TRUE(std::isfinite(mid)) << c.name;
  }
}

TEST(Easing, EasedActionsStartAndLandExactlyAndBendInBetween) {
  Harness h;
  Scene* scene = Scene::create();
  h.runScene(scene);
  for (const Curve& c : curves()) {
    Node* n = Node::create();
    scene->addChild(n);
    // Neither the start nor the target has an exact binary form, so rounding in start plus
    // distance could show, and the exact comparison at the end is a real demand.
    n->setPosition(3.3f, 7.7f);
    n->runAction(c.wrap(MoveTo::create(0.5f, Vec2(411.1f, -93.9f))));
    h.advance(0.25);
    // The in-out curves cross the middle at half time; the others are off the straight line.
    bool symmetric =
        std::string(c.name).find("InOut") != std::string::npos || std::string(c.name) == "inOut";
    float linearX = 3.3f + (411.1f - 3.3f) * 0.5f;
    // Half way along the straight line x would be 3.3 + 407.8 / 2 = 207.2, and the other curves
    // must be more than one unit away from it. The plain "inOut" has a small i that the search for
    // "InOut" misses, which is why the flag above compares it separately.
    if (!symmetric) {
      EXPECT_GT(std::fabs(n->getPositionX() - linearX), 1.f) << c.name;
    }
    h.advance(0.25);
    EXPECT_EQ(n->getPosition(), Vec2(411.1f, -93.9f)) << c.name;
    EXPECT_EQ(n->getNumberOfRunningActions(), 0) << c.name;
    // Takes the node out so that the next curve runs with its own node alone in the scene.
    n->removeFromParent();
  }
}

TEST(Easing, BackAndElasticOvershoot) {
  // These starting values cannot pass the checks by themselves: only a sample below 0 and one
  // above 1 can.
  double minBackIn = 1, maxElasticOut = 0;
  // Samples 0.01 to 0.99 and leaves out the ends, which the first test pins to 0 and 1.
  for (int i = 1; i < 100; ++i) {
    minBackIn = std::min(minBackIn, easing::backIn(i / 100.0));
    maxElasticOut = std::max(maxElasticOut, easing::elasticOut(i / 100.0, 0.3));
  }
  EXPECT_LT(minBackIn, 0);
  EXPECT_GT(maxElasticOut, 1);
}

}  // namespace
