/*
 * Reads fields of the local time and keeps dates as packed integers in the settings store, to tell
 * whether a recorded date is today or yesterday. todayPacked() builds the number that
 * recordCurrentDate() stores and isSameDate() compares. isContinuousRecord() splits the stored
 * number back into year and day, because consecutive dates are not consecutive numbers across New
 * Year.
 */
#include "game/progress/time_recorder.h"

#include <climits>
#include <ctime>

#include "engine/core/log.h"
#include "engine/io/settings_store.h"
#include "engine/runtime/clock.h"
#include "game/progress/settings_keys.h"

namespace {

constexpr const char* kTag = "TimeRecorder";

int clampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int readPacked(const std::string& key) {
  return engine::SettingsStore::getInstance().getIntegerForKey(key, settings::kNoPackedDate);
}

// Today's year and day of the year from one reading of the clock, so that a second ticking
// past midnight on New Year's Eve cannot pair the old year with the new day.
struct Today {
  long long year;
  long long dayOfYear;
};

Today today() {
  engine::Clock& clock = engine::Clock::get();
  const std::tm t = clock.localTime(clock.now());
  return {static_cast<long long>(t.tm_year) + 1900, static_cast<long long>(t.tm_yday) + 1};
}

}  // namespace

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool TimeRecorder::isLeapYear(int year) {
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int TimeRecorder::getCurrentTime(int field) {
  engine::Clock& clock = engine::Clock::get();
  const std::tm t = clock.localTime(clock.now());
  switch (field) {
    case kYear:
      return clampToInt(static_cast<long long>(t.tm_year) + 1900);
    case kMonth:
      return clampToInt(static_cast<long long>(t.tm_mon) + 1);
    case kDayOfYear:
      return clampToInt(static_cast<long long>(t.tm_yday) + 1);
    case kDayOfMonth:
      return t.tm_mday;
    case kWeekday:
      return t.tm_wday;
    case kHour:
      return t.tm_hour;
    case kMinute:
      return t.tm_min;
    case kSecond:
      return t.tm_sec;
    default:
      return 0;
  }
}

// 2 February 2024 packs as 2024 * 1000 + 33 = 2024033. The largest year let through, 2147483,
// still fits an int with day 366 added (2147483366).
int TimeRecorder::todayPacked() {
  const Today now = today();
  if (now.year < 0 || now.year > INT_MAX / 1000) return -1;
  const long long packed = now.year * 1000 + now.dayOfYear;
  if (packed < 0 || packed > INT_MAX) return -1;
  return static_cast<int>(packed);
}

void TimeRecorder::recordCurrentDate(const std::string& key) {
  const int packed = todayPacked();
  if (packed < 0) {
    SPROUT_LOGW(kTag, "the clock's year %d cannot be recorded; \"%s\" left as it was",
                getCurrentYear(), key.c_str());
    return;
  }
  engine::SettingsStore::getInstance().setIntegerForKey(key, packed);
}

bool TimeRecorder::isSameDate(const std::string& key) {
  // Without the test for -1, a date that cannot be packed would match a stored -1.
  const int packed = todayPacked();
  return packed >= 0 && readPacked(key) == packed;
}

// With 2023365 stored, 1 January 2024 passes: the years differ by one, 2023 has 365 days and today
// is day 1. A stored 2024365 fails on 1 January 2025, because 2024 ends on day 366.
bool TimeRecorder::isContinuousRecord(const std::string& key) {
  const int stored = readPacked(key);
  const long long storedYear = stored / 1000;
  const long long storedDay = stored % 1000;
  const Today now = today();
  const long long year = now.year;
  const long long day = now.dayOfYear;
  if (storedYear == year) return storedDay + 1 == day;
  if (storedYear + 1 != year) return false;
  const int lastDay = isLeapYear(static_cast<int>(storedYear)) ? 366 : 365;
  return storedDay == lastDay && day == 1;
}
