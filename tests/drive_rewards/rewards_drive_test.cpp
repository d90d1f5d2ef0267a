// The daily calendar and the star rewards as a player drives them: each script under
// tests/fixtures/rewards plays one flow from the launch and checks what it shows and stores
// with its own expect lines.
#include <string>
#include <utility>
#include <vector>

#include "tests/drive/drive_fixture.h"

namespace {

using drive_test::CliFixture;
using drive_test::Result;

class RewardsDrive : public CliFixture {
 protected:
  Result play(const std::string& script, std::vector<std::string> options = {}) {
    return driveFile(std::string(SPROUT_REWARDS_FIXTURES) + "/" + script, std::move(options));
  }
};

// No calendar yet: the map opens it, day 1's 10 gold a second later, and Back leads on to
// level 6's start dialog.
TEST_F(RewardsDrive, TheFirstCalendarClaimsDayOneAndLeadsToTheHighestLevel) {
  const Result r = play("daily_first.drive");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.err.find("interstitial Interstitial_Daily"), std::string::npos) << r.err;
}

// The phone's Back key over the calendar the map opened closes it, never the app.
TEST_F(RewardsDrive, TheBackKeyClosesTheMapsCalendar) {
  const Result r = play("daily_back_key.drive");
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(RewardsDrive, TheRunGoesOnDayAfterDay) {
  for (const char* script : {"daily_day3.drive", "daily_day7.drive", "daily_new_year.drive"}) {
    const Result r = play(script);
    EXPECT_EQ(r.code, 0) << script << "\n" << r.out;
  }
}

// Claimed today, or a clock set back before the last claim: nothing is claimed, nothing opens.
TEST_F(RewardsDrive, ADayAlreadyClaimedGivesNothing) {
  for (const char* script : {"daily_claimed.drive", "daily_clock_back.drive"}) {
    const Result r = play(script);
    EXPECT_EQ(r.code, 0) << script << "\n" << r.out;
  }
}

TEST_F(RewardsDrive, TheCalendarsVideoGivesFiveGold) {
  const Result r = play("daily_video.drive", {"--sim-video", "ok"});
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(RewardsDrive, WithoutAVideoTheCalendarSaysSo) {
  const Result r = play("daily_no_video.drive", {"--sim-video", "none"});
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(RewardsDrive, HundredStarsPayTierOneThenTierTwo) {
  const Result r = play("stars_100.drive");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.err.find("interstitial Interstitial_Mission"), std::string::npos) << r.err;
}

}  // namespace
