#pragma once
// The platform clock: the only code that reads the wall clock. Tests install a FakeClock
// (engine/testing/fake_clock.h).
#include <ctime>
#include <memory>
#include <string>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the epoch.
  virtual std::time_t now() = 0;
  // The local calendar fields of a moment.
  virtual std::tm localTime(std::time_t t) = 0;
  // Seconds for seeding a random generator: now() on a real clock. A tool's clock may carry
  // a seed of its own that moves on with it (FakeClock::setSeed), so that the board a player
  // gets can be chosen apart from the date the lives and rewards see.
  virtual std::time_t seedTime() { return now(); }

  // The clock in use (the system clock unless one was set).
  static Clock& get();
  // Installs a clock (null: back to the system clock) and returns the previous one set (null
  // when that was the built-in system clock).
  static std::unique_ptr<Clock> set(std::unique_ptr<Clock> clock);
};

// "YYYY-MM-DD hh:mm:ss" (a real date and time of day) as seconds since the epoch read at UTC
// offset 0, so a clock that starts there and reads its calendar at offset 0 (FakeClock, a
// desktop session on a fixed clock) shows exactly those fields. False for anything else.
bool parseCalendarTime(const std::string& text, std::time_t& out);
// The same format for a moment read at UTC offset 0.
std::string formatCalendarTime(std::time_t t);

class SystemClock : public Clock {
 public:
  std::time_t now() override;
  std::tm localTime(std::time_t t) override;
};

}  // namespace engine
