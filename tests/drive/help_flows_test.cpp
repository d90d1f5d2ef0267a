// The help pages and the item demonstration before a level, played through sprout-cli drive
// as a tester plays them. Each script checks itself with its expect lines; the test runs it
// and wants exit 0 (1: an expect failed, 2: a command could not be done).
#include "tests/drive/drive_fixture.h"

namespace {

using drive_test::CliFixture;
using drive_test::Result;

class HelpFlows : public CliFixture {
 protected:
  void play(const std::string& script, std::vector<std::string> options = {}) {
    const Result r = drive(script, std::move(options));
    EXPECT_EQ(r.code, 0) << r.out;
  }
};

// First launch, straight into level 1 (its guide already seen): the help button of the
// settings bar opens six pages over the level, which take every touch until closed.
TEST_F(HelpFlows, HelpOpensFromTheSettingsBarPagesThroughAndTakesEveryTouch) {
  play(R"(# store showTip1 true
idle
board
expect moves == 20
tap "Game_Setting.png"
wait 0.3
tap "Game_help.png"
scene
expect dialogs contains Help
find "help/bg.png"
expect nodes.length == 6
find "help/helpback02.png"
expect nodes.length == 1
tap "help/next01.png"
tap "help/next01.png"
tap "help/next01.png"
tap "help/next01.png"
tap "help/next01.png"
# page 6 (the topmost page) is in the middle: 700 wide, from x 50 on the 800-wide screen
find "help/bg.png"
expect nodes[0].x == 50
expect nodes[5].x == -3950
find "help/next02.png"
expect nodes.length == 1
find "help/helpback01.png"
expect nodes[0].touchable == true
# the disabled next button: the layer takes the touch and nothing moves
tap 750 640
expect hit.class == Help
find "help/bg.png"
expect nodes[0].x == 50
find "help/next02.png"
expect nodes.length == 1
# a swap while the pages are open reaches nothing
swap 2,4,s
expect moves == 20
tap "help/helpback01.png"
tap "help/helpback01.png"
tap "help/helpback01.png"
tap "help/helpback01.png"
tap "help/helpback01.png"
find "help/bg.png"
expect nodes[5].x == 50
tap "btn/cancel01.png"
scene
expect dialogs.length == 0
# Back closes the settings bar, and the same swap is played
key back
wait 0.3
swap 2,4,s
expect moves == 19
)");
}

// Level 9 introduces the hammer: the first time it is the newest level, its demonstration
// plays before the target panel (2.8 s), entered from the map.
TEST_F(HelpFlows, Level9ShowsTheHammerAtWorkBeforeItsTargetTheFirstTime) {
  play(R"(# store maxlevel 9
# store isOneComeOn1Level false
# store GetTodayReward true
# store Reward_day 0
wait 3
tap-text 9
wait 0.5
tap "play_01X.png"
wait 1
scene
expect scene == GameScene
expect level == 9
expect dialogs[0] == ShopPropGifLayer
wait 2.5
find "Show_PropTip_bg.png"
expect nodes.length == 1
expect nodes[0].w == 520
scene
expect dialogs[0] == ShopPropGifLayer
wait 0.5
scene
expect dialogs.length == 1
expect dialogs[0] == InterFaceTarget
find "TARGET_bg.png"
expect nodes.length == 1
)");
  // Once level 10 is reached, level 9 goes straight to its target panel.
  play(R"(# store maxlevel 10
scene
expect level == 9
expect dialogs.length == 1
expect dialogs[0] == InterFaceTarget
find "TARGET_bg.png"
expect nodes.length == 1
)",
       {"--level", "9"});
}

}  // namespace
