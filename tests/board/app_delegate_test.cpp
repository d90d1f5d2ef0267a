// The application delegate: launch settings, the first level, and the saves when the app
// leaves the foreground.
#include <gtest/gtest.h>

#include "engine/scene/label.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/inter_face_data.h"
#include "game/scenes/inter_face_scene.h"
#include "tests/board/board_fixture.h"

using board_test::BoardFixture;
using board_test::LevelEntry;
using board_test::tmxText;

TEST(AppDelegate, LaunchSetsTheDisplayAndStartsTheLevel) {
  BoardFixture f;
  // The catalogue written here holds level 3 only, so the start level set below must match it and
  // must be set before launch.
  f.writeLevel(tmxText(4, 4, {}), LevelEntry{}, 3);
  AppDelegate app;
  app.setStartLevel(3);
  ASSERT_TRUE(f.harness().launch(app));
  const std::vector<std::string> paths = {"maps",       "font",   "sound", "bg",    "daily", "star",
                                          "LevelScene", "Effect", "image", "frame", "Label"};
  // Compares whole vectors, so the order of the folders counts as well as their names.
  EXPECT_EQ(engine::FileUtils::getInstance().searchPaths(), paths);
  engine::Director& d = f.harness().director();
  EXPECT_EQ(d.getDesignResolution(), engine::Size(800, 1280));
  EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60);
  EXPECT_EQ(app.getWindowTitle(), "My Game");
  ASSERT_NE(GameScene::mySelf, nullptr);
  EXPECT_EQ(KernelGame::curr_Level, 3);
  EXPECT_EQ(KernelGame::Row_InMap, 4);
  // The top bar shows the level's account.
  KernelGame* k = KernelGame::MyKernelGame;
  ASSERT_NE(k->m_goldLabel, nullptr);
  EXPECT_EQ(k->m_goldLabel->getString(), std::to_string(GoldPropSystem::getInstance()->goldNumber));
  ASSERT_NE(k->m_scoreLabel, nullptr);
  EXPECT_EQ(k->m_scoreLabel->getString(), "0");
  EXPECT_FLOAT_EQ(k->m_scoreLabel->getScale(), 0.8f);
}

TEST(AppDelegate, BackgroundSavesTheStockAndStopsTheLoop) {
  BoardFixture f;
  f.writeLevel(tmxText(4, 4, {}), LevelEntry{}, 1);
  AppDelegate app;
  ASSERT_TRUE(f.harness().launch(app));
  GoldPropSystem::getInstance()->goldNumber = 77;  // spent in memory, not saved yet
  GoldPropSystem::getInstance()->hammerNumber = 1;
  f.harness().enterBackground(app);
  // The store can hold 77 only if entering the background wrote it, as the number was changed in
  // memory alone.
  EXPECT_EQ(settings::read(settings::kUserGoldNumber), 77);
  EXPECT_EQ(settings::read(settings::kUserHammerNumber), 1);
  EXPECT_FALSE(f.harness().director().isAnimating());
  f.harness().enterForeground(app);
  EXPECT_TRUE(f.harness().director().isAnimating());
  // A value different from the 77 already stored, so that finding 12 at the end proves termination
  // saves on its own account.
  GoldPropSystem::getInstance()->goldNumber = 12;
  // Confirms the map positions are there before termination, which gives the null check after it a
  // meaning.
  ASSERT_EQ(InterFaceData::getInterFaceData().size(), 160u);
  app.applicationWillTerminate();
  EXPECT_EQ(InterFaceData::levels, nullptr) << "the map positions are released at teardown";
  EXPECT_EQ(settings::read(settings::kUserGoldNumber), 12);
  EXPECT_EQ(CheckPointScene::levels, nullptr) << "the catalogue is released at teardown";
}

TEST(AppDelegate, AFirstLevelThatCannotStartLeadsToTheHubInstead) {
  BoardFixture f;
  // Only the map text is broken. The catalogue entry is valid, so the failure comes from reading
  // the map, and launch must still report success.
  f.writeLevel("not a map", LevelEntry{}, 1);
  AppDelegate app;
  EXPECT_TRUE(f.harness().launch(app));
  // Runs a second of harness time so the change to the hub can finish before the scene is
  // examined.
  f.harness().advance(1.0);
  EXPECT_EQ(GameScene::mySelf, nullptr);
  // Checked first because two null pointers would compare equal on the next line.
  ASSERT_NE(InterFaceScene::myScene, nullptr);
  EXPECT_EQ(f.harness().scene(), InterFaceScene::myScene);
}
