#pragma once
// A small fixture for the screens between levels (loading, map, hub): the headless harness,
// a settings store and a folder of the test's own (in front of the generated art and the
// authored data, so a test may shadow "mapPos.plist" or a level), the game's search paths,
// and a recorder in place of the Java side.
//
//   scenes_test::ScenesFixture f;
//   f.store("maxlevel", 21);
//   LevelScene* map = f.enterHub(21, true);
//   f.harness().advance(1.5);
//
// Each test runs in a process of its own, so the game's statics start clean.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/runtime/director.h"
#include "engine/scene/label.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/progress/time_recorder.h"
#include "game/scenes/flow.h"
#include "game/scenes/inter_face_layer.h"
#include "game/scenes/inter_face_scene.h"
#include "game/scenes/level_scene.h"
#include "tests/bridge/bridge_fakes.h"

namespace scenes_test {

class ScenesFixture {
 public:
  // withAuthoredData: the shipped levels and map positions too; preload: the atlases and
  // armatures the loading scene leaves behind.
  explicit ScenesFixture(bool withAuthoredData = true, bool preload = true) {
    char pattern[] = "/tmp/sprout-scenes-XXXXXX";
    const char* dir = mkdtemp(pattern);
    root_ = dir ? dir : "/tmp";
    engine::SettingsStore::getInstance().open(root_ + "/settings.db");
    std::vector<std::string> roots = {root_, SPROUT_GENERATED_ASSETS};
    if (withAuthoredData) roots.push_back(SPROUT_AUTHORED_ASSETS);
    engine::FileUtils::getInstance().setResourceRoots(roots);
    harness_ = std::make_unique<engine::Harness>();
    AppDelegate::applySearchPaths();
    if (preload) AppDelegate::preloadGameResources();
    java_ = bridge_test::installRecorder();
    flow::clearRequests();
  }

  ~ScenesFixture() {
    harness_.reset();
    engine::SettingsStore::getInstance().close();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  engine::Harness& harness() { return *harness_; }
  const std::string& root() const { return root_; }

  void writeFile(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(root_ + "/" + name).parent_path());
    std::ofstream(root_ + "/" + name, std::ios::binary) << text;
    engine::FileUtils::getInstance().purgeCachedEntries();
  }

  void store(const std::string& key, int value) {
    engine::SettingsStore::getInstance().setIntegerForKey(key, value);
  }
  void storeBool(const std::string& key, bool value) {
    engine::SettingsStore::getInstance().setBoolForKey(key, value);
  }
  // Today's daily reward is taken (as by a claim this launch), so the map does not open the
  // calendar by itself over what a test looks at.
  void takeTodaysReward() {
    store("Reward_day", TimeRecorder::getCurrentDayOfYear() - 1);
    storeBool("GetTodayReward", true);
  }
  int stored(const std::string& key, int fallback = -12345) {
    return engine::SettingsStore::getInstance().getIntegerForKey(key, fallback);
  }

  // A new hub as the level end dialogs ask for it, run at once (and one frame stepped).
  LevelScene* enterHub(int nextLevel = 0, bool popBegin = false) {
    flow::goToHub(nextLevel, popBegin);
    harness_->step();
    return map();
  }
  LevelScene* map() const {
    engine::Scene* hub = InterFaceScene::myScene;
    if (!hub) return nullptr;
    for (const auto& child : hub->getChildren())
      if (auto* m = dynamic_cast<LevelScene*>(child.get())) return m;
    return nullptr;
  }
  InterFaceLayer* bar() const { return InterFaceScene::myInterFaceLayer; }
  engine::Node* startDialog() const {
    return InterFaceScene::myScene ? InterFaceScene::myScene->getChildByTag(flow::tag::kLevelStart)
                                   : nullptr;
  }

  // Messages sent to the Java side since the last call, read back.
  std::vector<bridge_test::SentMessage> takeSent() {
    std::vector<bridge_test::SentMessage> out;
    for (const std::string& json : java_->sent) out.push_back(bridge_test::readSent(json));
    java_->sent.clear();
    return out;
  }
  // The "eventcode"s of the sent messages of one "type" (interstitials, videos, ADmeng) or,
  // for type "user", "category/detail" of the analytics events.
  std::vector<std::string> takeSentOf(const std::string& type) {
    std::vector<std::string> out;
    for (const auto& m : takeSent()) {
      if (type == "user" && m.method == "userActions")
        out.push_back(m.params.at("eventcode") +
                      (m.params.count("info") ? "/" + m.params.at("info") : ""));
      else if (m.params.count("type") && m.params.at("type") == type)
        out.push_back(m.params.at("eventcode"));
    }
    return out;
  }

 private:
  std::string root_;
  std::unique_ptr<engine::Harness> harness_;
  std::shared_ptr<bridge_test::RecordingJavaSide> java_;
};

// Every visible label's text under root (itself included), in tree order.
inline std::vector<std::string> labelTexts(engine::Node* root) {
  std::vector<std::string> out;
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (!n || !n->isVisible()) return;
    if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l->getString());
    for (const auto& c : n->getChildren()) walk(c.get());
  };
  walk(root);
  return out;
}

// Every sprite below `node` (itself included) showing the picture `name`.
inline void findSprites(engine::Node* node, const std::string& name,
                        std::vector<engine::Sprite*>& out) {
  if (!node) return;
  if (auto* s = dynamic_cast<engine::Sprite*>(node))
    if (s->getTextureName() == name) out.push_back(s);
  for (const auto& child : node->getChildren()) findSprites(child.get(), name, out);
}
inline int countSprites(engine::Node* node, const std::string& name) {
  std::vector<engine::Sprite*> found;
  findSprites(node, name, found);
  return static_cast<int>(found.size());
}

// The pictures of the sprites below `node` (itself included) in the order they are drawn:
// children of negative z-order before their parent, the others after it.
inline void drawOrder(engine::Node* node, std::vector<std::string>& out) {
  if (!node || !node->isVisible()) return;
  const auto& children = node->getChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
    drawOrder(children[i].get(), out);
  if (auto* s = dynamic_cast<engine::Sprite*>(node)) out.push_back(s->getTextureName());
  for (; i < children.size(); ++i) drawOrder(children[i].get(), out);
}
// Whether the picture `below` is drawn before (under) the picture `above` within `node`.
inline bool drawnUnder(engine::Node* node, const std::string& below, const std::string& above) {
  std::vector<std::string> order;
  drawOrder(node, order);
  const auto b = std::find(order.begin(), order.end(), below);
  const auto a = std::find(order.begin(), order.end(), above);
  return b != order.end() && a != order.end() && b < a;
}

// The centre of a node in design units (where a finger taps it).
inline engine::Vec2 centreOf(const engine::Node* node) {
  const engine::Size size = node->getContentSize();
  return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

}  // namespace scenes_test
