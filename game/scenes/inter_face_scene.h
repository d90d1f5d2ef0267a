#pragma once
// InterFaceScene: the hub, the scene between levels, and the statics through which the level
// dialogs and the map talk to it.
//
// createScene() builds a new hub on every entry: the scene (kept in myScene), the bar layer
// InterFaceLayer (kept in myInterFaceLayer, built first so the map may already open the
// daily reward on it), then the level map LevelScene; the map goes into the scene first and
// the bar over it. The class itself is never instantiated.
//
// myScene and myInterFaceLayer point at the hub while it exists and are cleared when it goes
// (a later hub keeps its own), so code that runs after the hub is gone finds null. NextLevel
// and IsPopBegin outlive the hubs: the level end dialogs set them before returning here (the
// next level to present and whether its start dialog opens by itself), the map reads them
// and clears IsPopBegin when it opens that dialog.
#include "engine/scene/layer.h"

namespace engine {
class Scene;
}
class InterFaceLayer;

class InterFaceScene : public engine::Layer {
 public:
  // A new hub scene; never null.
  static engine::Scene* createScene();

  static engine::Scene* myScene;            // the hub scene while it exists
  static InterFaceLayer* myInterFaceLayer;  // its bar layer
  static int NextLevel;                     // 0 at process start
  static bool IsPopBegin;

  InterFaceScene() = delete;
};
