#include "game/scenes/inter_face_scene.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "game/scenes/inter_face_layer.h"
#include "game/scenes/level_scene.h"

namespace {
const char* kTag = "hub";

// The hub's scene: forgets itself in InterFaceScene::myScene when it goes, unless a newer
// hub has taken its place there already.
class HubScene : public engine::Scene {
 public:
  HubScene() = default;
  ~HubScene() override {
    if (InterFaceScene::myScene == this) InterFaceScene::myScene = nullptr;
  }
};
}  // namespace

engine::Scene* InterFaceScene::myScene = nullptr;
InterFaceLayer* InterFaceScene::myInterFaceLayer = nullptr;
int InterFaceScene::NextLevel = 0;
bool InterFaceScene::IsPopBegin = false;

engine::Scene* InterFaceScene::createScene() {
  HubScene* scene = engine::makeAutoreleased<HubScene>();
  scene->setName("InterFaceScene");
  myScene = scene;
  // The bar first, so the map may already open the daily reward on it.
  InterFaceLayer* bar = InterFaceLayer::create();
  myInterFaceLayer = bar;
  LevelScene* map = LevelScene::create();
  if (map)
    scene->addChild(map);
  else
    SPROUT_LOGE(kTag, "the level map cannot be built; the hub shows only its bar");
  if (bar)
    scene->addChild(bar);
  else
    SPROUT_LOGE(kTag, "the hub's bar cannot be built");
  return scene;
}
