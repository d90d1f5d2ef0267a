/*
 * Checks date arithmetic on a fake clock: the leap year rule, the local time fields, and day
 * records kept in the store as one int, year * 1000 + day of the year counted from 1. The fixture
 * installs the clock over a temporary store and puts the previous one back afterwards. A test
 * moves the clock, writes or plants a record, then asks whether it is from today or from the day
 * before.
 */
#include <memory>

#include "engine/testing/fake_clock.h"
#include "game/progress/time_recorder.h"
#include "tests/progress/lives_fixture.h"

namespace {

class TimeRecorderTest : public TempStoreTest {
 protected:
  void SetUp() override {
    TempStoreTest::SetUp();
    auto clock = std::make_unique<engine::FakeClock>();
    // Clock::set takes ownership, so this raw pointer, taken before the move, is what setToday
    // steers the clock with.
    clock_ = clock.get();
    previous_ = engine::Clock::set(std::move(clock));
  }
  void TearDown() override {
    engine::Clock::set(std::move(previous_));
    TempStoreTest::TearDown();
  }
  void setToday(int year, int month, int day) {
    clock_->setNow(epochOf({year, month, day, 12, 0, 0}));
  }

  engine::FakeClock* clock_ = nullptr;
  std::unique_ptr<engine::Clock> previous_;
};

TEST(TimeRecorderLeapYear, FollowsTheGregorianRule) {
  EXPECT_TRUE(TimeRecorder::isLeapYear(2000));
  EXPECT_TRUE(TimeRecorder::isLeapYear(2024));
  EXPECT_FALSE(TimeRecorder::isLeapYear(1900));
  EXPECT_FALSE(TimeRecorder::isLeapYear(2023));
  EXPECT_FALSE(TimeRecorder::isLeapYear(2100));
  EXPECT_TRUE(TimeRecorder::isLeapYear(2400));
}

TEST_F(TimeRecorderTest, CurrentTimeFieldsAreLocal) {
  // Three hours on top of 22:04:05 UTC reach into the next year, so a year read in UTC would be
  // 2024 and fail.
  clock_->setUtcOffset(3 * 3600);
  clock_->setNow(epochOf({2024, 12, 31, 22, 4, 5}));  // local 2025-01-01 01:04:05, a Wednesday
  EXPECT_EQ(TimeRecorder::getCurrentTime(1), 2025);
  EXPECT_EQ(TimeRecorder::getCurrentTime(2), 1);
  EXPECT_EQ(TimeRecorder::getCurrentTime(3), 1);
  EXPECT_EQ(TimeRecorder::getCurrentTime(4), 1);
  EXPECT_EQ(TimeRecorder::getCurrentTime(5), 3);
  EXPECT_EQ(TimeRecorder::getCurrentTime(6), 1);
  EXPECT_EQ(TimeRecorder::getCurrentTime(7), 4);
  EXPECT_EQ(TimeRecorder::getCurrentTime(8), 5);
  EXPECT_EQ(TimeRecorder::getCurrentTime(0), 0);
  EXPECT_EQ(TimeRecorder::getCurrentTime(9), 0);
  EXPECT_EQ(TimeRecorder::getCurrentTime(-1), 0);
  setToday(2024, 12, 31);
  EXPECT_EQ(TimeRecorder::getCurrentDayOfYear(), 366);
  EXPECT_EQ(TimeRecorder::getCurrentYear(), 2024);
}

TEST_F(TimeRecorderTest, RecordsAndComparesPackedDates) {
  const std::string key = "Daily_Reward_Last_Date";
  setToday(2024, 2, 3);
  EXPECT_FALSE(TimeRecorder::isSameDate(key)) << "a key never written matches no date";
  EXPECT_FALSE(TimeRecorder::isContinuousRecord(key));
  TimeRecorder::recordCurrentDate(key);
  // 31 days of January plus 3 make day 34, hence 2024 * 1000 + 34.
  EXPECT_EQ(store().getIntegerForKey(key, 0), 2024034);
  EXPECT_TRUE(TimeRecorder::isSameDate(key));
  // Continuous means exactly one day old, so a record made today does not count.
  EXPECT_FALSE(TimeRecorder::isContinuousRecord(key));
  setToday(2024, 2, 4);
  EXPECT_FALSE(TimeRecorder::isSameDate(key));
  EXPECT_TRUE(TimeRecorder::isContinuousRecord(key));
  setToday(2025, 2, 3);
  EXPECT_FALSE(TimeRecorder::isSameDate(key)) << "same day of another year";
}

TEST_F(TimeRecorderTest, ContinuousRecordAcrossTheYearEnd) {
  struct Case {
    int stored;  // packed
    int year, month, day;
    bool continuous;
  };
  // Adding 1 is not enough at a year end: 2023365 + 1 is 2023366, but the next day is 2024001, and
  // the last day depends on the leap year.
  const Case cases[] = {
      {2023365, 2024, 1, 1, true},  // 31 December of a common year, then 1 January
      {2023365, 2024, 1, 2, false},   {2023364, 2024, 1, 1, false},  // 30 December
      {2024366, 2025, 1, 1, true},                                   // 31 December of a leap year
      {2024365, 2025, 1, 1, false},                                  // 30 December of a leap year
      {2022365, 2024, 1, 1, false},                                  // two years back
      {2024060, 2024, 3, 1, true},                                   // 29 February, then 1 March
      {2025001, 2024, 12, 31, false},                                // a record from the future
      {1000000, 1001, 1, 1, false},                                  // the never-written default
      {-5, 2024, 1, 1, false},                                       // a damaged value
  };
  for (const Case& c : cases) {
    store().setIntegerForKey("k", c.stored);
    setToday(c.year, c.month, c.day);
    EXPECT_EQ(TimeRecorder::isContinuousRecord("k"), c.continuous)
        << c.stored << " on " << c.year << "-" << c.month << "-" << c.day;
  }
}

// A clock that moves on one second each time it is read.
struct TickingClock : engine::FakeClock {
  using engine::FakeClock::FakeClock;
  std::time_t now() override {
    const std::time_t t = engine::FakeClock::now();
    // Moving on after the reading gives the first caller the exact starting moment; a second call
    // would already see the next second.
    advance(1);
    return t;
  }
};

TEST_F(TimeRecorderTest, TodayIsReadFromOneMomentAtTheTurnOfTheYear) {
  // 31 December, one second before midnight: the year and the day must come from the same
  // reading, never the old year with the new day (2024001).
  engine::Clock::set(std::make_unique<TickingClock>(epochOf({2024, 12, 31, 23, 59, 59})));
  // Do not use clock_ or setToday from here on: Clock::set handed the fixture's clock back and it
  // was dropped.
  TimeRecorder::recordCurrentDate("k");
  EXPECT_EQ(store().getIntegerForKey("k", 0), 2024366);

  store().setIntegerForKey("k", 2024365);  // 30 December
  // The reading above has moved the first ticking clock past midnight, so the second check needs a
  // new one.
  engine::Clock::set(std::make_unique<TickingClock>(epochOf({2024, 12, 31, 23, 59, 59})));
  EXPECT_TRUE(TimeRecorder::isContinuousRecord("k"));
}

}  // namespace
