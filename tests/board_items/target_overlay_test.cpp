// The target overlay at the start of a level: how long it stays, the item demonstration
// before it, the panel's drop, and the thief lesson of level 19.
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "game/board/interface_target.h"
#include "game/progress/settings_keys.h"
#include "tests/board_items/items_fixture.h"

using items_test::ItemBoard;

namespace {
// The strings run top row first, so the last one is row 0 and getPoint(1, 1), used for the touches
// below, is the 11 in the middle string.
const std::vector<std::string> kBoard = {
    "51 51 41 51",
    "1 11 21 31",
    "31 21 1 11",
};

// Looks for the overlay by type among the scene's direct children, so a null result means it has
// left the scene. The tests call it again for that check and do not reuse an earlier pointer,
// whose object may already have been released.
InterFaceTarget* overlay(ItemBoard& b) {
  for (const auto& child : b.scene()->getChildren())
    if (auto* t = dynamic_cast<InterFaceTarget*>(child.get())) return t;
  return nullptr;
}
}  // namespace

TEST(TargetOverlay, ShowsThePanelForTwoSecondsThenDropsAway) {
  ItemBoard b;
  ASSERT_TRUE(b.load(kBoard));
  InterFaceTarget* t = overlay(b);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getLocalZOrder(), 10001);
  // 3.0 is the delay of a level without a demonstration; the table of levels further down
  // subtracts it to get the length of the demonstration.
  EXPECT_FLOAT_EQ(KernelGame::delayTime, 3.0f);
  EXPECT_EQ(t->backdrop()->getOpacity(), 150);
  engine::Node* panel = t->panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(b.played("interface.mp3"), 1);
  const engine::Vec2 home = panel->getPosition();
  // Lower bound for the check made during the drop: the panel must have left its place but not yet
  // covered half the screen, so a jump straight to the end would fail.
  const float half = engine::Director::getInstance()->getVisibleSize().height / 2;

  // While it is up, a touch on the board reaches nothing below it.
  b.h().touchDown(KernelGame::getPoint(1, 1));
  b.h().touchUp(KernelGame::getPoint(1, 1));
  // (-1, -1) stands for no selected cell. The same touch is repeated once the overlay has gone and
  // then selects (1, 1), which shows that the overlay held it back and the point was not at fault.
  EXPECT_EQ(b.scene()->m_selectedCell, engine::Vec2(-1, -1));

  b.h().advance(1.9);
  EXPECT_EQ(panel->getPosition(), home);
  b.h().advance(0.25);  // 2.15 s: dropping
  EXPECT_LT(panel->getPositionY(), home.y);
  EXPECT_GT(panel->getPositionY(), home.y - half);
  b.h().advance(0.2);  // 2.35 s: gone
  EXPECT_EQ(overlay(b), nullptr);

  b.h().touchDown(KernelGame::getPoint(1, 1));
  EXPECT_EQ(b.scene()->m_selectedCell, engine::Vec2(1, 1));
  b.h().touchUp(KernelGame::getPoint(1, 1));
}

TEST(TargetOverlay, TheNewestLevelThatIntroducesAnItemShowsItsDemonstrationFirst) {
  struct Case {
    int level, maxLevel;
    float delay;
  };
  // The first seven rows have the level equal to the highest level reached, and their delays
  // exceed 3.0. Level 9 with a maximum of 10 is a replay, and level 10 introduces nothing, so both
  // keep the plain 3.0.
  const Case cases[] = {{9, 9, 5.8f},   {12, 12, 5.0f},  {15, 15, 6.2f},
                        {17, 17, 4.8f}, {21, 21, 5.02f}, {22, 22, 5.1f},
                        {23, 23, 5.1f}, {9, 10, 3.0f},   {10, 10, 3.0f}};
  for (const Case& c : cases) {
    ItemBoard b;
    // Has to come before load, because the delay is already fixed when load returns.
    settings::write(settings::kMaxLevel, c.maxLevel);
    ASSERT_TRUE(b.load(kBoard, c.level));
    EXPECT_FLOAT_EQ(KernelGame::delayTime, c.delay)
        << "level " << c.level << ", maxlevel " << c.maxLevel;
    InterFaceTarget* t = overlay(b);
    ASSERT_NE(t, nullptr);
    // For level 9 this is 5.8 - 3.0 = 2.8 s: no panel at 2.75 s, a panel at 2.85 s, and the
    // overlay gone 2.35 s after that.
    const float wait = c.delay - 3.0f;
    if (wait <= 0) {
      EXPECT_NE(t->panel(), nullptr);
      continue;
    }
    // The panel waits for the demonstration.
    b.h().advance(wait - 0.05);
    EXPECT_EQ(t->panel(), nullptr) << "level " << c.level;
    b.h().advance(0.1);
    EXPECT_NE(t->panel(), nullptr) << "level " << c.level;
    b.h().advance(2.35);
    EXPECT_EQ(overlay(b), nullptr) << "level " << c.level;
  }
}

TEST(TargetOverlay, ListsTheCollectTargetOrTheNumberOfShapes) {
  {
    ItemBoard b;
    b.entry.conditionnumber = "3";
    // Comma-separated code:count pairs. The panel labels only the counts, in the order of the
    // pairs.
    b.entry.condition = "2:12,68:4,100:1";
    ASSERT_TRUE(b.load(kBoard));
    engine::Node* panel = overlay(b)->panel();
    std::vector<std::string> labels;
    for (const auto& child : panel->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(child.get())) labels.push_back(l->getString());
    EXPECT_EQ(labels, (std::vector<std::string>{"12", "4", "1"}));
  }
  {
    ItemBoard b;
    b.entry.type = "2";
    b.entry.conditionnumber = "4";
    b.entry.condition = "15:27:33:51";
    ASSERT_TRUE(b.load(kBoard));
    engine::Node* panel = overlay(b)->panel();
    std::vector<std::string> labels;
    for (const auto& child : panel->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(child.get())) labels.push_back(l->getString());
    // With type 2 the panel has a single label, the number of shapes; the four codes in the
    // condition add no labels of their own.
    EXPECT_EQ(labels, std::vector<std::string>{"4"});
  }
}

TEST(TargetOverlay, Level19ThenTeachesTheDriveAwayButtonAndItsTapIsFree) {
  ItemBoard b;
  b.entry.witch = "true";
  ASSERT_TRUE(b.load(kBoard, 19));
  KernelGame* k = b.k();
  b.h().advance(2.35);
  EXPECT_EQ(overlay(b), nullptr);
  // The lesson: a layer over the game scene with a copy of the button; the real one is hidden.
  engine::Node* lesson = nullptr;
  // The lesson is recognised by its z-order alone, so that value must stay unique among the
  // scene's children.
  for (const auto& child : b.scene()->getChildren())
    if (child->getLocalZOrder() == InterFaceTarget::kZLesson) lesson = child.get();
  ASSERT_NE(lesson, nullptr);
  EXPECT_FALSE(k->getChildByTag(KernelGame::kLockButtonTag)->isVisible());
  EXPECT_FALSE(KernelGame::bad_person->isVisible());  // shown on the lesson instead

  // A touch beside the button does nothing.
  b.h().tap(KernelGame::getPoint(1, 1));
  EXPECT_TRUE(KernelGame::Witch_show);
  // The copy has slid in; its paw is the button to tap.
  b.h().advance(1.1);
  engine::MenuItem* tap = nullptr;
  // A std::function captured by reference lets the lambda call itself. It walks the whole subtree,
  // and the last menu item met is the one kept.
  std::function<void(engine::Node*)> find = [&](engine::Node* n) {
    for (const auto& c : n->getChildren()) {
      if (auto* item = dynamic_cast<engine::MenuItem*>(c.get())) tap = item;
      find(c.get());
    }
  };
  find(lesson);
  ASSERT_NE(tap, nullptr);
  // The item's position is relative to its parent, while a tap needs world coordinates.
  b.h().tap(tap->getParent()->convertToWorldSpace(tap->getPosition()));
  EXPECT_FALSE(KernelGame::Witch_show);
  // The tap has used up the free drive-away, which this flag records.
  EXPECT_FALSE(settings::read(settings::kIsOneQuxiao));
  EXPECT_TRUE(KernelGame::bad_person->isVisible());
  // Compares addresses only; the lesson may already be destroyed and must not be dereferenced
  // here.
  for (const auto& child : b.scene()->getChildren()) EXPECT_NE(child.get(), lesson);
}
