#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/runtime/director.h"
#include "engine/runtime/scheduler.h"
#include "game/progress/settings_keys.h"
#include "tests/progress/lives_fixture.h"

namespace {

// ---- First launch and the tick ---------------------------------------------------------

TEST_F(LivesTest, FirstLaunchStoresFiveButCapsAtEightAndTheTickRefillsToEight) {
  setNow({2024, 3, 10, 9, 0, 0});
  LifeSystem* lives = LifeSystem::getInstance();
  EXPECT_EQ(storedMaxLife(), 5);
  EXPECT_EQ(lives->getMaxLife(), 8);
  EXPECT_EQ(storedLife(), 5);
  EXPECT_TRUE(lives->istimeone);
  EXPECT_EQ(lives->timenow, 0);
  EXPECT_FALSE(store().getBoolForKey("isFirstPlayGame", true));
  EXPECT_TRUE(
      engine::Director::getInstance()->getScheduler()->isScheduled(LifeSystem::kTickKey, lives));

  lives->addLife(-1);
  ASSERT_EQ(lives->getLife(), 4);
  harness().advance(299);
  EXPECT_EQ(lives->getLife(), 4);
  EXPECT_EQ(lives->timenow, 299);
  harness().advance(1);
  EXPECT_EQ(lives->getLife(), 5) << "one life every 300 s";
  EXPECT_EQ(lives->timenow, 0);
  harness().advance(3 * 300);
  EXPECT_EQ(lives->getLife(), 8) << "the tick goes past the stored 5 up to maxLife";
  harness().advance(1000);
  EXPECT_EQ(lives->getLife(), 8);
  EXPECT_EQ(lives->timenow, 0) << "the counter rests while lives are full";
}

TEST_F(LivesTest, SecondLaunchReadsTheStoredFiveAsEight) {
  runEarlierLaunch([](engine::Harness& h) {
    h.clock().setNow(epochOf({2024, 3, 10, 9, 0, 0}));
    LifeSystem::getInstance()->setEndTime();
  });
  setNow({2024, 3, 10, 9, 4, 0});
  LifeSystem* lives = LifeSystem::getInstance();
  EXPECT_EQ(lives->getMaxLife(), 8);
  EXPECT_EQ(storedMaxLife(), 8);
  EXPECT_EQ(storedLife(), 5) << "a refill target of 8 does not refill by itself";
  EXPECT_EQ(lives->timenow, 240);
}

TEST_F(LivesTest, TenLivesPurchaseSurvivesRestarts) {
  runEarlierLaunch([](engine::Harness& h) {
    h.clock().setNow(epochOf({2024, 3, 10, 9, 0, 0}));
    LifeSystem::getInstance()->setMaxLife(10);
    LifeSystem::getInstance()->setEndTime();
  });
  setNow({2024, 3, 10, 9, 0, 5});
  EXPECT_EQ(LifeSystem::getInstance()->getMaxLife(), 10);
  EXPECT_EQ(storedMaxLife(), 10);
}

TEST_F(LivesTest, AddLifeClampsToZeroAndMaxLife) {
  setNow({2024, 3, 10, 9, 0, 0});
  LifeSystem* lives = LifeSystem::getInstance();
  lives->addLife(-100);
  EXPECT_EQ(storedLife(), 0);
  lives->addLife(INT_MIN);
  EXPECT_EQ(storedLife(), 0);
  lives->addLife(3);
  EXPECT_EQ(storedLife(), 3);
  lives->addLife(INT_MAX);
  EXPECT_EQ(storedLife(), 8);
}

// ---- Across restarts ---------------------------------------------------------------------

TEST_F(LivesTest, LivesRegenerateWhileTheAppIsClosed) {
  runEarlierLaunch([](engine::Harness& h) {
    h.clock().setNow(epochOf({2024, 5, 20, 9, 0, 0}));
    LifeSystem* lives = LifeSystem::getInstance();
    lives->addLife(-5);  // five levels started with the first launch's 5 lives
    ASSERT_EQ(lives->getLife(), 0);
    h.advance(100);       // 100 s into the next life
    lives->setEndTime();  // the app goes to the background at 09:01:40
  });
  setNow({2024, 5, 20, 9, 13, 20});  // back 700 s later
  LifeSystem* lives = LifeSystem::getInstance();
  EXPECT_EQ(storedLife(), 2);  // 800 s counted
  EXPECT_EQ(lives->timenow, 200);
  EXPECT_EQ(store().getIntegerForKey("timenow", -1), 200);
  EXPECT_EQ(store().getIntegerForKey("min", -1), 13) << "the catch-up saves the time it ran";
}

TEST_F(LivesTest, TwoHourModeRunsAcrossARestartAndEndsOnTheTick) {
  runEarlierLaunch([](engine::Harness& h) {
    h.clock().setNow(epochOf({2024, 5, 20, 9, 0, 0}));
    LifeSystem* lives = LifeSystem::getInstance();
    lives->setTwoHour();
    EXPECT_FALSE(lives->istimeone);
    EXPECT_EQ(lives->timenow, 0);
    h.advance(600);
    EXPECT_EQ(lives->timenow, 600);
    EXPECT_EQ(lives->getLife(), 5) << "lives do not move in the unlimited mode";
    lives->setEndTime();
  });
  // Closed at 09:10:00, reopened at 09:30:00: 1200 s of the 7200 s are gone.
  setNow({2024, 5, 20, 9, 30, 0});
  LifeSystem* lives = LifeSystem::getInstance();
  EXPECT_FALSE(lives->istimeone);
  EXPECT_EQ(lives->timenow, 1800);
  EXPECT_FALSE(store().getBoolForKey("istimeone", true));

  harness().advance(7200 - 1800 - 1);
  EXPECT_FALSE(lives->istimeone);
  harness().advance(1);
  EXPECT_TRUE(lives->istimeone) << "the mode ends at 7200 s";
  EXPECT_EQ(lives->timenow, 0);
  EXPECT_EQ(lives->getLife(), 5);
}

TEST_F(LivesTest, LifePotionInTheUnlimitedModeRestartsTheTwoHours) {
  setNow({2024, 5, 20, 9, 0, 0});
  LifeSystem* lives = LifeSystem::getInstance();
  lives->setTwoHour();
  harness().advance(7000);
  lives->setTimeNow();
  harness().advance(7199);
  EXPECT_FALSE(lives->istimeone);
  harness().advance(1);
  EXPECT_TRUE(lives->istimeone);
}

TEST_F(LivesTest, SetEndTimeSavesTheLocalTimeCounterAndMode) {
  harness().clock().setUtcOffset(2 * 3600);
  harness().clock().setNow(epochOf({2023, 12, 31, 22, 30, 15}));  // local 2024-01-01 00:30:15
  LifeSystem* lives = LifeSystem::getInstance();
  lives->setTwoHour();
  harness().advance(42);
  lives->setEndTime();
  EXPECT_EQ(store().getIntegerForKey("year", 0), 2024);
  EXPECT_EQ(store().getIntegerForKey("month", 0), 1);
  EXPECT_EQ(store().getIntegerForKey("day", 0), 1);
  EXPECT_EQ(store().getIntegerForKey("hour", -1), 0);
  EXPECT_EQ(store().getIntegerForKey("min", -1), 30);
  EXPECT_EQ(store().getIntegerForKey("second", -1), 57);
  EXPECT_EQ(store().getIntegerForKey("timenow", -1), 42);
  EXPECT_FALSE(store().getBoolForKey("istimeone", true));
}

TEST_F(LivesTest, ForegroundCatchUpCreditsTheTimeAway) {
  setNow({2024, 5, 20, 9, 0, 0});
  LifeSystem* lives = LifeSystem::getInstance();
  lives->addLife(-4);  // 1 of 8
  lives->setEndTime();
  engine::Director::getInstance()->stopAnimation();  // in the background nothing ticks
  setNow({2024, 5, 20, 9, 25, 10});
  lives->timeAndTime();
  engine::Director::getInstance()->startAnimation();
  EXPECT_EQ(lives->getLife(), 6);
  EXPECT_EQ(lives->timenow, 10);
}

// ---- The catch-up, case by case ----------------------------------------------------------
//
// Each case is one start-up: an earlier launch saved its clock at `closed` with the given
// lives, counter and mode, and the app starts again at `opened`. The clock answers with
// exactly the calendar fields given, so dates that do not exist can be asked for too.

struct RawClock : engine::Clock {
  explicit RawClock(const LocalDate& d) {
    fields.tm_year = d.year - 1900;
    fields.tm_mon = d.month - 1;
    fields.tm_mday = d.day;
    fields.tm_hour = d.hour;
    fields.tm_min = d.minute;
    fields.tm_sec = d.second;
  }
  std::time_t now() override { return 0; }
  std::tm localTime(std::time_t) override { return fields; }
  std::tm fields{};
};

struct CatchUpCase {
  const char* name;
  LocalDate closed;
  int life, timenow;
  bool istimeone;
  LocalDate opened;
  int expectLife, expectTimenow;
  bool expectIstimeone;
};

void PrintTo(const CatchUpCase& c, std::ostream* os) { *os << c.name; }

class CatchUpTest : public LivesTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUpTest, StartUpCatchUp) {
  const CatchUpCase& c = GetParam();
  saveEarlierLaunch(c.closed, c.life, c.timenow, c.istimeone);
  auto previous = engine::Clock::set(std::make_unique<RawClock>(c.opened));
  LifeSystem* lives = LifeSystem::getInstance();
  EXPECT_EQ(storedLife(), c.expectLife);
  EXPECT_EQ(lives->timenow, c.expectTimenow);
  EXPECT_EQ(lives->istimeone, c.expectIstimeone);
  // Whatever the clock did: the bounds.
  EXPECT_GE(storedLife(), 0);
  EXPECT_LE(storedLife(), lives->getMaxLife());
  EXPECT_GE(lives->timenow, 0);
  EXPECT_LT(lives->timenow, lives->istimeone ? 300 : 7200);
  // The time it ran at is saved for the next catch-up.
  EXPECT_EQ(store().getIntegerForKey("day", -1), c.opened.day);
  EXPECT_EQ(store().getIntegerForKey("timenow", -1), lives->timenow);
  engine::Clock::set(std::move(previous));
}

// clang-format off
const CatchUpCase kCatchUps[] = {
  // What regeneration gives.
  {"SameDay_12m30s_Gives2Lives", {2024, 6, 5, 10, 0, 0}, 3, 100, true, {2024, 6, 5, 10, 12, 30}, 5, 250, true},
  {"NoTimeAway", {2024, 6, 5, 10, 0, 0}, 3, 100, true, {2024, 6, 5, 10, 0, 0}, 3, 100, true},
  {"AcrossMidnight", {2024, 6, 5, 23, 58, 0}, 2, 0, true, {2024, 6, 6, 0, 3, 30}, 3, 30, true},
  {"NewYearsEve_G1_u120", {2023, 12, 31, 23, 59, 0}, 3, 200, true, {2024, 1, 1, 0, 1, 0}, 4, 20, true},
  {"EndOf30DayMonth", {2024, 4, 30, 23, 50, 0}, 0, 0, true, {2024, 5, 1, 0, 20, 0}, 6, 0, true},
  {"EndOf31DayMonth", {2024, 7, 31, 23, 50, 0}, 0, 0, true, {2024, 8, 1, 0, 0, 0}, 2, 0, true},
  {"EndOfFebruaryLeap", {2024, 2, 29, 23, 55, 0}, 0, 0, true, {2024, 3, 1, 0, 0, 0}, 1, 0, true},
  {"EndOfFebruaryCommon", {2023, 2, 28, 23, 55, 0}, 0, 0, true, {2023, 3, 1, 0, 0, 0}, 1, 0, true},
  {"Feb28InALeapYearIsNotTheEnd", {2024, 2, 28, 23, 55, 0}, 0, 0, true, {2024, 3, 1, 0, 0, 0}, 8, 0, true},
  {"Apr29ToMay1Resets", {2024, 4, 29, 23, 55, 0}, 1, 100, true, {2024, 5, 1, 0, 0, 0}, 8, 0, true},
  {"SeveralMonthsFromAMonthEndCountAsOneDay", {2024, 1, 31, 12, 0, 0}, 0, 0, true, {2024, 5, 1, 11, 0, 0}, 8, 0, true},
  {"ExactlyTwoDaysResets", {2024, 6, 5, 10, 0, 0}, 1, 100, true, {2024, 6, 7, 10, 0, 0}, 8, 0, true},
  {"ThreeDaysCreditsFullWithRemainder", {2024, 6, 5, 10, 0, 0}, 1, 100, true, {2024, 6, 8, 10, 0, 7}, 8, 107, true},
  // The two-hour mode.
  {"UnlimitedContinues", {2024, 6, 5, 10, 0, 0}, 4, 1000, false, {2024, 6, 5, 11, 0, 0}, 4, 4600, false},
  {"UnlimitedEndsAndCredits", {2024, 6, 5, 10, 0, 0}, 3, 7000, false, {2024, 6, 5, 10, 16, 40}, 5, 200, true},
  {"UnlimitedEndsExactly", {2024, 6, 5, 10, 0, 0}, 3, 7000, false, {2024, 6, 5, 10, 3, 20}, 3, 0, true},
  // Hostile clocks: never below 0, never above the maximum, never a runaway counter.
  {"BackOneHour", {2024, 6, 5, 10, 0, 0}, 2, 150, true, {2024, 6, 5, 9, 0, 0}, 8, 0, true},
  {"BackOneSecond", {2024, 6, 5, 10, 0, 0}, 0, 299, true, {2024, 6, 5, 9, 59, 59}, 8, 0, true},
  {"BackOneDay", {2024, 6, 5, 10, 0, 0}, 2, 150, true, {2024, 6, 4, 10, 0, 0}, 8, 0, true},
  {"BackAYearEndsUnlimited", {2024, 6, 5, 10, 0, 0}, 2, 150, false, {2023, 6, 5, 10, 0, 0}, 8, 0, true},
  {"DecemberToJanuarySameYear", {2024, 12, 20, 10, 0, 0}, 2, 0, true, {2024, 1, 20, 10, 10, 0}, 4, 0, true},
  {"DecemberToJanuaryEarlierTimeOfDay", {2024, 12, 20, 10, 0, 0}, 2, 0, true, {2024, 1, 20, 9, 0, 0}, 8, 0, true},
  {"ThirtyYearsAhead", {2024, 6, 5, 10, 0, 0}, 0, 0, false, {2054, 6, 5, 10, 0, 0}, 8, 0, true},
  {"YearTenThousand", {2024, 6, 5, 10, 0, 0}, 1, 0, true, {10000, 1, 1, 0, 0, 0}, 8, 0, true},
  {"SavedInYear1970", {1970, 1, 1, 0, 0, 0}, 1, 0, true, {2024, 1, 1, 0, 0, 0}, 8, 0, true},
  {"SavedApril31", {2024, 4, 31, 10, 0, 0}, 1, 0, true, {2024, 5, 1, 10, 0, 0}, 8, 0, true},
  {"SavedFebruary30", {2024, 2, 30, 10, 0, 0}, 1, 0, true, {2024, 3, 1, 10, 0, 0}, 8, 0, true},
  {"OpenedOnFebruary30", {2024, 2, 29, 10, 0, 0}, 1, 0, true, {2024, 2, 30, 10, 0, 0}, 8, 0, true},
  {"OpenedOnDay0", {2024, 6, 1, 10, 0, 0}, 1, 0, true, {2024, 6, 0, 10, 0, 0}, 8, 0, true},
  {"SavedMonth13CountsTimeOfDayOnly", {2024, 13, 5, 10, 0, 0}, 1, 0, true, {2024, 6, 5, 10, 10, 0}, 3, 0, true},
  {"SavedHourFarInThePast", {2024, 6, 5, INT_MIN, 0, 0}, 1, 0, true, {2024, 6, 5, 10, 0, 0}, 8, 0, true},
  {"SavedDayFarInThePast", {2024, 6, INT_MIN, 10, 0, 0}, 1, 0, true, {2024, 6, 5, 10, 0, 0}, 8, 0, true},
  {"SavedDayFarInTheFuture", {2024, 6, INT_MAX, 10, 0, 0}, 1, 0, true, {2024, 6, 5, 10, 0, 0}, 8, 0, true},
  {"SavedSecondsHuge", {2024, 6, 5, 10, 0, INT_MIN}, 1, 0, false, {2024, 6, 5, 10, 0, 0}, 8, 248, true},
  {"SavedYearHuge", {INT_MAX, 6, 5, 10, 0, 0}, 1, 0, true, {2024, 6, 5, 10, 0, 0}, 8, 0, true},
  {"StoredCounterNegative", {2024, 6, 5, 10, 0, 0}, 1, -1000000, true, {2024, 6, 5, 10, 5, 0}, 2, 0, true},
  {"StoredCounterHugeUnlimited", {2024, 6, 5, 10, 0, 0}, 1, INT_MAX, false, {2024, 6, 5, 10, 0, 0}, 8, 247, true},
  {"StoredCounterHugeNormal", {2024, 6, 5, 10, 0, 0}, 1, INT_MAX, true, {2024, 6, 5, 10, 0, 0}, 8, 247, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, CatchUpTest, ::testing::ValuesIn(kCatchUps),
                         [](const ::testing::TestParamInfo<CatchUpCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LivesTest, TimeZoneChangesShiftTheGapLikeAnyClockChange) {
  setNow({2024, 6, 5, 10, 0, 0});
  LifeSystem* lives = LifeSystem::getInstance();
  lives->addLife(-5);  // 0 of 8
  lives->setEndTime();

  // Flying west: the same moment reads five hours earlier. Lives never drop; they fill.
  harness().clock().setUtcOffset(-5 * 3600);
  lives->timeAndTime();
  EXPECT_EQ(lives->getLife(), 5) << "a reset fills to the stored maximum";
  EXPECT_EQ(lives->timenow, 0);

  // A quarter-hour change of zone ahead credits 900 s.
  lives->addLife(-5);
  lives->setEndTime();
  harness().clock().setUtcOffset(-5 * 3600 + 900);
  lives->timeAndTime();
  EXPECT_EQ(lives->getLife(), 3);
  EXPECT_EQ(lives->timenow, 0);
}

}  // namespace
