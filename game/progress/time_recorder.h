#pragma once
// Date helpers of the lives clock and the daily reward.
//
// Dates are packed into one integer, year * 1000 + day of the year (1 January = 1), in local
// time, and kept in the settings store under a key the caller names. A key never written
// reads as 1000000 (year 1000, day 0), which matches no real date. Every reading of the
// time goes through the platform clock (engine::Clock), so tests can set it.
#include <string>

class TimeRecorder {
 public:
  // Selectors of getCurrentTime.
  enum Field {
    kYear = 1,        // four digits
    kMonth = 2,       // 1..12
    kDayOfYear = 3,   // 1..366
    kDayOfMonth = 4,  // 1..31
    kWeekday = 5,     // 0..6, 0 = Sunday
    kHour = 6,        // 0..23
    kMinute = 7,
    kSecond = 8,
  };

  static bool isLeapYear(int year);
  // A field of the current local time; any other selector gives 0.
  static int getCurrentTime(int field);
  static int getCurrentYear() { return getCurrentTime(kYear); }
  static int getCurrentDayOfYear() { return getCurrentTime(kDayOfYear); }

  // Stores today's packed date under key.
  static void recordCurrentDate(const std::string& key);
  // The packed date under key is today.
  static bool isSameDate(const std::string& key);
  // The packed date under key is yesterday (31 December counts before 1 January).
  static bool isContinuousRecord(const std::string& key);

  // Today packed; outside the range of a stored int (a clock thousands of years off) it is
  // -1, which matches no stored date.
  static int todayPacked();
};
