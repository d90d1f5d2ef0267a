#include "engine/runtime/clock.h"

namespace engine {
namespace {
std::unique_ptr<Clock>& installed() {
  static std::unique_ptr<Clock> clock;
  return clock;
}
}  // namespace

Clock& Clock::get() {
  static SystemClock system;
  Clock* c = installed().get();
  return c ? *c : system;
}

std::unique_ptr<Clock> Clock::set(std::unique_ptr<Clock> clock) {
  std::unique_ptr<Clock> previous = std::move(installed());
  installed() = std::move(clock);
  return previous;
}

std::time_t SystemClock::now() { return std::time(nullptr); }

std::tm SystemClock::localTime(std::time_t t) {
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

}  // namespace engine
