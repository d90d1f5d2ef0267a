// The level end as a player drives it: each script under tests/fixtures/levelend plays one
// flow on the fixture levels there (passed with --data) and checks what it shows with its own
// expect lines; a script passes when sprout-cli drive exits 0.
#include <string>

#include "tests/drive/drive_fixture.h"

namespace {

using drive_test::CliFixture;
using drive_test::Result;

class LevelEndDrive : public CliFixture {
 protected:
  Result play(const std::string& script) {
    const std::string dir = SPROUT_LEVELEND_FIXTURES;
    return driveFile(dir + "/" + script, {"--data", dir});
  }
};

// One swap wins on the last move: the celebration, then the won dialog with one star, what it
// stored, and Continue to the hub.
TEST_F(LevelEndDrive, WinningOnTheLastMove) {
  const Result r = play("won.drive");
  EXPECT_EQ(r.code, 0) << r.out;
}

// Won with a move to spare: the banner first, then two stars.
TEST_F(LevelEndDrive, WinningWithAMoveToSpareShowsTheBanner) {
  const Result r = play("banner.drive");
  EXPECT_EQ(r.code, 0) << r.out;
}

// Out of moves: 40 gold buy five moves, 39 do not.
TEST_F(LevelEndDrive, FortyGoldBuyFiveMoves) {
  const Result r = play("lost_40.drive");
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(LevelEndDrive, ThirtyNineGoldBuyNothing) {
  const Result r = play("lost_39.drive");
  EXPECT_EQ(r.code, 0) << r.out;
}

// The gold page opened over the offer takes the offer's video answer; the offer asks again
// once the page is closed, so no video button stays up when there is no video.
TEST_F(LevelEndDrive, TheOfferAsksForItsVideoAgainAfterTheGoldPage) {
  const Result r = play("video_after_shop.drive");
  EXPECT_EQ(r.code, 0) << r.out;
}

// Giving up, the failed dialog, and Retry back to the same level's start dialog.
TEST_F(LevelEndDrive, GivingUpAndRetrying) {
  const Result r = play("failed.drive");
  EXPECT_EQ(r.code, 0) << r.out;
}

// Level 10 from the hub: the rate dialog, the request to the Java side, then the won dialog.
// A retry met by the day's calendar: its start dialog serves the retry, and no other one pops
// up at a later return to the hub.
TEST_F(LevelEndDrive, ARetryMetByTheCalendarLeavesNoStartDialogPending) {
  const Result r = play("retry_daily.drive");
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(LevelEndDrive, RatingAfterLevelTen) {
  const Result r = play("rate.drive");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.err.find("admeng RATE"), std::string::npos) << "the simulated Java side's log:\n"
                                                          << r.err;
}

}  // namespace
