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
#include "tools/cli/cli.h"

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
    if (!engine::parseCalendarTime(now, at))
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
