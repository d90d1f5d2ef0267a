// The tip demonstration board on its own: what it shows, the thief's scene on the miniature
// board, the cycle that puts the board back every three seconds, and its play button.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/file_utils.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/board/pepper_box.h"
#include "game/tutorial/show_tip_map_layer.h"
#include "tests/board/board_fixture.h"

namespace {

class TipBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::FileUtils::getInstance().setResourceRoots(
        {SPROUT_GENERATED_ASSETS, SPROUT_AUTHORED_ASSETS});
    AppDelegate::applySearchPaths();
    AppDelegate::preloadGameResources();
    ShowTipMapLayer::kernelGame_delegate = nullptr;
  }

  ShowTipMapLayer* show(int code) {
    engine::Scene* scene = engine::Scene::create();
    tip_ = ShowTipMapLayer::create(code);
    if (!tip_) return nullptr;
    scene->addChild(tip_);
    h_.runScene(scene);  // the first frame: the scene has started
    return tip_;
  }

  // Every node under the panel as a line: kind, picture, tag, z, place, look.
  static std::string tree(engine::Node* node, int depth = 0) {
    std::string out;
    for (const engine::Ptr<engine::Node>& child : node->getChildren()) {
      char line[256];
      const auto* s = dynamic_cast<const engine::Sprite*>(child.get());
      std::snprintf(line, sizeof line, "%*s%s %s tag %d z %d at %.1f,%.1f %s op %d scale %.2f\n",
                    depth * 2, "", s ? "sprite" : "node", s ? s->getTextureName().c_str() : "",
                    child->getTag(), child->getLocalZOrder(), child->getPositionX(),
                    child->getPositionY(), child->isVisible() ? "shown" : "hidden",
                    child->getOpacity(), child->getScale());
      out += line + tree(child.get(), depth + 1);
    }
    return out;
  }

  // The miniature board's vegetables (codes, -1 for none) and obstacles, row by row.
  std::string slots() const {
    std::string out;
    for (int r = 0; r < ShowTipMapLayer::kGrid; ++r)
      for (int c = 0; c < ShowTipMapLayer::kGrid; ++c) {
        PepperBox* p = tip_->tipPepper(r, c);
        if (p) {
          EXPECT_EQ(p->getParent(), tip_->m_tipBackground) << r << "," << c;
        }
        out += std::to_string(p ? p->m_code : -1) + (tip_->tipObstacle(r, c) ? "o " : " ");
      }
    return out;
  }

  engine::Harness h_;
  ShowTipMapLayer* tip_ = nullptr;
};

TEST_F(TipBoardTest, TheThiefTakesRowOnesGradeTwoVegetablesAndLeavesItsGradeOne) {
  ASSERT_NE(show(180), nullptr);
  // The shipped board: row 1 holds grade 2 or more on columns 0, 1, 2, 4 and a grade-1 tomato
  // on column 3.
  ASSERT_NE(tip_->tipPepper(1, 3), nullptr);
  EXPECT_EQ(tip_->tipPepper(1, 3)->m_grade, 1);
  for (int c : {0, 1, 2, 4}) ASSERT_GE(tip_->tipPepper(1, c)->m_grade, 2) << c;
  const PepperBox* stays = tip_->tipPepper(1, 3);
  h_.advance(1.0);  // every theft is over (the last at 0.92 s), nothing has fallen yet
  for (int c : {0, 1, 2, 4}) EXPECT_EQ(tip_->tipPepper(1, c), nullptr) << c;
  EXPECT_EQ(tip_->tipPepper(1, 3), stays);
  h_.advance(0.9);  // the refill (1.7 s .. 1.8 s): row 2 has fallen, new ones in row 2
  for (int c : {0, 1, 2, 3, 4}) {
    ASSERT_NE(tip_->tipPepper(1, c), nullptr) << c;
    ASSERT_NE(tip_->tipPepper(2, c), nullptr) << c;
    EXPECT_EQ(tip_->tipPepper(2, c)->getPosition(), tip_->getPoint(2, c)) << c;
  }
  EXPECT_EQ(tip_->tipPepper(2, 0)->m_code, 31);
  EXPECT_EQ(tip_->tipPepper(2, 4)->m_code, 21);
  EXPECT_NE(tip_->m_tipBackground->getChildByTag(60), nullptr);  // the markers moved up
  EXPECT_TRUE(tip_->m_tipBackground->getChildByTag(60)->isVisible());
}

TEST_F(TipBoardTest, EveryThreeSecondsTheBoardIsAsItWasAtTheStart) {
  ASSERT_NE(show(180), nullptr);
  const std::string start = tree(tip_), startSlots = slots();
  EXPECT_NE(start.find("tuzi/paw1.png tag 71"), std::string::npos) << start;
  for (int cycle = 1; cycle <= 2; ++cycle) {
    h_.step(static_cast<int>(ShowTipMapLayer::kCycleSeconds * 60));
    EXPECT_EQ(tree(tip_), start) << "cycle " << cycle;
    EXPECT_EQ(slots(), startSlots) << "cycle " << cycle;
    EXPECT_EQ(tip_->m_nextTag, ShowTipMapLayer::kFirstLoaderTag + 16);  // the map and 15 pieces
  }
}

TEST_F(TipBoardTest, ACodeWithoutAMapShowsThePanelAndItsButtonOnly) {
  ASSERT_NE(show(181), nullptr);
  EXPECT_EQ(tip_->m_tipMap, nullptr);
  const std::string start = tree(tip_);
  for (const char* picture :
       {"Gamtip_bg.png", "btn/help_mao.png", "Game_txtMode181.png", "btn/play_01.png"})
    EXPECT_NE(start.find(picture), std::string::npos) << picture;
  EXPECT_EQ(start.find("pepper"), std::string::npos);
  h_.advance(4.0);  // a wait and a reset: nothing to take away, nothing to load
  EXPECT_EQ(tree(tip_), start);
}

TEST_F(TipBoardTest, WithoutABoardControllerThePlayButtonDoesNothing) {
  ASSERT_NE(show(180), nullptr);
  ASSERT_EQ(ShowTipMapLayer::kernelGame_delegate, nullptr);
  engine::MenuItem* play = nullptr;
  for (const engine::Ptr<engine::Node>& child : tip_->m_tipBackground->getChildren())
    if (auto* menu = dynamic_cast<engine::Menu*>(child.get()))
      play = dynamic_cast<engine::MenuItem*>(menu->getChildren().front().get());
  ASSERT_NE(play, nullptr);
  h_.tap(play->getParent()->convertToWorldSpace(play->getPosition()));
  h_.step(2);
  EXPECT_NE(tip_->getParent(), nullptr);  // still shown, nothing called
}

TEST_F(TipBoardTest, AMissingVegetableOfTheSceneIsSkipped) {
  // A board of the designer's that lacks (2, 1): its fall is skipped (with a log line), the
  // rest of the scene plays, and the cycle goes on.
  char pattern[] = "/tmp/sprout-tipmap-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::filesystem::create_directories(dir + "/maps");
  std::vector<board_test::MapObject> objects;
  const int codes[3][5] = {{11, 21, 31, 51, 41}, {42, 13, 23, 1, 52}, {21, -1, 1, 41, 11}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c)
      if (codes[r][c] > 0) objects.push_back(board_test::cellObject(3, r, c, codes[r][c]));
  std::ofstream(dir + "/maps/GameMapTip180.tmx") << board_test::tmxText(3, 5, objects);
  engine::FileUtils::getInstance().addResourceRootFront(dir);
  ASSERT_NE(show(180), nullptr);
  const std::string start = slots();
  h_.advance(2.0);
  EXPECT_EQ(tip_->tipPepper(1, 1), nullptr);  // taken, and nothing fell into it
  EXPECT_NE(tip_->tipPepper(2, 1), nullptr);  // the new one dropped in above
  h_.advance(1.5);
  EXPECT_EQ(slots(), start);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
