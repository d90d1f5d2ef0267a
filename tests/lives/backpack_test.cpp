// The backpack: the grid of owned items, the card, the demonstrations, the two life items and
// what they change, and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/menu.h"
#include "game/app/app_delegate.h"
#include "game/scenes/inter_face_layer.h"
#include "tests/lives/lives_fixture.h"

using lives_test::LivesHub;
using lives_test::Values;

namespace {

// No board items: only what the test adds.
Values emptyStock(const Values& extra = {}) {
  Values v = {{"User_hammerNumber", 0},       {"User_bombNumber", 0},
              {"User_CollectNumber", 0},      {"User_magicwandNumber", 0},
              {"User_gamecatalystNumber", 0}, {"User_mapcatalystNumber", 0},
              {"User_CrossProwerNumber", 0}};
  // The extras go in behind the zeros, so a key such as "User_hammerNumber" can stand in the list
  // twice. The tests that own a board item count on the later pair winning. The two life items are
  // not in the zero list, so a test that wants one has to add it.
  v.insert(v.end(), extra.begin(), extra.end());
  return v;
}

// The cast gives null when the panel has no menu under that tag. The helpers below use the result
// unchecked, so call them only on a backpack that opened.
engine::Menu* gridMenu(PackageLayer* pack) {
  return dynamic_cast<engine::Menu*>(pack->m_panel->getChildByTag(PackageLayer::kTagMenu));
}

// The pictures of the grid's items, in slot order (the close button left out).
std::vector<std::string> itemPictures(PackageLayer* pack) {
  // The close button sits in the same menu as the items and is told apart by its picture. Hidden
  // children are skipped because a used-up life item keeps its button in the menu and is merely
  // made invisible.
  std::vector<std::string> out;
  for (const auto& child : gridMenu(pack)->getChildren())
    if (child->getShownPicture() != "btn/cancel01.png" && child->isVisible())
      out.push_back(child->getShownPicture());
  return out;
}

// The count labels hang on the panel itself while the buttons hang in its menu, so the two kinds
// of lookup start from different parents.
engine::Node* potionLabel(PackageLayer* p) {
  return p->m_panel->getChildByTag(PackageLayer::kTagPotionLabel);
}
engine::Node* heartLabel(PackageLayer* p) {
  return p->m_panel->getChildByTag(PackageLayer::kTagHeartLabel);
}
engine::Node* heartButton(PackageLayer* p) {
  return gridMenu(p)->getChildByTag(PackageLayer::kTagHeartButton);
}
engine::Node* potionButton(PackageLayer* p) {
  return gridMenu(p)->getChildByTag(PackageLayer::kTagPotionButton);
}
// A null node also ends up as "<no label>", since a dynamic_cast of null is null. A missing label
// then fails a comparison with readable text instead of crashing the test.
std::string labelText(engine::Node* n) {
  auto* l = dynamic_cast<engine::Label*>(n);
  return l ? l->getString() : "<no label>";
}

// Flying hearts on the backpack.
int flyingHearts(PackageLayer* p) {
  // Hearts are recognised by their z order among the direct children of the backpack. Each
  // comparison adds 1 or 0, so anything else put at that z order would be counted too.
  int n = 0;
  for (const auto& child : p->getChildren())
    n += child->getLocalZOrder() == PackageLayer::kZFlyingHeart;
  return n;
}

}  // namespace

// The nine slot backgrounds are there whatever is owned. With every count at zero there is neither
// an item picture nor a single label, not even a "0".
TEST(Backpack, WithNothingOwnedItShowsNineEmptySlots) {
  LivesHub hub(emptyStock());
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->getParent(), hub.bar());
  EXPECT_EQ(pack->getLocalZOrder(), 0);
  EXPECT_TRUE(pack->m_entries.empty());
  EXPECT_EQ(scenes_test::countSprites(pack, "Package_PropBg.png"), 9);
  EXPECT_TRUE(itemPictures(pack).empty());
  EXPECT_TRUE(scenes_test::labelTexts(pack).empty());
  EXPECT_NE(hub.picture("Package_Txt.png"), nullptr);
}

// The order of the pairs here differs from the expected order on purpose: the slots follow the
// item ids. Ids 0, 4, 6, 7 and 8 go with the counts 1, 2, 4, 3 and 12, so the bomb comes before
// the hammer although it is listed after it.
TEST(Backpack, OwnedItemsFillTheSlotsInIdOrderWithTheirCounts) {
  LivesHub hub(emptyStock({{"User_hammerNumber", 2},
                           {"User_bombNumber", 1},
                           {"User_mapcatalystNumber", 4},
                           {"User_LifeBottleNumber", 3},
                           {"User_LifeXin", 12},
                           {"User_CollectNumber", -2}}));  // a damaged count is not owned
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->m_entries, (std::vector<int>{0, 4, 6, 7, 8}));
  ASSERT_EQ(pack->m_counts.size(), 5u);
  // The entry is a pointer to the stock's own field, not a copy of the number, so the stock must
  // outlive the backpack's use of it.
  EXPECT_EQ(pack->m_counts[1], &hub.stock()->hammerNumber);
  EXPECT_EQ(itemPictures(pack),
            (std::vector<std::string>{"btn/zd.png", "btn/chuizi.png", "btn/cuihuaji.png",
                                      "btn/shengmingyaoshui.png", "btn/life.png"}));
  EXPECT_EQ(scenes_test::labelTexts(pack), (std::vector<std::string>{"1", "2", "4", "3", "12"}));
  EXPECT_EQ(pack->m_potionCount, 3);
  EXPECT_EQ(pack->m_heartCount, 12);
  // Places: the i-th item in the i-th slot, its count 35 right and 42 below it.
  const engine::Size ps = pack->m_panel->getContentSize();
  // Index 1 works because the items come first among the menu's children, in slot order. The
  // hammer is the second item, so it stands in the middle of the top row.
  engine::Node* hammer = gridMenu(pack)->getChildren()[1].get();
  EXPECT_EQ(hammer->getPosition(), engine::Vec2(ps.width / 2, 535));
  engine::Node* heart = heartButton(pack);
  ASSERT_NE(heart, nullptr);
  // Rows hold three slots and lie 165 apart: slot five is the middle of the second row, 535 - 165
  // = 370. Its label is then expected at 370 - 42 = 328.
  EXPECT_EQ(heart->getPosition(), engine::Vec2(ps.width / 2, 370));  // the fifth slot
  EXPECT_FLOAT_EQ(heart->getScale(), 1.5f);
  ASSERT_NE(heartLabel(pack), nullptr);
  EXPECT_EQ(heartLabel(pack)->getPosition(), engine::Vec2(ps.width / 2 + 35, 370 - 42));
  EXPECT_EQ(heartLabel(pack)->getLocalZOrder(), 3);
  EXPECT_EQ(labelText(potionLabel(pack)), "3");
  EXPECT_NE(potionButton(pack), nullptr);
  // Close, 70 in from the upper right corner.
  engine::Node* close = LivesHub::picture(pack, "btn/cancel01.png");
  ASSERT_NE(close, nullptr);
  // The comparison is made in world coordinates because the picture and the panel have different
  // parents.
  EXPECT_EQ(scenes_test::centreOf(close),
            pack->m_panel->convertToWorldSpace(engine::Vec2(ps.width - 70, ps.height - 70)));
}

TEST(Backpack, TheCardSaysWhatAnItemDoesAndATouchOnThePanelClosesIt) {
  LivesHub hub(emptyStock({{"User_gamecatalystNumber", 1}, {"User_LifeXin", 1}}));
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  engine::Node* torch = hub.picture("btn/baozu.png");
  hub.tap(torch);
  ASSERT_NE(pack->m_card, nullptr);
  EXPECT_EQ(pack->m_card->getParent(), pack->m_panel);
  EXPECT_EQ(pack->m_card->getLocalZOrder(), PackageLayer::kZCard);
  EXPECT_EQ(pack->m_card->getShownPicture(), "Package_Message.png");
  // The card is placed relative to its item, 130 to the right and 25 up, in the panel's
  // coordinates. This holds while the card fits on the screen; the test after this one covers the
  // other case.
  EXPECT_EQ(pack->m_card->getPosition(),
            gridMenu(pack)->getChildren()[0]->getPosition() + engine::Vec2(130, 25));
  EXPECT_EQ(scenes_test::labelTexts(pack->m_card),
            (std::vector<std::string>{"torch", "make the gem\nto Level 6"}));
  EXPECT_NE(LivesHub::picture(pack->m_card, "btn/play_01.png"), nullptr);
  // A touch on the panel away from the items closes the card.
  hub.harness().tap(pack->m_panel->convertToWorldSpace(engine::Vec2(60, 60)));
  EXPECT_EQ(pack->m_card, nullptr);
  EXPECT_EQ(scenes_test::countSprites(pack, "Package_Message.png"), 0);
  // The heart's card: its button uses. The card covers the item beside it; a touch on the
  // card closes it and reaches nothing under it.
  hub.tapPicture("btn/life.png");
  ASSERT_NE(pack->m_card, nullptr);
  EXPECT_EQ(scenes_test::labelTexts(pack->m_card), (std::vector<std::string>{"life", "add 1 life"}));
  EXPECT_NE(LivesHub::picture(pack->m_card, "PackageUse_btn.png"), nullptr);
  hub.harness().tap(pack->m_card->convertToWorldSpace(engine::Vec2(30, 200)));
  EXPECT_EQ(pack->m_card, nullptr);
  // Closing the card by touching it must not count as using the item, so the one heart is still in
  // stock.
  EXPECT_EQ(hub.stock()->lifeXin, 1);
}

// Three owned items put the heart in the third slot, where 130 further right would carry the card
// past the edge. Its x is held back so that the card's right edge lies at 800.
TEST(Backpack, ACardBesideTheRightColumnStaysOnTheScreen) {
  LivesHub hub(
      emptyStock({{"User_bombNumber", 1}, {"User_CollectNumber", 1}, {"User_LifeXin", 1}}));
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  hub.tapPicture("btn/life.png");  // the third slot, on the right
  ASSERT_NE(pack->m_card, nullptr);
  const float half = pack->m_card->getContentSize().width / 2;
  EXPECT_FLOAT_EQ(scenes_test::centreOf(pack->m_card).x, 800 - half);
  // Its y stays 25 above the item.
  EXPECT_FLOAT_EQ(pack->m_card->getPositionY(), heartButton(pack)->getPositionY() + 25);
}

TEST(Backpack, ThePlayButtonShowsTheItemsDemonstrationsSideBySide) {
  LivesHub hub(emptyStock({{"User_hammerNumber", 1}}));
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  hub.tapPicture("btn/chuizi.png");
  engine::Node* play = LivesHub::picture(pack->m_card, "btn/play_01.png");
  ASSERT_NE(play, nullptr);
  // The lookup returns the picture inside the button, and the scale is set on the button, hence
  // the step up to the parent.
  EXPECT_NEAR(play->getParent()->getScale(), 0.3588f, 1e-5);  // the button, not its picture
  hub.tap(play);
  // The second tap comes while the first demonstration is still running and must start another one
  // beside it, neither replacing it nor being swallowed.
  hub.tap(play);
  std::vector<engine::Node*> demos;
  for (const auto& child : pack->getChildren())
    if (child->getName() == "ShopPropGifLayer") demos.push_back(child.get());
  ASSERT_EQ(demos.size(), 2u);
  EXPECT_EQ(demos[0]->getLocalZOrder(), PackageLayer::kZDemonstration);
  EXPECT_EQ(demos[0]->getPosition(), engine::Vec2(400, 640));
  // The hammer is entry 4 in the backpack, but its demonstration is requested as 5, so the two
  // numberings are one apart.
  EXPECT_EQ(flow::requests().back().detail, "demonstration 5");
  hub.harness().advance(3.0);  // the hammer's runs 2.8 s and goes by itself
  for (const auto& child : pack->getChildren()) EXPECT_NE(child->getName(), "ShopPropGifLayer");
}

TEST(Backpack, ADemonstrationThatCannotBeBuiltOnlyLogs) {
  LivesHub hub(emptyStock({{"User_gamecatalystNumber", 1}}));
  // The broken map has to be in place before the play button is tapped, because it is what makes
  // building the demonstration fail.
  hub.fixture().writeFile("maps/PropMapTip6.tmx", "<map this is not");
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  hub.tapPicture("btn/baozu.png");
  hub.tapPicture("btn/play_01.png");
  // A failed attempt is still recorded as a request, with opened left false.
  EXPECT_FALSE(flow::requests().back().opened);
  for (const auto& child : pack->getChildren()) EXPECT_NE(child->getName(), "ShopPropGifLayer");
  EXPECT_NE(pack->m_card, nullptr) << "the card stays";
  // Nothing is checked after this tap: the point is that a second failed try gets through as the
  // first did.
  hub.tapPicture("btn/play_01.png");
}

TEST(Backpack, TheLastHeartGoesWithItsCardAndThePotionStays) {
  LivesHub hub(emptyStock({{"life", 3}, {"User_LifeXin", 2}, {"User_LifeBottleNumber", 1}}));
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  hub.tapPicture("btn/life.png");
  hub.tapPicture("PackageUse_btn.png");
  // The new life is in the store at once, while the heart is taken from the stock in memory. The
  // end of this test and the background test depend on that difference.
  EXPECT_EQ(hub.stored("life"), 4);
  EXPECT_EQ(hub.stock()->lifeXin, 1);
  EXPECT_EQ(pack->m_heartCount, 1);
  EXPECT_EQ(labelText(heartLabel(pack)), "1");
  ASSERT_NE(pack->m_card, nullptr) << "one heart left: the card stays";
  EXPECT_EQ(flyingHearts(pack), 1);
  hub.tapPicture("PackageUse_btn.png");
  EXPECT_EQ(hub.stored("life"), 5);
  EXPECT_EQ(hub.stock()->lifeXin, 0);
  EXPECT_EQ(pack->m_heartCount, 0);
  // The button and label are hidden, not removed, so the lookups by tag still find them after the
  // last heart is gone.
  EXPECT_FALSE(heartButton(pack)->isVisible());
  EXPECT_FALSE(heartLabel(pack)->isVisible());
  EXPECT_EQ(pack->m_card, nullptr);
  EXPECT_TRUE(potionButton(pack)->isVisible());
  EXPECT_TRUE(potionLabel(pack)->isVisible());
  EXPECT_EQ(pack->m_potionCount, 1);
  // Each heart flew: grown to 1.2 in 0.3 s, settled, off to the top left, gone.
  hub.harness().advance(1.0);
  EXPECT_EQ(flyingHearts(pack), 0);
  // Spent in memory only, until the next save of the stock.
  EXPECT_EQ(hub.stored("User_LifeXin"), 2);
}

TEST(Backpack, TheFlyingHeartGrowsSettlesAndFliesToTheTopLeft) {
  LivesHub hub(emptyStock({{"life", 3}, {"User_LifeXin", 1}}));
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  hub.tapPicture("btn/life.png");
  hub.tapPicture("PackageUse_btn.png");
  engine::Node* heart = nullptr;
  for (const auto& child : pack->getChildren())
    if (child->getLocalZOrder() == PackageLayer::kZFlyingHeart) heart = child.get();
  ASSERT_NE(heart, nullptr);
  // The heart leaves its parent when the flight ends. Without this reference the checks after the
  // last advance could read a destroyed node.
  engine::Ptr<engine::Node> keep(heart);
  EXPECT_EQ(heart->getPosition(), engine::Vec2(400, 640));
  hub.harness().advance(0.3);
  // This is the turning point between growing and settling, so the tolerance is wider than for the
  // settled scale below.
  EXPECT_NEAR(heart->getScale(), 1.2f, 0.02f);
  hub.harness().advance(0.15);
  EXPECT_NEAR(heart->getScale(), 1.0f, 1e-4);
  hub.harness().advance(0.5);
  EXPECT_EQ(heart->getParent(), nullptr);
  EXPECT_EQ(heart->getPosition(), engine::Vec2(100, 1220));
}

// With the lives already at 8 the heart is still taken, 3 to 2, and the lives stay at 8 instead of
// going to 9.
TEST(Backpack, AHeartAtFullLivesIsSpentAndTheLivesStay) {
  LivesHub hub(emptyStock({{"life", 8}, {"User_LifeXin", 3}}));
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  hub.tapPicture("btn/life.png");
  hub.tapPicture("PackageUse_btn.png");
  EXPECT_EQ(hub.stored("life"), 8);
  EXPECT_EQ(hub.stock()->lifeXin, 2);
  EXPECT_EQ(labelText(heartLabel(pack)), "2");
}

TEST(Backpack, AHeartNeverLiftsTheLivesPastTheClocksMaximum) {
  // "maxlife" says 10, the clock still caps at 8 (the store was changed under it).
  LivesHub hub(emptyStock({{"life", 8}, {"User_LifeXin", 1}}));
  // The value must be written after the hub is built, when the clock already has its maximum of 8.
  // The heart is then spent, but the lives do not go to 9 although the store would allow it.
  hub.fixture().store("maxlife", 10);
  ASSERT_NE(hub.openBackpack(), nullptr);
  hub.tapPicture("btn/life.png");
  hub.tapPicture("PackageUse_btn.png");
  EXPECT_EQ(hub.stored("life"), 8);
  EXPECT_EQ(hub.stock()->lifeXin, 0);
}

TEST(Backpack, APotionRefillsOrInTheUnlimitedModeStartsTwoHoursAgain) {
  LivesHub hub(emptyStock({{"life", 2}, {"User_LifeBottleNumber", 2}}));
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  hub.tapPicture("btn/shengmingyaoshui.png");
  hub.tapPicture("PackageUse_btn.png");
  EXPECT_EQ(hub.stored("life"), 8);
  EXPECT_EQ(labelText(potionLabel(pack)), "1");
  // Unlimited lives with an hour gone: the second potion restarts the two hours.
  hub.lives()->setTwoHour();
  hub.lives()->timenow = 3600;
  // A stored life of 1 makes an unwanted refill visible, as it would turn the 1 into 8.
  hub.fixture().store("life", 1);
  // The card is still open because one potion was left after the first use, so its button can be
  // tapped again directly. This use takes the last potion, which hides the button and closes the
  // card.
  hub.tapPicture("PackageUse_btn.png");
  EXPECT_EQ(hub.lives()->timenow, 0);
  EXPECT_FALSE(hub.lives()->istimeone);
  EXPECT_EQ(hub.stored("life"), 1) << "the lives are not touched in the unlimited mode";
  EXPECT_EQ(hub.stock()->lifeBottleNumber, 0);
  EXPECT_FALSE(potionButton(pack)->isVisible());
  EXPECT_EQ(pack->m_card, nullptr);
}

TEST(Backpack, AFirstLaunchPotionKeepsTheLivesTheClockGave) {
  LivesHub hub({{"User_LifeBottleNumber", 1}}, /*firstLaunch=*/true);
  // Seven is below the full 8, so a refill would show. On a first launch the potion is spent and
  // the 7 stays.
  hub.fixture().store("life", 7);
  ASSERT_NE(hub.openBackpack(), nullptr);
  hub.tapPicture("btn/shengmingyaoshui.png");
  hub.tapPicture("PackageUse_btn.png");
  EXPECT_EQ(hub.stored("life"), 7);
  EXPECT_EQ(hub.stock()->lifeBottleNumber, 0);
}

TEST(Backpack, AnItemSpentElsewhereMeanwhileIsNotSpentAgain) {
  LivesHub hub(emptyStock({{"life", 3}, {"User_LifeXin", 1}}));
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  hub.tapPicture("btn/life.png");
  // The stock is changed behind the open backpack, so its button and card still offer a heart. Use
  // has to look at the stock again: the count stays at 0 instead of falling to -1, no life is
  // added and no heart flies.
  hub.stock()->lifeXin = 0;  // gone while the card was open
  hub.tapPicture("PackageUse_btn.png");
  EXPECT_EQ(hub.stock()->lifeXin, 0);
  EXPECT_EQ(hub.stored("life"), 3);
  EXPECT_FALSE(heartButton(pack)->isVisible());
  EXPECT_EQ(pack->m_card, nullptr);
  EXPECT_EQ(flyingHearts(pack), 0);
}

TEST(Backpack, GoingToTheBackgroundSavesTheSpentHeart) {
  LivesHub hub(emptyStock({{"life", 3}, {"User_LifeXin", 2}}));
  ASSERT_NE(hub.openBackpack(), nullptr);
  hub.tapPicture("btn/life.png");
  hub.tapPicture("PackageUse_btn.png");
  // Before the app goes to the background the store still says 2, although one heart is spent in
  // memory. This shows that the later 1 comes from the save on entering the background.
  EXPECT_EQ(hub.stored("User_LifeXin"), 2);
  AppDelegate app;
  hub.harness().enterBackground(app);
  EXPECT_EQ(hub.stored("User_LifeXin"), 1);
  EXPECT_EQ(hub.stored("life"), 4);
}

TEST(Backpack, BackInTheMiddleOfTheHeartKeepsTheLifeAndSpendsOnce) {
  LivesHub hub(emptyStock({{"life", 3}, {"User_LifeXin", 2}}));
  ASSERT_NE(hub.openBackpack(), nullptr);
  hub.tapPicture("btn/life.png");
  hub.tapPicture("PackageUse_btn.png");
  // Back removes the backpack while the heart is still in flight. The life and the spent heart
  // were settled at the tap, so the second that follows must neither undo them nor apply them
  // again: 4 lives and 1 heart.
  hub.harness().pressBack();
  EXPECT_EQ(hub.bar()->getChildByTag(flow::tag::kBackpack), nullptr);
  hub.harness().advance(1.0);
  EXPECT_EQ(hub.stored("life"), 4);
  EXPECT_EQ(hub.stock()->lifeXin, 1);
}

TEST(Backpack, ClosingShrinksThePanelAndTheBackpackGoesOnce) {
  LivesHub hub(emptyStock({{"User_LifeXin", 1}}));
  PackageLayer* pack = hub.openBackpack();
  ASSERT_NE(pack, nullptr);
  // The backpack leaves its parent when the closing ends, and its panel is read after that, so the
  // test holds its own reference.
  engine::Ptr<PackageLayer> keep(pack);
  engine::Node* close = LivesHub::picture(pack, "btn/cancel01.png");
  const int clicks = hub.clicks();
  hub.tap(close);
  hub.tap(close);  // a second tap while it shrinks: nothing more
  EXPECT_EQ(hub.clicks(), clicks + 1);
  EXPECT_NE(pack->getParent(), nullptr);
  // Closing is not immediate: the panel is already shrinking while the backpack is still attached.
  // It is removed once the panel reaches a scale of 0.1.
  EXPECT_LT(pack->m_panel->getScale(), 1.0f);
  hub.harness().advance(0.1);
  EXPECT_EQ(pack->getParent(), nullptr);
  EXPECT_NEAR(pack->m_panel->getScale(), 0.1f, 1e-4);
  // The hub's backpack button opens a new one.
  EXPECT_NE(hub.openBackpack(), nullptr);
}

TEST(Backpack, TheButtonHidesTheMarkAndBackClosesItInTheHubsOrder) {
  LivesHub hub(emptyStock());
  hub.bar()->showBackPackMark();
  ASSERT_NE(hub.openBackpack(), nullptr);
  EXPECT_FALSE(hub.bar()->m_backPackMark->isVisible());
  // The backpack takes every touch; the lives dialog opens over it from elsewhere.
  ASSERT_NE(flow::openLives(hub.bar(), flow::place::kLives), nullptr);
  // Each press closes one layer. The lives dialog goes first and the backpack stays under it until
  // the second press.
  hub.harness().pressBack();
  EXPECT_EQ(hub.bar()->getChildByTag(flow::tag::kLives), nullptr);
  EXPECT_NE(hub.bar()->getChildByTag(flow::tag::kBackpack), nullptr);
  hub.harness().pressBack();
  EXPECT_EQ(hub.bar()->getChildByTag(flow::tag::kBackpack), nullptr);
}
