// The game scene: background by level, the settings bar and its switches, the Back key, the
// win fade, and what the scene leaves behind.
#include <gtest/gtest.h>

#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/progress/settings_keys.h"
#include "tests/board/board_fixture.h"

using board_test::BoardFixture;
using board_test::LevelEntry;
using board_test::tmxText;

namespace {
// Gives an empty string for a null node or one that is not a sprite, so callers can compare names
// without checking the node first.
std::string imageOf(engine::Node* n) {
  auto* s = dynamic_cast<engine::Sprite*>(n);
  return s ? s->getTextureName() : std::string();
}
}  // namespace

// The cases sit on both sides of the group borders: twenty levels share a background, as in (level
// - 1) / 20 + 1, so 20 gives 1, 21 gives 2 and 120 gives 6. Level 21 is then loaded to see the
// number reach the image name.
TEST(GameScene, BackgroundFollowsTheLevelGroup) {
  const std::vector<std::pair<int, int>> cases = {{1, 1},  {20, 1}, {21, 2},
                                                  {40, 2}, {41, 3}, {120, 6}};
  for (auto [level, bg] : cases) EXPECT_EQ(GameScene::backgroundNumber(level), bg) << level;
  BoardFixture f;
  GameScene* scene = f.load(tmxText(3, 3, {}), LevelEntry{}, 21);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->m_background->getTextureName(), "bg/Gmae_Bg2.jpg");
  EXPECT_EQ(scene->m_kernel->getLocalZOrder(), GameScene::kZBoard);
  EXPECT_EQ(scene->m_kernel->getParent(), scene);
  EXPECT_EQ(KernelGame::MyKernelGame, scene->m_kernel);
  // The mask is there from the start but fully transparent; the win fade later brings it to 255.
  EXPECT_EQ(scene->m_mask->getOpacity(), 0);
  EXPECT_TRUE(KernelGame::ControlTouch);
  EXPECT_EQ(f.audio().count(engine::AudioEvent::PlayMusic, "Game_bg.mp3"), 1);
}

// One, two and three digits are tried, since the number grows wider with the level while the panel
// has to hold it.
TEST(GameScene, TheLevelNumberStandsBesideItsCaptionInsideThePanel) {
  for (int level : {5, 25, 120}) {
    SCOPED_TRACE(level);
    BoardFixture f;
    ASSERT_NE(f.load(tmxText(3, 3, {}), LevelEntry{}, level), nullptr);
    engine::Node* panel = nullptr;
    // The panel is found by its image among the board's children, then the caption and the number
    // among the panel's own children.
    for (const auto& child : KernelGame::MyKernelGame->getChildren())
      if (imageOf(child.get()) == "Game_Levelbg.png") panel = child.get();
    ASSERT_NE(panel, nullptr);
    engine::Node* caption = nullptr;
    engine::Label* number = nullptr;
    for (const auto& child : panel->getChildren()) {
      if (imageOf(child.get()) == "level.png") caption = child.get();
      if (auto* l = dynamic_cast<engine::Label*>(child.get())) number = l;
    }
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), std::to_string(level));
    // Both boxes are in the coordinates of the panel, the common parent, so they can be compared
    // directly; the panel runs from x = 0 to its content width.
    const engine::Rect c = caption->getBoundingBox(), n = number->getBoundingBox();
    EXPECT_GE(n.getMinX(), c.getMaxX()) << "the number runs into the word";
    EXPECT_GE(c.getMinX(), 0);
    EXPECT_LE(n.getMaxX(), panel->getContentSize().width) << "the number leaves the panel";
  }
}

TEST(GameScene, SwitchesStoredOffShowTheAlternateImagesAndNoMusic) {
  BoardFixture f;
  // The order matters: the switches are stored, then loaded into the audio state, and only then is
  // the scene built, because its buttons and its music follow the switches as they are at that
  // moment.
  settings::write(settings::kMusic, false);
  settings::write(settings::kSound, false);
  AppDelegate::loadAudioSwitches();
  GameScene* scene = f.load(tmxText(3, 3, {}));
  ASSERT_NE(scene, nullptr);
  EXPECT_FALSE(scene->m_musicOn);
  EXPECT_FALSE(scene->m_soundOn);
  // With a switch off the two images trade places: the "off" picture is the normal one and the
  // "on" picture shows while pressed.
  EXPECT_EQ(imageOf(scene->m_musicItem->getNormalImage()), "music02.png");
  EXPECT_EQ(imageOf(scene->m_musicItem->getSelectedImage()), "music01.png");
  EXPECT_EQ(imageOf(scene->m_soundItem->getNormalImage()), "sound2.png");
  EXPECT_EQ(imageOf(scene->m_soundItem->getSelectedImage()), "sound1.png");
  EXPECT_EQ(f.audio().count(engine::AudioEvent::PlayMusic), 0);

  // Turning music on stores it and starts the game music.
  scene->menuMusicControlCallBack(nullptr);
  // A toggle has to reach the stored setting, the live AudioSystem flag and the button image
  // together. If one lagged behind, the button and the sound would disagree, or the choice would
  // be lost at the next start.
  EXPECT_TRUE(settings::read(settings::kMusic));
  EXPECT_TRUE(AudioSystem::music);
  EXPECT_EQ(imageOf(scene->m_musicItem->getNormalImage()), "music01.png");
  EXPECT_EQ(f.audio().count(engine::AudioEvent::PlayMusic, "Game_bg.mp3"), 1);
  scene->menuSoundControlCallback(nullptr);
  EXPECT_TRUE(settings::read(settings::kSound));
  EXPECT_TRUE(AudioSystem::sound);
}

// The bar is opened and closed twice, so the second opening starts from where the first closing
// left the items. An offset that was not undone would add up and miss the expected heights.
TEST(GameScene, SettingsBarOpensAndClosesBackToItsButton) {
  BoardFixture f;
  GameScene* scene = f.load(tmxText(3, 3, {}));
  ASSERT_NE(scene, nullptr);
  const engine::Vec2 home = scene->m_settingItem->getPosition();
  engine::MenuItemImage* items[4] = {scene->m_musicItem, scene->m_soundItem, scene->m_helpItem,
                                     scene->m_exitItem};
  // The items stand 105 apart above the settings button: music at 105, sound at 210, help at 315,
  // exit at 420.
  const float rises[4] = {105, 210, 315, 420};
  for (int round = 0; round < 2; ++round) {
    scene->menuSettingCallBack(nullptr);
    EXPECT_TRUE(scene->m_settingOpen);
    // Positions and scales are read only after the movement has had 0.25 seconds to finish;
    // straight after the callback the items would still be on their way.
    f.harness().advance(0.25);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(items[i]->getScale(), 1.0f);
      EXPECT_TRUE(items[i]->getPosition().fuzzyEquals(home + engine::Vec2(0, rises[i]), 1e-3f));
    }
    ASSERT_NE(scene->m_dimLayer, nullptr);
    EXPECT_TRUE(scene->m_dimLayer->isVisible());
    scene->menuSettingCallBack(nullptr);
    f.harness().advance(0.25);
    EXPECT_FALSE(scene->m_dimLayer->isVisible());
  }
  // Closed items rest on the settings button at scale 0.1, not at zero.
  for (engine::MenuItemImage* item : items) {
    EXPECT_FLOAT_EQ(item->getScale(), 0.1f);
    EXPECT_TRUE(item->getPosition().fuzzyEquals(home, 1e-3f));
  }
  EXPECT_FLOAT_EQ(scene->m_settingBar->getScale(), 0.1f);
}

TEST(GameScene, BackKeyAndTouchesToggleTheBar) {
  BoardFixture f;
  GameScene* scene = f.load(tmxText(3, 3, {}));
  ASSERT_NE(scene, nullptr);
  f.harness().advance(
      5.0);  // a dead start board is reshuffled behind a layer that takes every touch
  f.harness().pressBack();
  EXPECT_TRUE(scene->m_settingOpen);
  f.harness().pressBack();
  EXPECT_FALSE(scene->m_settingOpen);
  scene->menuSettingCallBack(nullptr);
  ASSERT_TRUE(scene->m_settingOpen);
  // The calls above may have played clicks of their own; clearing the record leaves only the sound
  // of the tap to be counted.
  f.audio().clear();
  f.harness().tap(engine::Vec2(100, 600));  // anywhere on the scene only closes the bar
  EXPECT_FALSE(scene->m_settingOpen);
  EXPECT_GE(f.audio().count(engine::AudioEvent::PlayEffect, "Btn_click.mp3"), 1);
}

// Leaving through the exit button and winning both switch the menu off. After that every callback
// must return without changing a setting, opening the bar or playing a click.
TEST(GameScene, MenuDoesNothingAfterExitOrDuringTheWin) {
  for (bool win : {false, true}) {
    BoardFixture f;
    GameScene* scene = f.load(tmxText(3, 3, {}));
    ASSERT_NE(scene, nullptr);
    if (win)
      GameScene::MasjingAction();
    else
      scene->menuExitCallback(nullptr);
    EXPECT_FALSE(scene->m_menuEnabled);
    // The switches are compared with their values from here, not with fixed ones, so the test does
    // not depend on the stored settings.
    const bool music = scene->m_musicOn, sound = scene->m_soundOn;
    // The exit callback itself may click, so counting starts after it.
    f.audio().clear();
    scene->menuSettingCallBack(nullptr);
    scene->menuMusicControlCallBack(nullptr);
    scene->menuSoundControlCallback(nullptr);
    scene->menuFacebookCallback(nullptr);
    scene->menuExitCallback(nullptr);
    EXPECT_FALSE(scene->m_settingOpen);
    EXPECT_EQ(scene->m_musicOn, music);
    EXPECT_EQ(scene->m_soundOn, sound);
    EXPECT_EQ(f.audio().count(engine::AudioEvent::PlayEffect, "Btn_click.mp3"), 0);
  }
}

TEST(GameScene, WinFadeDarkensAndHidesTheControls) {
  BoardFixture f;
  GameScene* scene = f.load(tmxText(3, 3, {}));
  ASSERT_NE(scene, nullptr);
  GameScene::MasjingAction();
  // Just over two seconds: the checks below want the end values 255 and 0, and a fade still
  // running would show something in between.
  f.harness().advance(2.05);
  EXPECT_EQ(scene->m_mask->getOpacity(), 255);
  EXPECT_EQ(scene->m_settingItem->getOpacity(), 0);
  EXPECT_EQ(scene->m_exitItem->getOpacity(), 0);
  EXPECT_EQ(scene->m_settingBar->getOpacity(), 0);
}

TEST(GameScene, LeavingTheSceneClearsTheLevelPointers) {
  BoardFixture f;
  ASSERT_NE(f.load(tmxText(3, 3, {})), nullptr);
  // Both statics get values other than their resting ones, so that the checks for -1 and false
  // prove a reset and do not merely find untouched defaults.
  GameScene::m_tool_index = 2;
  KernelGame::Buy_BombPrower = true;
  f.harness().runScene(engine::Scene::create());
  // The scene change needs frames to run: the old scene is destroyed, and its cleanup done, while
  // these are stepped.
  f.harness().step(2);
  EXPECT_EQ(GameScene::mySelf, nullptr);
  EXPECT_EQ(GameScene::m_tool_index, -1);
  EXPECT_EQ(KernelGame::MyKernelGame, nullptr);
  EXPECT_FALSE(KernelGame::Buy_BombPrower);
  EXPECT_TRUE(KernelGame::MycollectTag.empty());
  // The slots are plain pointers to pieces that go with the board, so one left set would point at
  // a destroyed object.
  for (int i = 0; i < KernelGame::kCells; ++i) EXPECT_EQ(KernelGame::PepperBox_Arr[i], nullptr);
}

// The two scenes overlap: the second fills the statics before the first is destroyed. The first
// one's cleanup must therefore clear them only while they still belong to it, or the new board
// would lose its pointers, targets and pieces.
TEST(GameScene, ANewerBoardKeepsItsStaticsWhenTheOldSceneGoes) {
  BoardFixture f;
  LevelEntry entry;
  entry.condition = "3:7";
  ASSERT_NE(f.load(tmxText(3, 3, {}), entry), nullptr);
  GameScene* second = f.start(1);  // replaces the first; the first is destroyed afterwards
  ASSERT_NE(second, nullptr);
  f.harness().step(2);
  EXPECT_EQ(GameScene::mySelf, second);
  EXPECT_EQ(KernelGame::MyKernelGame, second->m_kernel);
  EXPECT_EQ(KernelGame::MycollectTag, (std::vector<CollectPair>{{3, 7}}));
  EXPECT_NE(KernelGame::getPepperItem(0, 0), nullptr);
}

// Level 2 has a valid entry but a broken map, so the start fails only once the map is read.
// Nothing of level 2 may have reached the statics by then, as the first board is still being
// played.
TEST(GameScene, ALevelThatCannotStartLeavesTheLiveBoardAlone) {
  BoardFixture f;
  LevelEntry entry;
  entry.condition = "3:7";
  entry.move = "31";
  // The fill makes grade-1 vegetables only, so finding 44 at (0, 0) afterwards proves that the
  // piece is still the one from the first map.
  GameScene* first = f.load(tmxText(3, 3, {board_test::cellObject(3, 0, 0, 44)}), entry);
  ASSERT_NE(first, nullptr);
  engine::ValueMap catalogue;
  catalogue["1"] = entry.toDict();
  LevelEntry other;
  // Moves and target differ from level 1 on purpose: statics copied too early would show 5 moves
  // and the pair 1:2 in place of 31 and 3:7.
  other.move = "5";
  other.condition = "1:2";
  catalogue["2"] = other.toDict();
  f.writeCatalogue(engine::Value(catalogue));
  f.writeFile("maps/level2.tmx", "<map broken");
  EXPECT_EQ(f.start(2), nullptr);
  f.harness().step(2);
  EXPECT_EQ(GameScene::mySelf, first);
  EXPECT_EQ(KernelGame::MyKernelGame, first->m_kernel);
  EXPECT_EQ(KernelGame::Game_Moves, 31);
  EXPECT_EQ(KernelGame::MycollectTag, (std::vector<CollectPair>{{3, 7}}));
  EXPECT_EQ(board_test::pieceAt(0, 0), 44);
  EXPECT_EQ(KernelGame::Row_InMap, 3);
}
