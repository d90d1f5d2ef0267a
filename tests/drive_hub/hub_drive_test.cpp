// The loading scene, the map and the hub as a player drives them: each script under
// tests/fixtures/hub plays one flow and checks what it shows with its own expect lines.
#include <string>
#include <utility>
#include <vector>

#include "tests/drive/drive_fixture.h"

namespace {

using drive_test::CliFixture;
using drive_test::okOf;
using drive_test::Result;
using drive_test::textOf;

class HubDrive : public CliFixture {
 protected:
  Result play(const std::string& script, std::vector<std::string> options = {}) {
    return driveFile(std::string(SPROUT_HUB_FIXTURES) + "/" + script, std::move(options));
  }

  // A script whose only failing lines are "find" commands that must find nothing.
  static void expectOnlyEmptyFinds(const Result& r, const std::string& picture) {
    int empty = 0;
    for (const auto& line : r.lines) {
      if (okOf(line.get())) continue;
      const std::string cmd = textOf(drive_test::member(line.get(), "cmd"));
      EXPECT_EQ(cmd, "find " + picture) << textOf(drive_test::member(line.get(), "reason"));
      ++empty;
    }
    EXPECT_GT(empty, 0) << "the script looks for " << picture << " and must not find it";
  }
};

// A fresh store goes straight into level 1; the same store's next launch shows the hub.
TEST_F(HubDrive, FirstLaunchEntersLevelOneAndTheNextOneTheHub) {
  const std::string store = path("settings.db");
  Result first = play("first_launch.drive", {"--store", store});
  EXPECT_EQ(first.code, 0) << first.out;
  Result second = play("second_launch.drive", {"--store", store});
  EXPECT_EQ(second.code, 0) << second.out;
}

// Level 2's start dialog, Play, and out through the game's settings bar back to the hub.
TEST_F(HubDrive, FromTheMapIntoALevelAndBack) {
  const Result r = play("loop.drive");
  EXPECT_EQ(r.code, 0) << r.out;
}

// A won level 1 (the fixture's, one swap) and Continue: level 2 unlocks and its start dialog
// opens; Play starts it, and its exit leads back to the hub.
TEST_F(HubDrive, WinningLevelOneOpensLevelTwo) {
  const Result r = play("win.drive", {"--data", SPROUT_HUB_FIXTURES});
  EXPECT_EQ(r.code, 0) << r.out;
}

// Back closes the start dialog, then asks the Java side about leaving.
TEST_F(HubDrive, BackClosesTheDialogThenAsksToExit) {
  const Result r = play("back.drive");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.err.find("admeng EXIT"), std::string::npos) << "the simulated Java side's log:\n"
                                                          << r.err;
}

// The video coin button: 5 gold when a video is there, no button when none is.
TEST_F(HubDrive, AWatchedVideoGivesFiveGold) {
  const Result r = play("video_ok.drive", {"--sim-video", "ok"});
  EXPECT_EQ(r.code, 2) << r.out;  // the last find finds nothing, as it must
  expectOnlyEmptyFinds(r, "btn_role01.png");
}

TEST_F(HubDrive, WithoutVideosTheButtonNeverAppears) {
  const Result r = play("video_none.drive", {"--sim-video", "none"});
  EXPECT_EQ(r.code, 2) << r.out;
  expectOnlyEmptyFinds(r, "btn_role01.png");
}

}  // namespace
