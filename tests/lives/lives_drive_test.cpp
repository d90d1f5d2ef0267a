// The lives dialog and the backpack as a player drives them with sprout-cli drive: each
// script under tests/fixtures/lives plays one flow from the launch and checks what it shows
// and what the store holds with its own expect lines.
#include <string>
#include <utility>
#include <vector>

#include "tests/drive/drive_fixture.h"

namespace {

using drive_test::CliFixture;
using drive_test::member;
using drive_test::okOf;
using drive_test::Result;
using drive_test::textOf;

class LivesDrive : public CliFixture {
 protected:
  Result play(const std::string& script, std::vector<std::string> options = {}) {
    return driveFile(std::string(SPROUT_TEST_FIXTURES) + "/lives/" + script, std::move(options));
  }

  // Every line that failed, with its reason, for the failure message.
  static std::string failures(const Result& r) {
    std::string out;
    for (const auto& line : r.lines)
      if (!okOf(line.get()))
        out +=
            textOf(member(line.get(), "cmd")) + ": " + textOf(member(line.get(), "reason")) + "\n";
    return out.empty() ? r.out + r.err : out;
  }
};

TEST_F(LivesDrive, TwoHundredGoldRefillTheLives) {
  const Result r = play("refill.drive");
  EXPECT_EQ(r.code, 0) << failures(r);
}

TEST_F(LivesDrive, OneGoldShortOpensTheGoldPageAndChangesNothing) {
  const Result r = play("refill_short.drive");
  EXPECT_EQ(r.code, 0) << failures(r);
}

TEST_F(LivesDrive, TenLivesRaiseTheMaximumAndTheRowIsNotOfferedAgain) {
  const Result r = play("ten_lives.drive");
  EXPECT_EQ(r.code, 0) << failures(r);
}

TEST_F(LivesDrive, TwoHoursShowUnlimitedLivesAndTheTimeLeft) {
  const Result r = play("two_hours.drive");
  EXPECT_EQ(r.code, 0) << failures(r);
}

TEST_F(LivesDrive, AWatchedVideoGivesALife) {
  const Result r = play("video.drive");
  EXPECT_EQ(r.code, 0) << failures(r);
}

TEST_F(LivesDrive, WithoutAVideoTheButtonGoesWhenTheAnswerComes) {
  const Result r = play("video_none.drive", {"--sim-video", "none"});
  EXPECT_EQ(r.code, 0) << failures(r);
}

TEST_F(LivesDrive, AVideoThatIsNeverAnsweredLeavesTheDialogUsable) {
  const Result r = play("video_silent.drive");
  EXPECT_EQ(r.code, 0) << failures(r);
}

TEST_F(LivesDrive, AHeartAndALifePotionFromTheBackpack) {
  const Result r = play("backpack.drive");
  EXPECT_EQ(r.code, 0) << failures(r);
}

}  // namespace
