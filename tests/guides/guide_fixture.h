#pragma once
// A fixture for the newcomer guides: a shipped level started in a live game scene in the
// headless harness, from a settings store of its own, played with taps and drags as a finger
// would, and read back as a player sees it (the guide's step, the texts on screen, the keys).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "game/board/pepper_box.h"
#include "game/progress/settings_keys.h"
#include "tools/bot/touch_play.h"

namespace guide_test {

// Every shown node under `node` (hidden branches skipped), parents first.
inline void forEachShown(engine::Node* node, const std::function<void(engine::Node*)>& f) {
  if (!node || !node->isVisible()) return;
  f(node);
  for (const engine::Ptr<engine::Node>& child : node->getChildren()) forEachShown(child.get(), f);
}

class GuideGame {
 public:
  GuideGame() {
    char pattern[] = "/tmp/sprout-guide-XXXXXX";
    const char* dir = mkdtemp(pattern);
    root_ = dir ? dir : "/tmp";
    engine::SettingsStore::getInstance().open(root_ + "/settings.db");
    // The shipped levels and the generated art, whatever an earlier test pointed the files at.
    engine::FileUtils::getInstance().setResourceRoots(
        {SPROUT_GENERATED_ASSETS, SPROUT_AUTHORED_ASSETS});
    CheckPointScene::releaseLevels();
    harness_ = std::make_unique<engine::Harness>();
    AppDelegate::applySearchPaths();
    AppDelegate::preloadGameResources();
    AppDelegate::loadAudioSwitches();
  }
  ~GuideGame() {
    harness_.reset();
    engine::SettingsStore::getInstance().close();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  engine::Harness& h() { return *harness_; }
  KernelGame* k() const { return KernelGame::MyKernelGame; }

  // Starts the level (the newest reached, as for a player who has just got there) and lets
  // the target overlay go: the guide has made its first move when this returns.
  bool start(int level, long seed = 5) {
    if (settings::read(settings::kMaxLevel) < level) settings::write(settings::kMaxLevel, level);
    harness_->clock().setNow(static_cast<std::time_t>(seed));
    KernelGame::curr_Level = level;
    engine::Scene* scene = GameScene::createScene();
    if (!scene) return false;
    harness_->runScene(scene);
    if (!k()) return false;
    harness_->advance(KernelGame::delayTime + 0.05);
    rest();
    return true;
  }

  // Lets virtual time run until the board is at rest (or a guide waits for a tap).
  bool rest(double limit = 120) { return harness_->advanceUntil(touch_play::atRest, limit); }

  // Every text the guide shows (its panels, the item-tip panel, the thief's introduction).
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    if (!k()) return out;
    for (int tag : {KernelGame::kGuidePanelTag, KernelGame::kGuideMaskTag,
                    KernelGame::kTipDarkLayerTag, KernelGame::kLevel9BannerTag}) {
      for (const engine::Ptr<engine::Node>& child : k()->getChildren()) {
        if (child->getTag() != tag) continue;
        forEachShown(child.get(), [&out](engine::Node* n) {
          if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l->getString());
        });
      }
    }
    return out;
  }
  // The one text shown, "" for none (and a failure for more than one).
  std::string text() const {
    const std::vector<std::string> t = texts();
    EXPECT_LE(t.size(), 1u);
    return t.empty() ? "" : t.front();
  }

  // Whether a picture of that name shows anywhere in the running scene.
  bool shows(const std::string& picture) {
    bool found = false;
    forEachShown(harness_->scene(), [&](engine::Node* n) {
      if (auto* s = dynamic_cast<engine::Sprite*>(n))
        found = found || s->getTextureName() == picture;
    });
    return found;
  }

  // Taps what the guide waits for (one tap); false when it waits for nothing.
  bool tapGuide() {
    engine::Vec2 where;
    if (!touch_play::guideTap(where)) return false;
    harness_->tap(where);
    rest();
    return true;
  }

  // Drags (row, col) towards the direction and waits for rest; true when the swap went ahead.
  bool swap(int row, int col, char direction) {
    const int before = k() ? k()->m_swapsAccepted : 0;
    touch_play::dragCell(*harness_, row, col, direction);
    rest();
    return k() && k()->m_swapsAccepted > before;
  }

  int guide() const { return k() ? k()->m_guideLevel : -1; }
  bool node(int tag) const { return k() && k()->getChildByTag(tag); }
  static bool key(int level) { return settings::read(settings::showTip(level)); }

  // Codes of the whole board, row by row (-1 for an empty cell).
  static std::vector<int> board() {
    std::vector<int> out;
    for (int r = 0; r < KernelGame::Row_InMap; ++r)
      for (int c = 0; c < KernelGame::Col_InMap; ++c) {
        PepperBox* p = KernelGame::getPepperItem(r, c);
        out.push_back(p ? p->m_code : -1);
      }
    return out;
  }

 private:
  std::string root_;
  std::unique_ptr<engine::Harness> harness_;
};

}  // namespace guide_test
