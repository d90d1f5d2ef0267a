// The star rewards: which tiers can be claimed, a claim and what it writes, the carousel's
// move to the next tier, its drag and snap, and values in the store that make no sense.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/label.h"
#include "engine/runtime/director.h"
#include "tests/rewards/rewards_fixture.h"
#include "tests/scenes/screen_edges.h"

namespace {

using rewards_test::RewardsFixture;
using rewards_test::Stock;
using scenes_test::centreOf;

// The height where the focused cell stands, so a tap at this y lands on the centred tier. Cells
// lie 150 apart: the next tier is at 790, the previous one at 490.
constexpr float kCentre = 640;

// A hub with `stars` collected (and today's calendar taken, so it stays out of the way),
// and the star rewards opened by the star button.
struct StarsFixture : RewardsFixture {
  explicit StarsFixture(int stars, int tier = 1, int claimedBelow = 0) {
    store("star", stars);
    store("maxlevel", 6);
    // Tier 1 leaves the key unwritten, so a test can tell from the store that no claim has written
    // it.
    if (tier != 1) store("lingquxingxignjige", tier);
    // Tiers count from 1 but these keys count from 0: claimedBelow = 9 writes keys 0 to 8, which
    // are tiers 1 to 9.
    for (int k = 0; k < claimedBelow; ++k)
      storeBool("isreceivestarreward" + std::to_string(k), true);
    takeTodaysReward();
    enterHub();
    // The mark lies inside the star button, so its parent's centre is the place to tap.
    harness().tap(centreOf(bar()->m_starMark->getParent()));
    // The cast gives null when the tap opened nothing. Tests that are about opening assert on it
    // before using a cell.
    dialog = dynamic_cast<InterFaceStarReward*>(bar()->getChildByTag(flow::tag::kStarRewards));
    // Opening sends messages and plays a click of its own. Both logs are emptied so that a test
    // sees just what its own touches cause.
    takeSent();
    harness().clearAudioLog();
  }
  engine::Button* cell(int k) const { return dialog->cell(k); }
  // Blinking is read from the running action on the cell's icon, since it is a state apart from
  // being enabled: with 5 stars tier 1 can be tapped but does not blink.
  bool blinking(int k) const {
    return cell(k)
               ->getChildByTag(InterFaceStarReward::kTagIcon)
               ->getActionByTag(InterFaceStarReward::kTagBlink) != nullptr;
  }
  bool mark(int k, int tag) const { return cell(k)->getChildByTag(tag)->isVisible(); }
  // Reads the saved key and not the dialog's state, so it proves that a claim was written. An
  // absent key counts as not claimed.
  bool claimed(int k) {
    return engine::SettingsStore::getInstance().getBoolForKey(
        "isreceivestarreward" + std::to_string(k), false);
  }
  // A drag of the carousel by dy from the centre; the first move takes it past the slop.
  void drag(float dy) {
    harness().touchDown({400, kCentre});
    harness().touchMove({400, kCentre + (dy < 0 ? -20.f : 20.f)});
    // Positions are absolute, so the 20 units of the first move are part of dy and not added to
    // it: drag(-450) ends 450 below the start, three cells on. A negative dy brings higher tiers
    // to the centre.
    harness().touchMove({400, kCentre + dy});
    harness().touchUp({400, kCentre + dy});
  }
  InterFaceStarReward* dialog = nullptr;
};

TEST(StarRewards, OpensOnTheBarWithTenCellsAndTheirMarks) {
  StarsFixture f(100);
  ASSERT_NE(f.dialog, nullptr);
  EXPECT_EQ(f.dialog->getLocalZOrder(), 100);
  EXPECT_EQ(f.dialog->getName(), "InterFaceStarReward");
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(f.dialog->getChildByTag(930310 + k), f.cell(k));
    // With tier 1 focused the cells run upwards from 640: tier 2 at 790, tier 10 at 1990.
    EXPECT_FLOAT_EQ(f.cell(k)->getPositionY(), kCentre + 150 * k);
    EXPECT_FLOAT_EQ(f.cell(k)->getScale(), k == 0 ? 1.2f : 1.0f);
    EXPECT_EQ(f.cell(k)->getOpacity(), k == 0 ? 255 : 100);
    // 1..4 can be claimed (6, 20, 50, 90 stars): they blink
    EXPECT_EQ(f.cell(k)->isEnabled(), k < 4) << "tier " << k + 1;
    EXPECT_EQ(f.blinking(k), k < 4);
    EXPECT_EQ(f.dialog->m_claimable[k], k < 4);
    EXPECT_EQ(f.mark(k, InterFaceStarReward::kTagPanel), k == 0);
    // Panel and lock follow the stored tier and not the stars: tiers 2 to 4 can be claimed here
    // and still show the lock.
    EXPECT_EQ(f.mark(k, InterFaceStarReward::kTagLock), k > 0);
    EXPECT_FALSE(f.mark(k, InterFaceStarReward::kTagTick));
  }
  std::vector<std::string> texts;
  // The labels are gathered into a list so that the comparison also proves there is just one text
  // in the panel.
  for (const auto& child : f.cell(0)->getChildByTag(InterFaceStarReward::kTagPanel)->getChildren())
    if (auto* label = dynamic_cast<engine::Label*>(child.get()))
      texts.push_back(label->getString());
  EXPECT_EQ(texts, std::vector<std::string>{"100/6"});
  EXPECT_EQ(f.dialog->m_focused, 0);
}

TEST(StarRewards, FiveStarsTappingTierOneOnlyDisablesIt) {
  StarsFixture f(5);
  // The current tier stays enabled even when its stars are short, here 5 of 6. What tells it from
  // a claimable one is the missing blink.
  EXPECT_TRUE(f.cell(0)->isEnabled());
  EXPECT_FALSE(f.blinking(0));
  for (int k = 1; k < 10; ++k) EXPECT_FALSE(f.cell(k)->isEnabled());
  const Stock before = Stock::now();
  f.harness().tap({400, kCentre});
  EXPECT_FALSE(f.cell(0)->isEnabled());
  // Three seconds would be enough for a claim's animation to show, so a late payment would be
  // caught as well.
  f.harness().advance(3.0);
  EXPECT_EQ(Stock::now(), before);
  EXPECT_FALSE(f.claimed(0));
  // The value read for a key that was never written: the fixture skipped it for tier 1 and the tap
  // must not have added it.
  EXPECT_EQ(f.stored("lingquxingxignjige"), -12345);
  EXPECT_TRUE(f.harness().audioLog().empty());
  EXPECT_TRUE(f.takeSent().empty());
}

TEST(StarRewards, SixStarsGiveALifePotionAndMarkTheBackpack) {
  StarsFixture f(6);
  EXPECT_TRUE(f.blinking(0));
  EXPECT_FALSE(f.bar()->m_backPackMark->isVisible());
  // The whole stock is compared and not one field, so a claim that also changed some other item
  // would fail.
  Stock expected = Stock::now();
  expected.lifePotion += 1;
  f.harness().tap({400, kCentre});
  EXPECT_EQ(Stock::now(), expected);
  // No time has passed since the tap: the reward is in the store at once and does not wait for the
  // animation.
  EXPECT_EQ(Stock::saved(), expected);
  EXPECT_TRUE(f.claimed(0));
  // The claim of tier 1 stores the tier after it, 1 + 1 = 2, while the claimed flag is kept under
  // index 0.
  EXPECT_EQ(f.stored("lingquxingxignjige"), 2);
  EXPECT_TRUE(f.bar()->m_backPackMark->isVisible());
  EXPECT_FALSE(f.cell(0)->isEnabled());
  EXPECT_FALSE(f.blinking(0));
  EXPECT_TRUE(f.cell(0)->getChildByTag(InterFaceStarReward::kTagIcon)->isVisible());
  EXPECT_TRUE(f.mark(0, InterFaceStarReward::kTagTick));
  EXPECT_TRUE(f.mark(0, InterFaceStarReward::kTagOwned));
  EXPECT_FALSE(f.mark(0, InterFaceStarReward::kTagPanel));
  // The progress panel passes to tier 2 and its lock goes, although 6 stars are too few to claim
  // it.
  EXPECT_TRUE(f.mark(1, InterFaceStarReward::kTagPanel));
  EXPECT_FALSE(f.mark(1, InterFaceStarReward::kTagLock));
  EXPECT_EQ(f.takeSentOf("user"), std::vector<std::string>{"bonus/lives, 1, 20"});
  EXPECT_EQ(f.harness().audioLog(), std::vector<std::string>{"playEffect Btn_click.mp3"})
      << "no gold sound for an item";
  // the icon flies to the centre, then turns over a glow; nothing moves on (tier 2 needs 20)
  f.harness().advance(3.0);
  // The interstitial is asked for when the carousel moves on. With no claimable next tier there is
  // no move, so no request either.
  EXPECT_TRUE(f.takeSentOf("Interstitial").empty());
  EXPECT_FLOAT_EQ(f.cell(0)->getPositionY(), kCentre);
  EXPECT_FALSE(f.dialog->busy());
}

TEST(StarRewards, HundredStarsClaimTierOneThenMoveOnToTierTwo) {
  StarsFixture f(100);
  f.harness().tap({400, kCentre});
  EXPECT_TRUE(f.claimed(0));
  EXPECT_TRUE(f.dialog->busy());
  // The claim runs in steps: at 2.4 s the glow still turns, by 2.6 s the interstitial has been
  // asked for, and by 3.1 s tier 2 stands in the centre. Other tests rely on the same 3.1 s.
  f.harness().advance(2.4);
  EXPECT_FLOAT_EQ(f.cell(0)->getPositionY(), kCentre) << "the glow still turns";
  EXPECT_TRUE(f.takeSentOf("Interstitial").empty());
  f.harness().advance(0.2);
  EXPECT_EQ(f.takeSentOf("Interstitial"), std::vector<std::string>{"Interstitial_Mission"});
  f.harness().advance(0.5);
  EXPECT_FLOAT_EQ(f.cell(1)->getPositionY(), kCentre);
  EXPECT_FLOAT_EQ(f.cell(0)->getPositionY(), kCentre - 150);
  EXPECT_FLOAT_EQ(f.cell(1)->getScale(), 1.2f);
  EXPECT_FLOAT_EQ(f.cell(0)->getScale(), 1.0f);
  EXPECT_EQ(f.cell(1)->getOpacity(), 255);
  EXPECT_EQ(f.cell(0)->getOpacity(), 100);
  EXPECT_EQ(f.dialog->m_focused, 1);
  // The flag is down once tier 2 is centred, yet the tap below still pays, so this flag alone does
  // not tell whether a cell can be claimed.
  EXPECT_FALSE(f.dialog->m_claimable[1]);
  // tier 2 is centred now: 40 gold, with the gold sound
  const int gold = Stock::now().gold;
  // The click of the first claim is still in the log and would spoil the exact comparison below.
  f.harness().clearAudioLog();
  f.harness().tap({400, kCentre});
  EXPECT_EQ(Stock::now().gold, gold + 40);
  EXPECT_EQ(f.stored("lingquxingxignjige"), 3);
  EXPECT_EQ(f.harness().audioLog(),
            (std::vector<std::string>{"playEffect Btn_click.mp3", "playEffect AddGold.mp3"}));
}

TEST(StarRewards, TierFourThenTierOne) {
  StarsFixture f(100);
  const Stock before = Stock::now();
  // Three cells of 150 each, so index 3 comes to the centre.
  f.drag(-450);  // tier 4 to the centre
  EXPECT_EQ(f.dialog->m_focused, 3);
  EXPECT_FLOAT_EQ(f.cell(3)->getPositionY(), kCentre);
  EXPECT_TRUE(f.cell(0)->isEnabled()) << "a drag is no tap";
  f.harness().tap({400, kCentre});
  EXPECT_TRUE(f.claimed(3));
  EXPECT_EQ(f.stored("lingquxingxignjige"), 5);
  f.harness().advance(3.0);
  EXPECT_FLOAT_EQ(f.cell(3)->getPositionY(), kCentre) << "tier 5 cannot be claimed: no move";
  f.drag(450);  // back to tier 1
  EXPECT_EQ(f.dialog->m_focused, 0);
  f.harness().tap({400, kCentre});
  EXPECT_TRUE(f.claimed(0));
  // The stored tier goes back from 5 to 2, because the value comes from the claimed tier and is
  // not kept at its highest.
  EXPECT_EQ(f.stored("lingquxingxignjige"), 2) << "each claim writes its own tier";
  // One potion from tier 4 and one life potion from tier 1. Tiers 2 and 3, passed over by the
  // drag, must give nothing.
  Stock expected = before;
  expected.potion += 1;
  expected.lifePotion += 1;
  EXPECT_EQ(Stock::now(), expected);
  EXPECT_FALSE(f.claimed(1));
  EXPECT_FALSE(f.claimed(2));
  f.harness().advance(3.1);
  EXPECT_FLOAT_EQ(f.cell(1)->getPositionY(), kCentre) << "tier 2 can be claimed: it comes next";
}

TEST(StarRewards, DoubleTapsAndTapsDuringTheAnimationPayOnce) {
  StarsFixture f(100);
  const Stock before = Stock::now();
  f.harness().tap({400, kCentre});
  // A second tap with no time between: the first one must already have shut the cell.
  f.harness().tap({400, kCentre});
  f.harness().advance(1.0);
  f.harness().tap({400, kCentre + 150});  // tier 2 above, during the glow
  f.harness().tap({400, kCentre});
  Stock expected = before;
  expected.lifePotion += 1;
  EXPECT_EQ(Stock::now(), expected);
  EXPECT_FALSE(f.claimed(1));
  // Together with the second above this makes 3.1 s, the time the move to tier 2 needs.
  f.harness().advance(2.1);
  EXPECT_FLOAT_EQ(f.cell(1)->getPositionY(), kCentre);
  // once it is there, it pays once too
  f.harness().tap({400, kCentre});
  f.harness().tap({400, kCentre});
  expected.gold += 40;
  EXPECT_EQ(Stock::now(), expected);
}

TEST(StarRewards, EverythingClaimedAt360) {
  // All ten flags are set, and 360 stars are just enough for tier 10, so it is the flags and not a
  // lack of stars that disable the cells.
  StarsFixture f(360, 10, 10);
  for (int k = 0; k < 10; ++k) {
    EXPECT_FALSE(f.cell(k)->isEnabled()) << "tier " << k + 1;
    EXPECT_FALSE(f.blinking(k));
  }
  const Stock before = Stock::now();
  for (float y : {kCentre, kCentre + 150}) f.harness().tap({400, y});
  EXPECT_EQ(Stock::now(), before);
  // The tick sits at the cell's centre like the caption: the caption's words are drawn over
  // it, so "40 Gold" does not read "40 (tick)old". (Tier 10, the last, keeps its panel.)
  for (int k = 0; k < 9; ++k) {
    ASSERT_TRUE(f.mark(k, InterFaceStarReward::kTagTick)) << "tier " << k + 1;
    const auto& parts = f.cell(k)->getChildren();
    // Gives the place in the list of children, which stands here for the drawing order: a smaller
    // number is drawn earlier and so lies underneath.
    auto drawnAt = [&parts](int tag) {
      return std::find_if(parts.begin(), parts.end(),
                          [tag](const auto& p) { return p->getTag() == tag; }) -
             parts.begin();
    };
    EXPECT_LT(drawnAt(InterFaceStarReward::kTagTick), drawnAt(InterFaceStarReward::kTagCaption))
        << "tier " << k + 1;
  }
}

TEST(StarRewards, TierTenIsTheLast) {
  StarsFixture f(400, 10, 9);
  EXPECT_EQ(f.dialog->m_focused, 9);
  EXPECT_FLOAT_EQ(f.cell(9)->getPositionY(), kCentre);
  const int gold = Stock::now().gold;
  f.harness().tap({400, kCentre});
  EXPECT_EQ(Stock::now().gold, gold + 300);
  // There is no tier 11 to store, so the value stays at 10 where other claims write the next tier.
  EXPECT_EQ(f.stored("lingquxingxignjige"), 10);
  f.harness().advance(3.5);
  // Without a next tier the carousel does not move on, and so the interstitial is not asked for.
  EXPECT_TRUE(f.takeSentOf("Interstitial").empty());
  EXPECT_FLOAT_EQ(f.cell(9)->getPositionY(), kCentre);
}

TEST(StarRewards, DraggingStopsAtTheEndsAndSnapsToTheNearestCell) {
  StarsFixture f(0);
  // beyond tier 1 and beyond tier 10
  f.drag(600);
  EXPECT_FLOAT_EQ(f.cell(0)->getPositionY(), kCentre);
  f.drag(-3000);
  // The far end is nine cells of 150, so 1350 is the longest way however far the finger goes.
  EXPECT_FLOAT_EQ(f.cell(0)->getPositionY(), kCentre - 1350);
  EXPECT_EQ(f.dialog->m_focused, 9);
  struct Case {
    float d;
    // The step to the next cell lies just past the half: 75 stays at index 0 and 76 goes to 1, 225
    // (one and a half cells) stays at 1 and 226 goes to 2. 1349 is one short of the last cell and
    // snaps to it.
    int centred;
  } cases[] = {{75, 0}, {76, 1}, {149, 1}, {225, 1}, {226, 2}, {1349, 9}};
  for (const Case& c : cases) {
    // Each case starts from tier 1 again, since the distances are measured from there.
    f.dialog->initPosition(0);
    f.drag(-c.d);
    EXPECT_EQ(f.dialog->m_focused, c.centred) << c.d;
    EXPECT_FLOAT_EQ(f.cell(c.centred)->getPositionY(), kCentre) << c.d;
    for (int k = 0; k < 10; ++k) {
      // After a drag no cell is enlarged, not even the centred one, unlike on opening or after a
      // claim moves on. Opacity alone marks the centre.
      EXPECT_FLOAT_EQ(f.cell(k)->getScale(), 1.0f);
      EXPECT_EQ(f.cell(k)->getOpacity(), k == c.centred ? 255 : 100);
    }
  }
  // a finger that trembles does not move it
  f.dialog->initPosition(0);
  f.harness().touchDown({400, kCentre});
  // 8 units stay under the slop, so no drag begins. The unchanged scale of 1.2 shows it, as a drag
  // would have set it to 1.
  f.harness().touchMove({400, kCentre - 8});
  f.harness().touchUp({400, kCentre - 8});
  EXPECT_FLOAT_EQ(f.cell(0)->getPositionY(), kCentre);
  EXPECT_FLOAT_EQ(f.cell(0)->getScale(), 1.2f);
}

// What the store may hold after a bad write or an edit: read safely, never a missing cell.
struct OddCase {
  const char* name;
  int stars, tier;
  int panelAt;        // the cell showing the progress panel
  int enabled;        // cells that can be tapped
  const char* count;  // the panel's text
};
// GoogleTest finds this overload by name and prints it in failure messages. Without it a struct is
// shown as raw bytes.
inline void PrintTo(const OddCase& c, std::ostream* out) { *out << c.name; }
class StarRewardsOdd : public testing::TestWithParam<OddCase> {};

TEST_P(StarRewardsOdd, AreReadSafely) {
  const OddCase& c = GetParam();
  StarsFixture f(c.stars, c.tier);
  ASSERT_NE(f.dialog, nullptr);
  int enabled = 0;
  for (int k = 0; k < 10; ++k) {
    // Counted and not checked cell by cell, because the table gives a number of tappable cells.
    enabled += f.cell(k)->isEnabled() ? 1 : 0;
    EXPECT_EQ(f.mark(k, InterFaceStarReward::kTagPanel), k == c.panelAt) << k;
  }
  EXPECT_EQ(enabled, c.enabled);
  engine::Node* panel = f.cell(c.panelAt)->getChildByTag(InterFaceStarReward::kTagPanel);
  std::string text;
  for (const auto& child : panel->getChildren())
    if (auto* label = dynamic_cast<engine::Label*>(child.get())) text = label->getString();
  EXPECT_EQ(text, c.count);
  // Nothing is checked after this tap: the claim or refusal and its animation just have to run
  // through with the odd values.
  f.harness().tap({400, kCentre});
  f.harness().advance(4.0);
}

// Tier 0 is read as tier 1 and tier 99 as tier 10, hence panels 0 and 9. The star count is shown
// as stored, even when negative. The current tier is tappable whatever the stars, which gives 1,
// while a huge count passes the requirement of all ten.
INSTANTIATE_TEST_SUITE_P(
    Store, StarRewardsOdd,
    testing::Values(OddCase{"TierZero", 10, 0, 0, 1, "10/6"},
                    OddCase{"TierNinetyNine", 10, 99, 9, 1, "10/360"},
                    OddCase{"NegativeStars", -5, 1, 0, 1, "-5/6"},
                    OddCase{"HugeStars", 2000000000, 1, 0, 10, "2000000000/6"}),
    [](const testing::TestParamInfo<OddCase>& info) { return std::string(info.param.name); });

}  // namespace

// A 9:19.5 phone shows 591 of the 800 design units across: the cells shrink so that the
// centred, enlarged one shows whole, also after the carousel has moved on and after a drag.
TEST(StarRewards, OnATallPhoneTheCellsShowWhole) {
  StarsFixture f(100);
  engine::Director::getInstance()->setFrameSize(1080, 2340);
  ASSERT_LT(engine::Director::getInstance()->getVisibleSize().width, 600);
  // The fixture opened the dialog before the frame size changed. It has to be opened again to be
  // laid out for the narrow screen.
  f.dialog->removeFromParent();
  f.harness().tap(centreOf(f.bar()->m_starMark->getParent()));
  f.dialog = dynamic_cast<InterFaceStarReward*>(f.bar()->getChildByTag(flow::tag::kStarRewards));
  ASSERT_NE(f.dialog, nullptr);
  auto offTheSides = [&f]() {
    return screen_edges::picturesOffTheSides(f.dialog, "star/starrewardBG.png");
  };
  // Guards the checks that follow: if the picture's name matched nothing, a count of 0 off the
  // sides would mean nothing.
  EXPECT_EQ(offTheSides().shown, 10);
  EXPECT_EQ(offTheSides().off, 0) << "on opening";
  // The centre is taken from the dialog's own width, since the visible width is no longer the 800
  // units for which x = 400 is the middle.
  f.harness().tap({f.dialog->getContentSize().width / 2, kCentre});  // claim tier 1
  f.harness().advance(3.5);
  EXPECT_EQ(f.dialog->m_focused, 1);
  EXPECT_EQ(offTheSides().off, 0) << "moved on to tier 2";
  // 40 is less than half a cell, so the carousel snaps back to tier 2. The drag still goes through
  // the code that sets the scales anew.
  f.drag(-40);
  f.harness().advance(0.5);
  EXPECT_EQ(offTheSides().off, 0) << "after a drag";
}
