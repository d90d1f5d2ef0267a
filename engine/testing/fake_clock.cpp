/*
 * Shifts the time by the UTC offset, then splits it as UTC.
 */
#include "engine/testing/fake_clock.h"

namespace engine {

std::tm FakeClock::localTime(std::time_t t) {
  std::time_t shifted = t + utcOffset_;
  std::tm out{};
  gmtime_r(&shifted, &out);
  out.tm_isdst = 0;
  return out;
}

}  // namespace engine
