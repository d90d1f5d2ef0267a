// The item purchase dialog: prices by quantity, buying with gold, the minus button, the
// events, the flying picture and the demonstration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "game/tutorial/shop_prop_gif_layer.h"
#include "tests/shop/shop_fixture.h"

using shop_test::childAtZ;
using shop_test::ShopFixture;

namespace {

// Only raises the quantity: a target at or below the current one taps nothing. The loop ends only
// if taps reach the plus button, so the dialog must be open in f's running scene.
void setQuantity(ShopFixture& f, InterFaceShopBuy* d, int quantity) {
  while (d->quantity < quantity) f.tap(d->m_plusButton);
}

}  // namespace

// The unit price falls as the quantity rises and then levels off: item 22 costs 200 each for one,
// 190 for two and 180 from three on.
TEST(ItemPurchase, TheTotalIsTheQuantityTimesItsUnitPriceCut) {
  struct Case {
    int item, quantity;
    // Scales the total and leaves the unit price alone: item 21 at 1.5 gives 150 * 1.5 = 225 with
    // the unit still 150. Fractions of gold are dropped, so 100 * 0.333 gives 33.
    float factor;
    int64_t total;
    int unit;
  } cases[] = {
      {22, 1, 1, 200, 200},  {22, 2, 1, 380, 190}, {22, 5, 1, 900, 180},
      {21, 3, 1, 390, 130},  {23, 2, 1, 280, 140}, {24, 1, 1, 100, 100},
      {25, 2, 1, 180, 90},   {26, 4, 1, 720, 180}, {27, 3, 1, 240, 80},
      {28, 1, 1, 200, 200},  {21, 1, 1.5f, 225, 150}, {24, 1, 0.333f, 33, 100},
      {22, 1, 0, 0, 200},
      // no limit on the quantity: the total is 64-bit
      {22, std::numeric_limits<int>::max(), 1, int64_t{180} * std::numeric_limits<int>::max(),
       180},
  };
  for (const Case& c : cases) {
    const InterFaceShopBuy::Item* item = InterFaceShopBuy::findItem(c.item);
    // The item is dereferenced just below, so a missing one has to end the test here.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(InterFaceShopBuy::unitPriceFor(*item, c.quantity), c.unit) << c.item;
    EXPECT_EQ(InterFaceShopBuy::totalPriceFor(*item, c.quantity, c.factor), c.total)
        << c.item << " x" << c.quantity;
  }
  // What the dialog shows as the quantity goes up.
  ShopFixture f;
  InterFaceShopBuy* torch = f.openPurchase(22);
  ASSERT_NE(torch, nullptr);
  std::vector<std::string> shown;
  // The dialog opens at one, so the first pass taps nothing and each later pass taps plus once.
  for (int q = 1; q <= 5; ++q) {
    setQuantity(f, torch, q);
    shown.push_back(torch->m_quantityLabel->getString() + "/" + torch->m_totalLabel->getString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"1/200", "2/380", "3/540", "4/720", "5/900"}));
}

TEST(ItemPurchase, BuyingTakesTheGoldAddsTheItemsAndStaysOpen) {
  struct Case {
    const char* name;
    int item, quantity, gold;
    // Picks the stock field the item is counted in, so one loop can set it before the purchase and
    // read it afterwards.
    int32_t GoldPropSystem::*count;
    int before;
    bool bought;
    // For a refused purchase both equal the starting values. A count stops at the int32 maximum:
    // the hammer case starts one below it, buys three and ends on it, while the full 3 * 130 = 390
    // gold is still taken.
    int goldAfter, countAfter;
    // Item word, quantity and unit price, not the total: two torches for 380 report 190. Null when
    // nothing is bought and so nothing may be reported.
    const char* event;
  } cases[] = {
      {"exactly the price", 22, 2, 380, &GoldPropSystem::gamecatalystNumber, 3, true, 0, 5,
       "huoba, 2, 190"},
      {"one short", 22, 2, 379, &GoldPropSystem::gamecatalystNumber, 3, false, 379, 3, nullptr},
      {"two crosses", 25, 2, 1000, &GoldPropSystem::crossProwerNumber, 0, true, 820, 2,
       "shizijia, 2, 90"},
      {"a life potion", 28, 1, 200, &GoldPropSystem::lifeBottleNumber, 0, true, 0, 1,
       "shengmingyaoping, 1, 200"},
      {"a purse below zero", 27, 1, -5, &GoldPropSystem::bombNumber, 3, false, -5, 3, nullptr},
      {"the count at its largest", 21, 3, 400, &GoldPropSystem::hammerNumber,
       std::numeric_limits<int32_t>::max() - 1, true, 10, std::numeric_limits<int32_t>::max(),
       "chuizi, 3, 130"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopFixture f;
    GoldPropSystem& s = ShopFixture::stock();
    s.goldNumber = c.gold;
    s.*c.count = c.before;
    InterFaceShopBuy* d = f.openPurchase(c.item);
    ASSERT_NE(d, nullptr);
    setQuantity(f, d, c.quantity);
    // Drops what opening the dialog and tapping plus have sent, requested and played, so that the
    // checks below see the Buy tap alone.
    f.takeSent();
    flow::clearRequests();
    f.harness().clearAudioLog();
    f.tap(d->m_buyButton);
    EXPECT_EQ(s.goldNumber, c.goldAfter);
    EXPECT_EQ(s.*c.count, c.countAfter);
    // The click sounds exactly once whether or not the gold suffices.
    EXPECT_EQ(f.harness().audioLog(), std::vector<std::string>{"playEffect Btn_click.mp3"});
    // Too little gold opens the shop as a child of the dialog, so its presence tells a refusal
    // from a purchase.
    auto* shop = d->getChildByName<InterFaceShop>("InterFaceShop");
    EXPECT_EQ(shop != nullptr, !c.bought);
    if (c.bought) {
      EXPECT_EQ(f.stored("User_goldNumber"), c.goldAfter) << "saved";
      EXPECT_EQ(f.takeSentOf("user"), std::vector<std::string>{std::string("buy/") + c.event});
    } else {
      EXPECT_TRUE(f.takeSentOf("user").empty());
      ASSERT_NE(shop, nullptr);
      // Page 3 is the gold page, where the player can get what is missing.
      EXPECT_EQ(shop->currentPage, 3);
      EXPECT_EQ(shop->getLocalZOrder(), flow::place::kShopOnDialog.z);
      ASSERT_FALSE(flow::requests().empty());
      EXPECT_EQ(flow::requests()[0].screen, "InterFaceShop");
      EXPECT_EQ(flow::requests()[0].detail, "page 3");
      EXPECT_EQ(flow::requests()[0].parent, "InterFaceShopBuy");
    }
    // Still open, with the same quantity.
    EXPECT_EQ(d->getParent(), f.scene());
    EXPECT_EQ(d->quantity, c.quantity);
  }
}

TEST(ItemPurchase, TheMinusButtonIsOffAtOne) {
  ShopFixture f;
  InterFaceShopBuy* d = f.openPurchase(21);
  ASSERT_NE(d, nullptr);
  // Joins the enabled state and the picture in one string, so a button that is off but still drawn
  // as on fails the check.
  auto look = [d] {
    return std::string(d->m_minusButton->isEnabled() ? "on " : "off ") +
           d->m_minusButton->getNormalFile();
  };
  EXPECT_EQ(look(), "off shop/jian_01.png");
  // A tap on the disabled button must leave the quantity alone; the direct call that follows tests
  // the handler's own limit, without the button in front of it.
  f.tap(d->m_minusButton);
  EXPECT_EQ(d->quantity, 1);
  d->onMinus();  // even called directly it stays at 1
  EXPECT_EQ(d->quantity, 1);
  f.tap(d->m_plusButton);
  EXPECT_EQ(d->quantity, 2);
  EXPECT_EQ(look(), "on shop/jian_02.png");
  // Up to three and back to two: minus stays on as long as the quantity is above one.
  f.tap(d->m_plusButton);
  f.tap(d->m_minusButton);
  EXPECT_EQ(d->quantity, 2);
  EXPECT_EQ(look(), "on shop/jian_02.png");
  f.tap(d->m_minusButton);
  EXPECT_EQ(d->quantity, 1);
  EXPECT_EQ(look(), "off shop/jian_01.png");
  EXPECT_EQ(d->m_quantityLabel->getString(), "1");
  EXPECT_EQ(d->m_totalLabel->getString(), "150");
  EXPECT_EQ(d->m_plusButton->getNormalFile(), "shop/jia_02.png");
}

TEST(ItemPurchase, TheBoughtPictureFliesToTheMiddleAndGoes) {
  for (int item : {27, 21}) {
    ShopFixture f;
    // Enough gold for one of either item; a refused purchase would open the shop and show no
    // flying picture.
    ShopFixture::stock().goldNumber = 1000;
    InterFaceShopBuy* d = f.openPurchase(item);
    f.tap(d->m_buyButton);
    auto* picture = d->m_panel->getChildByName<engine::Sprite>("flyingPicture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getTextureName(), item == 27 ? "btn/baozha.png" : "btn/chuizi.png");
    EXPECT_EQ(picture->getLocalZOrder(), InterFaceShopBuy::kZFlyingPicture);
    const engine::Size ps = d->m_panel->getContentSize();
    f.harness().advance(0.5);
    // The target is in the panel's own coordinates, because the picture is the panel's child.
    EXPECT_EQ(picture->getPosition(), engine::Vec2(ps.width / 2, ps.height / 2));
    EXPECT_FLOAT_EQ(picture->getScale(), 1.2f);
    // The picture arrives by 0.5 s, is still fully opaque at 0.8 s and has been removed by 1.3 s.
    f.harness().advance(0.3);
    EXPECT_EQ(picture->getOpacity(), 255);
    f.harness().advance(0.5);
    EXPECT_EQ(d->m_panel->getChildByName("flyingPicture"), nullptr);
  }
}

TEST(ItemPurchase, TheDemonstrationDropsBelowThePanelAndItsButtonWaits) {
  ShopFixture f;
  flow::clearRequests();
  InterFaceShopBuy* d = f.openPurchase(23);  // the magic wand: demonstration 4
  ASSERT_NE(d, nullptr);
  ASSERT_FALSE(flow::requests().empty());
  EXPECT_EQ(flow::requests()[0].detail, "demonstration 4");
  engine::Node* demo = childAtZ(d->m_panel, InterFaceShopBuy::kZDemonstration);
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->getName(), "ShopPropGifLayer");
  // The demonstration starts at its button's place and slides from there to 430 below the panel's
  // middle within 0.4 s.
  const engine::Vec2 area = d->m_demoButton->getPosition();
  EXPECT_EQ(demo->getPosition(), area);
  EXPECT_FALSE(d->m_demoButton->isEnabled());
  const engine::Size ps = d->m_panel->getContentSize();
  f.harness().advance(0.4);
  EXPECT_EQ(demo->getPosition(), engine::Vec2(ps.width / 2, ps.height / 2 - 430));
  {
    // Down there its panel stays on the screen and clear of the Buy button above it.
    auto* gif = dynamic_cast<ShopPropGifLayer*>(demo);
    ASSERT_NE(gif, nullptr);
    ASSERT_NE(gif->m_background, nullptr);
    // World coordinates make the two heights comparable, since the nodes have different parents
    // that may be moved or scaled.
    auto lowAndHigh = [](const engine::Node* n) {
      const engine::Size s = n->getContentSize();
      return std::make_pair(n->convertToWorldSpace(engine::Vec2(0, 0)).y,
                            n->convertToWorldSpace(engine::Vec2(0, s.height)).y);
    };
    const auto [bottom, top] = lowAndHigh(gif->m_background);
    EXPECT_GE(bottom, 0) << "the demonstration's panel runs off the bottom of the screen";
    // The panel's top edge must lie below the Buy button's bottom edge, which is the first of the
    // pair.
    EXPECT_LT(top, lowAndHigh(d->m_buyButton).first) << "it covers the Buy button";
  }
  f.harness().advance(1.5);
  // The wand's own script is over (2.0 s) before the entry is; the button waits for 2.8 s.
  f.harness().advance(0.85);
  // 0.4 + 1.5 + 0.85 = 2.75 s have passed, just short of the 2.8 s; the next 0.1 s crosses it.
  EXPECT_FALSE(d->m_demoButton->isEnabled());
  f.harness().advance(0.1);
  EXPECT_TRUE(d->m_demoButton->isEnabled());
  // Each tap shows a new one.
  flow::clearRequests();
  f.tap(d->m_demoButton);
  EXPECT_FALSE(d->m_demoButton->isEnabled());
  ASSERT_EQ(flow::requests().size(), 1u);
  EXPECT_NE(childAtZ(d->m_panel, InterFaceShopBuy::kZDemonstration), nullptr);
  f.harness().advance(2.85);
  EXPECT_TRUE(d->m_demoButton->isEnabled());

  // The life potion has none: its button stays off and the dialog works all the same.
  ShopFixture g;
  // A second fixture gives the potion its own scene, apart from the wand's dialog. The 5 s wait is
  // well past 2.8 s, so a button that was merely late would be caught.
  InterFaceShopBuy* potion = g.openPurchase(28);
  ASSERT_NE(potion, nullptr);
  EXPECT_EQ(childAtZ(potion->m_panel, InterFaceShopBuy::kZDemonstration), nullptr);
  g.harness().advance(5);
  EXPECT_FALSE(potion->m_demoButton->isEnabled());
}

// Items 20 and 29 sit just outside the valid range of 21 to 28. NaN needs its own case because it
// compares false with everything, so a plain "below zero" test would let it through.
TEST(ItemPurchase, AnUnknownItemOrAPayingFactorOpensNothing) {
  ShopFixture f;
  const struct {
    int item;
    float factor;
  } cases[] = {{20, 1}, {29, 1}, {0, 1}, {-21, 1}, {21, -1}, {21, std::nanf("")}};
  for (const auto& c : cases) {
    flow::clearRequests();
    EXPECT_EQ(f.openPurchase(c.item, nullptr, c.factor), nullptr) << c.item;
    // A refused opening is still recorded, once, with opened false.
    ASSERT_EQ(flow::requests().size(), 1u);
    EXPECT_FALSE(flow::requests()[0].opened);
  }
  // None of the refusals may leave a half-built dialog in the scene.
  EXPECT_EQ(f.scene()->getChildrenCount(), 0u);
}
