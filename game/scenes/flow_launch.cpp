// The seam's scene changes: the first scene of a launch, entering a level, going to the hub.
#include <string>

#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/scene/scene.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/kernel_game.h"
#include "game/progress/life_system.h"
#include "game/scenes/flow.h"

namespace flow {
namespace {
const char* kTag = "flow";
}  // namespace

// Stand-in until the loading scene is part of the game: the caches are warmed at once and
// the level is entered straight away (level 1, as the first launch does).
bool launch(int startLevel) {
  AppDelegate::preloadGameResources();
  AppDelegate::loadAudioSwitches();
  LifeSystem::getInstance()->timeAndTime();
  const int level = startLevel > 0 ? startLevel : 1;
  recordScene("LoadingScene", "stand-in: level " + std::to_string(level), false);
  return enterLevel(level);
}

bool enterLevel(int level) {
  const int previous = KernelGame::curr_Level;
  KernelGame::curr_Level = level;
  engine::Scene* scene = GameScene::createScene();
  recordScene("GameScene", "level " + std::to_string(level), scene != nullptr);
  if (!scene) {
    KernelGame::curr_Level = previous;
    return false;
  }
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene())
    director->replaceScene(scene);
  else
    director->runWithScene(scene);
  return true;
}

// Stand-in until the hub is part of the game: the running scene stays.
void goToHub() {
  SPROUT_LOGI(kTag, "InterFaceScene is not in the game yet; the running scene stays");
  recordScene("InterFaceScene", "", false);
}

void goToHub(int nextLevel, bool popBegin) {
  SPROUT_LOGI(kTag,
              "InterFaceScene (next level %d%s) is not in the game yet; the running scene stays",
              nextLevel, popBegin ? ", its start dialog popping up" : "");
  recordScene("InterFaceScene",
              "next level " + std::to_string(nextLevel) + (popBegin ? ", pop" : ""), false);
}

}  // namespace flow
