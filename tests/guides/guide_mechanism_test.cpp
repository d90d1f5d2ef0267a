// The guide's mechanism on boards of the test's own: where the hands and the arrow of a step
// stand, what taking a step away leaves, and the guide's answers to what can go wrong (an item
// the player has none of, a missing or short small board, a step whose move no longer plays,
// leaving the level or pressing Back while a guide is on screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "game/board/kernel_game.h"
#include "game/progress/gold_prop_system.h"
#include "game/scenes/flow.h"
#include "game/tutorial/show_tip_map_layer.h"
#include "tests/board/board_fixture.h"
#include "tests/guides/guide_fixture.h"

namespace {

using board_test::BoardFixture;
using board_test::cellObject;
using board_test::MapObject;
using guide_test::GuideGame;

constexpr int kRows = 9;
constexpr int kCols = 9;

// A 9 x 9 board with no lines (three kinds in a pattern), cabbages on the given cells and the
// given extra objects (markers).
std::string boardWith(const std::vector<MapObject>& markers,
                      const std::vector<BoardCell>& cabbages = {}) {
  std::vector<MapObject> objects;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      bool cabbage = false;
      for (const BoardCell& b : cabbages) cabbage = cabbage || (b.row == r && b.col == c);
      objects.push_back(cellObject(kRows, r, c, cabbage ? 31 : 10 * ((r + 2 * c) % 3) + 1));
    }
  objects.insert(objects.end(), markers.begin(), markers.end());
  return board_test::tmxText(kRows, kCols, objects);
}

// The cabbages that make the swap of the pair a line: for a column pair the upper cabbage
// comes down beside two on the lower row; for a row pair the right one goes left under two.
std::vector<BoardCell> lineFor(int r1, int c1, int r2, int c2) {
  if (c1 == c2) {
    const int low = std::min(r1, r2);
    return {{low + 1, c1}, {low, c1 - 1}, {low, c1 - 2}};
  }
  const int left = std::min(c1, c2);
  return {{r1, left + 1}, {r1 + 1, left}, {r1 + 2, left}};
}

bool near(const engine::Vec2& a, const engine::Vec2& b) {
  return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
}

TEST(GuideStep, HandsAtTheMovesOuterCornersAndTheArrowByItsPlacementRule) {
  struct Case {
    const char* what;
    int r1, c1, r2, c2;
    bool five;       // the step has a five-line picture (17k markers)
    float dx, dy;    // where the arrow stands from the middle of the two cells
    float rotation;  // and how it is turned
  };
  const Case cases[] = {
      {"a column pair low on the screen", 1, 4, 2, 4, false, 0, 200, 180},
      {"a column pair high on the screen", 6, 4, 7, 4, false, 0, -200, 0},
      {"a high column pair of a five step", 6, 4, 7, 4, true, 0, 200, 180},
      {"a row pair left of the middle", 3, 1, 3, 2, false, 200, 0, -90},
      {"a row pair right of the middle", 3, 6, 3, 7, false, -200, 0, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardFixture f;
    std::vector<MapObject> markers = {cellObject(kRows, c.r1, c.c1, 101),
                                      cellObject(kRows, c.r2, c.c2, 101)};
    if (c.five) {
      markers.push_back(cellObject(kRows, 0, 0, 171));
      markers.push_back(cellObject(kRows, 0, 4, 171));
    }
    ASSERT_TRUE(
        f.load(boardWith(markers, lineFor(c.r1, c.c1, c.r2, c.c2)), board_test::endlessEntry(), 2));
    KernelGame* k = KernelGame::MyKernelGame;
    ASSERT_EQ(k->m_guideLevel, 101);
    k->initNewComerGuideWithLevel();

    const engine::Vec2 a = KernelGame::getPoint(c.r1, c.c1), b = KernelGame::getPoint(c.r2, c.c2);
    const engine::Vec2 p = (a + b) / 2.f;
    engine::Node* arrow = k->getChildByTag(KernelGame::kGuideArrowTag);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(near(arrow->getPosition(), p + engine::Vec2(c.dx, c.dy)));
    EXPECT_EQ(arrow->getRotation(), c.rotation);
    EXPECT_EQ(arrow->getLocalZOrder(), 100);
    // It bobs 30 units further out and back.
    f.harness().advance(0.4);
    const engine::Vec2 out = arrow->getPosition() - (p + engine::Vec2(c.dx, c.dy));
    EXPECT_NEAR(out.length(), 30.f, 0.5f);
    EXPECT_GT(out.dot(engine::Vec2(c.dx, c.dy)), 0.f);

    // One hand at each outer corner of the pair, 30 out from its cell (the hands bob too,
    // so they are read on the step's own frame: they started at their corners).
    const bool column = c.c1 == c.c2;
    const engine::Vec2 lowOrLeft = column ? (c.r1 < c.r2 ? a : b) : (c.c1 < c.c2 ? a : b);
    const engine::Vec2 other = near(lowOrLeft, a) ? b : a;
    const engine::Vec2 expected[4] = {
        column ? other + engine::Vec2(-30, 30) : lowOrLeft + engine::Vec2(-30, 30),  // left top
        column ? other + engine::Vec2(30, 30) : other + engine::Vec2(30, 30),        // right top
        column ? lowOrLeft + engine::Vec2(-30, -30) : lowOrLeft + engine::Vec2(-30, -30),
        column ? lowOrLeft + engine::Vec2(30, -30) : other + engine::Vec2(30, -30)};  // right down
    for (int h = 0; h < 4; ++h) {
      engine::Node* hand = k->getChildByTag(KernelGame::kGuideHandTag + h);
      ASSERT_NE(hand, nullptr) << "hand " << h;
      const engine::Vec2 d = hand->getPosition() - expected[h];
      // 0.4 s in, each hand has bobbed 10 units outwards along its diagonal.
      EXPECT_NEAR(d.length(), 10.f * std::sqrt(2.f), 0.5f) << "hand " << h;
      EXPECT_EQ(hand->getLocalZOrder(), 100);
    }
    // The move's vegetables above the lifted cells, the rest under the mask.
    EXPECT_EQ(KernelGame::getPepperItem(c.r1, c.c1)->getLocalZOrder(), 111);
    EXPECT_EQ(KernelGame::getPepperItem(0, 8)->getLocalZOrder(), 3);
  }
}

TEST(GuideStep, TakingTheLastStepAwayEndsTheGuideAndPutsEveryPieceBack) {
  BoardFixture f;
  ASSERT_TRUE(f.load(boardWith({cellObject(kRows, 2, 4, 101), cellObject(kRows, 1, 4, 101),
                                cellObject(kRows, 1, 2, 151), cellObject(kRows, 1, 3, 121),
                                cellObject(kRows, 1, 5, 121)},
                               lineFor(2, 4, 1, 4)),
                     board_test::endlessEntry(), 2));
  KernelGame* k = KernelGame::MyKernelGame;
  k->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 150)), 100,
              KernelGame::kGuideMaskTag);
  k->initNewComerGuideWithLevel();
  EXPECT_EQ(KernelGame::getPepperItem(1, 2)->getLocalZOrder(), 101);
  EXPECT_TRUE(k->getChildByTag(KernelGame::kGuidePictureTag));
  k->RemoveNewComerGuide();
  EXPECT_EQ(k->m_guideLevel, 0);
  for (int tag :
       {KernelGame::kGuideMaskTag, KernelGame::kGuidePictureTag, KernelGame::kGuideArrowTag,
        KernelGame::kGuideHandTag, KernelGame::kGuideHandTag + 3})
    EXPECT_FALSE(k->getChildByTag(tag)) << tag;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) EXPECT_EQ(KernelGame::getPepperItem(r, c)->getLocalZOrder(), 3);

  // With no guide left, taking it away again changes nothing: the step never goes below 0.
  k->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 150)), 100,
              KernelGame::kGuideMaskTag);
  k->addChild(engine::Sprite::create(), 100, KernelGame::kGuidePictureTag);
  k->RemoveNewComerGuide();
  EXPECT_EQ(k->m_guideLevel, 0);
}

TEST(GuideStep, AStepWhoseSwapNoLongerMakesALineEndsTheGuide) {
  // The marked swap of (2, 4) and (1, 4) makes nothing on this board (its one possible move
  // is in the top right corner): the player could never make the step's move, so the step is
  // not shown and the board stays free.
  BoardFixture f;
  ASSERT_TRUE(f.load(
      boardWith({cellObject(kRows, 2, 4, 101), cellObject(kRows, 1, 4, 101)}, lineFor(8, 8, 7, 8)),
      board_test::endlessEntry(), 2));
  KernelGame* k = KernelGame::MyKernelGame;
  k->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 150)), 100,
              KernelGame::kGuideMaskTag);
  KernelGame::ControlTouch = false;
  k->initNewComerGuideWithLevel();
  EXPECT_EQ(k->m_guideLevel, 0);
  EXPECT_FALSE(k->getChildByTag(KernelGame::kGuideMaskTag));
  EXPECT_TRUE(KernelGame::ControlTouch);
  EXPECT_EQ(k->m_guideStage, KernelGame::GuideStage::None);
}

// ---- Shipped levels ------------------------------------------------------------------------

TEST(GuideStart, ALevelWhoseKeyIsSetStartsWithoutItsGuide) {
  GuideGame g;
  settings::write(settings::showTip(1), true);
  ASSERT_TRUE(g.start(1));
  EXPECT_EQ(g.guide(), 0);
  EXPECT_FALSE(g.node(KernelGame::kGuideMaskTag));
  EXPECT_EQ(g.text(), "");
  EXPECT_TRUE(g.swap(2, 4, 's'));
}

TEST(GuideStart, Level13sGuideRunsAtEveryStart) {
  GuideGame g;
  settings::write(settings::showTip(13), false);
  settings::write(settings::showTip(7), true);  // what its own guide writes
  ASSERT_TRUE(g.start(13));
  EXPECT_EQ(g.guide(), 103);
  EXPECT_EQ(g.text(), " Look,new target appears\n again!");
  EXPECT_TRUE(g.node(KernelGame::kLevel13ArrowTag));
}

TEST(GuideStart, Level9WithNothingForItsLastStepEndsTheGuide) {
  // Step 101 of level 9 has no panel of its own: when the board rests there without the
  // banner's key, the guide is over rather than a mask that lifts nothing.
  GuideGame g;
  ASSERT_TRUE(g.start(9));
  ASSERT_TRUE(g.tapGuide());
  KernelGame* k = g.k();
  k->m_guideLevel = 101;
  k->New_ShowtipUse();
  EXPECT_EQ(g.guide(), 0);
  EXPECT_FALSE(g.node(KernelGame::kGuideMaskTag));
  EXPECT_TRUE(KernelGame::ControlTouch);
}

TEST(GuideStart, Level22sBombSitsInItsStepsLineAndOnlyTheStepsSwapGoesAhead) {
  GuideGame g;
  KernelGame::Buy_BombPrower = true;  // ticked in the level start dialog
  ASSERT_TRUE(g.start(22));
  PepperBox* bomb = KernelGame::getPepperItem(3, 2);
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->m_code, 37);                   // the cabbage's bomb
  EXPECT_EQ(bomb->getLocalZOrder(), g.guide());  // lifted with its line, above the mask
  EXPECT_EQ(g.guide(), 101);
  EXPECT_FALSE(g.swap(3, 3, 'd'));
  EXPECT_FALSE(g.swap(4, 4, 'd'));
  EXPECT_TRUE(g.swap(4, 4, 's'));
  EXPECT_EQ(g.text(), "Grade +1 for the vegetable \naround the Bomb.");
  EXPECT_FALSE(settings::read(settings::tip212223(22)));
}

TEST(ItemTip, WithNoneOfTheItemTheTapOpensThePurchaseAndTheGuideEnds) {
  GuideGame g;
  settings::write(settings::kUserHammerNumber, 0);
  GoldPropSystem::getInstance()->hammerNumber = 0;
  ASSERT_TRUE(g.start(11));
  ASSERT_TRUE(g.tapGuide());
  ASSERT_EQ(g.text(), "Click and choose items.");
  ASSERT_EQ(g.k()->m_guideStage, KernelGame::GuideStage::ChooseItem);
  flow::clearRequests();
  engine::Sprite* hammer = KernelGame::tools_Arr[0];
  g.h().tap(g.k()->convertToWorldSpace(hammer->getPosition()));
  g.rest();
  ASSERT_FALSE(flow::requests().empty());
  EXPECT_EQ(flow::requests().back().detail.find("21") != std::string::npos, true)
      << flow::requests().back().detail;
  EXPECT_EQ(g.guide(), 0);
  EXPECT_FALSE(g.node(KernelGame::kGuideMaskTag));
  EXPECT_EQ(g.text(), "");
  EXPECT_TRUE(KernelGame::ControlTouch);
  EXPECT_FALSE(GuideGame::key(11));
  EXPECT_EQ(hammer->getLocalZOrder(), 10);  // back on the bar
}

TEST(ItemTip, ATouchBesideTheMarkedCellKeepsTheItemInHand) {
  GuideGame g;
  ASSERT_TRUE(g.start(11));
  ASSERT_TRUE(g.tapGuide());
  engine::Vec2 where;
  ASSERT_TRUE(touch_play::itemTipTap(where));
  g.h().tap(where);  // the hammer
  ASSERT_EQ(g.text(), "Locate the position to use items.");
  const int stones = KernelGame::Contingent_IronNumber;
  g.h().tap(g.k()->convertToWorldSpace(KernelGame::getPoint(0, 0)));  // not the marked cell
  g.rest();
  EXPECT_EQ(GameScene::m_tool_index, 0);
  EXPECT_EQ(g.text(), "Locate the position to use items.");
  ASSERT_TRUE(touch_play::itemTipTap(where));
  g.h().tap(where);  // the stone the hands point at
  g.rest();
  EXPECT_EQ(g.guide(), 0);
  EXPECT_EQ(GameScene::m_tool_index, -1);
  EXPECT_EQ(GoldPropSystem::getInstance()->hammerNumber, 2);
  EXPECT_EQ(KernelGame::Contingent_IronNumber, stones);
  EXPECT_EQ(KernelGame::getObstacleItem(3, 3), nullptr);  // the stone is gone
}

TEST(ItemTip, AnItemPutBackBeforeItsUseEndsTheTip) {
  // A tool's item move on the wrong cell takes the item back off the bar's selection while
  // the tip shows where to use it: the tip cannot show its cell any more and ends, the board
  // free.
  GuideGame g;
  ASSERT_TRUE(g.start(11));
  ASSERT_TRUE(g.tapGuide());
  const touch_play::ItemUse use = touch_play::useItem(g.h(), 0, 0, 0, 60);
  EXPECT_FALSE(use.accepted);
  EXPECT_EQ(GameScene::m_tool_index, -1);
  EXPECT_EQ(g.guide(), 0);
  EXPECT_EQ(g.text(), "");
  EXPECT_FALSE(g.node(KernelGame::kGuideMaskTag));
  EXPECT_FALSE(g.node(KernelGame::kGuideHandTag));
  EXPECT_TRUE(KernelGame::ControlTouch);
  EXPECT_EQ(KernelGame::tools_Arr[0]->getLocalZOrder(), 10);
}

TEST(Level13Boards, AMissingOrShortSmallBoardNeverLeavesASlotOnARemovedVegetable) {
  struct Case {
    const char* what;
    bool write;
    std::vector<MapObject> objects;
  };
  // The small board of step 2: missing, or holding three vegetables and a stray one outside.
  const Case cases[] = {
      {"missing", false, {}},
      {"short",
       true,
       {cellObject(8, 0, 0, 51), cellObject(8, 0, 1, 41), cellObject(8, 7, 7, 31),
        cellObject(8, 3, 3, 102)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuideGame g;
    // The small board is read from a folder in front of the shipped ones.
    char pattern[] = "/tmp/sprout-small-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    std::filesystem::create_directories(dir + "/maps");
    if (c.write) {
      std::ofstream(dir + "/maps/GameMapTip11_2.tmx") << board_test::tmxText(8, 8, c.objects);
    } else {
      std::ofstream(dir + "/maps/GameMapTip11_2.tmx") << "<map broken";
    }
    engine::FileUtils::getInstance().addResourceRootFront(dir);
    ASSERT_TRUE(g.start(13));
    ASSERT_TRUE(g.tapGuide());
    ASSERT_TRUE(g.tapGuide());
    ASSERT_TRUE(g.swap(2, 2, 's'));
    ASSERT_EQ(g.text(), "Form a T type of any kind.");
    const std::vector<int> before = GuideGame::board();
    ASSERT_TRUE(g.tapGuide());
    g.h().advance(3);
    for (int r = 0; r < KernelGame::Row_InMap; ++r)
      for (int col = 0; col < KernelGame::Col_InMap; ++col) {
        PepperBox* p = KernelGame::getPepperItem(r, col);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParent(), g.k()) << r << "," << col;
      }
    if (!c.write) {
      EXPECT_EQ(GuideGame::board(), before);  // nothing flew away
      EXPECT_EQ(g.guide(), 0);
      EXPECT_FALSE(g.node(KernelGame::kGuideMaskTag));
      EXPECT_TRUE(KernelGame::ControlTouch);
    } else {
      EXPECT_EQ(KernelGame::getPepperItem(0, 0)->m_code, 51);
      EXPECT_EQ(KernelGame::getPepperItem(0, 1)->m_code, 41);
      EXPECT_EQ(KernelGame::getPepperItem(7, 7)->m_code, 31);
      EXPECT_EQ(KernelGame::getPepperItem(5, 5)->m_code, before[5 * KernelGame::Col_InMap + 5]);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

TEST(GuideLifetime, LeavingTheLevelWhileTheGuideWaitsRunsNothingOnTheGoneBoard) {
  // A panel waiting, level 13's two-second board replacement, the thief's tip board: the
  // scene goes in the middle of each, and time runs on.
  struct Case {
    int level;
    int taps;
    bool swapFirst;
  };
  for (const Case& c : {Case{1, 0, false}, Case{13, 2, true}, Case{18, 1, false}}) {
    SCOPED_TRACE(c.level);
    GuideGame g;
    ASSERT_TRUE(g.start(c.level));
    for (int i = 0; i < c.taps; ++i) ASSERT_TRUE(g.tapGuide());
    if (c.swapFirst) {
      ASSERT_TRUE(g.swap(2, 2, 's'));
      engine::Vec2 where;
      ASSERT_TRUE(touch_play::guideTap(where));
      g.h().tap(where);  // "Form a T": the replacement starts
      g.h().advance(0.5);
    }
    g.h().runScene(engine::Scene::create());
    g.h().advance(5);
    EXPECT_EQ(KernelGame::MyKernelGame, nullptr);
    EXPECT_EQ(ShowTipMapLayer::kernelGame_delegate, nullptr);
  }
}

TEST(GuideLifetime, BackOpensAndClosesTheSettingsBarAndTheGuideGoesOn) {
  GuideGame g;
  ASSERT_TRUE(g.start(1));
  for (const char* text :
       {"Hello, everyone.\nI'm Paella Bear.", "Hey, I'm Hardworking\n Squirrel!"}) {
    ASSERT_EQ(g.text(), text);
    g.h().pressBack();
    EXPECT_TRUE(GameScene::mySelf->m_settingOpen);
    g.h().pressBack();
    EXPECT_FALSE(GameScene::mySelf->m_settingOpen);
    EXPECT_EQ(g.text(), text);
    EXPECT_EQ(g.guide(), 103);
    ASSERT_TRUE(g.tapGuide());
  }
  EXPECT_EQ(g.text(), "Form 3 kinds of vegetable\n and make them grow.");
}

TEST(GuidePanels, ADoubleTapGoesOnOnePanelAtATime) {
  GuideGame g;
  ASSERT_TRUE(g.start(7));
  engine::Vec2 where;
  ASSERT_TRUE(touch_play::guideTap(where));
  g.h().tap(where);
  g.h().tap(where);
  g.rest();
  EXPECT_EQ(g.text(), "Achieve the target\n in 20 moves.");
}

}  // namespace
