/*
 * Ties the application's life cycle to the game. Launch sets the asset paths and the Director's
 * screen and frame settings, then leaves the choice of scene to flow::launch. Going to the
 * background saves and then stops the frame loop; coming back updates the life clock and then
 * restarts it. The static resource and audio helpers stand apart from this path: launch uses only
 * applySearchPaths.
 */
#include "game/app/app_delegate.h"

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/runtime/director.h"
#include "engine/scene/armature.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite_frame_cache.h"
#include "game/app/game_scene.h"
#include "game/app/loading_scene.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "game/platform/audio_system.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/life_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "game/scenes/inter_face_data.h"
// The daily reward state is saved with the rest once its system is part of the game.
#if __has_include("game/progress/daily_reward_system.h")
#include "game/progress/daily_reward_system.h"
#define SPROUT_HAVE_DAILY_REWARD 1
#endif

namespace {
const char* kTag = "app";

void lifeClockCatchUp() { LifeSystem::getInstance()->timeAndTime(); }

void lifeClockSave() { LifeSystem::getInstance()->setEndTime(); }

// The daily state is written only in builds that have its header; elsewhere this saves the stock
// alone.
void saveStockAndDaily() {
  GoldPropSystem::getInstance()->SaveGoldPropSystemData();
#ifdef SPROUT_HAVE_DAILY_REWARD
  DailyRewardSystem::getInstance()->SaveDailyRewardData();
#endif
}
}  // namespace

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
  engine::GLContextAttrs attrs;
  attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
  attrs.depth = 24;
  attrs.stencil = 8;
  engine::Application::setGLContextAttrs(attrs);
}

const std::vector<std::string>& AppDelegate::searchPaths() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> paths = {"maps",  "font",  "sound",      "bg",
                                                 "daily", "star",  "LevelScene", "Effect",
                                                 "image", "frame", "Label"};
  return paths;
}

void AppDelegate::applySearchPaths() {
  engine::FileUtils::getInstance().setSearchPaths(searchPaths());
}

void AppDelegate::preloadGameResources() {
  // The loading scene's atlases and armatures, at once (its 37 textures load on first use).
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (const char* plist : LoadingScene::plistChar)
    if (!frames->isSpriteFramesWithFileLoaded(plist)) frames->addSpriteFramesWithFile(plist);
  engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
  // The third string of each row is the key for the loaded check as well as the last argument of
  // the load.
  for (const auto& a : LoadingScene::kArmatures)
    if (!armatures->isArmatureFileInfoLoaded(a[2]))
      armatures->addArmatureFileInfo(a[0], a[1], a[2]);
}

void AppDelegate::loadAudioSwitches() {
  AudioSystem::Init();
  AudioSystem::music = settings::read(settings::kMusic);
  AudioSystem::sound = settings::read(settings::kSound);
}

bool AppDelegate::applicationDidFinishLaunching() {
  setWindowTitle("My Game");
  // Comes before flow::launch, because the first scene's files are looked up through these paths.
  applySearchPaths();
  engine::Director* director = engine::Director::getInstance();
  director->setDesignResolution(800, 1280);
  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60);
  // The first scene: loading, then level 1 on the very first launch or the hub.
  if (!flow::launch(m_startLevel)) {
    // The Director still gets a scene to run, and launch goes on to report success.
    SPROUT_LOGE(kTag, "the first scene cannot be shown; showing an empty scene");
    director->runWithScene(engine::Scene::create());
  }
  return true;
}

void AppDelegate::saveState() {
  lifeClockSave();
  saveStockAndDaily();
}

void AppDelegate::applicationDidEnterBackground() {
  // Saved here as well as at termination, because mobile systems may end a background app without
  // a further call.
  saveState();
  engine::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
  // The catch-up precedes startAnimation, so no frame runs on a life clock that is still behind.
  lifeClockCatchUp();
  engine::Director::getInstance()->startAnimation();
}

void AppDelegate::applicationWillTerminate() {
  lifeClockSave();
  // Both level tables are released before the final saves, so nothing in those saves may rely on
  // them.
  InterFaceData::releaseLevels();
  CheckPointScene::releaseLevels();
  lifeClockSave();
  saveStockAndDaily();
}
