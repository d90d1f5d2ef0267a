#pragma once
// The loading overlay shown while a rewarded video is requested: the whole visible window
// dimmed (black at opacity 100 of 255), every touch taken so nothing under it can be tapped,
// and the spinner "btn_font/loading.png" at 50 % of the width and 60 % of the height turning
// 360 degrees every 3 seconds. It removes itself after SDKUtil::kLoadingOverlaySeconds
// whether or not an answer came; an answer removes it sooner (SDKUtil::getVideoResult).
#include <functional>

#include "engine/scene/layer.h"

namespace engine {
class Sprite;
}

class SDKLoadingOverlay : public engine::LayerColor {
 public:
  static constexpr int kZOrder = 100;  // in the running scene; the spinner has the same on it
  static constexpr const char* kName = "SDKLoadingOverlay";
  static constexpr const char* kSpinnerFile = "btn_font/loading.png";

  // `onTimeout` runs just before the overlay removes itself at the end of its time.
  static SDKLoadingOverlay* create(float seconds,
                                   std::function<void(SDKLoadingOverlay*)> onTimeout);
  bool init(float seconds, std::function<void(SDKLoadingOverlay*)> onTimeout);

  engine::Sprite* getSpinner() const { return spinner_; }

 private:
  SDKLoadingOverlay() = default;
  template <class T, class... A>
  friend T* engine::makeAutoreleased(A&&...);

  engine::Sprite* spinner_ = nullptr;  // a child, owned by the overlay
};
