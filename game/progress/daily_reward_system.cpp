#include "game/progress/daily_reward_system.h"

#include "game/progress/settings_keys.h"
#include "game/progress/time_recorder.h"

DailyRewardSystem* DailyRewardSystem::getInstance() {
  static DailyRewardSystem instance;  // lives for the whole process
  return &instance;
}

DailyRewardSystem::DailyRewardSystem() {
  rewardDay = settings::read(settings::kRewardDay);
  getTodayReward = settings::read(settings::kGetTodayReward);
  // The clock counts the day of the year from 1; this key from 0.
  const int today = TimeRecorder::getCurrentDayOfYear() - 1;
  if (today == rewardDay) return;
  rewardDay = today;
  getTodayReward = false;
}

void DailyRewardSystem::SaveDailyRewardData() {
  settings::write(settings::kRewardDay, rewardDay);
  settings::write(settings::kGetTodayReward, getTodayReward);
  settings::flush();
}
