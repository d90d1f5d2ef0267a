// In-level items: the bar and its unlock rule, the seven effects, the usage event, and the
// boosters placed on the board before play.
#include <gtest/gtest.h>

#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "tests/board_items/items_fixture.h"

using items_test::ItemBoard;

namespace {
// Boards hold no line but one possible move (the top row's 41 and 51 swapped), so the game
// never reshuffles them under a test.
const std::vector<std::string> kCalmBoard = {
    "51 51 41 51 1",
    "31 41 1 11 21",
    "11 21 31 41 1",
    "41 1 11 21 31",
};
}  // namespace

TEST(ItemBar, UnlockFollowsTheHighestLevelReached) {
  board_test::BoardFixture f;
  struct Case {
    int maxLevel, level;
    bool hammer, wand, jar, torch;
  };
  const Case cases[] = {
      {9, 9, true, false, false, false},   // the newest level introduces the hammer
      {9, 5, false, false, false, false},  // replaying an older level before it: still locked
      {10, 5, true, false, false, false},  // once past level 9 the hammer stays usable
      {12, 12, true, true, false, false}, {15, 14, true, true, false, false},
      {17, 17, true, true, true, true},   {40, 3, true, true, true, true},
      {1, 1, false, false, false, false},
  };
  for (const Case& c : cases) {
    settings::write(settings::kMaxLevel, c.maxLevel);
    KernelGame::curr_Level = c.level;
    const bool want[4] = {c.hammer, c.wand, c.jar, c.torch};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(KernelGame::isToolUnlocked(i), want[i])
          << "maxlevel " << c.maxLevel << ", level " << c.level << ", item " << i;
  }
}

TEST(ItemBar, LockedItemsShowTheLockAndUnlockedOnesTheirCountOrPlus) {
  ItemBoard b;
  settings::write(settings::kMaxLevel, 12);
  GoldPropSystem::getInstance()->hammerNumber = 2;
  GoldPropSystem::getInstance()->magicwandNumber = 0;
  ASSERT_TRUE(b.load(kCalmBoard, 12));
  KernelGame* k = b.k();
  // Hammer: unlocked with stock; its count shows.
  EXPECT_TRUE(KernelGame::tools_Arr[0]->isVisible());
  EXPECT_EQ(KernelGame::tools_Arr[0]->getTextureName(), "tool1_1.png");
  EXPECT_TRUE(k->m_toolLabels[0]->isVisible());
  EXPECT_EQ(k->m_toolLabels[0]->getString(), "2");
  EXPECT_FALSE(k->m_toolAddButtons[0]->isVisible());
  // Magic wand: unlocked without stock; the "+" shows and the icon is greyed.
  EXPECT_EQ(KernelGame::tools_Arr[1]->getTextureName(), "tool2_2.png");
  EXPECT_FALSE(k->m_toolLabels[1]->isVisible());
  EXPECT_TRUE(k->m_toolAddButtons[1]->isVisible());
  // Jar and torch: locked.
  for (int i : {2, 3}) {
    EXPECT_FALSE(KernelGame::tools_Arr[i]->isVisible()) << i;
    EXPECT_FALSE(k->m_toolLabels[i]->isVisible()) << i;
    EXPECT_FALSE(k->m_toolAddButtons[i]->isVisible()) << i;
    EXPECT_EQ(k->m_toolBgs[i]->getTextureName(), "lock/unlock01.png") << i;
  }
  // Bar positions: 140 apart around the middle, 75 up.
  const float w = engine::Director::getInstance()->getVisibleSize().width;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ((*KernelGame::tools_Posi)[i], engine::Vec2(w / 2 - 280 + 140.f * i, 75));

  // The per-frame refresh follows the stock: the wand bought, the hammer used up.
  GoldPropSystem::getInstance()->magicwandNumber = 1;
  GoldPropSystem::getInstance()->hammerNumber = 0;
  GoldPropSystem::getInstance()->goldNumber = 321;
  b.h().step();
  EXPECT_EQ(KernelGame::tools_Arr[1]->getTextureName(), "tool2_1.png");
  EXPECT_TRUE(k->m_toolLabels[1]->isVisible());
  EXPECT_FALSE(k->m_toolAddButtons[1]->isVisible());
  EXPECT_EQ(KernelGame::tools_Arr[0]->getTextureName(), "tool1_2.png");
  EXPECT_FALSE(k->m_toolLabels[0]->isVisible());
  EXPECT_TRUE(k->m_toolAddButtons[0]->isVisible());
  EXPECT_EQ(k->m_goldLabel->getString(), "321");
  // A locked item stays hidden whatever its stock.
  GoldPropSystem::getInstance()->collectNumber = 5;
  b.h().step();
  EXPECT_FALSE(k->m_toolLabels[2]->isVisible());
  EXPECT_FALSE(k->m_toolAddButtons[2]->isVisible());
}

TEST(Hammer, OnIceDestroysTheIceOnlyAndCountsIt) {
  ItemBoard b;
  ASSERT_TRUE(b.load({"51 51 41 51", "1 11 21 31", "31 41/76 1 21", "11 21 31 41"}));
  ASSERT_EQ(KernelGame::Contingent_IceNumber, 1);
  const int before = GoldPropSystem::getInstance()->hammerNumber;
  b.mark();
  KernelGame::doToolsCenterWithId(0, 1, 1);
  EXPECT_FALSE(KernelGame::ControlTouch);
  EXPECT_EQ(GoldPropSystem::getInstance()->hammerNumber, before - 1);
  b.runToJustBefore(0.3);
  EXPECT_EQ(board_test::obstacleAt(1, 1), 76);
  EXPECT_EQ(b.played("StoneBroken.mp3"), 0);
  b.runTo(0.3);
  EXPECT_EQ(b.played("StoneBroken.mp3"), 1);
  EXPECT_EQ(board_test::obstacleAt(1, 1), INT_MIN);
  EXPECT_EQ(KernelGame::Contingent_IceNumber, 0);
  EXPECT_EQ(ItemBoard::code(1, 1), 41);  // the vegetable stays where it was
  ASSERT_TRUE(b.playToRest());
  EXPECT_EQ(ItemBoard::code(1, 1), 41);
  EXPECT_EQ(b.userEvents("use"), std::vector<std::string>{"chuizi, 1, 150"});
}

// A hammer or a torch destroys an obstacle outright, all its layers at once; it counts once
// for the target of its sort (a double ice for the ice target too, or the level could not be
// won once its ice was hammered).
TEST(Hammer, ObstaclesDestroyedOutrightCountForTheirTargetWhateverTheirLayers) {
  struct Case {
    const char* what;
    int item;
    const char* cell;
    const char* condition;
  } cases[] = {
      {"hammer on single ice", 0, "41/76", "76:3"},
      {"hammer on double ice", 0, "41/77", "76:3"},
      {"torch on double ice", 3, "42/77", "76:3"},
      {"hammer on a two-layer stone", 0, "/67", "68:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ItemBoard b;
    b.entry.condition = c.condition;
    ASSERT_TRUE(b.load(
        {"51 51 41 51", "1 11 21 31", std::string("31 ") + c.cell + " 1 21", "11 21 31 41"}));
    ASSERT_EQ(KernelGame::MycollectTag.size(), 1u);
    KernelGame::doToolsCenterWithId(c.item, 1, 1);
    ASSERT_TRUE(b.playToRest());
    EXPECT_EQ(board_test::obstacleAt(1, 1), INT_MIN);
    EXPECT_EQ(KernelGame::MycollectTag[0].count, 2);
  }
}

TEST(Hammer, OnAVegetableClearsItAndTheBoardRefills) {
  ItemBoard b;
  ASSERT_TRUE(b.load(kCalmBoard));
  KernelGame::doToolsCenterWithId(0, 0, 2);
  b.mark();
  b.runToJustBefore(0.3);
  EXPECT_EQ(ItemBoard::code(0, 2), 11);
  b.runTo(0.31);
  EXPECT_EQ(ItemBoard::at(0, 2), nullptr);
  ASSERT_TRUE(b.playToRest());
  for (int r = 0; r < KernelGame::Row_InMap; ++r)
    for (int c = 0; c < KernelGame::Col_InMap; ++c)
      EXPECT_NE(ItemBoard::at(r, c), nullptr) << r << "," << c;
}

TEST(Hammer, OnAnEmptyCellOrAHoleSpendsNothing) {
  ItemBoard b;
  ASSERT_TRUE(b.load({"51 51 41 51", "1 11 21 #", "31 . 1 11", "11 21 31 41"}));
  const int before = GoldPropSystem::getInstance()->hammerNumber;
  for (auto [row, col] : {std::pair{1, 1}, std::pair{2, 3}}) {
    KernelGame::ControlTouch = true;
    KernelGame::doToolsCenterWithId(0, row, col);
    EXPECT_TRUE(KernelGame::ControlTouch) << row << "," << col;
    b.h().advance(1.0);
    EXPECT_EQ(GoldPropSystem::getInstance()->hammerNumber, before) << row << "," << col;
    EXPECT_EQ(b.played("StoneBroken.mp3"), 0);
  }
  // The use is still reported, like every call of the entry.
  EXPECT_EQ(b.userEvents("use").size(), 2u);
}

TEST(MagicWand, RaisesTheKindOnFreeAndCoveredCellsAndQueuesTheNewBombsInBoardOrder) {
  ItemBoard b;
  ASSERT_TRUE(b.load({"51 51 41 51", "25 1 22/81 11", "1 22/71 11 25", "22 11 1 21"}));
  PepperBox* first = ItemBoard::at(2, 0);   // grade 5, top left
  PepperBox* second = ItemBoard::at(1, 3);  // grade 5
  const int before = GoldPropSystem::getInstance()->magicwandNumber;
  KernelGame::doToolsCenterWithId(1, 0, 0);  // a kind-2 vegetable
  b.mark();
  b.runTo(0.5);  // the icon has flown to the cell and the wand acts
  EXPECT_EQ(b.played("PorpMagicWand.mp3"), 1);
  EXPECT_EQ(GoldPropSystem::getInstance()->magicwandNumber, before - 1);
  EXPECT_EQ(ItemBoard::grade(0, 0), 3);
  EXPECT_EQ(ItemBoard::grade(0, 3), 2);
  EXPECT_EQ(ItemBoard::grade(2, 2), 3);  // under a cover 80..89: raised
  EXPECT_EQ(ItemBoard::grade(1, 1), 2);  // under ice: left alone
  EXPECT_EQ(ItemBoard::grade(0, 1), 1);  // another kind
  ASSERT_EQ(b.k()->m_pendingBombs.size(), 2u);
  // Row 1 comes before row 2: the bombs explode bottom row first.
  EXPECT_EQ(b.k()->m_pendingBombs[0].get(), second);
  EXPECT_EQ(b.k()->m_pendingBombs[1].get(), first);

  // The chain: one bomb per settling, until both are gone.
  std::vector<size_t> sizes{2};
  ASSERT_TRUE(b.h().advanceUntil(
      [&]() {
        const size_t n = b.k()->m_pendingBombs.size();
        if (n != sizes.back()) sizes.push_back(n);
        return KernelGame::ControlTouch;
      },
      30));
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 1, 0}));
}

TEST(BombBooster, InTheCornerRaisesOnlyItsNeighboursOnTheBoard) {
  ItemBoard b;
  ASSERT_TRUE(b.load({"51 51 41 51", "1 11 21 41", "31 41/77 1 11", "21 21 31 1"}));
  ItemBoard::at(0, 0)->SetPepperToToolsWithType(27);
  const int stock = GoldPropSystem::getInstance()->bombNumber;
  KernelGame::doToolsCenterWithId(5, 0, 0);
  EXPECT_EQ(b.played("bomb.mp3"), 1);
  EXPECT_EQ(ItemBoard::code(0, 0), 27);  // its own cell is left alone
  EXPECT_EQ(ItemBoard::grade(0, 1), 2);
  EXPECT_EQ(ItemBoard::grade(1, 0), 2);
  EXPECT_EQ(ItemBoard::grade(1, 1), 2);         // raised under the ice ...
  EXPECT_EQ(board_test::obstacleAt(1, 1), 76);  // ... which took one hit
  EXPECT_EQ(ItemBoard::grade(2, 0), 1);
  EXPECT_EQ(ItemBoard::grade(0, 2), 1);
  EXPECT_EQ(GoldPropSystem::getInstance()->bombNumber, stock);
  EXPECT_EQ(b.userEvents("use"), std::vector<std::string>{"zhadan, 1, 100"});
}

TEST(Jar, CollectsTheFreeVegetablesOfTheKindIntoTheJarOneAfterAnother) {
  ItemBoard b;
  b.entry.condition = "3:100";  // a collect target of the jar's kind
  ASSERT_TRUE(b.load({"51 51 41 51", "31 1 11 31", "1 31/76 21 1", "31 11 31 21"}));
  const int before = GoldPropSystem::getInstance()->collectNumber;
  KernelGame::doToolsCenterWithId(2, 0, 0);
  b.mark();
  b.runTo(0.5);  // the jar appears on the cell
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 end(vs.width / 2 - 210, vs.height * 0.825f);
  std::vector<PepperBox*> collected = {ItemBoard::at(0, 0), ItemBoard::at(0, 2),
                                       ItemBoard::at(2, 0), ItemBoard::at(2, 3)};
  for (PepperBox* p : collected) EXPECT_EQ(p->getLocalZOrder(), 111);
  EXPECT_EQ(ItemBoard::at(1, 1)->getLocalZOrder(), KernelGame::kZPepper);  // under ice: stays
  EXPECT_EQ(GoldPropSystem::getInstance()->collectNumber, before - 1);

  b.runTo(0.5 + 0.8);
  EXPECT_EQ(b.played("PropCollect.mp3"), 1);
  b.runToJustBefore(0.5 + 1.7);
  for (PepperBox* p : collected) EXPECT_EQ(KernelGame::getPepperItem(p->m_row, p->m_col), p);
  EXPECT_TRUE(collected[0]->getPosition().fuzzyEquals(end + engine::Vec2(-55, 100), 20));
  b.runTo(0.5 + 1.7);
  for (auto [r, c] : {std::pair{0, 0}, std::pair{0, 2}, std::pair{2, 0}, std::pair{2, 3}})
    EXPECT_EQ(ItemBoard::at(r, c), nullptr) << r << "," << c;
  EXPECT_EQ(ItemBoard::code(1, 1), 31);
  EXPECT_EQ(KernelGame::MycollectTag[0].count, 96);

  // Each counts for the target in board order, 0.05 s after the one before: the n-th
  // collect icon leaves 0.05 n + 0.8 - 0.3 s after the vegetables have gone.
  auto fliersOut = [&b]() {
    int n = 0;
    for (const auto& child : b.k()->getChildren()) {
      auto* s = dynamic_cast<engine::Sprite*>(child.get());
      if (s && s->getLocalZOrder() == 100 && s->isVisible() &&
          s->getTextureName() == "pepper31.png" &&
          s->getTag() != 3 + 100)  // the target frame's own icon
        ++n;
    }
    return n;
  };
  for (int n = 1; n <= 4; ++n) {
    b.runToJustBefore(0.5 + 1.7 + 0.5 + 0.05 * n - 0.02);
    EXPECT_EQ(fliersOut(), n - 1) << n;
    b.runTo(0.5 + 1.7 + 0.5 + 0.05 * n + 0.02);
    EXPECT_EQ(fliersOut(), n) << n;
  }
  ASSERT_TRUE(b.playToRest());
}

TEST(Torch, TurnsTheVegetableIntoABombAndBreaksItsObstacle) {
  ItemBoard b;
  ASSERT_TRUE(b.load({"51 51 41 51", "1 11 21 31", "31 42/77 1 21", "11 21 31 41"}));
  KernelGame::doToolsCenterWithId(3, 1, 1);
  b.mark();
  b.runTo(0.5);
  EXPECT_EQ(b.played("bomb.mp3"), 1);
  EXPECT_EQ(ItemBoard::grade(1, 1), 6);
  EXPECT_TRUE(b.pending(ItemBoard::at(1, 1)));
  EXPECT_EQ(board_test::obstacleAt(1, 1), INT_MIN);  // destroyed outright, two layers at once
  EXPECT_EQ(KernelGame::Contingent_IceNumber, 0);
  ASSERT_TRUE(b.playToRest());
  EXPECT_TRUE(b.k()->m_pendingBombs.empty());
}

TEST(Catalyst, RaisesEveryVegetableOfThePartnersKindWhateverCoversIt) {
  ItemBoard b;
  ASSERT_TRUE(b.load({"51 51 41 51", "11/71 21 15/81 31", "31 11/86 1 21", "11 21 11/90 41"}));
  KernelGame::doToolsCenterWithId(4, 0, 0);
  EXPECT_EQ(b.played("bomb.mp3"), 1);
  for (auto [r, c] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 0}, std::pair{0, 2}})
    EXPECT_EQ(ItemBoard::grade(r, c), 2) << r << "," << c;
  EXPECT_EQ(ItemBoard::grade(2, 2), 6);  // grade 5 under a cover becomes a bomb
  EXPECT_TRUE(b.pending(ItemBoard::at(2, 2)));
  EXPECT_EQ(ItemBoard::grade(2, 1), 1);
  EXPECT_EQ(b.userEvents("use"), std::vector<std::string>{"yaoping, 1, 100"});
}

TEST(CrossBooster, BeamsStopAtObstaclesAndTheBoardEdgeAndHitTheObstacleOnce) {
  ItemBoard b;
  ASSERT_TRUE(b.load(
      {"51 51 41 51 11", "1 11 21 31 41", "31 41 1 11 21", "11 /77 31 # 1", "41 1 11 21 31"}));
  ItemBoard::at(1, 2)->SetPepperToToolsWithType(38);
  KernelGame::doToolsCenterWithId(6, 1, 2);
  EXPECT_EQ(b.played("PowerWff.mp3"), 1);
  EXPECT_EQ(board_test::obstacleAt(1, 1), 76);  // the left beam's first step: one hit
  EXPECT_EQ(ItemBoard::grade(1, 0), 1);         // nothing beyond it
  EXPECT_EQ(ItemBoard::grade(1, 4), 2);         // right: over the hole to the edge
  EXPECT_EQ(ItemBoard::grade(0, 2), 2);         // down
  EXPECT_EQ(ItemBoard::grade(2, 2), 2);         // up
  EXPECT_EQ(ItemBoard::grade(3, 2), 2);
  EXPECT_EQ(ItemBoard::grade(4, 2), 2);
  EXPECT_EQ(ItemBoard::code(1, 2), 38);  // the booster's own cell is not touched here
  EXPECT_EQ(ItemBoard::grade(0, 0), 1);
}

TEST(Boosters, LandOnPlainVegetablesOnFreeCellsOnly) {
  ItemBoard b;
  ASSERT_TRUE(b.load(
      {"51 51 41 51", "1/71 11/86 # /68", "21 /66 31/81 41", "# 1 /60 11/77", "21 # 1/90 31"}));
  std::vector<BoardCell> plain;
  for (int r = 0; r < KernelGame::Row_InMap; ++r)
    for (int c = 0; c < KernelGame::Col_InMap; ++c)
      if (ItemBoard::at(r, c) && !KernelGame::getObstacleItem(r, c)) plain.push_back({r, c});
  ASSERT_EQ(plain.size(), 9u);
  // The draw only ever looks at cells of the board and always ends on a plain vegetable.
  for (long seed = 1; seed <= 40; ++seed) {
    srand48(seed);
    for (int n = 0; n < 5; ++n) {
      int row = -1, col = -1;
      ASSERT_TRUE(b.k()->drawBoosterCell(row, col));
      EXPECT_NE(std::find(plain.begin(), plain.end(), BoardCell{row, col}), plain.end())
          << row << "," << col;
    }
  }
  KernelGame::Buy_BombPrower = true;
  KernelGame::Buy_CatalystPrower = true;
  KernelGame::Buy_CrossPrower = true;
  b.k()->initMapTools();
  int bombs = 0, crosses = 0, catalysts = 0;
  for (const BoardCell& cell : plain) {
    PepperBox* p = ItemBoard::at(cell.row, cell.col);
    bombs += p->m_bombFlag;
    crosses += p->m_crossFlag;
    catalysts += p->m_catalystFlag;
  }
  EXPECT_EQ(bombs, 1);
  EXPECT_EQ(crosses, 1);
  EXPECT_EQ(catalysts, 1);
}

TEST(Boosters, KeepTheKindOfTheVegetableTheyReplaceAndEndOnABoardWithoutRoom) {
  {
    ItemBoard b;
    ASSERT_TRUE(b.load(kCalmBoard));
    // Two plain vegetables of kind 4 are left: the bomb and the cross take one each.
    for (int r = 0; r < KernelGame::Row_InMap; ++r)
      for (int c = 0; c < KernelGame::Col_InMap; ++c) ItemBoard::removePiece(r, c);
    b.place(1, 3, 41);
    b.place(2, 1, 41);
    KernelGame::Buy_BombPrower = true;
    KernelGame::Buy_CrossPrower = true;
    b.k()->initMapTools();
    std::vector<int> codes = {ItemBoard::code(1, 3), ItemBoard::code(2, 1)};
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{47, 48}));
    EXPECT_TRUE(ItemBoard::at(1, 3)->isTools());
    EXPECT_EQ(ItemBoard::at(1, 3)->m_grade, 0);

    // No plain vegetable left at all: nothing is placed, and the placement ends.
    KernelGame::Buy_CatalystPrower = true;
    b.k()->initMapTools();
    EXPECT_EQ(ItemBoard::code(1, 3) + ItemBoard::code(2, 1), 47 + 48);
    int row = -1, col = -1;
    EXPECT_FALSE(b.k()->drawBoosterCell(row, col));
  }
  // The flags belong to one level: the board's teardown clears them.
  EXPECT_FALSE(KernelGame::Buy_BombPrower);
  EXPECT_FALSE(KernelGame::Buy_CatalystPrower);
  EXPECT_FALSE(KernelGame::Buy_CrossPrower);
}

TEST(Boosters, UseTheFixedCellsOfTheirGuideLevelsWhileTheGuideRuns) {
  struct Case {
    int level;
    bool* flag;
    int row, col, lastDigit;
  };
  const Case cases[] = {{22, &KernelGame::Buy_BombPrower, 3, 2, 7},
                        {21, &KernelGame::Buy_CatalystPrower, 5, 2, 9},
                        {23, &KernelGame::Buy_CrossPrower, 4, 3, 8}};
  const std::vector<std::string> board = {
      "51 51 41 51 1 11", "1 11 21 31 41 1", "31 41 1 11 21 31", "11 21 31 41 1 11",
      "41 1 11 21 31 41", "1 11 21 31 41 1", "31 41 1 11 21 31",
  };
  for (const Case& c : cases) {
    for (long seed : {3L, 4L}) {
      ItemBoard b;
      *c.flag = true;
      b.extraObjects.push_back(board_test::cellObject(7, 0, 5, 101));  // a guide step marker
      ASSERT_TRUE(b.load(board, c.level, seed));
      ASSERT_GT(b.k()->m_guideLevel, 100);
      PepperBox* p = ItemBoard::at(c.row, c.col);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->m_code % 10, c.lastDigit) << "level " << c.level;
    }
  }
}

TEST(ItemUse, TouchingTheBarSelectsAndTouchingACellUsesTheItem) {
  ItemBoard b;
  settings::write(settings::kMaxLevel, 20);
  GoldPropSystem::getInstance()->hammerNumber = 1;
  GoldPropSystem::getInstance()->magicwandNumber = 0;
  ASSERT_TRUE(b.load(kCalmBoard));
  b.h().advance(KernelGame::delayTime + 0.1);  // the target overlay has gone
  KernelGame* k = b.k();

  // A bar item without stock does not get selected: its purchase dialog opens instead (and
  // is closed again here).
  b.h().tap((*KernelGame::tools_Posi)[1]);
  EXPECT_EQ(GameScene::m_tool_index, -1);
  EXPECT_EQ(k->getChildByTag(KernelGame::kToolDimTag), nullptr);
  engine::Node* purchase = b.scene()->getChildByName("InterFaceShopBuy");
  ASSERT_NE(purchase, nullptr);
  purchase->removeFromParent();

  b.h().tap((*KernelGame::tools_Posi)[0]);
  EXPECT_EQ(GameScene::m_tool_index, 0);
  EXPECT_EQ(KernelGame::tools_Arr[0]->getLocalZOrder(), 1000);
  EXPECT_EQ(k->m_toolBgs[0]->getLocalZOrder(), 999);
  engine::Node* dim = k->getChildByTag(KernelGame::kToolDimTag);
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->getLocalZOrder(), 998);

  // A touch beside the board only cancels the selection.
  b.h().tap(engine::Vec2(5, 1200));
  EXPECT_EQ(GameScene::m_tool_index, -1);
  EXPECT_EQ(k->getChildByTag(KernelGame::kToolDimTag), nullptr);
  EXPECT_EQ(KernelGame::tools_Arr[0]->getLocalZOrder(), 10);
  EXPECT_EQ(GoldPropSystem::getInstance()->hammerNumber, 1);

  // Selected again and used on a vegetable.
  b.h().tap((*KernelGame::tools_Posi)[0]);
  ASSERT_EQ(GameScene::m_tool_index, 0);
  b.h().tap(KernelGame::getPoint(2, 3));
  EXPECT_EQ(GameScene::m_tool_index, -1);
  EXPECT_FALSE(KernelGame::ControlTouch);
  EXPECT_EQ(GoldPropSystem::getInstance()->hammerNumber, 0);
  b.h().advance(0.35);
  EXPECT_EQ(ItemBoard::at(2, 3), nullptr);
  EXPECT_EQ(b.userEvents("use"), std::vector<std::string>{"chuizi, 1, 150"});
}

// The tip shown while a bar item is selected ends inside its panel, whatever the item.
TEST(ItemUse, EachItemsTipFitsOnItsPanel) {
  ItemBoard b;
  settings::write(settings::kMaxLevel, 20);
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  stock->hammerNumber = stock->magicwandNumber = stock->collectNumber = stock->gamecatalystNumber =
      1;
  ASSERT_TRUE(b.load(kCalmBoard));
  b.h().advance(KernelGame::delayTime + 0.1);
  for (int item = 0; item < 4; ++item) {
    SCOPED_TRACE("item " + std::to_string(item));
    b.h().tap((*KernelGame::tools_Posi)[item]);
    ASSERT_EQ(GameScene::m_tool_index, item);
    engine::Node* dim = b.k()->getChildByTag(KernelGame::kToolDimTag);
    ASSERT_NE(dim, nullptr);
    ASSERT_FALSE(dim->getChildren().empty());
    engine::Node* panel = dim->getChildren().front().get();
    const engine::Label* text = nullptr;
    for (const auto& child : panel->getChildren())
      if (auto* label = dynamic_cast<engine::Label*>(child.get())) text = label;
    ASSERT_NE(text, nullptr);
    const engine::Rect box = text->getBoundingBox();
    EXPECT_GT(box.getMinX(), 0.f);
    EXPECT_LT(box.getMaxX(), panel->getContentSize().width);
    EXPECT_GT(box.getMinY(), 0.f);
    EXPECT_LT(box.getMaxY(), panel->getContentSize().height);
    b.h().tap(engine::Vec2(5, 1200));  // beside the board: the selection ends
    ASSERT_EQ(GameScene::m_tool_index, -1);
  }
}
