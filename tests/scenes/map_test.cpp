// The level map: covers, the unlock after a win, the start dialog it opens, dragging, the
// buttons, and the map positions against the rules of the layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/io/settings_store.h"
#include "engine/scene/armature.h"
#include "engine/scene/label.h"
#include "game/board/kernel_game.h"
#include "game/platform/sdk_util.h"
#include "game/scenes/inter_face_data.h"
#include "game/scenes/level_sprite.h"
#include "tests/scenes/scenes_fixture.h"

using scenes_test::centreOf;
using scenes_test::countSprites;
using scenes_test::ScenesFixture;

namespace {

// The null check lets a missing entry in m_levels count as closed, and the conditional adds one
// for each button whose m_open flag is set.
int openButtons(const LevelScene* map) {
  int n = 0;
  for (const LevelSprite* b : map->m_levels) n += b && b->m_open ? 1 : 0;
  return n;
}

// Where a level's button sits on the screen.
engine::Vec2 buttonOnScreen(const LevelScene* map, int level) {
  // Levels count from 1 and m_levels from 0, hence the subtraction. The point comes from the
  // node's world transform, so it holds just for the current scroll: ask again after the map has
  // moved.
  return centreOf(map->m_levels[level - 1]->m_button);
}

// Every way a set of places (map-file points of levels 1..120) breaks the layout's rules, at
// the design width: each section's buttons on its own background, clear of the 200 units
// the next section's partial cover hangs down, apart from each other, within reach of the
// horizontal scroll.
std::vector<std::string> placementProblems(const std::vector<engine::Vec2>& places) {
  // Takes 120 or more points, the first for level 1, and collects one message per broken rule, so
  // a failing test can show how many there are and an example. An empty result means the rules
  // hold.
  std::vector<std::string> out;
  constexpr float kHalf = 36;   // half a button
  constexpr float kApart = 84;  // a button and the stars below it
  for (int level = 1; level <= 120; ++level) {
    // Twenty levels share a section, counted here from 0: levels 1 to 20 give 0, level 21 gives 1
    // and level 120 gives 5.
    const int section = (level - 1) / 20;
    const engine::Vec2 node = LevelScene::screenMapping(places[level - 1]);
    // For section 0 this allows heights 36 to 864, for section 1 heights 1136 to 1964: half a
    // button stays free at the bottom, and half a button plus the cover's overhang at the top.
    const float low = 1100.f * section + kHalf, high = 1100.f * (section + 1) - 200 - kHalf;
    if (node.y < low || node.y > high)
      out.push_back("level " + std::to_string(level) + " at height " + std::to_string(node.y) +
                    " is not on section " + std::to_string(section + 1) + " clear of the cover");
    // the map node (scale 1.5) scrolls over -360..0 on a screen 800 wide
    if (node.x * 1.5f < 54 || node.x * 1.5f - 360 > 800 - 54)
      out.push_back("level " + std::to_string(level) + " is out of the scroll's reach");
    // Starting at the level after this one reports each pair once. The loop runs on to 120, so
    // neighbours across a section border are compared too.
    for (int other = level + 1; other <= 120; ++other) {
      const engine::Vec2 o = LevelScene::screenMapping(places[other - 1]);
      if (std::hypot(o.x - node.x, o.y - node.y) < kApart)
        out.push_back("levels " + std::to_string(level) + " and " + std::to_string(other) +
                      " overlap");
    }
  }
  return out;
}

}  // namespace

// Checks the file's places and the computed ones with the same rules, then breaks the good set on
// purpose to show that the checker does report errors.
TEST(MapPositions, TheShippedFileAndTheFallbackKeepTheLayoutRules) {
  ScenesFixture f;
  const InterFaceData::Levels& levels = InterFaceData::getInterFaceData();
  // This has to stop the test on failure, because the loops below index up to entry 159.
  ASSERT_EQ(levels.size(), 160u);
  std::vector<engine::Vec2> shipped, fallback;
  for (int n = 1; n <= 120; ++n) {
    EXPECT_FALSE(levels[n - 1]->m_fallback) << "level " << n << " has no place in mapPos.plist";
    shipped.push_back(levels[n - 1]->m_position);
    // The fallback is worked out for every map level, though the file supplies all of them, so a
    // bad formula shows up here and not first on a damaged file.
    fallback.push_back(InterFaceData::fallbackPosition(n));
  }
  // These levels lie beyond the 120 that the map shows, so they need an entry in the file but
  // their places are not held against the layout rules.
  for (int n = 121; n <= 160; ++n) EXPECT_FALSE(levels[n - 1]->m_fallback) << n;
  std::vector<std::string> problems = placementProblems(shipped);
  // The streamed text is evaluated only when the expectation fails, so front() is not reached with
  // an empty vector.
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, e.g. " << problems.front();
  problems = placementProblems(fallback);
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, e.g. " << problems.front();
  // a rule the checker must catch: two levels on one spot, one on the next background
  std::vector<engine::Vec2> broken = shipped;
  // Level 5 lands exactly on level 4, distance 0, which gives one overlap message and nothing
  // else, since level 4's place already keeps the other rules.
  broken[4] = broken[3];
  // Level 20 belongs to section 0, whose buttons must stay at or below height 864. The new point
  // lies above that and clear of the other buttons, so it adds exactly one message and the total
  // is 2.
  broken[19] = engine::Vec2(400, 6650 - 1000);  // under the next cover
  EXPECT_EQ(placementProblems(broken).size(), 2u);
}

// Builds a file with one missing and three unreadable entries among good ones, and expects each
// bad entry to be replaced by itself while its neighbours keep their places.
TEST(MapPositions, ABrokenFileGivesFallbackPlacesEntryByEntry) {
  ScenesFixture f;
  std::string text = "<plist version=\"1.0\"><dict>";
  for (int n = 1; n <= 160; ++n) {
    if (n == 5) continue;  // missing
    // A good entry has its level in x, so a shifted or swapped entry would be noticed: level 1
    // must read back as 101.
    std::string position = "{" + std::to_string(100 + n) + ", 6000}";
    if (n == 7) position = "{abc}";
    if (n == 8) position = "{1, 2, 3}";
    if (n == 9) position = "{nan, 5}";
    text += "<key>" + std::to_string(n) + "</key><dict><key>position</key><string>" + position +
            "</string></dict>";
  }
  text += "</dict></plist>";
  // The test's own folder is the first resource root, so this file hides the shipped one. It is
  // written before the positions are asked for in this test.
  f.writeFile("mapPos.plist", text);
  const InterFaceData::Levels& levels = InterFaceData::getInterFaceData();
  ASSERT_EQ(levels.size(), 160u);
  EXPECT_EQ(levels[0]->m_position, engine::Vec2(101, 6000));
  for (int n : {5, 7, 8, 9}) {
    EXPECT_TRUE(levels[n - 1]->m_fallback) << n;
    EXPECT_EQ(levels[n - 1]->m_position, InterFaceData::fallbackPosition(n)) << n;
  }
  // Level 6 stands between the missing level 5 and the unreadable level 7, and still keeps its
  // place from the file.
  EXPECT_FALSE(levels[5]->m_fallback);
  engine::Vec2 p;
  EXPECT_TRUE(InterFaceData::parsePosition(" { -3.5 ,  12 } ", &p));
  EXPECT_EQ(p, engine::Vec2(-3.5f, 12));
  // The parser has to take the whole text or nothing: each of these lacks a brace, a comma or a
  // number, has text left over, or, like 1e999, is too large for a floating-point value.
  for (const char* bad : {"", "{1 2}", "{1, 2", "1, 2}", "{1, 2} x", "{1e999, 2}", "{,}"})
    EXPECT_FALSE(InterFaceData::parsePosition(bad, &p)) << bad;
}

// The fixture leaves out the authored data here, so no position file is found and the map must
// still come up with its buttons placed.
TEST(MapPositions, WithoutTheFileEveryLevelHasItsFallbackPlace) {
  ScenesFixture f(false);
  LevelScene* map = f.enterHub();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(InterFaceData::getInterFaceData()[0]->m_fallback);
  EXPECT_EQ(map->m_levels[0]->getPosition(),
            LevelScene::screenMapping(InterFaceData::fallbackPosition(1)));
}

// Covers over the sections beyond the highest open level: the next one partially (hanging
// 200 below its section), the rest fully, stacked.
struct CoverCase {
  // The cover list starts at the section after the one holding this level, so it gets shorter as
  // the level rises: five covers at level 1, one at 100, none at 120.
  int maxLevel;
  std::vector<std::string> pictures;  // sections 2..6
  std::vector<float> heights;         // the covers' y in the map node
};

class MapCovers : public testing::TestWithParam<CoverCase> {};

// Compares the covers that exist, from the lowest section up, with the expected pictures and
// heights, and checks that the buttons agree with the stored level.
TEST_P(MapCovers, ShowTheSectionsNotReachedYet) {
  const CoverCase& c = GetParam();
  ScenesFixture f;
  f.store("maxlevel", c.maxLevel);
  LevelScene* map = f.enterHub();
  ASSERT_NE(map, nullptr);
  std::vector<std::string> pictures;
  std::vector<float> heights;
  // Index i stands for section i + 1. The first section is open from the start, so its slot is not
  // looked at.
  for (int i = 1; i < 6; ++i) {
    engine::Sprite* cover = map->m_covers[i];
    // A section already reached has a null cover. Skipping it keeps both lists aligned with the
    // case, which names just the covers that remain.
    if (!cover) continue;
    pictures.push_back(cover->getTextureName());
    heights.push_back(cover->getPositionY());
    EXPECT_EQ(cover->getLocalZOrder(), 1);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->getPositionX(), 400);
  }
  EXPECT_EQ(pictures, c.pictures);
  EXPECT_EQ(heights, c.heights);
  EXPECT_EQ(openButtons(map), c.maxLevel);
  // The open flags were counted above; this counts the pictures, so a button whose state and look
  // differ is caught. Open and locked pictures together make 120.
  EXPECT_EQ(countSprites(map, "bt01.png"), c.maxLevel);
  EXPECT_EQ(countSprites(map, "bt00.png"), 120 - c.maxLevel);
}

// Levels 20 and 21 sit on either side of a section border. With 20 the partial cover hangs at 1100
// - 200 = 900; with 21 that cover is gone and the next hangs at 2200 - 200 = 2000.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapCovers,
    testing::Values(CoverCase{1,
                              {"LevelScene_bgGray1_2.png", "LevelScene_bgGray2_1.jpg",
                               "LevelScene_bgGray3_1.jpg", "LevelScene_bgGray4_1.jpg",
                               "LevelScene_bgGray5_1.jpg"},
                              {900, 2200, 3300, 4400, 5500}},
                    CoverCase{20,
                              {"LevelScene_bgGray1_2.png", "LevelScene_bgGray2_1.jpg",
                               "LevelScene_bgGray3_1.jpg", "LevelScene_bgGray4_1.jpg",
                               "LevelScene_bgGray5_1.jpg"},
                              {900, 2200, 3300, 4400, 5500}},
                    CoverCase{21,
                              {"LevelScene_bgGray2_2.png", "LevelScene_bgGray3_1.jpg",
                               "LevelScene_bgGray4_1.jpg", "LevelScene_bgGray5_1.jpg"},
                              {2000, 3300, 4400, 5500}},
                    CoverCase{41,
                              {"LevelScene_bgGray3_2.png", "LevelScene_bgGray4_1.jpg",
                               "LevelScene_bgGray5_1.jpg"},
                              {3100, 4400, 5500}},
                    CoverCase{100, {"LevelScene_bgGray5_2.png"}, {5300}}, CoverCase{120, {}, {}}),
    [](const testing::TestParamInfo<CoverCase>& info) {
      // The name is built from letters and digits, as GoogleTest requires of a parameterized
      // test's name.
      return "MaxLevel" + std::to_string(info.param.maxLevel);
    });

TEST(Map, FreshInstallShowsLevelOneOpenWithTheCarriageAndTheGlow) {
  ScenesFixture f;
  LevelScene* map = f.enterHub();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(openButtons(map), 1);
  const engine::Vec2 p = map->m_levels[0]->getPosition();
  // The anchor checked next is the middle of the bottom edge, so the carriage stands with its base
  // 18 units above the button's position and swings about that point.
  EXPECT_EQ(map->m_carriage->getPosition(), p + engine::Vec2(0, 18));
  EXPECT_EQ(map->m_carriage->getAnchorPoint(), engine::Vec2(0.5f, 0));
  EXPECT_FLOAT_EQ(map->m_carriage->getScale(), 0.7f);
  EXPECT_EQ(map->m_levelGlow->getPosition(), p);
  EXPECT_EQ(map->m_levelGlow->getOpacity(), 50);
  EXPECT_TRUE(map->m_levelGlow->isVisible());
  // the view on level 1, inside the map's edges
  const engine::Vec2 onScreen = buttonOnScreen(map, 1);
  EXPECT_GT(onScreen.y, 0);
  EXPECT_LT(onScreen.y, 1280);
  EXPECT_GT(onScreen.x, 0);
  EXPECT_LT(onScreen.x, 800);
  // the carriage swings: 25 degrees at 0.6 s
  f.harness().step(35);
  // enterHub already stepped one frame, so 35 more make 36 frames, which is 0.6 s at 60 frames a
  // second.
  EXPECT_NEAR(map->m_carriage->getRotation(), 25, 1e-3);
  EXPECT_EQ(f.startDialog(), nullptr);
}

// Follows the longest arrival, where the new level also opens a section. The steps are timed just
// before and just after each change, so altering a delay in the map means altering them here.
TEST(Map, WinningLevelTwentyOpensTheSecondSectionOnArrival) {
  ScenesFixture f;
  f.store("maxlevel", 20);
  // With today's reward still open the map would show the calendar in place of the start dialog
  // that this test waits for.
  f.takeTodaysReward();
  // Level 21 is one above the stored 20, which is what makes this arrival an unlock and not a
  // replay.
  LevelScene* map = f.enterHub(21, true);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(f.stored("maxlevel"), 21);
  EXPECT_EQ(f.stored("UserGuobenciLevel"), 1);
  const engine::Vec2 from = map->m_levels[19]->getPosition() + engine::Vec2(0, 18);
  const engine::Vec2 to = map->m_levels[20]->getPosition() + engine::Vec2(0, 18);
  // Both covers are fetched before time advances, so the checks below follow the same two sprites
  // through the fade.
  engine::Sprite* fading = map->m_covers[1];
  engine::Sprite* next = map->m_covers[2];
  // section 3's cover becomes the partial one at once; covers above it stack on it
  EXPECT_EQ(next->getTextureName(), "LevelScene_bgGray2_2.png");
  EXPECT_EQ(next->getPositionY(), 2000);
  EXPECT_EQ(map->m_covers[3]->getPositionY(), 3300);
  EXPECT_FALSE(map->m_levelGlow->isVisible());
  EXPECT_EQ(map->m_carriage->getRotation(), 0);
  // 0.3 s wait, then the cover fades for 0.5 s
  f.harness().advance(0.28);
  // With the frame run by enterHub about 0.297 s have passed, just short of the 0.3 s wait.
  EXPECT_EQ(fading->getOpacity(), 255);
  f.harness().advance(0.3);
  // At about 0.6 s the fade is some 0.3 s into its 0.5 s, so the opacity must lie strictly between
  // the ends.
  EXPECT_GT(fading->getOpacity(), 0);
  EXPECT_LT(fading->getOpacity(), 255);
  f.harness().advance(0.25);
  EXPECT_EQ(fading->getOpacity(), 0);
  EXPECT_FALSE(fading->isVisible());
  // the carriage waits 1.0 s, then drives for 0.5 s
  EXPECT_EQ(map->m_carriage->getPosition(), from);  // at 0.85 s
  f.harness().advance(0.6);                         // 1.45 s: on its way
  EXPECT_NE(map->m_carriage->getPosition(), to);
  // The level opens when the carriage arrives, not when the higher level is stored, which had
  // already happened on entry.
  EXPECT_FALSE(map->m_levels[20]->m_open);
  f.harness().advance(0.06);  // 1.51 s: arrived, level 21 open
  EXPECT_EQ(map->m_carriage->getPosition(), to);
  EXPECT_TRUE(map->m_levels[20]->m_open);
  EXPECT_EQ(map->m_levels[20]->m_button->getTextureName(), "bt01.png");
  EXPECT_EQ(f.startDialog(), nullptr);
  f.harness().advance(0.2);  // 1.71 s: the glow and the start dialog
  EXPECT_TRUE(map->m_levelGlow->isVisible());
  EXPECT_EQ(map->m_levelGlow->getPosition(), map->m_levels[20]->getPosition());
  ASSERT_NE(f.startDialog(), nullptr);
  EXPECT_EQ(f.startDialog()->getLocalZOrder(), 100);
  EXPECT_EQ(f.startDialog()->getName(), "InterFaceBeginGame");
  EXPECT_EQ(KernelGame::curr_Level, 21);
  // The request to open a dialog is used up once the dialog is there; left set, it would still be
  // pending for a later visit.
  EXPECT_FALSE(InterFaceScene::IsPopBegin);
  // the view followed the carriage (and stays inside the map)
  const engine::Vec2 onScreen = buttonOnScreen(map, 21);
  // A margin of 100 units from the top and bottom of the 1280-high screen, stricter than the plain
  // on-screen check used for other arrivals.
  EXPECT_GT(onScreen.y, 100);
  EXPECT_LT(onScreen.y, 1180);
}

// Levels 7 and 8 share a section, so there is no cover to fade and the carriage waits 0.2 s
// instead of 1.0 s before the same 0.5 s drive.
TEST(Map, AnOrdinaryUnlockWaitsAFifthOfASecond) {
  ScenesFixture f;
  f.store("maxlevel", 7);
  LevelScene* map = f.enterHub(8, false);
  const engine::Vec2 to = map->m_levels[7]->getPosition() + engine::Vec2(0, 18);
  // Together with the entry frame this is just under 0.2 s, so the carriage must still stand at
  // level 7.
  f.harness().advance(0.18);
  EXPECT_EQ(map->m_carriage->getPosition(), map->m_levels[6]->getPosition() + engine::Vec2(0, 18));
  f.harness().advance(0.55);
  EXPECT_EQ(map->m_carriage->getPosition(), to);
  EXPECT_TRUE(map->m_levels[7]->m_open);
  f.harness().advance(0.5);
  EXPECT_EQ(f.startDialog(), nullptr) << "not asked to pop up";
  EXPECT_TRUE(map->m_levelGlow->isVisible());
}

// Level 101 is the first of the sixth and last section, so no further cover exists that could
// become the partial one. The unlock must manage without it.
TEST(Map, UnlockingLevelHundredOneOnlyFadesTheLastCover) {
  ScenesFixture f;
  f.store("maxlevel", 100);
  f.takeTodaysReward();
  LevelScene* map = f.enterHub(101, true);
  f.harness().advance(2.0);
  EXPECT_FALSE(map->m_covers[5]->isVisible());
  EXPECT_TRUE(map->m_levels[100]->m_open);
  EXPECT_NE(f.startDialog(), nullptr);
  EXPECT_EQ(f.stored("maxlevel"), 101);
}

TEST(Map, AReplayedLevelOpensItsStartDialogAfterAThirdOfASecond) {
  ScenesFixture f;
  f.store("maxlevel", 10);
  f.takeTodaysReward();
  LevelScene* map = f.enterHub(5, true);
  EXPECT_EQ(f.stored("maxlevel"), 10) << "nothing is unlocked";
  // This is the default that stored() returns for a missing key, so a replay has written nothing
  // here, whereas the unlock above left a 1.
  EXPECT_EQ(f.stored("UserGuobenciLevel"), -12345);
  EXPECT_EQ(openButtons(map), 10);
  // the view jumped to level 5
  const engine::Vec2 onScreen = buttonOnScreen(map, 5);
  EXPECT_GT(onScreen.y, 0);
  EXPECT_LT(onScreen.y, 1280);
  // About 0.27 s have passed with the entry frame, and the next advance goes beyond 0.3 s, so the
  // two checks enclose the delay.
  f.harness().advance(0.25);
  EXPECT_EQ(f.startDialog(), nullptr);
  f.harness().advance(0.1);
  ASSERT_NE(f.startDialog(), nullptr);
  EXPECT_EQ(KernelGame::curr_Level, 5);
  EXPECT_FALSE(InterFaceScene::IsPopBegin);
}

// Two sources can open the dialog, a tap and the map's own delayed request. Whichever comes first
// wins, and the later one must neither stack a second dialog nor change the chosen level.
TEST(Map, OneStartDialogAtATime) {
  ScenesFixture f;
  f.store("maxlevel", 10);
  f.takeTodaysReward();
  LevelScene* map = f.enterHub(5, true);
  // the player taps level 3 during the map's own 0.3 s wait, then taps it again
  f.harness().tap(buttonOnScreen(map, 3));
  ASSERT_NE(f.startDialog(), nullptr);
  EXPECT_EQ(KernelGame::curr_Level, 3);
  f.harness().tap(buttonOnScreen(map, 3));
  // Goes well beyond the 0.3 s delay, so the map's own request has had its turn before the dialogs
  // are counted.
  f.harness().advance(0.5);
  int dialogs = 0;
  // Counts children by tag, because startDialog() returns a single node and could not reveal a
  // second one.
  for (const auto& child : InterFaceScene::myScene->getChildren())
    dialogs += child->getTag() == flow::tag::kLevelStart ? 1 : 0;
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(KernelGame::curr_Level, 3) << "the map's own dialog for level 5 did not stack";
  // The request is cleared even though the map did not open its own dialog.
  EXPECT_FALSE(InterFaceScene::IsPopBegin);
}

TEST(Map, ATapOpensTheLevelAndAVerticalDragDoesNot) {
  ScenesFixture f;
  f.store("maxlevel", 3);
  LevelScene* map = f.enterHub();
  const engine::Vec2 p = buttonOnScreen(map, 2);
  // a drag that starts on the button scrolls the map, and opens nothing
  f.harness().drag(p, p + engine::Vec2(0, 60), 6);
  EXPECT_EQ(f.startDialog(), nullptr);
  // The press dims the button to 220, as seen below; once the touch turns into a scroll it must be
  // back at full opacity.
  EXPECT_EQ(map->m_levels[1]->m_button->getOpacity(), 255);
  // Lets the map come to rest before the button's place on the screen is read again.
  f.harness().advance(0.5);
  // a small wobble is still a tap
  const engine::Vec2 q = buttonOnScreen(map, 2);
  f.harness().touchDown(q);
  EXPECT_EQ(map->m_levels[1]->m_button->getOpacity(), 220);
  f.harness().touchMove(q + engine::Vec2(2, 4));
  f.harness().touchUp(q + engine::Vec2(2, 4));
  ASSERT_NE(f.startDialog(), nullptr);
  EXPECT_EQ(KernelGame::curr_Level, 2);
  // locked levels take no taps
  f.startDialog()->removeFromParent();
  f.harness().tap(buttonOnScreen(map, 4));
  EXPECT_EQ(f.startDialog(), nullptr);
}

TEST(Map, DraggingScrollsAndTheEdgesSpringBack) {
  ScenesFixture f;
  f.store("maxlevel", 30);
  f.takeTodaysReward();
  LevelScene* map = f.enterHub();
  engine::Node* node = map->m_mapNode;
  // a move of (dx, dy) moves the map by (0.8 dx, 1.4 dy) in 0.1 s
  node->setPosition(-100, -2000);
  f.harness().step();
  f.harness().touchDown({400, 600});
  f.harness().touchMove({410, 580});
  f.harness().advance(0.1);
  // The finger moved by (10, -20), so the map goes 0.8 * 10 = 8 sideways and 1.4 * -20 = -28 in
  // height, ending at (-92, -2028).
  EXPECT_NEAR(node->getPositionX(), -100 + 8, 1e-3);
  EXPECT_NEAR(node->getPositionY(), -2000 - 28, 1e-3);
  f.harness().touchUp({410, 580});
  // beyond the edges: back at the limit on the next frame
  const float minY = 1280 - 1.5f * map->m_mapHeight;
  // Six sections of 1100 units. At scale 1.5 the map is 9900 high, so the lowest position is 1280
  // - 9900 = -8620.
  EXPECT_FLOAT_EQ(map->m_mapHeight, 6600);
  // The axes are limited separately: one unit too low corrects y and leaves x at -200, and a
  // position on or inside the limits stays as it is.
  struct Case {
    engine::Vec2 put, want;
  } cases[] = {{{50, 300}, {0, 0}},
               {{-500, -20000}, {-360, minY}},
               {{-200, minY - 1}, {-200, minY}},
               {{-360, -10}, {-360, -10}}};
  for (const Case& c : cases) {
    node->setPosition(c.put);
    f.harness().step();
    EXPECT_EQ(node->getPosition(), c.want) << c.put.x << ", " << c.put.y;
  }
}

// Covers the label widths on both sides of their limits and star counts outside 0 to 3.
TEST(Map, ButtonLabelsAndStars) {
  ScenesFixture f;
  f.store("maxlevel", 120);
  f.store("level1star", 3);
  f.store("level2star", 2);
  f.store("level3star", -1);
  f.store("level4star", 7);
  LevelScene* map = f.enterHub();
  struct Case {
    int level;
    float scaleX;
  } labels[] = {{1, 0.8f}, {10, 0.8f}, {11, 0.75f}, {100, 0.75f}, {101, 0.7f}, {120, 0.7f}};
  // The narrower label starts after 10 and after 100, not where the number of digits grows: 10 is
  // still as wide as 1, and 100 as wide as 11.
  for (const Case& c : labels) {
    const LevelSprite* b = map->m_levels[c.level - 1];
    EXPECT_EQ(b->m_label->getString(), std::to_string(c.level));
    EXPECT_FLOAT_EQ(b->m_label->getScaleX(), c.scaleX) << c.level;
    EXPECT_FLOAT_EQ(b->m_label->getScaleY(), 0.8f) << c.level;
    EXPECT_EQ(b->m_label->getPosition(),
              engine::Vec2(b->m_button->getContentSize().width / 2,
                           b->m_button->getContentSize().height / 2 + 5));
  }
  // Counts the filled slots; a star that was not earned is a null pointer.
  auto stars = [&](int level) {
    int n = 0;
    for (const engine::Sprite* s : map->m_levels[level - 1]->m_stars) n += s ? 1 : 0;
    return n;
  };
  EXPECT_EQ(stars(1), 3);
  EXPECT_EQ(stars(2), 2);
  // A stored -1 shows no stars and a stored 7 shows three, so odd values stay within the three
  // slots. Level 5 has no stored value and shows none.
  EXPECT_EQ(stars(3), 0);
  EXPECT_EQ(stars(4), 3);
  EXPECT_EQ(stars(5), 0);
  const LevelSprite* three = map->m_levels[0];
  EXPECT_EQ(three->m_stars[0]->getPosition(), engine::Vec2(-19, -20));
  EXPECT_EQ(three->m_stars[1]->getPosition(), engine::Vec2(0, -25));
  EXPECT_EQ(three->m_stars[2]->getPosition(), engine::Vec2(19, -20));
  EXPECT_EQ(three->m_stars[1]->getTextureName(), "btn/pingxing1.png");
}

class MapOddMaxLevel : public testing::TestWithParam<int> {};

TEST_P(MapOddMaxLevel, IsShownClampedAndLeftAsStored) {
  const int stored = GetParam();
  // This shortcut holds just for values outside 1 to 120, which is what the cases supply.
  const int shown = stored < 1 ? 1 : 120;
  ScenesFixture f;
  f.store("maxlevel", stored);
  LevelScene* map = f.enterHub();
  ASSERT_NE(map, nullptr);
  f.harness().advance(1.0);
  EXPECT_EQ(openButtons(map), shown);
  EXPECT_EQ(map->m_carriage->getPosition(),
            map->m_levels[shown - 1]->getPosition() + engine::Vec2(0, 18));
  EXPECT_EQ(map->m_levelGlow->getPosition(), map->m_levels[shown - 1]->getPosition());
  EXPECT_EQ(map->m_section, (shown - 1) / 20);
  // The limit applies to what is shown. The stored number must come through unchanged, even after
  // a second on the map.
  EXPECT_EQ(f.stored("maxlevel"), stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapOddMaxLevel, testing::Values(0, -3, 121, 500),
                         [](const testing::TestParamInfo<int>& info) {
                           // A minus sign is not allowed in a test name, so -3 becomes Minus3.
                           return info.param < 0 ? "Minus" + std::to_string(-info.param)
                                                 : std::to_string(info.param);
                         });

// The interstitials the map asks for on the way back from a level, by the level dialogs'
// counters (the gate needs "maxlevel" 5 or more).
struct AdCase {
  const char* name;
  bool unlock;  // coming back with a new level (else a replay with its dialog)
  int fails, wins;
  bool successPending;
  std::vector<std::string> want;
  bool pendingAfter;
};

class MapInterstitials : public testing::TestWithParam<AdCase> {};

TEST_P(MapInterstitials, FollowTheDialogCounters) {
  const AdCase& c = GetParam();
  ScenesFixture f;
  f.store("maxlevel", 9);
  SDKUtil* sdk = SDKUtil::getInstance();
  sdk->failDialogCount = c.fails;
  sdk->winDialogCount = c.wins;
  sdk->successAdPending = c.successPending;
  // From a stored 9, level 10 is an unlock and level 6 a replay. The counters are set before this
  // call so that the arrival finds them.
  f.enterHub(c.unlock ? 10 : 6, true);
  // Discards what was sent during entry, so the comparison covers the requests made while the map
  // runs on.
  f.takeSent();
  f.harness().advance(2.0);
  EXPECT_EQ(f.takeSentOf("Interstitial"), c.want);
  EXPECT_EQ(sdk->successAdPending, c.pendingAfter);
}

// An unlock asks on odd wins with the success flag set, and clears it. A replay asks on odd fails;
// if the success flag is set it sends the success request instead and leaves the flag alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapInterstitials,
    testing::Values(
        AdCase{"UnlockOddWinsPending", true, 0, 1, true, {"Interstitial_Success_2"}, false},
        AdCase{"UnlockEvenWins", true, 0, 2, true, {}, true},
        AdCase{"UnlockOddWinsNotPending", true, 1, 3, false, {}, false},
        AdCase{"ReplayOddFails", false, 1, 0, false, {"Interstitial_Fail_2"}, false},
        AdCase{"ReplayOddFailsButPending", false, 1, 1, true, {"Interstitial_Success_2"}, true},
        AdCase{"ReplayEvenFails", false, 2, 2, false, {}, false}),
    [](const testing::TestParamInfo<AdCase>& info) { return std::string(info.param.name); });

// On a new day, from level 6 on and once a launch, the map opens the calendar on the bar
// (z 1000, no tag) instead of the start dialog it was asked for. (The daily reward system
// reads its flag once a process: one case a test.)
struct DailyCase {
  const char* name;
  bool taken, showDayLoad;
  int maxLevel;
  bool opens;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name, so it must stay
// in the same namespace as the type.
inline void PrintTo(const DailyCase& c, std::ostream* out) { *out << c.name; }
class MapDaily : public testing::TestWithParam<DailyCase> {};

TEST_P(MapDaily, OpensByItselfInsteadOfTheStartDialog) {
  const DailyCase& c = GetParam();
  ScenesFixture f;
  f.store("maxlevel", c.maxLevel);
  f.storeBool("showDayLoad", c.showDayLoad);
  if (c.taken) f.takeTodaysReward();
  // Level 5 is already open in every case, so this is a replay whose dialog is due after 0.3 s,
  // within the half second below.
  f.enterHub(5, true);
  f.harness().advance(0.5);
  int calendars = 0;
  for (const auto& child : f.bar()->getChildren())
    if (child->getName() == "DailyRewardLayer") {
      ++calendars;
      EXPECT_EQ(child->getLocalZOrder(), 1000);
      EXPECT_EQ(child->getTag(), flow::kNoTag);
    }
  EXPECT_EQ(calendars, c.opens ? 1 : 0);
  // The flag stays true only if it was true and no calendar opened. NewDay therefore ends with
  // false, Taken with true.
  EXPECT_EQ(engine::SettingsStore::getInstance().getBoolForKey("showDayLoad", true),
            c.showDayLoad && !c.opens);
  EXPECT_EQ(f.startDialog() != nullptr, !c.opens);
  EXPECT_EQ(InterFaceScene::IsPopBegin, c.opens) << "the calendar leaves the request set";
}

// Taken, ShownThisLaunch and LevelFive each change one condition of NewDay, so every condition is
// shown to block the calendar alone. Levels 5 and 6 mark the border.
INSTANTIATE_TEST_SUITE_P(Cases, MapDaily,
                         testing::Values(DailyCase{"NewDay", false, true, 12, true},
                                         DailyCase{"Taken", true, true, 12, false},
                                         DailyCase{"ShownThisLaunch", false, false, 12, false},
                                         DailyCase{"LevelFive", false, true, 5, false},
                                         DailyCase{"LevelSix", false, true, 6, true}),
                         [](const testing::TestParamInfo<DailyCase>& info) {
                           return std::string(info.param.name);
                         });
