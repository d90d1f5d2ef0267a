// The seam's scene changes: the first scene of a launch, entering a level, going to the hub.
#include <string>

#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/scene/scene.h"
#include "game/app/game_scene.h"
#include "game/app/loading_scene.h"
#include "game/board/kernel_game.h"
#include "game/progress/life_system.h"
#include "game/scenes/flow.h"
#include "game/scenes/inter_face_scene.h"

namespace flow {
namespace {

// At launch nothing is running yet, so the scene is started directly and the fade length is
// ignored; only a replacement can fade.
void runOrReplace(engine::Scene* scene, float fadeSeconds) {
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene())
    director->replaceScene(scene, fadeSeconds);
  else
    director->runWithScene(scene);
}

}  // namespace

bool launch(int startLevel) {
  // The loading scene first, then the lives clock catches up, then the scene runs.
  engine::Scene* scene = LoadingScene::createScene(startLevel);
  LifeSystem::getInstance()->timeAndTime();
  recordScene("LoadingScene", startLevel > 0 ? "then level " + std::to_string(startLevel) : "",
              scene != nullptr);
  if (!scene) return false;
  runOrReplace(scene, 0);
  return true;
}

bool enterLevel(int level) {
  // GameScene::createScene() takes no level, so curr_Level is set before the call. On failure the
  // old number goes back, because the running scene stays and its level must still match.
  const int previous = KernelGame::curr_Level;
  KernelGame::curr_Level = level;
  engine::Scene* scene = GameScene::createScene();
  recordScene("GameScene", "level " + std::to_string(level), scene != nullptr);
  if (!scene) {
    KernelGame::curr_Level = previous;
    return false;
  }
  runOrReplace(scene, 0);
  return true;
}

void goToHub() { fadeToHub(0); }

// The scene also takes no arguments: NextLevel and IsPopBegin carry the choice.
void fadeToHub(float seconds) {
  engine::Scene* scene = InterFaceScene::createScene();
  recordScene("InterFaceScene",
              "next level " + std::to_string(InterFaceScene::NextLevel) +
                  (InterFaceScene::IsPopBegin ? ", pop" : ""),
              scene != nullptr);
  runOrReplace(scene, seconds);
}

// Both statics must be set before the hub is built. The other ways to the hub leave them alone, so
// they reuse whatever was last stored.
void goToHub(int nextLevel, bool popBegin) {
  InterFaceScene::NextLevel = nextLevel;
  InterFaceScene::IsPopBegin = popBegin;
  goToHub();
}

}  // namespace flow
