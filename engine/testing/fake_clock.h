#pragma once
// A clock for tests: it shows whatever time it is told, with a settable UTC offset for the
// local calendar fields.
#include <cmath>

#include "engine/runtime/clock.h"

namespace engine {

class FakeClock : public Clock {
 public:
  // 2024-01-01 12:00:00 UTC, a Monday.
  static constexpr std::time_t kDefaultStart = 1704110400;

  explicit FakeClock(std::time_t start = kDefaultStart) : base_(start) {}

  // Whole seconds; sixty frames of 1/60 s make one full second despite rounding.
  std::time_t now() override {
    return base_ + static_cast<std::time_t>(std::floor(offset_ + 1e-6));
  }
  // The calendar fields at the clock's UTC offset (no daylight saving).
  std::tm localTime(std::time_t t) override;

  void setNow(std::time_t t) {
    base_ = t;
    offset_ = 0;
  }
  // Moves the clock on by a (possibly fractional) number of seconds; now() shows whole ones.
  void advance(double seconds) {
    offset_ += seconds;
    seedElapsed_ += seconds;
  }
  // From now on seedTime() is `seed` plus the whole seconds advanced since, whatever setNow
  // does to the calendar. Without a seed it is now(), as on a real clock.
  void setSeed(std::time_t seed) {
    seed_ = seed;
    seedSet_ = true;
    seedElapsed_ = 0;
  }
  std::time_t seedTime() override {
    return seedSet_ ? seed_ + static_cast<std::time_t>(std::floor(seedElapsed_ + 1e-6)) : now();
  }
  double exactNow() const { return static_cast<double>(base_) + offset_; }
  void setUtcOffset(long seconds) { utcOffset_ = seconds; }
  long getUtcOffset() const { return utcOffset_; }

 private:
  std::time_t base_;
  double offset_ = 0;  // kept apart from the base so small steps add up exactly
  long utcOffset_ = 0;
  std::time_t seed_ = 0;
  bool seedSet_ = false;
  double seedElapsed_ = 0;
};

}  // namespace engine
