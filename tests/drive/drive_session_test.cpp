// The drive session in this process, where the test stands in for a screen that asks the Java
// side for a rewarded video (the dialogs that offer videos are screens of their own).
#include <gtest/gtest.h>
#include <jansson.h>

#include <string>

#include "engine/core/ref.h"
#include "game/platform/sdk_util.h"
#include "tools/cli/drive_session.h"

namespace {

class VideoOffer : public engine::Ref {
 public:
  static engine::Ptr<VideoOffer> make() {
    engine::Ptr<VideoOffer> offer(new VideoOffer());
    offer->release();
    return offer;
  }
  void rewarded() { ++rewards; }
  int rewards = 0;
};

std::string hitClass(const drive::Line& line) {
  json_t* hit = json_object_get(line.json, "hit");
  json_t* cls = json_object_get(hit, "class");
  return json_is_string(cls) ? json_string_value(cls) : "(none)";
}

TEST(DriveSession, ASilentJavaSideLeavesAVideoUnansweredUntilTheOverlayHasGone) {
  drive::Session session;
  std::string error;
  // The first launch enters level 1; its guide has been seen, so the board itself is under
  // the overlay (not the guide's first panel).
  drive::Options options;
  options.storeValues = {{"showTip1", "true"}};
  ASSERT_TRUE(session.start(options, error)) << error;
  int n = 0;
  auto run = [&](const std::string& command) { return session.run(command, ++n); };
  ASSERT_TRUE(run("idle").ok);
  ASSERT_TRUE(run("sent").ok);
  ASSERT_TRUE(run("sim silent").ok);

  auto offer = VideoOffer::make();
  SDKUtil::getInstance()->playVideo(offer.get(), &VideoOffer::rewarded, Video_Coin);
  const drive::Line sent = run("sent");
  json_t* message = json_array_get(json_object_get(sent.json, "messages"), 0);
  json_t* params = json_object_get(message, "calling_method_params");
  EXPECT_STREQ(json_string_value(json_object_get(params, "type")), "Video");
  EXPECT_STREQ(json_string_value(json_object_get(params, "to_be_called")), "VideoCallBack");

  // The overlay takes every touch for its 5 s, then removes itself and the board has them.
  EXPECT_EQ(hitClass(run("tap 400 640")), "SDKLoadingOverlay");
  const drive::Line scene = run("scene");
  EXPECT_NE(scene.text().find("\"dialogs\":[\"SDKLoadingOverlay\"]"), std::string::npos)
      << scene.text();
  ASSERT_TRUE(run("wait 4.8").ok);
  EXPECT_EQ(hitClass(run("tap 400 640")), "SDKLoadingOverlay");
  ASSERT_TRUE(run("wait 0.2").ok);
  EXPECT_EQ(hitClass(run("tap 400 640")), "GameScene");
  const drive::Line idle = run("idle 60");
  EXPECT_TRUE(json_is_true(json_object_get(idle.json, "idle")));  // no answer is on its way
  EXPECT_EQ(offer->rewards, 0);
  EXPECT_EQ(session.javaSide().pendingAnswers(), 0u);

  // Talking again, the next video is answered and rewarded.
  ASSERT_TRUE(run("sim silent off").ok);
  SDKUtil::getInstance()->playVideo(offer.get(), &VideoOffer::rewarded, Video_Coin);
  ASSERT_TRUE(run("idle").ok);
  EXPECT_EQ(offer->rewards, 1);
}

}  // namespace
