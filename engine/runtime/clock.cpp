/*
 * Hands out the clock in use and converts between calendar text and epoch seconds at UTC offset 0.
 * The built-in system clock answers while no other is installed.
 */
#include "engine/runtime/clock.h"

#include <cstdio>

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

// Ownership of the old clock passes to the caller; dropping the result destroys it, and references
// obtained from get() then dangle.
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

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Seconds since the epoch of a Gregorian date and time read at UTC offset 0.
std::time_t epochOf(int year, int month, int day, int hour, int minute, int second) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  const long long y = year - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long mp = (month + 9) % 12;
  const long long doy = (153 * mp + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, so days is 584388 + 135080 -
  // 719468 = 0.
  const long long days = era * 146097 + doe - 719468;
  return static_cast<std::time_t>(days * 86400 + hour * 3600LL + minute * 60LL + second);
}

}  // namespace

bool parseCalendarTime(const std::string& text, std::time_t& out) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return false;
  // sscanf alone would accept signs and blanks inside a field, such as "+1" for a month.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (text[i] < '0' || text[i] > '9') return false;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &used) != 6 ||
      used != 19)
    return false;
  // The month is checked before daysInMonth uses it as an array index. On failure, out is left
  // untouched.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59)
    return false;
  out = epochOf(year, month, day, hour, minute, second);
  return true;
}

std::string formatCalendarTime(std::time_t t) {
  std::tm fields{};
  gmtime_r(&t, &fields);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900,
                fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  return text;
}

}  // namespace engine
