// The loading scene: what it asks for, when it goes on, and where it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/settings_store.h"
#include "engine/scene/armature.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite_frame.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/scene/texture_cache.h"
#include "game/app/game_scene.h"
#include "game/app/loading_scene.h"
#include "game/board/kernel_game.h"
#include "tests/scenes/scenes_fixture.h"

using scenes_test::ScenesFixture;

namespace {

// Counts the recorded changes to a scene. Requests with a parent are left out, since those are
// dialogs opened on a node and not scenes.
int scenesRecorded(const std::string& screen) {
  int n = 0;
  for (const flow::Request& r : flow::requests())
    if (r.screen == screen && r.parent.empty()) ++n;
  return n;
}

}  // namespace

TEST(LoadingScene, AsksForTheThirtySevenTexturesThenTheFiveAtlasesInOrder) {
  ScenesFixture f(true, false);
  // Loads still waiting from the setup are delivered first, so that the pending list below holds
  // just what the loading scene asks for.
  engine::TextureCache::getInstance()->waitAndDeliverAll();
  f.storeBool("isOneComeOn1Level", false);
  // The layer is in no scene here, so this pointer is what keeps it alive through the step below.
  engine::Ptr<LoadingScene> layer(LoadingScene::create());
  ASSERT_NE(layer, nullptr);
  // Taken before any step is run, while all requests are still waiting in the order they were
  // made.
  const std::vector<std::string> asked = engine::TextureCache::getInstance()->pendingNames();
  std::vector<std::string> want(LoadingScene::kTextures,
                                LoadingScene::kTextures + LoadingScene::kTextureCount);
  for (const char* atlas : LoadingScene::pngChar) want.push_back(atlas);
  // The list above is built from the scene's own tables, so the count and a few names are fixed
  // here as well: 37 textures and 5 atlases make 42, and index 36 is the last texture.
  ASSERT_EQ(want.size(), 42u);
  EXPECT_EQ(asked, want);
  EXPECT_EQ(want.front(), "LevelScene/LevelScene_Bg6.jpg");
  EXPECT_EQ(want[36], "btn/BG01.png");
  EXPECT_EQ(layer->loadTarget, 42);
  // Each atlas picture comes with the frame list of the same entry.
  f.harness().step();
  EXPECT_EQ(layer->atlasIndex, 5);
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (const char* plist : LoadingScene::plistChar)
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(plist)) << plist;
  engine::SpriteFrame* piece = frames->getSpriteFrameByName("pepper11.png");
  ASSERT_NE(piece, nullptr);
  // Compares the texture objects: a frame list joined to another entry's picture would have its
  // frames but the wrong texture.
  EXPECT_EQ(piece->getTexture(),
            engine::TextureCache::getInstance()->getTextureForKey("plist/PepperBox.png"));
  engine::SpriteFrame* effect = frames->getSpriteFrameByName("Line_Eff1.png");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->getTexture(),
            engine::TextureCache::getInstance()->getTextureForKey("plist/Eff.png"));
  EXPECT_NE(engine::ArmatureDataManager::getInstance()->getArmatureData("leveldh"), nullptr);
}

TEST(LoadingScene, GoesOnAtTheFortySecondCompletionAndOnlyOnce) {
  ScenesFixture f;
  f.storeBool("isOneComeOn1Level", false);
  LoadingScene* layer = LoadingScene::create();
  engine::TextureCache::getInstance()->cancelPending();  // the completions come from here
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(layer);
  f.harness().runScene(scene);
  // Missing pictures report with null; they count all the same, atlases too.
  for (int i = 0; i < 37; ++i) layer->loadingCallBack(nullptr);
  for (int i = 0; i < 4; ++i) layer->plistImageAsyncCallback(nullptr);
  EXPECT_EQ(layer->loadedCount, 41);
  EXPECT_FALSE(layer->hasGoneOn());
  EXPECT_EQ(scenesRecorded("InterFaceScene"), 0);
  // The 42nd completion is the one that starts the next scene.
  layer->plistImageAsyncCallback(nullptr);
  EXPECT_TRUE(layer->hasGoneOn());
  EXPECT_EQ(scenesRecorded("InterFaceScene"), 1);
  layer->loadingCallBack(nullptr);  // a stray 43rd
  EXPECT_EQ(scenesRecorded("InterFaceScene"), 1);
}

TEST(LoadingScene, WithEveryPictureMissingItStillGoesOn) {
  ScenesFixture f(false, false);
  engine::FileUtils::getInstance().setResourceRoots({f.root()});  // nothing to load at all
  f.storeBool("isOneComeOn1Level", false);
  f.harness().runScene(LoadingScene::createScene());
  // Long enough for the loading to end and the 0.5 s fade to the hub to finish.
  f.harness().advance(1.0);
  ASSERT_NE(InterFaceScene::myScene, nullptr);
  EXPECT_EQ(f.harness().scene(), InterFaceScene::myScene);
}

// The launch-time keys and events, and the next scene, for a first launch and later ones.
struct LaunchCase {
  const char* name;
  bool firstLaunch;
  int maxLevel;
  std::vector<std::string> events;  // analytics, in order, up to the next scene
  bool newUserWritten;
  bool entersLevelOne;
};

class LoadingLaunch : public testing::TestWithParam<LaunchCase> {};

TEST_P(LoadingLaunch, KeysEventsAndTheNextScene) {
  const LaunchCase& c = GetParam();
  ScenesFixture f(true, false);
  // On a first launch the key is left out altogether, as a new player's store would have it.
  if (!c.firstLaunch) f.storeBool("isOneComeOn1Level", false);
  f.store("maxlevel", c.maxLevel);
  // Stored as false, so that the true read below must have been written by the loading.
  f.storeBool("showDayLoad", false);
  f.harness().runScene(LoadingScene::createScene());
  EXPECT_TRUE(engine::SettingsStore::getInstance().getBoolForKey("showDayLoad", false));
  // Looks for the key itself and not its value: when no new user is expected, nothing may be
  // written, not even false.
  EXPECT_EQ(engine::SettingsStore::getInstance().hasKey("isNewUser"), c.newUserWritten);
  if (c.newUserWritten) {
    EXPECT_TRUE(engine::SettingsStore::getInstance().getBoolForKey("isNewUser", false));
  }
  std::vector<std::string> events;
  // Other messages on the same channel are ignored. A result of 0 from rfind with position 0 means
  // that the text starts with that word.
  for (const std::string& e : f.takeSentOf("user"))
    if (e.rfind("start_level", 0) == 0 || e.rfind("finish_level", 0) == 0) events.push_back(e);
  if (c.entersLevelOne) {
    ASSERT_NE(GameScene::mySelf, nullptr);
    EXPECT_EQ(KernelGame::curr_Level, 1);
    // The game scene is already the running one with no time advanced, unlike the hub, which fades
    // in.
    EXPECT_EQ(f.harness().scene(), GameScene::mySelf->getParent()) << "no fade";
    EXPECT_FALSE(engine::SettingsStore::getInstance().getBoolForKey("isOneComeOn1Level", true));
    // the game scene's own "start_level" follows
    ASSERT_GE(events.size(), c.events.size());
    events.resize(c.events.size());
    EXPECT_EQ(events, c.events);
  } else {
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(GameScene::mySelf, nullptr);
    // the hub fades in: the loading picture stays until 0.5 s have passed, and taps and
    // the Back key meanwhile do nothing
    f.harness().pressBack();
    f.harness().tap({400, 640});
    // The fade ends between this check at 0.4 s and the next at 0.5 s.
    f.harness().advance(0.4);
    EXPECT_NE(f.harness().scene(), InterFaceScene::myScene);
    EXPECT_TRUE(f.takeSentOf("ADmeng").empty());
    EXPECT_EQ(f.startDialog(), nullptr);
    f.harness().advance(0.1);
    ASSERT_NE(InterFaceScene::myScene, nullptr);
    EXPECT_EQ(f.harness().scene(), InterFaceScene::myScene);
  }
}

// The new-user key goes with a highest level of 1 and not with the first launch: the second case
// writes it too. Just the first launch goes straight into level 1 and reports level 0 as finished.
// Once level 1 is won, no level events are sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingLaunch,
    testing::Values(LaunchCase{"FirstLaunch",
                               true,
                               1,
                               {"start_level/0", "finish_level/0", "start_level/1"},
                               true,
                               true},
                    LaunchCase{
                        "LaterLaunchLevelOneNotWon", false, 1, {"start_level/0"}, true, false},
                    LaunchCase{"LaterLaunchLevelOneWon", false, 2, {}, false, false}),
    [](const testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

TEST(LoadingScene, DesktopStartLevelIsEnteredOnceLoadingIsDone) {
  ScenesFixture f(true, false);
  f.storeBool("isOneComeOn1Level", false);
  // The stored key alone would lead to the hub, as in the later launches above. The given start
  // level takes its place, and level 3 is entered.
  f.harness().runScene(LoadingScene::createScene(3));
  ASSERT_NE(GameScene::mySelf, nullptr);
  EXPECT_EQ(KernelGame::curr_Level, 3);
}
