#pragma once
// The engine's demo: one scene that shows each media facility at work, for looking at the
// back end in a window or a screenshot (`sprout --demo`). An example, not a test.
#include "engine/runtime/application.h"
#include "engine/scene/scene.h"

// Builds the demo scene from the generated assets.
engine::Scene* createDemoScene();

// An application that shows the demo scene.
class DemoApp : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override;
};
