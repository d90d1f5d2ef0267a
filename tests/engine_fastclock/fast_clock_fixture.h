#pragma once
// Playing one scenario twice — every frame stepped, and with the fast clock — and recording
// what anyone could see: every callback with its frame, time and the node it looked at, and
// the whole tree at the end, all to the last bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/action/actions.h"
#include "engine/runtime/director.h"
#include "engine/runtime/scheduler.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"

namespace fastclock {

using namespace engine;

// Exact text of a node's state: floats in hexadecimal, so equal text means equal bits.
inline std::string stateOf(const Node* n) {
  char buf[256];
  Color3B c = n->getColor();
  std::snprintf(buf, sizeof buf,
                "%s pos=(%a,%a) scale=(%a,%a) rot=%a op=%u rgb=%u,%u,%u vis=%d "
                "run=%d actions=%d",
                n->getName().c_str(), n->getPositionX(), n->getPositionY(), n->getScaleX(),
                n->getScaleY(), n->getRotation(), unsigned(n->getOpacity()), unsigned(c.r),
                unsigned(c.g), unsigned(c.b), n->isVisible() ? 1 : 0, n->isRunning() ? 1 : 0,
                n->getNumberOfRunningActions());
  return buf;
}

inline void snapshot(const Node* n, int depth, std::vector<std::string>& out) {
  out.push_back(std::string(size_t(depth) * 2, ' ') + stateOf(n));
  for (const auto& c : n->getChildren()) snapshot(c.get(), depth + 1, out);
}

struct Recorder {
  std::vector<std::string> lines;

  // "frame id t=<time> clock=<fake clock>" and, when given, the node's state at that moment.
  void note(const std::string& id, const Node* n = nullptr) {
    Director* d = Director::getInstance();
    char buf[160];
    std::snprintf(buf, sizeof buf, "%lu %s t=%a", d->getTotalFrames(), id.c_str(), d->getTime());
    std::string line = buf;
    if (n) line += " | " + stateOf(n);
    lines.push_back(line);
  }
  // A CallFunc that notes `id` (with the state of `n`).
  CallFunc* call(const std::string& id, const Node* n = nullptr) {
    return CallFunc::create([this, id, n] { note(id, n); });
  }
  // A timer callback that notes `id` and the time since its last call.
  std::function<void(float)> tick(const std::string& id, const Node* n = nullptr) {
    return [this, id, n](float since) {
      char buf[48];
      std::snprintf(buf, sizeof buf, " since=%a", since);
      note(id + buf, n);
    };
  }
};

// Builds a scene in the harness and drives it (touches, advances, runUntilIdle).
using Scenario = std::function<void(Harness&, Recorder&)>;

struct Outcome {
  std::vector<std::string> calls;
  std::vector<std::string> tree;  // the running scene at the end
  unsigned long frames = 0;
  std::string times;  // the Director's time and the fake clock, exactly
  Harness::FrameStats stats;
};

inline Node* named(const std::string& name, Node* parent, const Vec2& at = Vec2()) {
  Node* n = Node::create();
  n->setName(name);
  n->setPosition(at);
  parent->addChild(n);
  return n;
}

inline Outcome play(const Scenario& scenario, bool fast) {
  Recorder r;  // outlives the harness: nothing calls into it once the Director is gone
  Outcome o;
  {
    Harness h;
    h.setFastClock(fast);
    scenario(h, r);
    if (Scene* s = h.scene()) snapshot(s, 0, o.tree);
    o.frames = h.director().getTotalFrames();
    char buf[96];
    std::snprintf(buf, sizeof buf, "time=%a clock=%a", h.time(), h.clock().exactNow());
    o.times = buf;
    o.stats = h.frameStats();
  }
  o.calls = r.lines;
  return o;
}

// Plays the scenario both ways and expects the same outcome; returns the fast one's stats.
inline Harness::FrameStats expectSameOutcome(const Scenario& scenario) {
  Outcome stepped = play(scenario, false);
  Outcome fast = play(scenario, true);
  EXPECT_EQ(stepped.stats.skipped, 0u);
  EXPECT_FALSE(stepped.calls.empty()) << "the scenario shows nothing to compare";
  EXPECT_EQ(fast.calls, stepped.calls);
  EXPECT_EQ(fast.tree, stepped.tree);
  EXPECT_EQ(fast.frames, stepped.frames);
  EXPECT_EQ(fast.times, stepped.times);
  EXPECT_EQ(fast.stats.stepped + fast.stats.skipped, stepped.stats.stepped);
  return fast.stats;
}

}  // namespace fastclock
