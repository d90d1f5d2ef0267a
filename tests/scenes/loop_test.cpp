// The loop map -> level -> map, played through the touch handlers as a player does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/button.h"
#include "engine/scene/menu.h"
#include "game/app/game_scene.h"
#include "game/board/kernel_game.h"
#include "game/scenes/interface_begin_game.h"
#include "game/scenes/level_sprite.h"
#include "tests/scenes/scenes_fixture.h"

using scenes_test::centreOf;
using scenes_test::countSprites;
using scenes_test::findSprites;
using scenes_test::ScenesFixture;

namespace {

// Taps the (first) sprite that shows `picture` in the running scene.
void tapPicture(ScenesFixture& f, const std::string& picture) {
  std::vector<engine::Sprite*> found;
  findSprites(f.harness().scene(), picture, found);
  ASSERT_FALSE(found.empty()) << picture;
  f.harness().tap(centreOf(found.front()));
}

}  // namespace

TEST(Loop, MapToLevelAndBack) {
  ScenesFixture f;
  f.storeBool("isOneComeOn1Level", false);
  LevelScene* map = f.enterHub();
  ASSERT_NE(map, nullptr);
  // the level's button opens its start dialog; play starts the level
  f.harness().tap(centreOf(map->m_levels[0]->m_button));
  ASSERT_NE(dynamic_cast<InterFaceBeginGame*>(f.startDialog()), nullptr);
  f.harness().advance(0.5);  // the panel drops in
  tapPicture(f, "play_01X.png");
  f.harness().advance(1.0);  // the heart flies onto Play
  ASSERT_NE(GameScene::mySelf, nullptr);
  EXPECT_EQ(KernelGame::curr_Level, 1);
  EXPECT_EQ(f.stored("carlevel"), 1);
  int games = 0;
  for (const flow::Request& r : flow::requests()) games += r.screen == "GameScene" ? 1 : 0;
  EXPECT_EQ(games, 1);
  // out through the game's settings bar
  f.harness().advance(3.0);
  tapPicture(f, "Game_Setting.png");
  f.harness().advance(0.3);
  tapPicture(f, "Game_exit.png");
  f.harness().step();
  EXPECT_EQ(GameScene::mySelf, nullptr);
  ASSERT_NE(InterFaceScene::myScene, nullptr);
  EXPECT_EQ(f.harness().scene(), InterFaceScene::myScene);
  EXPECT_EQ(f.startDialog(), nullptr) << "leaving a level asks for no dialog";
  // as the level won dialog comes back: level 2 unlocks and its dialog opens on arrival
  flow::goToHub(2, true);
  f.harness().advance(1.0);
  EXPECT_EQ(f.stored("maxlevel"), 2);
  EXPECT_EQ(countSprites(f.harness().scene(), "bt01.png"), 2);
  ASSERT_NE(f.startDialog(), nullptr);
  // Back closes the dialog; a second Back asks the Java side about leaving
  f.takeSent();
  f.harness().pressBack();
  EXPECT_EQ(f.startDialog(), nullptr);
  EXPECT_TRUE(f.takeSentOf("ADmeng").empty());
  f.harness().pressBack();
  EXPECT_EQ(f.takeSentOf("ADmeng"), std::vector<std::string>{"EXIT"});
  // and level 2 plays from its button
  f.harness().tap(centreOf(f.map()->m_levels[1]->m_button));
  f.harness().advance(0.5);
  tapPicture(f, "play_01X.png");
  f.harness().advance(1.0);
  ASSERT_NE(GameScene::mySelf, nullptr);
  EXPECT_EQ(KernelGame::curr_Level, 2);
  EXPECT_EQ(f.stored("carlevel"), 2);
}

TEST(Loop, PlayTwiceInOneMomentStartsOneGame) {
  ScenesFixture f;
  f.enterHub(1, true);
  f.harness().advance(0.5);
  auto* dialog = dynamic_cast<InterFaceBeginGame*>(f.startDialog());
  ASSERT_NE(dialog, nullptr);
  dialog->menuPlayCallback();
  dialog->menuPlayCallback();
  dialog->menuCloseCallback();  // too late: the game is on its way
  f.harness().advance(1.0);
  ASSERT_NE(GameScene::mySelf, nullptr);
  int games = 0;
  for (const flow::Request& r : flow::requests()) games += r.screen == "GameScene" ? 1 : 0;
  EXPECT_EQ(games, 1);
}

TEST(Loop, TheStartDialogClosesWithItsButton) {
  ScenesFixture f;
  f.store("maxlevel", 5);  // up to level 4 the dialog has no close button
  LevelScene* map = f.enterHub();
  f.harness().tap(centreOf(map->m_levels[4]->m_button));
  ASSERT_NE(f.startDialog(), nullptr);
  f.harness().advance(0.5);
  // the dialog takes every touch: the map below does not scroll or open anything
  tapPicture(f, "btn/cancel01.png");
  f.harness().step();
  EXPECT_EQ(f.startDialog(), nullptr);
  EXPECT_EQ(GameScene::mySelf, nullptr);
}
