#pragma once
// Shared set-up of the lives clock tests: a store of the test's own, a headless Director for
// the one-second tick (frames of a quarter second, the fake clock following them), local
// dates given as calendar fields (the fake clock's UTC offset is 0 unless a test moves it),
// and a way to run an earlier launch of the game in a process of its own.
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <memory>

#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/progress/life_system.h"
#include "tests/progress/temp_store.h"

struct LocalDate {
  int year, month, day, hour, minute, second;
};

// Seconds since the epoch of a proleptic Gregorian date at UTC offset 0.
inline std::time_t epochOf(const LocalDate& d) {
  long long y = d.year - (d.month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long mp = (d.month + 9) % 12;
  const long long doy = (153 * mp + 2) / 5 + d.day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = era * 146097 + doe - 719468;
  return static_cast<std::time_t>(days * 86400 + d.hour * 3600 + d.minute * 60 + d.second);
}

class LivesTest : public TempStoreTest {
 protected:
  void SetUp() override {
    TempStoreTest::SetUp();
    engine::Harness::Options options;
    options.frameSeconds = 0.25;
    harness_ = std::make_unique<engine::Harness>(options);
  }
  void TearDown() override {
    harness_.reset();
    TempStoreTest::TearDown();
  }

  engine::Harness& harness() { return *harness_; }
  void setNow(const LocalDate& d) { harness_->clock().setNow(epochOf(d)); }

  // What an earlier launch left behind when it went to the background at `closed`.
  void saveEarlierLaunch(const LocalDate& closed, int life, int timenow, bool istimeone = true,
                         int maxlife = 8) {
    store().setIntegerForKey("year", closed.year);
    store().setIntegerForKey("month", closed.month);
    store().setIntegerForKey("day", closed.day);
    store().setIntegerForKey("hour", closed.hour);
    store().setIntegerForKey("min", closed.minute);
    store().setIntegerForKey("second", closed.second);
    store().setIntegerForKey("life", life);
    store().setIntegerForKey("timenow", timenow);
    store().setBoolForKey("istimeone", istimeone);
    store().setIntegerForKey("maxlife", maxlife);
    store().setBoolForKey("isFirstPlayGame", false);
  }

  int storedLife() { return store().getIntegerForKey("life", -1); }
  int storedMaxLife() { return store().getIntegerForKey("maxlife", -1); }

  // Runs `launch` as one earlier run of the game, in a child process with singletons of its
  // own, against this test's store file. Call it before this process touches LifeSystem.
  void runEarlierLaunch(const std::function<void(engine::Harness&)>& launch) {
    store().close();  // a database connection must not cross fork()
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      store().open(storePath());
      launch(*harness_);
      store().close();
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the earlier launch failed";
    reopenStore();
  }

 private:
  std::unique_ptr<engine::Harness> harness_;
};
