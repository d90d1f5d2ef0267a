/*
 * Builds a dimmed, touch-blocking layer with a spinner and its own timer, and lets SDKUtil put it
 * on the running scene and take it down. The scene's child list holds the overlay while SDKUtil
 * keeps only a weak pointer, so either the timer or a video result may remove it first. A missing
 * scene or a failed build just clears that pointer.
 */
#include "game/platform/sdk_loading_overlay.h"

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/platform/sdk_util.h"

SDKLoadingOverlay* SDKLoadingOverlay::create(float seconds,
                                             std::function<void(SDKLoadingOverlay*)> onTimeout) {
  return engine::makeAutoreleased<SDKLoadingOverlay>(seconds, std::move(onTimeout));
}

bool SDKLoadingOverlay::init(float seconds, std::function<void(SDKLoadingOverlay*)> onTimeout) {
  engine::Director* director = engine::Director::getInstance();
  const engine::Size visible = director->getVisibleSize();
  if (!initWithColor(engine::Color4B(0, 0, 0, 100), visible.width, visible.height)) return false;
  setName(kName);
  setPosition(director->getVisibleOrigin());

  // Takes every touch: nothing under the overlay can be tapped while a video is coming.
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

  spinner_ = engine::Sprite::create(kSpinnerFile);
  if (!spinner_) return false;
  spinner_->setPosition(visible.width * 0.5f, visible.height * 0.6f);
  addChild(spinner_, kZOrder);
  spinner_->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.0f, 360.0f)));

  // The callback comes before RemoveSelf so that it gets the overlay while it is still in the
  // scene. The cast holds because the action runs on this very node.
  runAction(engine::Sequence::create({
      engine::DelayTime::create(seconds),
      engine::CallFuncN::create([onTimeout](engine::Node* node) {
        if (onTimeout) onTimeout(static_cast<SDKLoadingOverlay*>(node));
      }),
      engine::RemoveSelf::create(),
  }));
  return true;
}

void SDKUtil::showLoadingOverlay() {
  engine::Director* director = engine::Director::peekInstance();
  engine::Scene* scene = director ? director->getRunningScene() : nullptr;
  if (!scene) {
    SPROUT_LOGI("sdk", "no running scene: video requested without the loading overlay");
    loadingOverlay = engine::WeakPtr<engine::Node>();
    return;
  }
  // If a second request comes 3 seconds after the first, the first overlay expires at 5 seconds,
  // no longer matches the pointer, and leaves the second one tracked.
  SDKLoadingOverlay* overlay =
      SDKLoadingOverlay::create(kLoadingOverlaySeconds, [this](SDKLoadingOverlay* expired) {
        // Forget it only if a later request has not put up an overlay of its own.
        if (loadingOverlay.get() == expired) loadingOverlay = engine::WeakPtr<engine::Node>();
      });
  // playVideo sends its request after this returns, so a failed overlay does not stop the video.
  if (!overlay) {
    loadingOverlay = engine::WeakPtr<engine::Node>();
    return;
  }
  scene->addChild(overlay, SDKLoadingOverlay::kZOrder);
  loadingOverlay = engine::WeakPtr<engine::Node>(overlay);
}

void SDKUtil::removeLoadingOverlay() {
  // After a timeout the pointer is already null, so a late answer removes nothing here.
  if (engine::Node* overlay = loadingOverlay.get()) overlay->removeFromParent();
  loadingOverlay = engine::WeakPtr<engine::Node>();
}
