#pragma once
// A level in play on a small board for the level end tests, with the Java side recorded.
//
//   EndGame g;                                  // a 3 x 3 collect level, 20 moves
//   ASSERT_TRUE(g.ok());
//   engine::Node* won = flow::openLevelWon(g.board(), 7, 2, 5000, flow::place::kLevelWon);
//   g.harness().advance(1.3);
//   g.tap(g.picture("btn/contitnue.png"));
//   EXPECT_EQ(g.hubRequest(), "next level 8, pop");
//
// Pictures are found in the live scene by the file they show; taps land on their centre,
// through the real touch listeners.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/director.h"
#include "engine/scene/armature.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/app/game_scene.h"
#include "game/board/kernel_game.h"
#include "game/platform/ndk_helper.h"
#include "game/platform/sdk_util.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "tests/board_score/score_fixture.h"
#include "tests/bridge/bridge_fakes.h"

namespace end_test {

// A 3 x 3 board without lines that has moves: swapping the top right 11 down makes a line
// of three 01 in the top row.
inline const std::vector<std::string> kBoard = {"01 01 11", "21 31 01", "41 51 21"};

inline board_test::LevelEntry collectEntry(const std::string& condition,
                                           const std::string& moves = "20") {
  board_test::LevelEntry e;
  e.conditionnumber = std::to_string(std::count(condition.begin(), condition.end(), ',') + 1);
  e.condition = condition;
  e.move = moves;
  return e;
}

inline board_test::LevelEntry shapeEntry(const std::string& shapes, const std::string& moves) {
  board_test::LevelEntry e;
  e.type = "2";
  e.conditionnumber = std::to_string(std::count(shapes.begin(), shapes.end(), ':') + 1);
  e.condition = shapes;
  e.move = moves;
  return e;
}

// The visible node showing a picture (file or atlas frame) whose branch is shown, topmost
// last; null when none.
inline engine::Node* findPicture(engine::Node* root, const std::string& picture) {
  engine::Node* found = nullptr;
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (!n || !n->isVisible()) return;
    if (auto* s = dynamic_cast<engine::Sprite*>(n))
      if (s->getTextureName() == picture) found = s;
    for (const auto& c : n->getChildren()) walk(c.get());
  };
  walk(root);
  return found;
}

// The visible armature of that name under root; null when none.
inline engine::Armature* findArmature(engine::Node* root, const std::string& name) {
  engine::Armature* found = nullptr;
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (!n || !n->isVisible()) return;
    if (auto* a = dynamic_cast<engine::Armature*>(n))
      if (a->getArmatureName() == name) found = a;
    for (const auto& c : n->getChildren()) walk(c.get());
  };
  walk(root);
  return found;
}

// The first node named `name` under root (dialogs are named after their class).
inline engine::Node* findNamed(engine::Node* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->getName() == name) return root;
  for (const auto& c : root->getChildren())
    if (engine::Node* n = findNamed(c.get(), name)) return n;
  return nullptr;
}

// The centre of a node in world space.
inline engine::Vec2 worldCentre(const engine::Node* n) {
  const engine::Size s = n->getContentSize();
  return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

struct UserEvent {
  std::string category;
  std::string detail;
  bool operator==(const UserEvent& o) const { return category == o.category && detail == o.detail; }
};

class EndGame {
 public:
  explicit EndGame(const std::vector<std::string>& rows = kBoard,
                   board_test::LevelEntry entry = collectEntry("0:10"), int level = 1)
      : level_(level) {
    // A fresh start for cases of a table played one after another in one process.
    flow::clearRequests();
    SDKUtil* sdk = SDKUtil::getInstance();
    sdk->winDialogCount = sdk->failDialogCount = 0;
    sdk->successAdPending = sdk->outOfMovesVideoUsed = false;
    java_ = bridge_test::installRecorder();
    fixture_.writeLevel(score_test::layoutMap(rows), entry, level);
    scene_ = fixture_.start(level);
    // The board's start-up overlays go; touches come back.
    harness().advance(KernelGame::delayTime + 0.1);
  }
  ~EndGame() { NDKHelper::setJavaSide(nullptr); }

  bool ok() const { return scene_ && board(); }
  KernelGame* board() const { return KernelGame::MyKernelGame; }
  GameScene* scene() const { return GameScene::mySelf; }
  engine::Harness& harness() { return fixture_.harness(); }
  board_test::BoardFixture& fixture() { return fixture_; }
  engine::Node* root() { return harness().scene(); }
  int effects(const std::string& file) {
    return fixture_.audio().count(engine::AudioEvent::PlayEffect, file);
  }

  engine::Node* picture(const std::string& name) { return findPicture(root(), name); }
  engine::Node* dialog(const std::string& name) { return findNamed(root(), name); }
  void tap(const engine::Node* n) {
    ASSERT_NE(n, nullptr);
    harness().tap(worldCentre(n));
  }
  void tapPicture(const std::string& name) {
    engine::Node* n = picture(name);
    ASSERT_NE(n, nullptr) << name << " is not on the screen";
    tap(n);
  }

  // The detail of the last hub request ("" when none).
  static std::string hubRequest() {
    std::string detail = "<none>";
    for (const flow::Request& r : flow::requests())
      if (r.screen == "InterFaceScene") detail = r.detail;
    return detail;
  }
  static int requested(const std::string& screen) {
    int n = 0;
    for (const flow::Request& r : flow::requests()) n += r.screen == screen && r.opened;
    return n;
  }

  // What went to the Java side.
  std::vector<bridge_test::SentMessage> sent() const {
    std::vector<bridge_test::SentMessage> out;
    for (const std::string& s : java_->sent) out.push_back(bridge_test::readSent(s));
    return out;
  }
  // "sendAdActions" requests of a type ("Interstitial", "Video", "Reward", "ADmeng"), by
  // their eventcode.
  std::vector<std::string> adRequests(const std::string& type) const {
    std::vector<std::string> out;
    for (const auto& m : sent())
      if (m.method == "sendAdActions" && m.params.count("type") && m.params.at("type") == type)
        out.push_back(m.params.at("eventcode"));
    return out;
  }
  std::vector<UserEvent> userEvents() const {
    std::vector<UserEvent> out;
    for (const auto& m : sent()) {
      if (m.method != "userActions") continue;
      const auto info = m.params.find("info");
      out.push_back({m.params.at("eventcode"), info == m.params.end() ? "" : info->second});
    }
    return out;
  }
  bool sentEvent(const std::string& category, const std::string& detail) const {
    for (const UserEvent& e : userEvents())
      if (e.category == category && e.detail == detail) return true;
    return false;
  }
  void clearSent() { java_->sent.clear(); }

  // The Java side's answers.
  static void answerReward(int code) {
    CPPNativeCallHandler(bridge_test::answer(
        "hasReward", "\"resultCode\":" + std::to_string(code) + ",\"sku\":\"\""));
  }
  static void answerUnreadableReward() {
    CPPNativeCallHandler(
        R"({"to_group":"Ads_Group","calling_method_name":"hasReward","calling_method_params":7})");
  }
  static void answerVideo(int code) {
    CPPNativeCallHandler(bridge_test::answer(
        "VideoCallBack", "\"resultCode\":" + std::to_string(code) + ",\"sku\":\"\""));
  }

  int level() const { return level_; }

 private:
  board_test::BoardFixture fixture_;
  std::shared_ptr<bridge_test::RecordingJavaSide> java_;
  GameScene* scene_ = nullptr;
  int level_;
};

}  // namespace end_test
