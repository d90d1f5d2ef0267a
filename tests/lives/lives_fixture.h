#pragma once
// The hub with the lives dialog or the backpack open, for the tests of both.
//
//   lives_test::LivesHub hub({{"life", 2}, {"User_goldNumber", 200}});
//   InterFaceLife* dialog = hub.openLives();       // through the hub's lives panel
//   hub.tapPicture("btn/jinbi10.png");
//   EXPECT_EQ(hub.stored("life"), 8);
//
// The store starts as a second launch of the game ("isFirstPlayGame" false, "maxlife" 8, the
// hub rather than level 1) unless the test says otherwise; the values given are written before
// the game's systems read it. Taps go through the real touch listeners at a node's centre.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/recording_audio.h"
#include "engine/io/settings_store.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/platform/ndk_helper.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/life_system.h"
#include "game/scenes/flow.h"
#include "game/shop/interface_life.h"
#include "game/shop/package_layer.h"
#include "tests/scenes/scenes_fixture.h"

namespace lives_test {

using Values = std::vector<std::pair<std::string, int>>;

// A second launch with full lives of 8, 100 gold and no life items.
inline Values secondLaunch() {
  return {{"isOneComeOn1Level", 0}, {"isFirstPlayGame", 0}, {"maxlife", 8}, {"life", 8}};
}

class LivesHub {
 public:
  // `values` are written over secondLaunch() (a key of both: the test's value).
  explicit LivesHub(const Values& values = {}, bool firstLaunch = false) {
    Values all = firstLaunch ? Values{{"isOneComeOn1Level", 0}} : secondLaunch();
    all.insert(all.end(), values.begin(), values.end());
    for (const auto& [key, value] : all) {
      if (key == "isOneComeOn1Level" || key == "isFirstPlayGame" || key == "istimeone")
        f_.storeBool(key, value != 0);
      else
        f_.store(key, value);
    }
    f_.enterHub();
    f_.takeSent();
    flow::clearRequests();
  }

  scenes_test::ScenesFixture& fixture() { return f_; }
  engine::Harness& harness() { return f_.harness(); }
  InterFaceLayer* bar() { return f_.bar(); }
  int stored(const std::string& key, int fallback = -12345) { return f_.stored(key, fallback); }
  bool storedBool(const std::string& key, bool fallback) {
    return engine::SettingsStore::getInstance().getBoolForKey(key, fallback);
  }
  GoldPropSystem* stock() { return GoldPropSystem::getInstance(); }
  LifeSystem* lives() { return LifeSystem::getInstance(); }

  // The lives dialog opened by the hub's lives panel (null when it did not open).
  InterFaceLife* openLives() {
    harness().tap(engine::Vec2(150, harness().director().getWinSize().height - 50));
    return dynamic_cast<InterFaceLife*>(bar()->getChildByTag(flow::tag::kLives));
  }
  // The backpack opened by the hub's backpack button.
  PackageLayer* openBackpack() {
    tapPicture("myBackPack.png");
    return dynamic_cast<PackageLayer*>(bar()->getChildByTag(flow::tag::kBackpack));
  }

  // The topmost visible sprite under root showing the picture (buttons show theirs through a
  // sprite child); null when none.
  static engine::Node* picture(engine::Node* root, const std::string& name) {
    engine::Node* found = nullptr;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
      if (!n || !n->isVisible()) return;
      if (n->getShownPicture() == name) found = n;
      for (const auto& c : n->getChildren()) walk(c.get());
    };
    walk(root);
    return found;
  }
  engine::Node* picture(const std::string& name) { return picture(harness().scene(), name); }
  void tap(const engine::Node* n) {
    ASSERT_NE(n, nullptr);
    harness().tap(scenes_test::centreOf(n));
  }
  void tapPicture(const std::string& name) {
    engine::Node* n = picture(name);
    ASSERT_NE(n, nullptr) << name << " is not on the screen";
    tap(n);
  }

  // The analytics events sent since the last call, "category/detail".
  std::vector<std::string> events() { return f_.takeSentOf("user"); }
  // The last request made through the screen seam, "Screen detail on parent z tag".
  static std::string lastRequest() {
    if (flow::requests().empty()) return "<none>";
    const flow::Request& r = flow::requests().back();
    return r.screen + " " + r.detail + " on " + r.parent + " z " + std::to_string(r.z) + " tag " +
           std::to_string(r.tag);
  }
  int clicks() { return harness().audio().count(engine::AudioEvent::PlayEffect, "Btn_click.mp3"); }

 private:
  scenes_test::ScenesFixture f_;
};

}  // namespace lives_test
