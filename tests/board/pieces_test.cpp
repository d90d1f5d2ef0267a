// Pieces: random kinds from the weights, grade changes and their looks, item pieces, the
// queued fall and the obstacle frames.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/action/actions.h"
#include "tests/board/board_fixture.h"

using board_test::BoardFixture;
using board_test::tmxText;

namespace {
// Kind counts of n random draws.
std::array<int, 6> drawKinds(int n) {
  // Kinds are used directly as indexes, so the six slots rely on randomKind() staying within 0 to
  // 5; nothing here checks the range before counting.
  std::array<int, 6> counts{};
  for (int i = 0; i < n; ++i) ++counts[PepperBox::randomKind()];
  return counts;
}

// Random vegetables made outside any scene: the pool that holds them is drained at the end.
class PepperRandom : public ::testing::Test {
  // GoogleTest builds a fresh fixture for each test, so the pieces one test makes last until its
  // body has ended and are not carried into the next.
  engine::AutoreleasePool::Scope pool_;
};
}  // namespace

TEST_F(PepperRandom, OnlyKindFiveWithWeightsForKindFive) {
  // Static because KernelGame keeps referring to the table after the test body returns; a local
  // array would leave it dangling.
  static const int weights[6] = {0, 0, 0, 0, 0, 100};
  KernelGame::Probabity_type = weights;
  srand48(3);
  for (int i = 0; i < 200; ++i) {
    PepperBox* p = PepperBox::createRandomBox(2, 3);
    ASSERT_NE(p, nullptr);
    // A piece code is kind * 10 + grade, so kind 5 at grade 1 is 51.
    EXPECT_EQ(p->m_code, 51);
    EXPECT_EQ(p->m_grade, 1);
    EXPECT_EQ(p->m_row, 2);
    EXPECT_EQ(p->m_col, 3);
  }
}

TEST_F(PepperRandom, HundredsDigitHoldsAKindBackWhileIceRemains) {
  // 150 splits into the condition 1 (wait until the ice is gone) and the weight 50. The plain 50
  // of kind 5 has no condition, so it can be drawn throughout.
  static const int weights[6] = {150, 0, 0, 0, 0, 50};
  KernelGame::Probabity_type = weights;
  srand48(11);
  KernelGame::Contingent_IceNumber = 1;
  EXPECT_EQ(PepperBox::kindWeight(0), 0);
  EXPECT_EQ(drawKinds(500)[0], 0);
  KernelGame::Contingent_IceNumber = 0;  // the last ice broke
  EXPECT_EQ(PepperBox::kindWeight(0), 50);
  // With the ice gone the weights are 50 against 50, so about 1000 of the 2000 draws fall on each
  // kind; the limit of 800 leaves wide room for chance.
  const auto counts = drawKinds(2000);
  EXPECT_GT(counts[0], 800);
  EXPECT_GT(counts[5], 800);
}

TEST_F(PepperRandom, HundredsDigitsForChainsAndShapeTargets) {
  // 220 is weight 20 held back while chains remain, 310 is weight 10 held back until the shape
  // target is bound, and 5 is a plain weight that neither condition touches.
  static const int weights[6] = {220, 310, 5, 0, 0, 0};
  KernelGame::Probabity_type = weights;
  KernelGame::Contingent_IronNumber = 2;
  KernelGame::Contingent_boolTarget = false;  // shape target not yet bound to a kind
  EXPECT_EQ(PepperBox::kindWeight(0), 0);
  EXPECT_EQ(PepperBox::kindWeight(1), 0);
  EXPECT_EQ(PepperBox::kindWeight(2), 5);
  KernelGame::Contingent_IronNumber = 0;
  KernelGame::Contingent_boolTarget = true;
  EXPECT_EQ(PepperBox::kindWeight(0), 20);
  EXPECT_EQ(PepperBox::kindWeight(1), 10);
}

TEST_F(PepperRandom, NoUsableWeightStillGivesAVegetable) {
  // All kinds held back (or no weights at all) would make the draw divide by zero.
  static const int heldBack[6] = {150, 150, 0, 0, 0, 0};
  KernelGame::Probabity_type = heldBack;
  KernelGame::Contingent_IceNumber = 3;
  // Both usable weights are 0 here, yet the draw must stay with the kinds whose table entry is not
  // zero, 0 and 1.
  for (int i = 0; i < 50; ++i) EXPECT_LE(PepperBox::randomKind(), 1);
  static const int none[6] = {0, 0, 0, 0, 0, 0};
  KernelGame::Probabity_type = none;
  // With an empty table there is no kind to prefer, so the whole range 0 to 5 is accepted.
  for (int i = 0; i < 50; ++i) {
    const int k = PepperBox::randomKind();
    EXPECT_GE(k, 0);
    EXPECT_LE(k, 5);
  }
}

TEST(PepperGrade, GradeChangesSetCodeFrameAndLooks) {
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(3, 3, {})));
  PepperBox* p = PepperBox::create(31, 1, 0, 0);
  ASSERT_NE(p, nullptr);
  // MyKernelGame is the board made by load(), so loading has to succeed before this line.
  KernelGame::MyKernelGame->addChild(p, 50);
  EXPECT_EQ(p->getTextureName(), "pepper31.png");

  struct Step {
    int set;
    int grade;
    int code;
  };
  // Grades below 1 are raised to 1, so -4 gives code 31. Only the units digit follows the grade;
  // the kind digit 3 stays.
  for (const Step& s : {Step{3, 3, 33}, Step{0, 1, 31}, Step{-4, 1, 31}, Step{5, 5, 35}}) {
    p->ResetPeppType_WithLevel(s.set);
    EXPECT_EQ(p->m_grade, s.grade) << "set " << s.set;
    EXPECT_EQ(p->m_code, s.code) << "set " << s.set;
    EXPECT_EQ(p->getTextureName(), "pepper" + std::to_string(s.code) + ".png");
  }
  // The grade-6 look is three children at z 1, 2 and 3, added each time.
  auto looks = [p]() {
    int n = 0;
    for (const auto& c : p->getChildren())
      if (c->getLocalZOrder() >= 1 && c->getLocalZOrder() <= 3) ++n;
    return n;
  };
  EXPECT_EQ(looks(), 0);
  p->ResetPeppType_WithLevel(6);
  EXPECT_EQ(p->m_code, 36);
  EXPECT_EQ(looks(), 3);
  // 7 is capped at 6. The piece already has that grade, but the call still runs in full and adds
  // the children again.
  p->ResetPeppType_WithLevel(7);
  EXPECT_EQ(p->m_grade, 6);
  EXPECT_EQ(p->m_code, 36);
  EXPECT_EQ(looks(), 6) << "a second set of grade-6 children";
  // One sound for each of the six calls, four in the loop and then 6 and 7, whether or not the
  // grade was clamped or changed.
  EXPECT_EQ(f.audio().count(engine::AudioEvent::PlayEffect, "PepperLevelAdd.mp3"), 6);
}

TEST(PepperGrade, ItemPiecesIgnoreGradeChanges) {
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(3, 3, {})));
  // The units digit picks the item: 27 is a bomb item and 48 a cross item. The catalyst is matched
  // on the whole code 9, with no kind digit.
  for (int code : {27, 48, 9}) {
    PepperBox* p = PepperBox::create(21, 1, 0, 0);
    ASSERT_NE(p, nullptr);
    p->SetPepperToToolsWithType(code);
    EXPECT_TRUE(p->isTools());
    EXPECT_EQ(p->m_grade, 0);
    EXPECT_EQ(p->m_bombFlag, code % 10 == 7);
    EXPECT_EQ(p->m_crossFlag, code % 10 == 8);
    EXPECT_EQ(p->m_catalystFlag, code == 9);
    EXPECT_EQ(p->getTextureName(), "pepper" + std::to_string(code) + ".png");
    // Cleared after the conversion, so that the count below covers the grade calls alone.
    f.audio().clear();
    for (int g : {1, 3, 6, 7}) p->ResetPeppType_WithLevel(g);
    EXPECT_EQ(p->m_code, code);
    EXPECT_EQ(p->m_grade, 0);
    EXPECT_EQ(p->getChildrenCount(), 0u);
    EXPECT_EQ(p->getNumberOfRunningActions(), 0);
    EXPECT_EQ(f.audio().count(engine::AudioEvent::PlayEffect), 0);
  }
}

TEST(PepperMove, EmptyPathDoesNothing) {
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(3, 3, {})));
  f.harness().advance(5.0);  // a dead start board is reshuffled first; its pieces jump
  PepperBox* p = KernelGame::getPepperItem(1, 1);
  ASSERT_NE(p, nullptr);
  bool called = false;
  EXPECT_EQ(p->move([&called]() { called = true; }), 0.f);
  EXPECT_EQ(p->getNumberOfRunningActions(), 0);
  // Time has to pass before the check, or a callback that was merely delayed would go unnoticed.
  f.harness().advance(1.0);
  EXPECT_FALSE(called);
}

TEST(PepperMove, QueuedStepsSpeedUpAndLandOnTheCell) {
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(5, 3, {})));
  PepperBox* p = KernelGame::getPepperItem(4, 1);
  ASSERT_NE(p, nullptr);
  const engine::Vec2 start = p->getPosition();
  // Each step is a row and a column offset, row first. Three rows down and one column right take
  // the piece from (4, 1) to (1, 2).
  p->m_path = {{-1, 0}, {-1, 0}, {-1, 1}};
  int calls = 0;
  const float d = p->move([&calls]() { ++calls; });
  // The path is used up by the call itself, before any frame has run.
  EXPECT_TRUE(p->m_path.empty());
  // Each step takes 0.9 times as long as the one before: 0.117, 0.1053, then 0.09477 s.
  const float steps = 0.117f + 0.1053f + 0.09477f;
  // The returned time is not the moment of the callback: it adds 0.15 s to the steps, while the
  // squash and settle add 0.18 s. Code that needs the piece at rest must wait for the callback.
  EXPECT_NEAR(d, steps + 0.15f, 1e-5);
  // The steps end, then the 0.1 s squash and 0.08 s settle run; the callback comes last.
  f.harness().advance(steps + 0.1f + 0.08f + 0.02f);
  EXPECT_EQ(calls, 1);
  // Cells are 78 units apart and y grows upwards, so three rows down is -234.
  EXPECT_TRUE(p->getPosition().fuzzyEquals(start + engine::Vec2(78, -3 * 78), 1e-3f));
  EXPECT_FLOAT_EQ(p->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(p->getScaleY(), 1.0f);
}

TEST(PepperBoxes, CopyAndTouchBox) {
  BoardFixture f;
  ASSERT_TRUE(f.load(tmxText(3, 3, {})));
  PepperBox* p = PepperBox::create(44, 4, 2, 1);
  ASSERT_NE(p, nullptr);
  // This overload takes code, grade and cell from an existing piece.
  PepperBox* copy = PepperBox::create(p);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_code, 44);
  EXPECT_EQ(copy->m_grade, 4);
  EXPECT_EQ(copy->m_row, 2);
  EXPECT_EQ(copy->m_col, 1);
  p->setPosition(100, 200);
  // The touch box is one cell centred on the position: 100 - 39 = 61 and 200 - 39 = 161.
  EXPECT_EQ(p->getBoxRect(), engine::Rect(61, 161, 78, 78));
  p->AddToolTipEff();
  ASSERT_NE(p->getChildByTag(PepperBox::kTipEffTag), nullptr);
  EXPECT_EQ(p->getChildByTag(PepperBox::kTipEffTag)->getLocalZOrder(), 40);
}

TEST(ObstacleFrames, FrameFollowsTheType) {
  // The last three types have no picture of their own. They fall back to null.png, but create()
  // must still return an obstacle that keeps the type it was given.
  const std::vector<std::pair<int, std::string>> cases = {
      {66, "obstacle66_1.png"}, {67, "obstacle67_1.png"}, {68, "obstacle68.png"},
      {77, "obstacle77.png"},   {86, "obstacle86.png"},   {0, "null.png"},
      {-2, "null.png"},         {100, "null.png"},
  };
  BoardFixture f;
  for (const auto& [type, frame] : cases) {
    EXPECT_EQ(ObstacleBox::frameNameForType(type), frame);
    ObstacleBox* o = ObstacleBox::create(type, 1, 2);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getTextureName(), frame);
    EXPECT_EQ(o->m_type, type);
    EXPECT_EQ(o->m_row, 1);
    EXPECT_EQ(o->m_col, 2);
  }
  ObstacleBox* stone = ObstacleBox::create(68, 0, 0);
  // Type and picture have to change together; going from 68 to 67 also crosses from a plain frame
  // name to one with the _1 suffix.
  stone->ReSetObstacleWithType(67);
  EXPECT_EQ(stone->m_type, 67);
  EXPECT_EQ(stone->getTextureName(), "obstacle67_1.png");
}
