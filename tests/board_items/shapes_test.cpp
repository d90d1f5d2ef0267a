// Shape targets: which merges complete the current shape, the pictures of the shapes, and
// what completing one shows and changes.
#include <gtest/gtest.h>

#include <map>

#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "tests/board_items/items_fixture.h"

using items_test::ItemBoard;

namespace {
const std::vector<std::string> kShapeBoard = {
    "51 51 41 51 1",
    "1 11 51 21 31",
    "31 21 1 11 41",
    "11 41 31 1 21",
};

void shapeLevel(ItemBoard& b, const std::string& shapes) {
  b.entry.type = "2";
  b.entry.condition = shapes;
  b.entry.conditionnumber = std::to_string(std::count(shapes.begin(), shapes.end(), ':') + 1);
}

CellList row(int r, int from, int to) {  // from..to inclusive, in the given order
  CellList out;
  for (int c = from; from <= to ? c <= to : c >= to; c += from <= to ? 1 : -1)
    out.push_back({r, c});
  return out;
}
CellList col(int c, int from, int to) {
  CellList out;
  for (int r = from; from <= to ? r <= to : r >= to; r += from <= to ? 1 : -1)
    out.push_back({r, c});
  return out;
}
}  // namespace

TEST(ShapeTarget, WhichMergesCompleteTheCurrentShape) {
  ItemBoard b;
  shapeLevel(b, "15");
  ASSERT_TRUE(b.load(kShapeBoard));
  KernelGame* k = b.k();
  // Merge cell lists come as the clearing hands them over: the centre, then the partners.
  const CellList horizontal4 = {{1, 1}, {1, 0}, {1, 2}, {1, 3}};
  const CellList vertical4 = {{0, 2}, {1, 2}, {2, 2}, {3, 2}};
  const CellList horizontal5 = {{0, 2}, {0, 1}, {0, 3}, {0, 0}, {0, 4}};
  const CellList tShape = {{2, 1}, {2, 0}, {2, 2}, {1, 1}, {0, 1}};  // bar on row 2, stem down
  const CellList lShape = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}};  // corner bottom left
  struct Case {
    int shape, effect, kind;
    CellList cells;
    bool made;
    CellList shapeCells;
  };
  const Case cases[] = {
      {15, 1, 5, row(1, 0, 2), true, row(1, 0, 2)},
      {15, 1, 2, row(1, 0, 2), false, {}},           // the wrong kind
      {17, 1, 2, row(1, 0, 2), true, row(1, 0, 2)},  // 7: any kind
      {15, 12, 5, horizontal4, true, row(1, 2, 0)},  // a horizontal four holds a three
      {27, 22, 3, vertical4, true, vertical4},       // a vertical four is a four
      {27, 12, 0, horizontal4, true, horizontal4},
      {17, 22, 4, vertical4, true, {{2, 2}, {1, 2}, {0, 2}}},  // three of a vertical four
      {21, 4, 1, horizontal5, true, row(0, 3, 0)},             // four out of a five
      {11, 4, 1, horizontal5, true, row(0, 3, 1)},
      {41, 4, 1, horizontal5, true, horizontal5},
      {11, 3, 1, tShape, true, col(1, 2, 0)},  // the stem of a T is a three
      {37, 3, 2, tShape, true, tShape},
      {35, 5, 5, lShape, false, {}},  // an L is no T
      {55, 5, 5, lShape, true, lShape},
      {21, 5, 5, lShape, false, {}},  // no four in an L of threes
      {41, 12, 1, horizontal4, false, {}},
  };
  for (const Case& c : cases) {
    KernelGame::FormTargetTag = {c.shape};
    KernelGame::CompletePos = 0;
    EXPECT_EQ(k->doEffActioncenter(nullptr, c.effect, c.kind, c.cells, false, 0), c.made)
        << "shape " << c.shape << ", effect " << c.effect;
  }
  // With the merge acting, the shape's own cells are shown (corner marks around them).
  for (const Case& c : cases) {
    if (!c.made) continue;
    KernelGame::FormTargetTag = {c.shape};
    KernelGame::CompletePos = 0;
    k->m_shapeCheckArmed = true;
    PepperBox* centre = ItemBoard::at(c.cells[0].row, c.cells[0].col);
    const size_t before = k->getChildrenCount();
    EXPECT_TRUE(k->doEffActioncenter(centre, c.effect, c.kind, c.cells, true, 0));
    EXPECT_EQ(KernelGame::CompletePos, 1) << "shape " << c.shape << ", effect " << c.effect;
    EXPECT_FALSE(k->m_shapeCheckArmed);
    // Every cell flashes: one flash per cell of the shape, plus its corner marks.
    int flashes = 0;
    for (const auto& child : k->getChildren()) {
      auto* s = dynamic_cast<engine::Sprite*>(child.get());
      if (s && s->getLocalZOrder() == 203 && s->getTextureName().rfind("game_eff_c_", 0) == 0)
        ++flashes;
    }
    EXPECT_EQ(flashes, static_cast<int>(c.shapeCells.size()))
        << "shape " << c.shape << ", effect " << c.effect;
    EXPECT_GT(k->getChildrenCount(), before);
    b.h().advance(1.5);
  }
  KernelGame::Target_Type = 1;  // a collect level never completes shapes
  KernelGame::FormTargetTag = {15};
  KernelGame::CompletePos = 0;
  EXPECT_FALSE(k->doEffActioncenter(nullptr, 1, 5, row(1, 0, 2), false, 0));
}

TEST(ShapeTarget, CornerMarksSitAtTheOuterCornersOfTheShape) {
  ItemBoard b;
  shapeLevel(b, "15");
  ASSERT_TRUE(b.load(kShapeBoard));
  KernelGame* k = b.k();
  auto marks = [k]() {
    std::map<std::string, int> n;
    for (const auto& child : k->getChildren()) {
      auto* s = dynamic_cast<engine::Sprite*>(child.get());
      if (s && s->getTextureName().rfind("Form_", 0) == 0 && s->getLocalZOrder() == 203)
        ++n[s->getTextureName()];
    }
    return n;
  };
  k->ShowTipWithFormShape(row(1, 0, 2));
  EXPECT_EQ(marks(), (std::map<std::string, int>{{"Form_LeftUp.png", 1},
                                                 {"Form_LeftDown.png", 1},
                                                 {"Form_RightUp.png", 1},
                                                 {"Form_RightDown.png", 1}}));
  // Placed 25 out from the cell centre at 0.75, growing to 1.0 while moving 10 further out.
  engine::Sprite* leftUp = nullptr;
  for (const auto& child : k->getChildren())
    if (auto* s = dynamic_cast<engine::Sprite*>(child.get()))
      if (s->getTextureName() == "Form_LeftUp.png") leftUp = s;
  ASSERT_NE(leftUp, nullptr);
  const engine::Vec2 cell = KernelGame::getPoint(1, 0);
  EXPECT_EQ(leftUp->getPosition(), cell + engine::Vec2(-25, 25));
  EXPECT_FLOAT_EQ(leftUp->getScale(), 0.75f);
  b.mark();
  b.runTo(0.21);
  EXPECT_TRUE(leftUp->getPosition().fuzzyEquals(cell + engine::Vec2(-35, 35), 1.0f));
  EXPECT_FLOAT_EQ(leftUp->getScale(), 1.0f);
  b.runTo(1.1);  // 0.2 + 0.15 + 0.1 + 0.6: flown to the counter and gone
  EXPECT_TRUE(marks().empty());

  // An L: the corner cell and the inner cells get no mark; the ends of the arms get two.
  k->ShowTipWithFormShape({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}});
  EXPECT_EQ(marks(), (std::map<std::string, int>{{"Form_LeftUp.png", 1},
                                                 {"Form_RightUp.png", 2},
                                                 {"Form_LeftDown.png", 1},
                                                 {"Form_RightDown.png", 1}}));
}

TEST(ShapeTarget, CompletingAShapeTakesItsPictureAwayAndBringsTheNext) {
  ItemBoard b;
  shapeLevel(b, "17:22:37");
  ASSERT_TRUE(b.load(kShapeBoard));
  KernelGame* k = b.k();
  ASSERT_NE(k->getChildByTag(300), nullptr);
  auto* counter = dynamic_cast<engine::Label*>(k->getChildByTag(KernelGame::kShapeCounterTag));
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->getString(), "3");
  EXPECT_TRUE(KernelGame::HaveColorTarget());

  k->ShowNextFormShape(row(1, 0, 2));
  EXPECT_EQ(KernelGame::CompletePos, 1);
  EXPECT_FALSE(KernelGame::HaveColorTarget());  // the next shape wants one kind (2)
  engine::Node* next = k->getChildByTag(301);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->isVisible());
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 slot(vs.width / 2 + 230, vs.height * 0.855f - 35);
  EXPECT_TRUE(next->getPosition().fuzzyEquals(slot - engine::Vec2(0, 100), 0.01f));
  b.mark();
  b.runToJustBefore(1.05);
  EXPECT_EQ(b.played("FormTarget.mp3"), 0);
  EXPECT_FALSE(next->isVisible());
  b.runTo(1.06);
  EXPECT_EQ(b.played("FormTarget.mp3"), 1);
  EXPECT_TRUE(next->isVisible());
  b.runTo(1.25);
  EXPECT_EQ(k->getChildByTag(300), nullptr);
  EXPECT_TRUE(next->getPosition().fuzzyEquals(slot, 0.01f));
  EXPECT_EQ(counter->getString(), "2");
  EXPECT_EQ(k->m_shapesShown, 1);

  // The next two: four of kind 2, then a T of any kind. The last one meets the target.
  k->ShowNextFormShape(row(1, 0, 3));
  k->ShowNextFormShape({{2, 1}, {2, 0}, {2, 2}, {1, 1}, {0, 1}});
  EXPECT_EQ(KernelGame::CompletePos, 3);
  EXPECT_TRUE(KernelGame::isWin());
  b.h().advance(1.3);
  EXPECT_EQ(counter->getString(), "0");
  EXPECT_EQ(k->getChildByTag(301), nullptr);
  EXPECT_EQ(k->getChildByTag(302), nullptr);
  EXPECT_EQ(k->getChildByTag(303), nullptr);  // nothing comes after the last shape
  // After the last shape nothing more is completed.
  k->m_shapeCheckArmed = true;
  EXPECT_FALSE(k->doEffActioncenter(ItemBoard::at(1, 0), 1, 5, row(1, 0, 2), true, 0));
  EXPECT_EQ(KernelGame::CompletePos, 3);
}

TEST(ShapeTarget, OnlyOneShapeIsCompletedPerRefill) {
  ItemBoard b;
  shapeLevel(b, "15:15");
  ASSERT_TRUE(b.load(kShapeBoard));
  KernelGame* k = b.k();
  b.h().advance(KernelGame::delayTime + 0.1);
  // The drag makes a row of four of kind 5 on the top row: its three completes shape 1.
  b.h().drag(KernelGame::getPoint(2, 2),
             KernelGame::getPoint(2, 2) + engine::Vec2(3, 40));  // a pure vertical drag never swaps
  ASSERT_TRUE(b.h().advanceUntil([]() { return KernelGame::CompletePos == 1; }, 2));
  EXPECT_FALSE(k->m_shapeCheckArmed);
  // A second line of the kind before the refill: it fits, but waits for the next refill.
  EXPECT_TRUE(k->doEffActioncenter(ItemBoard::at(0, 0), 1, 5, row(0, 0, 2), true, 0));
  EXPECT_EQ(KernelGame::CompletePos, 1);
  ASSERT_TRUE(b.playToRest());
  EXPECT_TRUE(k->m_shapeCheckArmed);  // every refill arms the test again
  EXPECT_TRUE(k->doEffActioncenter(ItemBoard::at(0, 0), 1, 5, row(0, 0, 2), true, 0));
  EXPECT_EQ(KernelGame::CompletePos, 2);
}

TEST(ShapeTarget, PicturesHaveOneTilePerCellOfTheShape) {
  board_test::BoardFixture f;
  struct Case {
    int code;
    std::vector<engine::Vec2> tiles;
  };
  const Case cases[] = {
      {13, {{-33, 0}, {0, 0}, {33, 0}}},
      {27, {{-49.5f, 0}, {-16.5f, 0}, {16.5f, 0}, {49.5f, 0}}},
      {30, {{-33, 33}, {0, 33}, {33, 33}, {0, 0}, {0, -33}}},
      {45, {{-66, 0}, {-33, 0}, {0, 0}, {33, 0}, {66, 0}}},
      {52, {{-33, -33}, {0, -33}, {33, -33}, {-33, 0}, {-33, 33}}},
  };
  for (const Case& c : cases) {
    engine::Ptr<engine::Node> node(KernelGame::CreateFormShape(c.code));
    ASSERT_EQ(node->getChildrenCount(), c.tiles.size()) << c.code;
    for (size_t i = 0; i < c.tiles.size(); ++i) {
      auto* tile = dynamic_cast<engine::Sprite*>(node->getChildren()[i].get());
      ASSERT_NE(tile, nullptr);
      EXPECT_EQ(tile->getTextureName(), "Form_" + std::to_string(c.code % 10) + ".png") << c.code;
      EXPECT_TRUE(tile->getPosition().fuzzyEquals(c.tiles[i], 0.01f)) << c.code << " tile " << i;
    }
  }
  // A code that names no shape gives an empty picture, not a crash.
  engine::Ptr<engine::Node> none(KernelGame::CreateFormShape(99));
  EXPECT_EQ(none->getChildrenCount(), 0u);
}
