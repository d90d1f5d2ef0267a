#pragma once
// Whether today's calendar reward has been taken, for the map's own opening of the calendar
// and the mark on the hub's daily button.
//
// The flag belongs to the day of the year on which the app was started: the first use in a
// process compares today's day of the year (0..365) with the stored "Reward_day" and, on
// another day, clears the flag. It then stays as it is for the life of the process, so an app
// kept running past midnight keeps yesterday's flag until its next start (the calendar itself
// goes by its claim date, "Daily_Reward_Last_Date", and still claims the new day).
//
// Nothing is written until SaveDailyRewardData(): the calendar calls it at a claim, and the
// application when it goes to the background and when it is torn down.
#include <cstdint>

class DailyRewardSystem {
 public:
  // The one instance; the first call loads it and applies the new-day rule. Never destroyed.
  static DailyRewardSystem* getInstance();

  // Writes both fields to their keys and flushes the store.
  void SaveDailyRewardData();

  int32_t rewardDay = 0;        // day of the year 0..365 of the last start ("Reward_day")
  bool getTodayReward = false;  // today's calendar reward is taken ("GetTodayReward")

  DailyRewardSystem(const DailyRewardSystem&) = delete;
  DailyRewardSystem& operator=(const DailyRewardSystem&) = delete;

 private:
  DailyRewardSystem();
};
