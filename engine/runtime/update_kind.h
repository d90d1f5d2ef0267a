#pragma once
// What a per-frame update does, as far as the headless fast clock is concerned (see
// engine/runtime/README.md, "Fast clock"). Stepping frame by frame, the kinds behave alike.
#include <functional>

namespace engine {

enum class UpdateKind {
  // May do anything with the time it is given. While one runs, every frame is stepped.
  Simulation,
  // Only mirrors state that others keep (an item bar redrawn from the counts, a character
  // restarted when it has stopped) and does not care how long the frame was. Frames in which
  // nothing else happens may leave it out: it runs again in the next frame that is stepped.
  IdempotentRefresh,
  // Changes nothing but its own node's private state (a particle cloud, the frame of a
  // character animation). In frames that are skipped it is still called, once per frame and
  // with each frame's dt, but nothing else of the frame runs; its "next event" function says
  // how much running time may pass before a call in which it does something others can see
  // (a callback, removing its node). Without a function it never does.
  SelfContained,
};

// Seconds of running time from the update's last call until the first call that may do
// something others can see; kNoEvent (engine/runtime/running_time.h) for never. An answer
// that is early costs one frame stepped in full; one that is late changes the outcome, so
// leave a margin when the figure is not exact.
using NextEventFn = std::function<double()>;

// Optional, for a self-contained update: the frames skipped since its last call, each frame's
// dt in order, handed over at once instead of one call a frame. It must leave its node exactly
// as that many calls would. It returns how many of the frames it took: all of them, or fewer
// when the last one it took did something others can see after all (the next event came
// earlier than said: its node removed itself); the rest are then called one by one.
using CatchUpFn = std::function<size_t(const float* dts, size_t count)>;

}  // namespace engine
