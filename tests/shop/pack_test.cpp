// The one-time pack offer: its layout, buttons, purchase and success picture, on the hub.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/button.h"
#include "game/scenes/inter_face_layer.h"
#include "game/scenes/inter_face_scene.h"
#include "game/scenes/swallow_layer.h"
#include "tests/shop/shop_fixture.h"

using shop_test::centreOf;
using shop_test::childAtZ;
using shop_test::ShopFixture;

namespace {

// The pack opened from the hub's offer button.
SuperSell* openFromTheHub(ShopFixture& f) {
  // Enters the hub anew on each call, so a test can open the offer again after closing it. A
  // pointer from an earlier call must then be replaced by the new result.
  f.enterHub();
  engine::Node* button = f.bar()->getChildByTag(InterFaceLayer::kTagPackButton);
  // The button is missing once the pack has been bought, and the caller gets null in that case.
  if (!button) return nullptr;
  f.tap(button);
  return f.bar()->getChildByTag<SuperSell>(flow::tag::kOneTimePack);
}

}  // namespace

TEST(OneTimePack, TheLayoutFillsTheWidthAndItsButtonsPress) {
  ShopFixture f;
  SuperSell* pack = openFromTheHub(f);
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->getLocalZOrder(), 100);
  EXPECT_EQ(pack->m_layout->getLocalZOrder(), SuperSell::kZLayout);
  EXPECT_FLOAT_EQ(pack->m_layout->getScale(), 1.f);  // 800 wide
  EXPECT_EQ(pack->m_layout->getPosition(), engine::Vec2(0, 0));
  for (engine::Button* button : {pack->m_buyButton, pack->m_closeButton}) {
    // The touch goes down, moves 500 units away and is cancelled: the button must grow while
    // pressed, return to its size and not act.
    f.harness().touchDown(centreOf(button));
    EXPECT_FLOAT_EQ(button->getScale(), 1.05f);
    f.harness().touchMove(centreOf(button) + engine::Vec2(500, 500));
    f.harness().touchCancel();
    EXPECT_FLOAT_EQ(button->getScale(), 1.f);
  }
  // Neither button may have started a purchase, since no touch ended on one.
  EXPECT_TRUE(f.takeBuys().empty());
}

TEST(OneTimePack, APurchaseGrantsThePackRemovesTheOfferAndSwallowsTouchesForThreeSeconds) {
  ShopFixture f;
  SuperSell* pack = openFromTheHub(f);
  ASSERT_NE(pack, nullptr);
  // Watches the dialog without keeping it alive, so the test can see when it is destroyed.
  engine::WeakPtr<engine::Node> alive(pack);
  GoldPropSystem& s = ShopFixture::stock();
  const int gold = s.goldNumber, potions = s.mapcatalystNumber;
  // Drops what opening the offer has sent, so the exact list compared below holds only the
  // purchase.
  f.takeSent();
  f.tap(pack->m_buyButton);
  EXPECT_EQ(f.takeBuys(), std::vector<std::string>{"8"});
  // Clears the sounds up to here, the tap's among them, because the log is compared as a whole
  // further down.
  f.harness().clearAudioLog();
  // Goods, settings and the removed offer button are all checked without advancing time: the grant
  // does not wait for the picture.
  ShopFixture::answerPurchase(1, 8);
  EXPECT_EQ(s.goldNumber, gold + 100);
  EXPECT_EQ(s.mapcatalystNumber, potions + 1);
  EXPECT_EQ(f.stored("User_goldNumber"), gold + 100);
  EXPECT_EQ(f.stored("User_mapcatalystNumber"), potions + 1);
  EXPECT_TRUE(engine::SettingsStore::getInstance().getBoolForKey("FirstBuySuperSell", false));
  EXPECT_EQ(f.takeSentOf("user"), std::vector<std::string>{"pay/8"});
  EXPECT_EQ(f.harness().audioLog(), std::vector<std::string>{"playEffect AddGold.mp3"});
  EXPECT_EQ(f.bar()->getChildByTag(InterFaceLayer::kTagPackButton), nullptr);
  // The success picture is found by its depth in the dialog.
  engine::Node* picture = childAtZ(pack, SuperSell::kZBlockLayer);
  ASSERT_NE(picture, nullptr);
  // The swallowing layer is expected as the first child; putting another node before it would
  // break this check.
  EXPECT_NE(dynamic_cast<SwallowLayer*>(picture->getChildren()[0].get()), nullptr);
  EXPECT_EQ(shop_test::countSprites(picture, "super_coin.png"), 1);
  EXPECT_EQ(shop_test::countSprites(picture, "super_yaoping.png"), 1);

  // Close and the hub's buttons below: nothing reacts for 3 s.
  f.harness().advance(1.0);
  // Forgets the requests made so far, so that the single one expected at the end must come from
  // the last tap.
  flow::clearRequests();
  f.tap(pack->m_closeButton);
  f.harness().tap({744, 1150});  // the hub's shop button
  EXPECT_TRUE(alive.get());
  EXPECT_TRUE(flow::requests().empty());
  // 1.0 + 1.9 gives 2.9 s, when the dialog must still be there; 0.15 s later, at 3.05 s, it must
  // be gone.
  f.harness().advance(1.9);
  EXPECT_TRUE(alive.get());
  f.harness().advance(0.15);
  EXPECT_FALSE(alive.get()) << "closed when the picture has played";
  // The same point as before now opens the shop, which shows that the earlier tap was swallowed
  // and had not simply missed the button.
  f.harness().tap({744, 1150});
  ASSERT_EQ(flow::requests().size(), 1u);
  EXPECT_EQ(flow::requests()[0].screen, "InterFaceShop");
}

TEST(OneTimePack, OnlyASuccessForTheDialogsProductGrantsIt) {
  // A grant needs both code 1 and product 8. The last row is a successful purchase, but of product
  // 3, so the pack must ignore it.
  struct Case {
    const char* name;
    int code, product;
  } cases[] = {{"fail", 0, 8}, {"cancel", 2, 8}, {"unreadable", -1, -1}, {"a shop product", 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopFixture f;
    SuperSell* pack = openFromTheHub(f);
    ASSERT_NE(pack, nullptr);
    const int gold = ShopFixture::stock().goldNumber;
    f.tap(pack->m_buyButton);
    ShopFixture::answerPurchase(c.code, c.product);
    // Longer than the 3 s of the success picture, so a late grant or a delayed closing would show
    // as well.
    f.harness().advance(4);
    EXPECT_EQ(ShopFixture::stock().goldNumber, gold);
    EXPECT_FALSE(engine::SettingsStore::getInstance().getBoolForKey("FirstBuySuperSell", false));
    EXPECT_NE(f.bar()->getChildByTag(InterFaceLayer::kTagPackButton), nullptr);
    EXPECT_EQ(f.bar()->getChildByTag(flow::tag::kOneTimePack), pack) << "the dialog stays";
    EXPECT_EQ(childAtZ(pack, SuperSell::kZBlockLayer), nullptr);
  }
}

TEST(OneTimePack, ASecondTapWhileThePurchaseWaitsBuysNothingMore) {
  ShopFixture f;
  SuperSell* pack = openFromTheHub(f);
  ASSERT_NE(pack, nullptr);
  const int gold = ShopFixture::stock().goldNumber;
  f.tap(pack->m_buyButton);
  // The first purchase has no answer yet, so this tap must not send a second request.
  f.tap(pack->m_buyButton);
  EXPECT_EQ(f.takeBuys(), std::vector<std::string>{"8"}) << "one store request, paid once";
  // A cancelled purchase may be tried again at once.
  ShopFixture::answerPurchase(2, 8);
  // The cancelled answer ends the waiting, and the same dialog accepts the button again.
  f.tap(pack->m_buyButton);
  EXPECT_EQ(f.takeBuys(), std::vector<std::string>{"8"});
  // One that is never answered: the next opening of the offer may ask again.
  f.tap(pack->m_closeButton);
  // The earlier request is still unanswered. Waiting must end with the closed dialog, or the offer
  // could not be bought any more.
  pack = openFromTheHub(f);
  ASSERT_NE(pack, nullptr);
  f.tap(pack->m_buyButton);
  EXPECT_EQ(f.takeBuys(), std::vector<std::string>{"8"});
  ShopFixture::answerPurchase(1, 8);
  // Several requests went out but only one success came back, so exactly one pack is granted.
  EXPECT_EQ(ShopFixture::stock().goldNumber, gold + 100);
}

TEST(OneTimePack, AnAnswerAfterTheDialogClosedStillGrantsThePack) {
  ShopFixture f;
  SuperSell* pack = openFromTheHub(f);
  ASSERT_NE(pack, nullptr);
  const int gold = ShopFixture::stock().goldNumber;
  f.tap(pack->m_buyButton);
  f.tap(pack->m_closeButton);
  EXPECT_EQ(f.bar()->getChildByTag(flow::tag::kOneTimePack), nullptr);
  // The grant does not need the dialog: a paid purchase has to arrive even when the player has
  // closed the offer.
  ShopFixture::answerPurchase(1, 8);
  ShopFixture::answerPurchase(1, 8);  // and again: once
  EXPECT_EQ(ShopFixture::stock().goldNumber, gold + 100);
  EXPECT_TRUE(engine::SettingsStore::getInstance().getBoolForKey("FirstBuySuperSell", false));
  // The offer button goes from the hub as well, though no dialog was open to remove it.
  EXPECT_EQ(f.bar()->getChildByTag(InterFaceLayer::kTagPackButton), nullptr);
}

TEST(OneTimePack, TheBackKeyClosesThePackAndNeverAsksToLeaveOverIt) {
  ShopFixture f;
  SuperSell* pack = openFromTheHub(f);
  ASSERT_NE(pack, nullptr);
  // Empties the log, so that any ADmeng entry found later was caused by the Back key.
  f.takeSent();
  f.harness().pressBack();
  EXPECT_EQ(f.bar()->getChildByTag(flow::tag::kOneTimePack), nullptr);
  EXPECT_TRUE(f.takeSentOf("ADmeng").empty());
  // Also while its success picture plays: the goods stay granted once and nothing breaks.
  pack = openFromTheHub(f);
  ASSERT_NE(pack, nullptr);
  f.tap(pack->m_buyButton);
  ShopFixture::answerPurchase(1, 8);
  // Read after the grant, so the comparison below catches a second one.
  const int gold = ShopFixture::stock().goldNumber;
  // The picture swallows touches for 3 s, but Back still closes the dialog during that time.
  f.harness().pressBack();
  EXPECT_EQ(f.bar()->getChildByTag(flow::tag::kOneTimePack), nullptr);
  // Goes past the moment when the picture would have closed the dialog, which is already gone by
  // then.
  f.harness().advance(3.1);
  EXPECT_EQ(ShopFixture::stock().goldNumber, gold);
  EXPECT_TRUE(f.takeSentOf("ADmeng").empty());
  // With nothing open, Back asks to leave as before.
  f.harness().pressBack();
  EXPECT_EQ(f.takeSentOf("ADmeng"), std::vector<std::string>{"EXIT"});
}

TEST(OneTimePack, ABrokenLayoutOpensNothing) {
  // The first text is not valid JSON at all. The second one is, but it describes a single button,
  // while the dialog works with both a buy and a close button.
  for (const char* layout :
       {"{broken", R"({"root":{"type":"Node","name":"x","children":[{"type":"Button",
          "name":"Button_1","normal":"csb/res/supersell_buy.png"}]}})"}) {
    ShopFixture f;
    f.writeFile("csb/SuperSell.csb", layout);
    flow::clearRequests();
    EXPECT_EQ(flow::openOneTimePack(f.scene(), flow::place::kOneTimePack), nullptr);
    ASSERT_EQ(flow::requests().size(), 1u);
    // A failed opening is still recorded as a request, marked as not opened.
    EXPECT_FALSE(flow::requests()[0].opened);
    // Nothing half-built may stay behind on the scene.
    EXPECT_EQ(f.scene()->getChildrenCount(), 0u);
  }
}
