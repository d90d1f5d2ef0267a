#pragma once
// The running time of a timer or an action: the frame time that passed while its owner was
// running and not paused.
//
// It is not added up frame by frame. It is worked out from the times at which the owner
// started and stopped running, so it comes out the same, to the last bit, whether the frames
// in between were stepped one by one or skipped by the fast clock in one go.
#include <limits>

namespace engine {

// "No such time": a timer, action or update with nothing left that others can see.
constexpr double kNoEvent = std::numeric_limits<double>::infinity();

// How far before a predicted event the fast clock stops skipping. Predictions are exact up to
// rounding (far below a microsecond); the margin keeps a frame that might see the event from
// ever being skipped. Event times written in milliseconds never fall inside it.
constexpr double kSkipMargin = 1e-7;

struct RunningTime {
  double last = 0;       // frame time of the last visit
  double run = 0;        // running time as of the last visit
  double base = 0;       // running time when the current unpaused stretch began
  double from = 0;       // frame time at which that stretch began
  bool running = false;  // whether the last visit found the owner running

  void start(double now) { *this = RunningTime{now, 0, 0, now, false}; }

  // One visit at frame time `now`; false (and the time stands still) while paused.
  bool visit(double now, bool paused) {
    double prev = last;
    last = now;
    if (paused) {
      running = false;
      return false;
    }
    if (!running) {
      running = true;
      base = run;
      from = prev;  // the time since the previous visit counts
    }
    run = base + (now - from);
    return true;
  }

  // The frame time at which the running time reaches `target`, if nothing pauses it.
  double frameTimeAt(double target) const { return last + (target - run); }
};

}  // namespace engine
