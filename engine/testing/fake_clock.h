#pragma once
// A clock for tests: it shows whatever time it is told, with a settable UTC offset for the
// local calendar fields.
#include "engine/runtime/clock.h"

namespace engine {

class FakeClock : public Clock {
 public:
  // 2024-01-01 12:00:00 UTC, a Monday.
  static constexpr std::time_t kDefaultStart = 1704110400;

  explicit FakeClock(std::time_t start = kDefaultStart) : seconds_(static_cast<double>(start)) {}

  std::time_t now() override { return static_cast<std::time_t>(seconds_); }
  // The calendar fields at the clock's UTC offset (no daylight saving).
  std::tm localTime(std::time_t t) override;

  void setNow(std::time_t t) { seconds_ = static_cast<double>(t); }
  // Moves the clock on by a (possibly fractional) number of seconds; now() shows whole ones.
  void advance(double seconds) { seconds_ += seconds; }
  double exactNow() const { return seconds_; }
  void setUtcOffset(long seconds) { utcOffset_ = seconds; }
  long getUtcOffset() const { return utcOffset_; }

 private:
  double seconds_;
  long utcOffset_ = 0;
};

}  // namespace engine
