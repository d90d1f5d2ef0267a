// The thief: its set-up, its turn after every move, the row walk with its bounces, stuns,
// and driving it away (free the first time).
#include <gtest/gtest.h>

#include "engine/runtime/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "tests/board_items/items_fixture.h"

using items_test::ItemBoard;

namespace {
// A thief level whose top row has one move (41 and the 51 beside it swapped) and whose
// bottom row holds vegetables of grades 2, 3 and 4 beside a grade 1.
const std::vector<std::string> kThiefBoard = {
    "51 51 41 51",
    "12 22 2 32",
    "1 11 21 31",
    "12 23 1 44",
};

void thiefLevel(ItemBoard& b) { b.entry.witch = "true"; }

engine::Node* paw(ItemBoard& b) { return b.k()->getChildByTag(KernelGame::kPawMarkerTag); }
engine::Node* lockButton(ItemBoard& b) { return b.k()->getChildByTag(KernelGame::kLockButtonTag); }

// The rows that carry the thief's markers, and how many markers there are.
std::vector<int> markedRows(ItemBoard& b, int* count = nullptr) {
  std::vector<int> rows;
  int n = 0;
  for (const auto& child : b.k()->getChildren()) {
    const int tag = child->getTag();
    if (tag < KernelGame::rowMarkerTag(0) ||
        tag > KernelGame::rowMarkerTag(KernelGame::kMaxCols - 1))
      continue;
    ++n;
    for (int r = 0; r < KernelGame::Row_InMap; ++r)
      if (std::abs(child->getPositionY() - KernelGame::getPoint(r, 0).y) < 0.5f &&
          std::find(rows.begin(), rows.end(), r) == rows.end())
        rows.push_back(r);
  }
  if (count) *count = n;
  return rows;
}
}  // namespace

TEST(Thief, IsSetUpOnTheLowestRowWithVegetables) {
  ItemBoard b;
  thiefLevel(b);
  ASSERT_TRUE(b.load({"51 51 41 51", "1 11 21 31", "/68 . /60 11/86"}));
  ASSERT_NE(KernelGame::bad_person, nullptr);
  EXPECT_EQ(KernelGame::good_person, nullptr);
  EXPECT_EQ(KernelGame::bad_person->getArmatureName(), "huaijuese");
  EXPECT_EQ(b.k()->m_thiefCountdown, 1);
  // Row 0 has a chained vegetable: the thief starts there.
  EXPECT_EQ(b.k()->m_thiefRow, 0);
  ASSERT_NE(paw(b), nullptr);
  EXPECT_EQ(paw(b)->getLocalZOrder(), 121);
  EXPECT_FLOAT_EQ(paw(b)->getPositionY(), KernelGame::getPoint(0, 0).y);
  // Markers on the row's cells, except those of stones 60 and below and holes.
  int n = 0;
  EXPECT_EQ(markedRows(b, &n), std::vector<int>{0});
  EXPECT_EQ(n, 3);
  EXPECT_EQ(b.k()->getChildByTag(KernelGame::rowMarkerTag(2)), nullptr);  // stone 60
  EXPECT_NE(b.k()->getChildByTag(KernelGame::rowMarkerTag(0)), nullptr);  // stone 68
  EXPECT_NE(b.k()->getChildByTag(KernelGame::rowMarkerTag(1)), nullptr);  // an empty cell

  // The drive-away button waits above the screen until the overlay has gone, then slides in.
  engine::Node* button = lockButton(b);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getPosition(), engine::Vec2(250, 1500));
  b.h().advance(KernelGame::delayTime + 1.0 + 0.5 + 0.05);
  EXPECT_TRUE(button->getPosition().fuzzyEquals(engine::Vec2(250, 1238), 0.01f));
  engine::Node* lockPaw = button->findChildByName("lockpaw");
  ASSERT_NE(lockPaw, nullptr);
  EXPECT_EQ(lockPaw->getOpacity(), 255);
}

TEST(Thief, AnOrdinaryLevelHasTheFriendlyCharacter) {
  ItemBoard b;
  ASSERT_TRUE(b.load(kThiefBoard));
  ASSERT_NE(KernelGame::good_person, nullptr);
  EXPECT_EQ(KernelGame::good_person->getArmatureName(), "lajiao");
  EXPECT_EQ(KernelGame::bad_person, nullptr);
  EXPECT_EQ(paw(b), nullptr);
  EXPECT_EQ(lockButton(b), nullptr);
}

TEST(Thief, FirstMoveBringsItsTurnAndAfterThatEveryMoveDoes) {
  ItemBoard b;
  thiefLevel(b);
  ASSERT_TRUE(b.load(kThiefBoard));
  b.h().advance(KernelGame::delayTime + 0.1);  // the target overlay has gone
  ASSERT_TRUE(KernelGame::ControlTouch);
  EXPECT_EQ(b.k()->m_thiefCountdown, 1);

  std::vector<engine::Ptr<PepperBox>> bottom;
  for (int c = 0; c < 4; ++c) bottom.emplace_back(ItemBoard::at(0, c));

  // The top row's 41 goes right: 51 51 51 merges.
  b.h().drag(KernelGame::getPoint(3, 2), KernelGame::getPoint(3, 2) + engine::Vec2(40, 0));
  b.h().advance(0.3);  // the swap has landed and counted
  EXPECT_EQ(b.k()->m_thiefCountdown, 0);
  EXPECT_EQ(b.played("StealPepper.mp3"), 0);
  // When the board has come to rest the thief takes its turn, and the player waits.
  ASSERT_TRUE(b.h().advanceUntil([&b]() { return b.played("StealPepper.mp3") == 1; }, 20));
  EXPECT_FALSE(KernelGame::ControlTouch);
  b.mark();
  b.runTo(0.55);  // the sweep is over, the refill not yet
  // Row 0 lost its grade 2, 3 and 4 vegetables; the grade 1 stayed.
  EXPECT_EQ(ItemBoard::at(0, 0), nullptr);
  EXPECT_EQ(ItemBoard::at(0, 1), nullptr);
  EXPECT_EQ(ItemBoard::at(0, 2), bottom[2].get());
  EXPECT_EQ(ItemBoard::at(0, 3), nullptr);
  ASSERT_TRUE(b.playToRest());
  EXPECT_EQ(b.k()->m_thiefCountdown, 1);
  EXPECT_EQ(b.k()->m_thiefRow, 1);
  b.h().advance(1.0);
  EXPECT_FLOAT_EQ(paw(b)->getPositionY(), KernelGame::getPoint(1, 0).y);
  EXPECT_TRUE(paw(b)->isVisible());
  EXPECT_EQ(markedRows(b), std::vector<int>{1});

  // From now on every move brings a turn: the countdown goes 1 -> 0 again.
  b.k()->stepThiefCountdown();
  EXPECT_EQ(b.k()->m_thiefCountdown, 0);
}

TEST(Thief, TakesGradeTwoAndUpFromFreeCellsOnlyRightToLeft) {
  ItemBoard b;
  thiefLevel(b);
  ASSERT_TRUE(b.load({"51 51 41 51", "1 11 21 31", "1 12/71 22 32"}));
  b.h().advance(KernelGame::delayTime + 0.1);
  KernelGame* k = b.k();
  PepperBox* right = ItemBoard::at(0, 3);
  PepperBox* middle = ItemBoard::at(0, 2);
  k->m_thiefCountdown = 0;
  k->ShowWitchAction();
  b.mark();
  EXPECT_EQ(right->getLocalZOrder(), KernelGame::kZPepper + 100);
  EXPECT_EQ(ItemBoard::at(0, 1)->getLocalZOrder(), KernelGame::kZPepper);  // under ice
  // Column 3 goes after 0.16 s, column 2 0.04 s later.
  b.runToJustBefore(0.16);
  EXPECT_EQ(ItemBoard::at(0, 3), right);
  b.runTo(0.16);
  EXPECT_EQ(ItemBoard::at(0, 3), nullptr);
  EXPECT_EQ(ItemBoard::at(0, 2), middle);
  b.runTo(0.21);
  EXPECT_EQ(ItemBoard::at(0, 2), nullptr);
  EXPECT_EQ(ItemBoard::code(0, 1), 12);  // a grade-2 vegetable under ice is not stolen
  EXPECT_EQ(ItemBoard::code(0, 0), 1);   // nor a grade-1 one
  b.runToJustBefore(0.59);
  EXPECT_EQ(b.played("toubaoshi.mp3"), 2);  // one per stolen vegetable (the refill plays it too)
  EXPECT_EQ(k->m_thiefCountdown, 0);
  b.runTo(0.62);
  EXPECT_EQ(k->m_thiefCountdown, 1);
  ASSERT_TRUE(b.playToRest());
}

TEST(Thief, WalksRowToRowBouncingAtTheBottomAndTheTopAndSkipsRowsWithoutVegetables) {
  ItemBoard b;
  thiefLevel(b);
  ASSERT_TRUE(b.load({"51 51 41 51", "1 11 21 31", "/68 /68 /68 /68", "1 11 21 31"}));
  b.h().advance(KernelGame::delayTime + 0.1);
  struct Case {
    int from;
    bool goingDown;
    int to;
    bool thenGoingDown;
  };
  const Case cases[] = {
      {0, true, 0, false},   // the bottom: the direction flips and the row stays
      {0, false, 2, false},  // up, over the row of stones
      {3, false, 3, true},   // the top: back down next time, the row stays
      {2, true, 0, true},    // down, over the stones again
      {1, false, 3, false},  // a turn that starts on a row without vegetables attacks row 2 first
  };
  for (const Case& c : cases) {
    b.k()->m_thiefRow = c.from;
    KernelGame::s_thiefGoingDown = c.goingDown;
    b.k()->m_thiefCountdown = 0;
    b.k()->ShowWitchAction();
    EXPECT_EQ(b.k()->m_thiefRow, c.to) << "from " << c.from;
    EXPECT_EQ(KernelGame::s_thiefGoingDown, c.thenGoingDown) << "from " << c.from;
    ASSERT_TRUE(b.playToRest());
  }
}

TEST(Thief, AFiveEffectStunsItForTwoMoves) {
  ItemBoard b;
  thiefLevel(b);
  ASSERT_TRUE(b.load(kThiefBoard));
  b.h().advance(KernelGame::delayTime + 1.6);  // the button has slid in
  KernelGame* k = b.k();
  k->stepThiefCountdown();  // a move: the thief is due
  ASSERT_EQ(k->m_thiefCountdown, 0);

  k->doFiveEffAction(ItemBoard::at(1, 0));
  EXPECT_EQ(k->m_thiefCountdown, 2);
  EXPECT_FALSE(paw(b)->isVisible());
  EXPECT_TRUE(markedRows(b).empty());
  EXPECT_EQ(b.played("witch_dizziness.mp3"), 1);
  EXPECT_EQ(KernelGame::bad_person->getAnimation()->getCurrentMovementIndex(), 3);
  // The large dizzy thief over the game for a second.
  auto overlayOnScene = [&b]() {
    for (const auto& child : b.scene()->getChildren())
      if (child->getLocalZOrder() == 1000) return true;
    return false;
  };
  EXPECT_TRUE(overlayOnScene());
  b.mark();
  b.runTo(0.5);
  EXPECT_TRUE(lockButton(b)->getPosition().fuzzyEquals(engine::Vec2(235, 1500), 0.01f));
  b.runTo(1.0);
  EXPECT_FALSE(overlayOnScene());

  // Two moves later the thief is back: paw, markers and button return.
  k->stepThiefCountdown();
  EXPECT_EQ(k->m_thiefCountdown, 1);
  EXPECT_FALSE(paw(b)->isVisible());
  k->stepThiefCountdown();
  EXPECT_EQ(k->m_thiefCountdown, 0);
  EXPECT_TRUE(paw(b)->isVisible());
  EXPECT_EQ(markedRows(b), std::vector<int>{k->m_thiefRow});
  b.h().advance(0.55);
  EXPECT_TRUE(lockButton(b)->getPosition().fuzzyEquals(engine::Vec2(250, 1238), 0.01f));
}

TEST(Thief, IsDrivenAwayFreeTheFirstTimeInLevel19) {
  ItemBoard b;
  thiefLevel(b);
  GoldPropSystem::getInstance()->goldNumber = 0;
  ASSERT_TRUE(b.load(kThiefBoard, 19));
  ASSERT_TRUE(settings::read(settings::kIsOneQuxiao));
  KernelGame* k = b.k();
  k->onClickQuXiaoKuangButton(nullptr);
  EXPECT_FALSE(settings::read(settings::kIsOneQuxiao));
  EXPECT_FALSE(KernelGame::Witch_show);
  EXPECT_GT(k->m_thiefCountdown, KernelGame::kThiefDrivenAway);
  EXPECT_EQ(lockButton(b), nullptr);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, 0);
  b.mark();
  b.runToJustBefore(0.3);
  EXPECT_NE(paw(b), nullptr);
  b.runTo(0.3);
  EXPECT_EQ(paw(b), nullptr);
  EXPECT_TRUE(markedRows(b).empty());
  b.runTo(2.2);  // the gem has reached the thief and everything it brought is gone
  for (const auto& child : k->getChildren()) EXPECT_NE(child->getLocalZOrder(), 999);

  // Driven away, it is stunned no more and never takes a turn: the board is handed back.
  const int countdown = k->m_thiefCountdown;
  k->WitchGiddy(4);
  EXPECT_EQ(k->m_thiefCountdown, countdown);
  KernelGame::ControlTouch = false;
  k->doDownActionKernel();
  EXPECT_TRUE(KernelGame::ControlTouch);
}

TEST(Thief, AfterTheFreeUseTheButtonNeedsMoreThan99Gold) {
  struct Case {
    int gold;
    bool drivenAway;
  };
  for (const Case& c : {Case{99, false}, Case{100, true}}) {
    ItemBoard b;
    thiefLevel(b);
    settings::write(settings::kIsOneQuxiao, false);
    GoldPropSystem::getInstance()->goldNumber = c.gold;
    ASSERT_TRUE(b.load(kThiefBoard, 25));
    b.k()->onClickQuXiaoKuangButton(nullptr);
    EXPECT_EQ(!KernelGame::Witch_show, c.drivenAway) << c.gold;
    EXPECT_EQ(lockButton(b) == nullptr, c.drivenAway) << c.gold;
    EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, c.gold);  // driving it away takes no gold
  }
}

// The drive-away button stands where the top bar's level panel would be: in a thief level the
// panel moves into the room between the button and the gold panel's coin, whole and uncovered.
TEST(Thief, TheLevelPanelMakesRoomForTheDriveAwayButton) {
  for (bool thief : {false, true}) {
    SCOPED_TRACE(thief ? "thief level" : "plain level");
    ItemBoard b;
    if (thief) thiefLevel(b);
    ASSERT_TRUE(b.load(kThiefBoard));
    b.h().advance(KernelGame::delayTime + 1.0 + 0.5 + 0.05);
    engine::Node* panel = b.k()->getChildByName(KernelGame::kLevelPanelName);
    engine::Node* gold = b.k()->getChildByName(KernelGame::kGoldPanelName);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(gold, nullptr);
    engine::Node* coin = gold->getChildByName(KernelGame::kGoldCoinName);
    ASSERT_NE(coin, nullptr);
    const engine::Rect box = panel->getBoundingBox();
    if (!thief) {
      EXPECT_EQ(lockButton(b), nullptr);
      EXPECT_FLOAT_EQ(panel->getScale(), 1.f);
      EXPECT_FLOAT_EQ(box.getMidX(), engine::Director::getInstance()->getVisibleSize().width / 2);
      continue;
    }
    ASSERT_NE(lockButton(b), nullptr);
    EXPECT_FALSE(box.intersectsRect(lockButton(b)->getBoundingBox()));
    EXPECT_LT(box.getMaxX(), gold->convertToWorldSpace(coin->getBoundingBox().origin).x);
    EXPECT_GT(panel->getScale(), 0.5f);
  }
}
