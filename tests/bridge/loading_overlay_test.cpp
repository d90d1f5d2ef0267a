// The loading overlay of a rewarded-video request, on a running scene in the headless harness.
#include <gtest/gtest.h>

#include "engine/core/ref.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/testing/harness.h"
#include "game/platform/sdk_loading_overlay.h"
#include "game/platform/sdk_util.h"
#include "tests/bridge/bridge_fakes.h"

using bridge_test::answer;
using bridge_test::installRecorder;

namespace {

// Two result functions let a test tell not just that the dialog was rewarded but through which
// function.
class VideoDialog : public engine::Ref {
 public:
  static engine::Ptr<VideoDialog> make() {
    engine::Ptr<VideoDialog> dialog(new VideoDialog());
    dialog->release();
    return dialog;
  }
  void videoResult() { ++rewards; }
  void otherResult() { ++otherRewards; }
  int rewards = 0;
  int otherRewards = 0;
};

class Overlay : public testing::Test {
 protected:
  // The recorder stores what is sent and answers nothing, so an answer comes only when a test
  // passes one to CPPNativeCallHandler(). playVideo() puts its overlay on the running scene, hence
  // the scene here.
  void SetUp() override {
    java_ = installRecorder();
    scene_ = engine::Scene::create();
    harness_.runScene(scene_);
  }
  // Finds overlays by name among the scene's direct children, in child order. With two of them the
  // older comes first, which the test with two requests relies on to tell them apart.
  std::vector<engine::Node*> overlays() const {
    std::vector<engine::Node*> out;
    for (const auto& child : scene_->getChildren()) {
      if (child->getName() == SDKLoadingOverlay::kName) out.push_back(child.get());
    }
    return out;
  }
  engine::Harness harness_;
  engine::Scene* scene_ = nullptr;
  std::shared_ptr<bridge_test::RecordingJavaSide> java_;
};

}  // namespace

TEST_F(Overlay, DimsTheWindowAndSpinsUntilItsTimeIsUp) {
  auto dialog = VideoDialog::make();
  SDKUtil* sdk = SDKUtil::getInstance();
  sdk->playVideo(dialog.get(), &VideoDialog::videoResult, Video_Coin);
  EXPECT_EQ(java_->sent.size(), 1u);

  ASSERT_EQ(overlays().size(), 1u);
  auto* overlay = dynamic_cast<SDKLoadingOverlay*>(overlays()[0]);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(sdk->loadingOverlay.get(), overlay);
  EXPECT_EQ(overlay->getLocalZOrder(), 100);
  const engine::Size visible = harness_.director().getVisibleSize();
  EXPECT_EQ(overlay->getContentSize().width, visible.width);
  EXPECT_EQ(overlay->getContentSize().height, visible.height);
  EXPECT_EQ(overlay->getOpacity(), 100);
  EXPECT_EQ(overlay->getColor().r, 0);
  EXPECT_EQ(overlay->getColor().g, 0);
  EXPECT_EQ(overlay->getColor().b, 0);

  engine::Sprite* spinner = overlay->getSpinner();
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->getParent(), overlay);
  EXPECT_EQ(spinner->getLocalZOrder(), 100);
  EXPECT_EQ(spinner->getTextureName(), "btn_font/loading.png");
  EXPECT_FLOAT_EQ(spinner->getPositionX(), visible.width * 0.5f);
  EXPECT_FLOAT_EQ(spinner->getPositionY(), visible.height * 0.6f);
  harness_.advance(1.5);
  // Half a turn in 1.5 s is 120 degrees a second; the tolerance allows for time passing in whole
  // frames.
  EXPECT_NEAR(spinner->getRotation(), 180.0f, 0.5f);

  // No answer comes: the overlay goes by itself after 5 seconds and is forgotten.
  harness_.advance(3.4);
  // 1.5 s and 3.4 s make 4.9 s, just short of the limit; the next 0.2 s reaches 5.1 s.
  EXPECT_EQ(overlays().size(), 1u);
  harness_.advance(0.2);
  EXPECT_TRUE(overlays().empty());
  EXPECT_FALSE(sdk->loadingOverlay);
  EXPECT_EQ(dialog->rewards, 0);
}

TEST_F(Overlay, TakesEveryTouchWhileShown) {
  int taps = 0;
  auto* button = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255));
  scene_->addChild(button, 10);
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&taps](engine::Touch*, engine::Event*) {
    ++taps;
    return true;
  };
  harness_.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                   button);
  // This tap proves that the button reacts, so a count that stays at 1 later is the overlay's
  // doing. The button's z-order of 10 puts it below the overlay's 100.
  harness_.tap(engine::Vec2(400, 640));
  ASSERT_EQ(taps, 1);

  auto dialog = VideoDialog::make();
  SDKUtil::getInstance()->playVideo(dialog.get(), &VideoDialog::videoResult, Video_Life);
  harness_.step();
  harness_.tap(engine::Vec2(400, 640));
  // A tap near the corner, because the overlay has to take touches over the whole window and not
  // just around its spinner.
  harness_.tap(engine::Vec2(10, 10));
  EXPECT_EQ(taps, 1);

  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1)"));
  harness_.step();
  harness_.tap(engine::Vec2(400, 640));
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(dialog->rewards, 1);
}

TEST_F(Overlay, AFailedVideoRemovesTheOverlayAndGrantsNothing) {
  auto dialog = VideoDialog::make();
  SDKUtil* sdk = SDKUtil::getInstance();
  sdk->playVideo(dialog.get(), &VideoDialog::videoResult, Video_Coin);
  harness_.advance(1.0);
  // At 1 s the overlay still has four of its five seconds left, so its removal can only come from
  // the answer.
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":0)"));
  harness_.step();
  EXPECT_TRUE(overlays().empty());
  EXPECT_FALSE(sdk->loadingOverlay);
  EXPECT_EQ(dialog->rewards, 0);
}

TEST_F(Overlay, ASecondRequestReplacesTheFirstWhoseOverlayKeepsItsOwnTime) {
  auto first = VideoDialog::make();
  auto second = VideoDialog::make();
  SDKUtil* sdk = SDKUtil::getInstance();
  sdk->playVideo(first.get(), &VideoDialog::videoResult, Video_Coin);
  harness_.advance(2.0);
  sdk->playVideo(second.get(), &VideoDialog::otherResult, Video_Step);
  ASSERT_EQ(overlays().size(), 2u);
  // Weak pointers, since a removed overlay may be destroyed before the test looks at it again.
  engine::WeakPtr<engine::Node> firstOverlay(overlays()[0]);
  engine::WeakPtr<engine::Node> secondOverlay(overlays()[1]);
  EXPECT_EQ(sdk->loadingOverlay.get(), secondOverlay.get());
  EXPECT_EQ(sdk->target.get(), second.get());

  // The first overlay's 5 seconds end; the remembered (second) one stays.
  harness_.advance(3.1);
  // The first overlay began at 0 s and the second at 2 s. At 5.1 s the first is over its limit
  // while the second has run 3.1 s. Destroyed and merely detached both count as gone.
  EXPECT_FALSE(firstOverlay.get() && firstOverlay->getParent());
  ASSERT_TRUE(secondOverlay.get() && secondOverlay->getParent());
  EXPECT_EQ(sdk->loadingOverlay.get(), secondOverlay.get());

  // The answer removes the remembered overlay and rewards through the second function.
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1)"));
  harness_.step();
  EXPECT_TRUE(overlays().empty());
  EXPECT_EQ(first->rewards + first->otherRewards, 0);
  EXPECT_EQ(second->otherRewards, 1);
  EXPECT_EQ(second->rewards, 0);
}

TEST(OverlayWithoutScene, TheRequestGoesOutWithoutAnOverlay) {
  auto java = installRecorder();
  auto dialog = VideoDialog::make();
  // Without the fixture no scene is running, so there is nothing to put an overlay on. The request
  // and its reward must not depend on the overlay being there.
  SDKUtil::getInstance()->playVideo(dialog.get(), &VideoDialog::videoResult, Video_Coin);
  EXPECT_EQ(java->sent.size(), 1u);
  EXPECT_FALSE(SDKUtil::getInstance()->loadingOverlay);
  CPPNativeCallHandler(answer("VideoCallBack", R"("resultCode":1)"));
  EXPECT_EQ(dialog->rewards, 1);
}
