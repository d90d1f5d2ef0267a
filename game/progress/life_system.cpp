#include "game/progress/life_system.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include "engine/core/log.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/director.h"
#include "engine/runtime/scheduler.h"
#include "game/progress/settings_keys.h"
#include "game/progress/time_recorder.h"

namespace {

constexpr const char* kTag = "lives";
constexpr long long kSecondsPerDay = 86400;

int clampToInt(long long v) {
  return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

// The local wall-clock fields the lives clock compares.
struct WallTime {
  long long year, month, day, hour, minute, second;
};

WallTime currentWallTime() {
  engine::Clock& clock = engine::Clock::get();
  const std::tm t = clock.localTime(clock.now());
  return {static_cast<long long>(t.tm_year) + 1900,
          static_cast<long long>(t.tm_mon) + 1,
          t.tm_mday,
          t.tm_hour,
          t.tm_min,
          t.tm_sec};
}

// Each saved field defaults to the current one, so a clock never saved gives a zero gap.
WallTime savedWallTime(const WallTime& now) {
  return {settings::read(settings::savedYear(clampToInt(now.year))),
          settings::read(settings::savedMonth(clampToInt(now.month))),
          settings::read(settings::savedDay(clampToInt(now.day))),
          settings::read(settings::savedHour(clampToInt(now.hour))),
          settings::read(settings::savedMinute(clampToInt(now.minute))),
          settings::read(settings::savedSecond(clampToInt(now.second)))};
}

// Whole days between the saved and the current date as the lives clock counts them, or -1
// when the change of date cannot be explained by time passing normally (a reset).
//
// Only a step to the next day across the end of a month or a year is followed; within one
// month the difference of the days counts, except that exactly two days resets. A change of
// month is judged by the saved month alone: from its last day to the 1st of any later month
// is one day, anything else resets, and a saved December within the same year (the clock
// went back) counts as no day at all.
long long dayGap(const WallTime& now, const WallTime& saved) {
  if (now.year != saved.year) {
    const bool newYearsDay = now.year - saved.year == 1 && now.month == 1 && saved.month == 12 &&
                             now.day == 1 && saved.day == 31;
    return newYearsDay ? 1 : -1;
  }
  if (now.month == saved.month) {
    const long long gap = now.day - saved.day;
    return (gap < 0 || gap == 2) ? -1 : gap;
  }
  long long lastDay = 0;
  switch (saved.month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
      lastDay = 31;
      break;
    case 4:
    case 6:
    case 9:
    case 11:
      lastDay = 30;
      break;
    case 2:
      lastDay = TimeRecorder::isLeapYear(clampToInt(now.year)) ? 29 : 28;
      break;
    default:
      return 0;
  }
  return (now.day == 1 && saved.day == lastDay) ? 1 : -1;
}

}  // namespace

LifeSystem* LifeSystem::getInstance() {
  // Kept alive by this accessor for the whole process.
  static engine::Ptr<LifeSystem> instance;
  if (!instance) instance = engine::makeAutoreleased<LifeSystem>();
  return instance.get();
}

LifeSystem::LifeSystem() {
  timenow = settings::read(settings::kTimeNow);
  if (timenow < 0) {
    SPROUT_LOGW(kTag, "stored \"timenow\" %d is negative; counting from 0", timenow);
    timenow = 0;
  }
  recoverSeconds = 300;
  unlimitedSeconds = 7200;
  istimeone = settings::read(settings::kIsTimeOne);

  // The start-up reads "maxlife" with 8: a stored 5 (the first launch's value) becomes 8.
  const int stored = settings::read(settings::kMaxLifeAtClockStart);
  if (stored == 5) {
    maxLife = 8;
    settings::write(settings::kMaxLife, 8);
  } else if (stored < 1) {
    SPROUT_LOGW(kTag, "stored \"maxlife\" %d is not a number of lives; using 8", stored);
    maxLife = 8;
    settings::write(settings::kMaxLife, 8);
  } else {
    maxLife = stored;
  }

  if (settings::read(settings::kIsFirstPlayGame)) {
    settings::write(settings::kMaxLife, 5);
    settings::write(settings::kIsFirstPlayGame, false);
  }
}

bool LifeSystem::init() {
  if (!engine::Node::init()) return false;
  initTime();
  return true;
}

int LifeSystem::getLife() { return settings::read(settings::kLife); }

void LifeSystem::addLife(int n) {
  const long long wanted = static_cast<long long>(getLife()) + n;
  const long long cap = std::max<int32_t>(0, maxLife);
  settings::write(settings::kLife, static_cast<int>(std::max(0LL, std::min(wanted, cap))));
}

void LifeSystem::setMaxLife(int n) {
  maxLife = n;
  settings::write(settings::kMaxLife, n);
}

void LifeSystem::setTwoHour() {
  istimeone = false;
  timenow = 0;
}

void LifeSystem::setTimeNow() { timenow = 0; }

void LifeSystem::saveClock() {
  const WallTime now = currentWallTime();
  settings::write(settings::savedYear(0), clampToInt(now.year));
  settings::write(settings::savedMonth(0), clampToInt(now.month));
  settings::write(settings::savedDay(0), clampToInt(now.day));
  settings::write(settings::savedHour(0), clampToInt(now.hour));
  settings::write(settings::savedMinute(0), clampToInt(now.minute));
  settings::write(settings::savedSecond(0), clampToInt(now.second));
  settings::write(settings::kTimeNow, timenow);
  settings::write(settings::kIsTimeOne, istimeone);
}

void LifeSystem::setEndTime() { saveClock(); }

void LifeSystem::resetToFull() {
  timenow = 0;
  istimeone = true;
  settings::write(settings::kLife, settings::read(settings::kMaxLife));
}

void LifeSystem::timeAndTime() {
  const WallTime now = currentWallTime();
  const WallTime saved = savedWallTime(now);

  long long away = -1;
  const long long days = dayGap(now, saved);
  if (days >= 0) {
    away = days * kSecondsPerDay + (now.hour - saved.hour) * 3600 +
           (now.minute - saved.minute) * 60 + (now.second - saved.second);
  }

  if (away < 0) {
    resetToFull();
  } else {
    // A counter outside its period (only a damaged store holds one) counts from 0.
    const long long counted = away + std::max<int32_t>(0, timenow);
    if (istimeone) {
      addLife(clampToInt(counted / recoverSeconds));
      timenow = static_cast<int32_t>(counted % recoverSeconds);
    } else if (counted < unlimitedSeconds) {
      timenow = static_cast<int32_t>(counted);
    } else {
      istimeone = true;
      addLife(clampToInt((counted - unlimitedSeconds) / recoverSeconds));
      timenow = static_cast<int32_t>((counted - unlimitedSeconds) % recoverSeconds);
    }
  }
  saveClock();
}

void LifeSystem::initTime() {
  timeAndTime();
  engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { updata(dt); }, this,
                                                            1.0f, false, kTickKey);
  const int storedMax = settings::read(settings::kMaxLife);
  settings::write(settings::kLife, settings::read(settings::lifeAtClockStart(storedMax)));
}

void LifeSystem::updata(float) {
  if (istimeone) {
    if (getLife() == maxLife) {
      timenow = 0;
      return;
    }
    // ">=" rather than "==": a counter that somehow passed the period still ends.
    if (timenow >= recoverSeconds - 1) {
      timenow = 0;
      addLife(1);
    } else {
      ++timenow;
    }
    return;
  }
  if (timenow >= unlimitedSeconds - 1) {
    istimeone = true;
    timenow = 0;
  } else {
    ++timenow;
  }
}
