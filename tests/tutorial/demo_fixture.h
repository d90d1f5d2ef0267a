#pragma once
// A host for the item demonstrations: the headless harness running a scene with one plain
// layer to add demonstrations to, the shipped miniature boards and the generated art, and a
// settings store of its own. Boards of a test's own go into a folder searched first:
//
//   demo_test::DemoHost host;
//   host.writeBoard(4, {"11 21 31 41", ...});   // PropMapTip4.tmx, top row first
//   ShopPropGifLayer* demo = host.show(4);
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/recording_audio.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/runtime/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/tutorial/shop_prop_gif_layer.h"
#include "tests/board/board_fixture.h"

namespace demo_test {

class DemoHost {
 public:
  DemoHost() {
    char pattern[] = "/tmp/sprout-demo-XXXXXX";
    const char* dir = mkdtemp(pattern);
    root_ = dir ? dir : "/tmp";
    std::filesystem::create_directories(root_ + "/maps");
    engine::SettingsStore::getInstance().open(root_ + "/settings.db");
    engine::FileUtils::getInstance().setResourceRoots(
        {root_, SPROUT_AUTHORED_ASSETS, SPROUT_GENERATED_ASSETS});
    harness_ = std::make_unique<engine::Harness>();
    AppDelegate::applySearchPaths();
    AppDelegate::preloadGameResources();
    AppDelegate::loadAudioSwitches();
    engine::Scene* scene = engine::Scene::create();
    layer_ = engine::Layer::create();
    scene->addChild(layer_);
    harness_->runScene(scene);
    previousSink_ = engine::setLogSink(
        [this](engine::LogLevel, const std::string& tag, const std::string& message) {
          logs.push_back(tag + ": " + message);
        });
  }

  ~DemoHost() {
    engine::setLogSink(previousSink_);
    harness_.reset();
    engine::SettingsStore::getInstance().close();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  engine::Harness& h() { return *harness_; }
  engine::Layer* layer() const { return layer_; }
  const std::string& root() const { return root_; }

  // A miniature board of the test's own as "PropMapTip<number>.tmx", drawn top row first with
  // the board fixture's tokens ("11", "/68", "11/86", "."); `extra` objects are appended.
  void writeBoard(int number, const std::vector<std::string>& rows,
                  const std::vector<board_test::MapObject>& extra = {}) {
    const int nRows = static_cast<int>(rows.size());
    std::vector<board_test::MapObject> objects;
    int nCols = 0;
    for (int i = 0; i < nRows; ++i) {
      std::istringstream in(rows[i]);
      std::string t;
      int col = 0;
      for (; in >> t; ++col) {
        const board_test::Token k = board_test::parseToken(t);
        const int row = nRows - 1 - i;
        if (k.piece >= 0) objects.push_back(board_test::cellObject(nRows, row, col, k.piece));
        if (k.hasObstacle) objects.push_back(board_test::cellObject(nRows, row, col, k.obstacle));
      }
      nCols = std::max(nCols, col);
    }
    objects.insert(objects.end(), extra.begin(), extra.end());
    writeFile("maps/" + ShopPropGifLayer::boardFile(number),
              board_test::tmxText(nRows, nCols, objects));
  }

  void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << text;
  }

  // A new demonstration at the screen's centre on the host layer; null when none is made.
  ShopPropGifLayer* show(int number, int z = 0) {
    ShopPropGifLayer* demo = ShopPropGifLayer::create(number);
    if (!demo) return nullptr;
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    demo->setPosition(vs.width / 2, vs.height / 2);
    layer_->addChild(demo, z);
    shownAt_ = harness_->time();
    return demo;
  }

  // Advances to `seconds` of script time of the demonstration shown last (its script starts
  // when its pop-in ends).
  void toScriptTime(double seconds) {
    harness_->advance(shownAt_ + ShopPropGifLayer::kPopInTime + seconds - harness_->time());
  }

  bool logged(const std::string& part) const {
    for (const std::string& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> logs;

 private:
  std::string root_;
  std::unique_ptr<engine::Harness> harness_;
  engine::Layer* layer_ = nullptr;
  engine::LogSink previousSink_;
  double shownAt_ = 0;
};

// The piece codes of a demonstration's board, top row first ("." for none).
inline std::vector<std::string> codes(const ShopPropGifLayer* demo) {
  std::vector<std::string> out;
  for (int r = ShopPropGifLayer::kSide - 1; r >= 0; --r) {
    std::string line;
    for (int c = 0; c < ShopPropGifLayer::kSide; ++c) {
      if (c) line += ' ';
      PepperBox* p = demo->pepperAt(r, c);
      line += p ? std::to_string(p->m_code) : ".";
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace demo_test
