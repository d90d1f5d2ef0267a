// sprout-cli lives: runs the lives clock's start-up catch-up against a store, as a launch of
// the game at the given local time would, and prints the result.
//   sprout-cli lives [--store FILE] [--now "YYYY-MM-DD hh:mm:ss"]
// Prints {"life", "maxlife", "maxLife", "timenow", "istimeone"} as JSON. Without --now the
// system clock is used; with it, the time is taken as the local time.
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "engine/io/settings_store.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/director.h"
#include "engine/testing/fake_clock.h"
#include "game/progress/life_system.h"
#include "game/progress/settings_keys.h"
#include "game/progress/time_recorder.h"
#include "tools/cli/cli.h"

namespace {

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && TimeRecorder::isLeapYear(year) ? 29 : kDays[month - 1];
}

// Seconds since the epoch of a Gregorian date and time read at UTC offset 0.
std::time_t epochOf(int year, int month, int day, int hour, int minute, int second) {
  const long long y = year - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long mp = (month + 9) % 12;
  const long long doy = (153 * mp + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = era * 146097 + doe - 719468;
  return static_cast<std::time_t>(days * 86400 + hour * 3600LL + minute * 60LL + second);
}

// "YYYY-MM-DD hh:mm:ss", a real date and time of day; false otherwise.
bool parseLocalTime(const std::string& text, std::time_t& out) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (text[i] < '0' || text[i] > '9') return false;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &used) != 6 ||
      used != 19)
    return false;
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59)
    return false;
  out = epochOf(year, month, day, hour, minute, second);
  return true;
}

}  // namespace

SPROUT_CLI_COMMAND(runLives, "lives",
                   "lives [--store FILE] [--now \"YYYY-MM-DD hh:mm:ss\"]   run the lives clock's "
                   "start-up catch-up and print the lives") {
  std::string path, error, now;
  if (!cli::takeStorePath(args, path, error)) return cli::fail(error);
  bool nowWithoutValue = false;
  const bool nowGiven = cli::takeOption(args, "now", now, &nowWithoutValue);
  if (nowWithoutValue) return cli::fail("--now needs a time \"YYYY-MM-DD hh:mm:ss\"");
  if (!args.empty()) return cli::fail("lives: unexpected argument \"" + args[0] + "\"");

  if (nowGiven) {
    std::time_t at = 0;
    if (!parseLocalTime(now, at))
      return cli::fail("--now wants a real local time \"YYYY-MM-DD hh:mm:ss\", not \"" + now +
                       "\"");
    engine::Clock::set(std::make_unique<engine::FakeClock>(at));  // UTC offset 0: local = given
  }
  if (!cli::openStore(path, false, error)) return cli::fail(error);

  // As the application start does it: the instance (which catches up and starts its tick on
  // the Director's scheduler), then the catch-up of the launch itself.
  engine::Director::getInstance();
  LifeSystem* lives = LifeSystem::getInstance();
  lives->timeAndTime();
  engine::SettingsStore::getInstance().flush();

  std::printf("%s\n",
              cli::toJsonObject({
                                    {"life", engine::Value(settings::read(settings::kLife))},
                                    {"maxlife", engine::Value(settings::read(settings::kMaxLife))},
                                    {"maxLife", engine::Value(lives->getMaxLife())},
                                    {"timenow", engine::Value(lives->timenow)},
                                    {"istimeone", engine::Value(lives->istimeone)},
                                })
                  .c_str());
  return 0;
}
