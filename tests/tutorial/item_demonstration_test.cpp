// The item demonstrations: their timing on screen, what each script does to its miniature
// board, bad boards, and layers that go early or run side by side.
#include <gtest/gtest.h>

#include "engine/scene/armature.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/scene/tile_map.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "tests/tutorial/demo_fixture.h"

using demo_test::codes;
using demo_test::DemoHost;

namespace {
// One frame at 60 a second, the margin allowed on either side of a timed moment.
constexpr double kFrame = 1.0 / 60;

// A snapshot of the item counts in a fixed order. It is only compared with another one, so a field
// added here is checked with no other change.
std::vector<int> stock() {
  const GoldPropSystem* g = GoldPropSystem::getInstance();
  return {g->goldNumber,    g->hammerNumber,       g->magicwandNumber,
          g->collectNumber, g->gamecatalystNumber, g->mapcatalystNumber,
          g->bombNumber,    g->crossProwerNumber,  g->lifeBottleNumber,
          g->lifeXin};
}

// The armatures playing on the layer now.
std::vector<engine::Armature*> hammers(engine::Node* layer) {
  // The pointers are plain and hold no reference. A hammer removes itself when it is done, so
  // fetch the list again after advancing the clock, or keep a Ptr as the reload test does.
  std::vector<engine::Armature*> out;
  for (const auto& child : layer->getChildren())
    if (auto* a = dynamic_cast<engine::Armature*>(child.get())) out.push_back(a);
  return out;
}
}  // namespace

// Runs each shipped demonstration from creation to removal in a fresh host, checking its build,
// its timing to within a few frames, and that the saved settings and the item counts are the same
// afterwards.
TEST(ItemDemonstration, EachPopsInPlaysAndRemovesItselfOnTimeLeavingStoreAndStockAlone) {
  struct Case {
    int number;
    float onScreen;
  };
  // The times run from the moment the layer is shown, pop-in included.
  const Case cases[] = {{1, 2.1f}, {2, 2.02f}, {3, 2.1f}, {4, 2.0f},
                        {5, 2.8f}, {6, 1.8f},  {7, 3.2f}};
  for (const Case& c : cases) {
    DemoHost host;
    settings::write(settings::kMaxLevel, 9);
    // Gives the stock a count to lose: the hammer demonstration must not use up one of the
    // player's own. It is saved before the snapshots, so the store already holds it.
    GoldPropSystem::getInstance()->hammerNumber = 3;
    GoldPropSystem::getInstance()->SaveGoldPropSystemData();
    const engine::ValueMap storeBefore = engine::SettingsStore::getInstance().allKeys();
    const std::vector<int> stockBefore = stock();
    EXPECT_FLOAT_EQ(ShopPropGifLayer::timeOnScreen(c.number), c.onScreen) << c.number;

    // Through the seam, as the callers make it.
    engine::Node* made = flow::createItemDemonstration(c.number);
    auto* demo = dynamic_cast<ShopPropGifLayer*>(made);
    ASSERT_NE(demo, nullptr) << c.number;
    EXPECT_EQ(demo->getName(), "ShopPropGifLayer");
    // Guards the back() calls that follow, which need at least one recorded request.
    ASSERT_FALSE(flow::requests().empty());
    EXPECT_EQ(flow::requests().back().screen, "ShopPropGifLayer");
    EXPECT_TRUE(flow::requests().back().opened);
    host.layer()->addChild(demo, 1000);
    engine::Ptr<ShopPropGifLayer> watch(demo);
    // Read before any frame has run: the layer starts at a tenth of its size and the pop-in brings
    // it to full size.
    EXPECT_FLOAT_EQ(demo->getScale(), 0.1f) << c.number;
    EXPECT_EQ(demo->m_background->getTextureName(), "Show_PropTip_bg.png");
    ASSERT_NE(demo->m_map, nullptr);
    EXPECT_EQ(demo->m_map->getContentSize(), engine::Size(312, 312));
    EXPECT_EQ(demo->m_rowCount, 4);
    EXPECT_EQ(demo->m_colCount, 4);
    // The board is centred on the layer's origin. Four cells of 78 make 312, so the first cell's
    // centre is at -156 + 39 = -117.
    EXPECT_EQ(demo->getPoint(0, 0), engine::Vec2(-117, -117));
    // Rows above the board have points too: row 5 is at -117 + 5 * 78 = 273, and column 3 at -117
    // + 3 * 78 = 117.
    EXPECT_EQ(demo->getPoint(5, 3), engine::Vec2(117, 273));

    host.h().advance(ShopPropGifLayer::kPopInTime);
    EXPECT_FLOAT_EQ(demo->getScale(), 1.0f) << c.number;
    // Stops two frames short of the end, where the layer must still be up. The three frames after
    // that carry it one frame past: for number 5, from about 2.767 s to 2.817 s.
    host.h().advance(c.onScreen - ShopPropGifLayer::kPopInTime - 2 * kFrame);
    EXPECT_EQ(demo->getParent(), host.layer()) << c.number << " went early";
    host.h().advance(3 * kFrame);
    EXPECT_EQ(demo->getParent(), nullptr) << c.number << " stayed";
    // The layer shrinks back to its starting scale as it goes, which can still be read because
    // watch keeps it alive.
    EXPECT_FLOAT_EQ(demo->getScale(), 0.1f) << c.number;

    EXPECT_EQ(stock(), stockBefore) << c.number;
    EXPECT_EQ(engine::SettingsStore::getInstance().allKeys(), storeBefore) << c.number;
    // A step logs this word when its pieces are missing, so none may appear with the shipped
    // boards.
    EXPECT_FALSE(host.logged("skipped")) << c.number;
  }
}

// Uses a board of its own with codes 11 to 15 scattered among other pieces and one obstacle, so a
// script tied to fixed cells would fail.
TEST(ItemDemonstration, MagicWandRaisesEveryOnionWhereverItStandsAndNothingElse) {
  DemoHost host;
  host.writeBoard(4, {"11 21 31 13", "41 11 51 21", "/68 1 14 51", "15 41 31 12"});
  ShopPropGifLayer* demo = host.show(4);
  ASSERT_NE(demo, nullptr);
  // At this moment the onions are marked but not yet changed. The loop wants the mark on codes 10
  // to 19 and on no other piece.
  host.toScriptTime(0.5);
  int lit = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (PepperBox* p = demo->pepperAt(r, c)) {
        const bool onion = p->m_code >= 10 && p->m_code <= 19;
        EXPECT_EQ(p->getChildByTag(PepperBox::kTipEffTag) != nullptr, onion) << r << "," << c;
        lit += onion;
      }
  // The board holds 11 and 13, then 11, then 14, then 15 and 12 from the top row down. The count
  // proves the loop really met them.
  EXPECT_EQ(lit, 6);
  host.toScriptTime(0.8);
  // Each onion ends as 12 whatever its code was, and every other cell keeps its piece.
  EXPECT_EQ(codes(demo), (std::vector<std::string>{"12 21 31 12",  //
                                                   "41 12 51 21",  //
                                                   ". 1 12 51",    //
                                                   "12 41 31 12"}));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (PepperBox* p = demo->pepperAt(r, c)) {
        EXPECT_EQ(p->getChildByTag(PepperBox::kTipEffTag), nullptr);
      }
  // The third line drawn is row 1, since rows are counted from the bottom. Its obstacle must come
  // through untouched.
  ASSERT_NE(demo->obstacleAt(1, 0), nullptr);
  EXPECT_EQ(demo->obstacleAt(1, 0)->m_type, 68);
}

// Both scripts clear a line in row 2 and refill columns 2 and 3, so they share the timing checks
// and differ only in the results at the end.
TEST(ItemDemonstration, BombAndCrossRefillColumnsTwoAndThreeAtOneSecond) {
  for (int number : {1, 3}) {
    DemoHost host;
    ShopPropGifLayer* demo = host.show(number);
    ASSERT_NE(demo, nullptr);
    // Holds the two top pieces themselves, so that their fall can be followed by identity and not
    // by code.
    engine::Ptr<PepperBox> above2(demo->pepperAt(3, 2)), above3(demo->pepperAt(3, 3));
    // The two copies that fly into the merge wait unseen under the pieces until 0.7 s.
    auto copiesShown = [demo]() {
      int n = 0;
      for (const auto& child : demo->getChildren())
        if (dynamic_cast<PepperBox*>(child.get()) &&
            child->getLocalZOrder() == ShopPropGifLayer::kZCopy && child->isVisible())
          ++n;
      return n;
    };
    host.toScriptTime(0.5);
    EXPECT_EQ(copiesShown(), 0) << number;
    host.toScriptTime(0.8);
    EXPECT_EQ(copiesShown(), 2) << number;
    host.toScriptTime(0.95);
    // Just before the refill: the cells below are empty but the top pieces have not moved yet.
    EXPECT_EQ(demo->pepperAt(3, 2), above2.get()) << number;
    EXPECT_EQ(demo->pepperAt(2, 2), nullptr) << number << ": the line is gone at 0.7 s";
    EXPECT_EQ(demo->pepperAt(2, 3), nullptr) << number;
    host.toScriptTime(1.05);  // falling
    ASSERT_NE(demo->pepperAt(3, 2), nullptr);
    ASSERT_NE(demo->pepperAt(3, 3), nullptr);
    EXPECT_EQ(demo->pepperAt(3, 2)->m_code, 11) << number;
    EXPECT_EQ(demo->pepperAt(3, 3)->m_code, 21) << number;
    EXPECT_TRUE(demo->pepperAt(3, 2)->isVisible());
    // The grid changes as soon as the fall starts: the old top pieces already count as row 2 and
    // the new ones as row 3 while all of them are still moving on screen.
    EXPECT_EQ(demo->pepperAt(2, 2), above2.get()) << number;
    EXPECT_EQ(demo->pepperAt(2, 3), above3.get()) << number;
    host.toScriptTime(1.15);  // landed
    // Only now do the positions agree with the grid.
    EXPECT_EQ(demo->pepperAt(3, 2)->getPosition(), demo->getPoint(3, 2));
    EXPECT_EQ(demo->pepperAt(3, 3)->getPosition(), demo->getPoint(3, 3));
    EXPECT_EQ(above2->getPosition(), demo->getPoint(2, 2));
    if (number == 1) {
      // The bomb swapped into the line merged at (2, 1) into a grade 3 of its kind, and the
      // blast grew the six vegetables around (2, 2).
      EXPECT_EQ(demo->pepperAt(2, 1)->m_code, 23);
      // above2 was at (3, 2) when the blast went off. The six are the three in row 3 and the three
      // in row 1, as (2, 1) holds the merged piece and (2, 3) had been cleared.
      EXPECT_EQ(above2->m_code, 42);
      EXPECT_EQ(demo->pepperAt(1, 1)->m_code, 52);
    } else {
      EXPECT_EQ(demo->pepperAt(2, 1)->m_code, 42);
      // The obstacle must still be there, since it is cracked and not removed.
      ASSERT_NE(demo->obstacleAt(0, 2), nullptr);
      EXPECT_EQ(demo->obstacleAt(0, 2)->m_type, 67) << "the column beam cracked the stone";
    }
  }
}

// Steps through the script with short advances that stop on either side of each event, and does it
// twice in one host so that the second run starts with the hammer's data already used once.
TEST(ItemDemonstration, HammerBreaksTheStoneAtOneFiftyFiveAndPlaysEveryRun) {
  DemoHost host;
  for (int run = 0; run < 2; ++run) {
    ShopPropGifLayer* demo = host.show(5);
    ASSERT_NE(demo, nullptr);
    engine::Ptr<ShopPropGifLayer> watch(demo);
    ASSERT_NE(demo->obstacleAt(2, 0), nullptr);
    host.toScriptTime(0.25);
    // The hammer must have its real animation: a placeholder would stand in the right place but
    // show nothing of the blow.
    std::vector<engine::Armature*> playing = hammers(demo);
    ASSERT_EQ(playing.size(), 1u) << "run " << run;
    EXPECT_EQ(playing[0]->getArmatureName(), "chuizi");
    EXPECT_FALSE(playing[0]->isPlaceholder()) << "run " << run;
    EXPECT_TRUE(playing[0]->getAnimation()->isPlaying()) << "run " << run;
    EXPECT_EQ(playing[0]->getPosition(), demo->getPoint(2, 2));
    host.h().advance(0.5);  // 0.75 s: the first hammer is gone
    EXPECT_TRUE(hammers(demo).empty());
    EXPECT_EQ(demo->pepperAt(3, 2)->m_code, 21);
    host.h().advance(0.3);  // 1.05 s: the second blow
    // Fetched again, because the first hammer has gone and this is a new one on the stone's cell.
    playing = hammers(demo);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->getPosition(), demo->getPoint(2, 0));
    host.h().advance(0.45);  // 1.5 s
    // Still standing at 1.5 s and gone at 1.58 s, which brackets the break at 1.55 s.
    EXPECT_NE(demo->obstacleAt(2, 0), nullptr);
    host.h().advance(0.08);  // 1.58 s
    EXPECT_EQ(demo->obstacleAt(2, 0), nullptr);
    host.h().advance(0.25);  // 1.83 s
    // With the stone gone the column has closed up: a new piece is on top and the one on the
    // stone's old cell has landed.
    EXPECT_EQ(demo->pepperAt(3, 0)->m_code, 41);
    EXPECT_EQ(demo->pepperAt(2, 0)->getPosition(), demo->getPoint(2, 0));
    host.h().advance(1.0);
    EXPECT_EQ(demo->getParent(), nullptr);
  }
}

// Starts two hammer demonstrations 0.1 s apart, so that the second loads the armature data while
// the first is in mid-swing, and checks that the first carries on.
TEST(ItemDemonstration, AHammerReloadLeavesOneAlreadyPlayingAlone) {
  DemoHost host;
  // Held, so they can still be asked for their parent once they have taken themselves away.
  engine::Ptr<ShopPropGifLayer> first(host.show(5));
  ASSERT_NE(first, nullptr);
  host.h().advance(0.1);
  engine::Ptr<ShopPropGifLayer> second(host.show(5));
  ASSERT_NE(second, nullptr);
  engine::Ptr<ShopPropGifLayer> keepFirst(first), keepSecond(second);
  host.h().advance(0.55);  // 0.65 s: the first hammer swings (from 0.6 s)
  // The second layer is only 0.55 s old here and has no hammer yet, so the reload is still to
  // come.
  ASSERT_EQ(hammers(first).size(), 1u);
  // Held, because the test goes on asking this armature questions after the clock has moved.
  engine::Ptr<engine::Armature> swinging(hammers(first)[0]);
  const int frameBefore = swinging->getAnimation()->getCurrentFrameIndex();
  host.h().advance(0.15);  // 0.8 s: the second layer reloaded the data at 0.7 s
  ASSERT_EQ(hammers(second).size(), 1u);
  EXPECT_TRUE(hammers(second)[0]->getAnimation()->isPlaying());
  EXPECT_TRUE(swinging->getAnimation()->isPlaying());
  // A higher frame index means that the animation went on and was not started again by the reload.
  EXPECT_GT(swinging->getAnimation()->getCurrentFrameIndex(), frameBefore);
  EXPECT_FALSE(swinging->isPlaceholder());
  // The picture on show must still be found in the frame cache, so the reload has not left the
  // first hammer with a frame that is gone.
  EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                swinging->getDisplayFrameName()),
            nullptr);
  // Both play to the end, each on its own clock.
  host.h().advance(2.8 - 0.8 + 2 * kFrame);
  // The clock stands two frames past 2.8 s. The second layer, 0.1 s younger, still has a little to
  // go and leaves in the next advance.
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_EQ(second->getParent(), host.layer());
  host.h().advance(0.1);
  EXPECT_EQ(second->getParent(), nullptr);
}

// Sorts the pieces into taken and kept before the script starts, then follows both groups by
// pointer, as the cells they stand on change.
TEST(ItemDemonstration, JarCollectsEveryPieceOfItsVegetablesKindAndTheBoardFillsUp) {
  DemoHost host;
  ShopPropGifLayer* demo = host.show(7);
  ASSERT_NE(demo, nullptr);
  // The tens of a code give the kind, so 21 and 23 are the same kind. It is read before anything
  // moves.
  const int kind = demo->pepperAt(1, 2)->m_code / 10;
  std::vector<engine::Ptr<PepperBox>> taken, kept;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      PepperBox* p = demo->pepperAt(r, c);
      // The board must start full, so that the end state can be compared with a full board again.
      ASSERT_NE(p, nullptr);
      (p->m_code / 10 == kind ? taken : kept).emplace_back(p);
    }
  EXPECT_EQ(taken.size(), 6u);
  host.toScriptTime(0.6);
  // The jar's choice shows first: the marked pieces are exactly the ones to be collected.
  for (const auto& p : taken) EXPECT_NE(p->getChildByTag(PepperBox::kTipEffTag), nullptr);
  for (const auto& p : kept) EXPECT_EQ(p->getChildByTag(PepperBox::kTipEffTag), nullptr);
  host.toScriptTime(1.6);  // on their way to the jar
  for (const auto& p : taken) {
    EXPECT_EQ(p->getChildByTag(PepperBox::kTipEffTag), nullptr);
    // Pieces shrink on their way, so a scale below 1 shows that the flight has begun.
    EXPECT_LT(p->getScale(), 1.0f);
  }
  host.toScriptTime(2.05);
  // The collected pieces have left the layer, while the kept ones are still its children, perhaps
  // on lower cells.
  for (const auto& p : taken) EXPECT_EQ(p->getParent(), nullptr);
  for (const auto& p : kept) EXPECT_EQ(p->getParent(), demo);
  host.toScriptTime(2.25);  // the board is full again, every piece on its cell
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      PepperBox* p = demo->pepperAt(r, c);
      ASSERT_NE(p, nullptr) << r << "," << c;
      EXPECT_EQ(p->getPosition(), demo->getPoint(r, c)) << r << "," << c;
      EXPECT_TRUE(p->isVisible());
    }
}

// Collects the onions apart from the one at (2, 2), which the torch turns into the bomb, then
// checks that the bomb's meteors changed each of them.
TEST(ItemDemonstration, TorchMakesABombWhoseMeteorsRaiseTheOtherOnions) {
  DemoHost host;
  ShopPropGifLayer* demo = host.show(6);
  ASSERT_NE(demo, nullptr);
  std::vector<engine::Ptr<PepperBox>> onions;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (PepperBox* p = demo->pepperAt(r, c); p && p->m_code / 10 == 1 && !(r == 2 && c == 2))
        onions.emplace_back(p);
  // Without this the loop over the onions could pass by having nothing to check.
  ASSERT_GE(onions.size(), 2u);
  engine::Ptr<PepperBox> bomb(demo->pepperAt(2, 2));
  host.toScriptTime(0.55);
  // The same piece has become the bomb: it is followed by pointer, and its grade is now 6.
  EXPECT_EQ(bomb->m_grade, 6);
  host.toScriptTime(0.85);  // every meteor has landed, the bomb has gone off
  for (const auto& p : onions) EXPECT_EQ(p->m_code, 12);
  // The bomb is used up by its own blast and leaves the layer.
  EXPECT_EQ(bomb->getParent(), nullptr);
  EXPECT_EQ(demo->pepperAt(3, 2)->m_code, 41);
}

// Follows two pieces by pointer: the potion on (2, 2) and the onion above it, which drops into the
// potion's place.
TEST(ItemDemonstration, PotionGrowsTheOnionsAndIsUsedUp) {
  DemoHost host;
  ShopPropGifLayer* demo = host.show(2);
  ASSERT_NE(demo, nullptr);
  engine::Ptr<PepperBox> potion(demo->pepperAt(2, 2)), onion(demo->pepperAt(3, 2));
  EXPECT_EQ(potion->m_code, 9);
  host.toScriptTime(0.1);
  // The marks are children of the nodes at kZSign, so those children are counted and not the
  // nodes.
  int marks = 0;
  for (const auto& child : demo->getChildren())
    if (child->getLocalZOrder() == ShopPropGifLayer::kZSign) marks += child->getChildrenCount();
  EXPECT_EQ(marks, 4);
  host.toScriptTime(0.95);
  EXPECT_EQ(potion->getParent(), nullptr);
  // The onion began on (3, 2), so finding it here shows that the column has closed over the used
  // potion.
  EXPECT_EQ(demo->pepperAt(2, 2), onion.get());
  host.toScriptTime(1.05);
  EXPECT_EQ(onion->m_code, 12);
  EXPECT_EQ(demo->pepperAt(3, 2)->m_code, 31);
}

// Appends awkward objects after the drawn board, so the drawn piece or obstacle comes first on
// each doubled cell and the appended one is the duplicate.
TEST(ItemDemonstration, MapObjectsArePlacedAsTheBoardReadsThemAndDuplicatesIgnored) {
  DemoHost host;
  using board_test::cellObject;
  host.writeBoard(4, {"11 . . .", ". . . .", ". . . .", ". . . 21/68"},
                  {cellObject(4, 3, 0, 31),    // a second vegetable on (3, 0)
                   cellObject(4, 0, 3, 66),    // a second obstacle on (0, 3)
                   cellObject(4, 1, 1, 100),   // nothing
                   cellObject(4, 1, 2, 101),   // a guide marker
                   cellObject(4, 5, 0, 41)});  // above the board
  ShopPropGifLayer* demo = host.show(4);
  ASSERT_NE(demo, nullptr);
  // The first object on a cell wins: (3, 0) keeps 11 and not 31. The 41 meant for row 5 appears
  // nowhere, since the rows are 0 to 3.
  EXPECT_EQ(codes(demo), (std::vector<std::string>{"11 . . .", ". . . .", ". . . .", ". . . 21"}));
  ASSERT_NE(demo->obstacleAt(0, 3), nullptr);
  // The drawn 68 stays, and the 66 that came later is dropped.
  EXPECT_EQ(demo->obstacleAt(0, 3)->m_type, 68);
  // Codes 100 and 101 leave no obstacle behind, and the guide marker only a line in the log.
  EXPECT_EQ(demo->obstacleAt(1, 1), nullptr);
  EXPECT_EQ(demo->obstacleAt(1, 2), nullptr);
  EXPECT_EQ(demo->pepperAt(3, 0)->getPosition(), demo->getPoint(3, 0));
  EXPECT_EQ(demo->pepperAt(3, 0)->getLocalZOrder(), ShopPropGifLayer::kZPepper);
  EXPECT_EQ(demo->obstacleAt(0, 3)->getLocalZOrder(), ShopPropGifLayer::kZObstacle);
  EXPECT_TRUE(host.logged("outside the 4 x 4 board"));
  EXPECT_TRUE(host.logged("guide marker 101"));
}

// Goes through the ways of getting no demonstration: a number out of range, a board that cannot be
// parsed and a board that is not there. Each gives null.
TEST(ItemDemonstration, NoDemonstrationForAnUnknownNumberOrABoardThatCannotBeRead) {
  DemoHost host;
  // The valid numbers are 1 to 7, so 0 and 8 lie just outside at either end.
  for (int number : {0, 8, -1}) {
    EXPECT_EQ(flow::createItemDemonstration(number), nullptr) << number;
    // A refused request is recorded too, marked as not opened.
    EXPECT_FALSE(flow::requests().back().opened);
  }
  // The host's own folder is searched first, so this broken file hides the shipped board of the
  // same name.
  host.writeFile("maps/PropMapTip2.tmx", "<map this is not");
  EXPECT_EQ(ShopPropGifLayer::create(2), nullptr);
  EXPECT_TRUE(host.logged("PropMapTip2.tmx"));
  // A missing board: only the test's own folder and the art are searched.
  engine::FileUtils::getInstance().setResourceRoots({host.root(), SPROUT_GENERATED_ASSETS});
  // logged() searches everything since the host was made. Clearing the list ties the match below
  // to this one create call.
  host.logs.clear();
  EXPECT_EQ(ShopPropGifLayer::create(6), nullptr);
  EXPECT_TRUE(host.logged("PropMapTip6.tmx: the miniature board is missing"));
}

// Plays all seven scripts on an empty board. The steps find no pieces, yet the layer must still
// remove itself on time and not stop at the first gap.
TEST(ItemDemonstration, StepsWhosePiecesAreMissingAreSkippedAndTheScriptRunsToItsEnd) {
  for (int number = 1; number <= 7; ++number) {
    DemoHost host;
    // The dots still count as columns, so this is a full 4 x 4 board with nothing on it.
    host.writeBoard(number, {". . . .", ". . . .", ". . . .", ". . . ."});
    ShopPropGifLayer* demo = host.show(number);
    ASSERT_NE(demo, nullptr) << number;
    engine::Ptr<ShopPropGifLayer> watch(demo);
    host.h().advance(ShopPropGifLayer::timeOnScreen(number) + 2 * kFrame);
    EXPECT_EQ(demo->getParent(), nullptr) << number;
    // The magic wand only looks for onions; every other script needs pieces on fixed cells.
    if (number != 4) {
      EXPECT_TRUE(host.logged("the step is skipped")) << number;
    }
  }
}

// Removes each demonstration in mid-script in two ways: once with no reference held, and once held
// so that its board can be looked at afterwards.
TEST(ItemDemonstration, ALayerRemovedEarlyEndsItsScript) {
  for (int number = 1; number <= 7; ++number) {
    DemoHost host;
    ShopPropGifLayer* demo = host.show(number);
    ASSERT_NE(demo, nullptr);
    host.toScriptTime(0.55);
    demo->removeFromParent();  // the dialog closed: the layer is gone
    // Longer than the longest demonstration (3.2 s), so any step still scheduled for the removed
    // layer would have come due.
    host.h().advance(4.0);
    // Kept and put back later, a layer carries on where it stopped.
    ShopPropGifLayer* kept = host.show(number);
    engine::Ptr<ShopPropGifLayer> hold(kept);
    host.toScriptTime(0.55);
    // The board as it was at the moment of removal. After 4 s off the layer it must be the same,
    // so the script stands still while it has no parent.
    const std::vector<std::string> at = codes(kept);
    kept->removeFromParent();
    host.h().advance(4.0);
    EXPECT_EQ(codes(kept), at) << number;
  }
}

// Shows three hammer demonstrations 0.3 s apart and checks that each keeps its own clock and its
// own board.
TEST(ItemDemonstration, SeveralSideBySideEachPlayInFull) {
  DemoHost host;
  std::vector<engine::Ptr<ShopPropGifLayer>> shown;
  for (int i = 0; i < 3; ++i) {
    shown.emplace_back(host.show(5, 11));
    ASSERT_NE(shown.back(), nullptr);
    host.h().advance(0.3);
  }
  // The third was shown at 0.6 s and the first goes at 2.8 s.
  host.h().advance(2.8 - 0.9 + 2 * kFrame);
  // The clock is two frames past 2.8 s, so the first is due to go, while the other two are about
  // 2.53 s and 2.23 s old.
  EXPECT_EQ(shown[0]->getParent(), nullptr);
  EXPECT_EQ(shown[1]->getParent(), host.layer());
  EXPECT_EQ(shown[2]->getParent(), host.layer());
  // The top row as the hammer script leaves it, so the second layer played all its steps beside
  // the others.
  EXPECT_EQ(codes(shown[1].get())[0], "41 1 21 21");
  host.h().advance(0.6);
  // About 3.43 s in all, which makes the third layer 2.83 s old and just past its time.
  EXPECT_EQ(shown[2]->getParent(), nullptr);
  EXPECT_FALSE(host.logged("skipped"));
}
