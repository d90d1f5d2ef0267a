#pragma once
// LoadingScene: the first scene of every launch.
//
// While it shows "lets_fun.jpg" it warms the engine's caches: the 37 textures of kTextures
// and the 5 atlas pictures of pngChar load asynchronously (each atlas's frame list, the same
// entry of plistChar, is registered with its picture as it arrives), and the 6 armatures of
// kArmatures are registered. When all 42 loads have reported back (a file that cannot be
// loaded reports too), the scene goes on by itself, exactly once: on the very first launch
// ("isOneComeOn1Level") straight into level 1, otherwise to the hub with a 0.5 s fade. It
// shows no progress and reacts to no touch and no key.
//
// The tables are public: the tools and tests that skip the loading scene warm the same
// caches synchronously from them (AppDelegate::preloadGameResources).
#include <cstdint>

#include "engine/scene/layer.h"

namespace engine {
class Scene;
class Texture2D;
}  // namespace engine

class LoadingScene : public engine::Layer {
 public:
  static constexpr int kTextureCount = 37;
  static constexpr int kAtlasCount = 5;
  static constexpr int kArmatureCount = 6;
  static constexpr float kHubFadeSeconds = 0.5f;

  // The atlases: picture i belongs to frame list i (fixed-width fields, as they always were).
  static const char pngChar[kAtlasCount][30];
  static const char plistChar[kAtlasCount][30];
  // The textures, in the order they are requested.
  static const char* const kTextures[kTextureCount];
  // The armatures, in the order they are registered: picture, frame list, description.
  static const char* const kArmatures[kArmatureCount][3];

  // A new scene holding one new loading layer. startLevel > 0 (the desktop runner's
  // --level N) enters that level once loading is done, instead of the first launch's level
  // 1 or the hub.
  static engine::Scene* createScene(int startLevel = 0);
  static LoadingScene* create();
  bool init() override;

  // Completion of one of the 37 texture requests.
  void loadingCallBack(engine::Texture2D* texture);
  // Completion of one atlas picture: registers the frame list of entry atlasIndex with it.
  void plistImageAsyncCallback(engine::Texture2D* texture);

  int32_t loadedCount = 0;
  int32_t loadTarget = kTextureCount + kAtlasCount;
  int32_t atlasIndex = 0;

  bool hasGoneOn() const { return m_wentOn; }

  LoadingScene() = default;

 private:
  void countOne();
  void goOn();

  int m_startLevel = 0;
  bool m_wentOn = false;
};
