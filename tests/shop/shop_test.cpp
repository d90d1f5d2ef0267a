// The shop: its pages, locks, pack notices, store purchases and their pictures, the video's
// gold, and shops opened inside shops.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/io/settings_store.h"
#include "engine/runtime/director.h"
#include "engine/scene/button.h"
#include "engine/scene/sprite.h"
#include "game/scenes/inter_face_layer.h"
#include "game/scenes/inter_face_scene.h"
#include "game/scenes/swallow_layer.h"
#include "tests/scenes/screen_edges.h"
#include "tests/shop/shop_fixture.h"

using shop_test::centreOf;
using shop_test::childAtZ;
using shop_test::countSprites;
using shop_test::ShopFixture;

namespace {

// Asks about every number from 11 to 35, including those without an entry, so a stray attachment
// would show up in the list. The result is in rising order, which lets the tests compare it with a
// plain list.
std::vector<int> attachedTags(InterFaceShop* shop) {
  std::vector<int> tags;
  for (int tag = 11; tag <= 35; ++tag)
    if (shop->isAttached(tag)) tags.push_back(tag);
  return tags;
}

// Each tab's highlight is a child whose tag is the page number. The current page's highlight has
// opacity 255 and the other two have 0.
std::vector<int> highlights(InterFaceShop* shop) {
  return {shop->comboTab->getChildByTag(1)->getOpacity(),
          shop->propsTab->getChildByTag(2)->getOpacity(),
          shop->goldTab->getChildByTag(3)->getOpacity()};
}

// The entry need not be on the current page to be found, but a tap on its price only works while
// that page is attached.
engine::Node* price(InterFaceShop* shop, int tag) {
  return shop->entry(tag)->getChildByName("price");
}

}  // namespace

// The entries are built once and then only attached to or detached from the background. The test
// keeps pointers from the first page and compares them after the switches, so a rebuilt entry
// would fail even if it looked the same.
TEST(Shop, PagesAttachAndDetachTheSameSixteenEntries) {
  ShopFixture f;
  InterFaceShop* shop = f.openShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->getName(), "InterFaceShop");
  EXPECT_EQ(InterFaceShop::myshop, shop);
  EXPECT_EQ(shop->currentPage, 1);
  EXPECT_EQ(attachedTags(shop), (std::vector<int>{11, 12, 13}));
  EXPECT_EQ(highlights(shop), (std::vector<int>{255, 0, 0}));
  engine::Node* pack = shop->entry(11);
  engine::Node* hammer = shop->entry(21);
  engine::Node* gold = shop->entry(35);
  EXPECT_EQ(gold, shop->goldEntries[4].get());
  // All sixteen exist from the start, although only the three packs are attached.
  for (int tag : {11, 12, 13, 21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35})
    EXPECT_NE(shop->entry(tag), nullptr) << tag;

  f.harness().clearAudioLog();
  f.tap(shop->propsTab);
  EXPECT_EQ(shop->currentPage, 2);
  EXPECT_EQ(attachedTags(shop), (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28}));
  EXPECT_EQ(highlights(shop), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(f.harness().audioLog(), std::vector<std::string>{"playEffect Btn_click.mp3"});
  // The current tab again: only the highlights are set again.
  shop->propsTab->getChildByTag(2)->setOpacity(40);
  // Both opacities are spoiled on purpose: a tap on the current tab must restore 255 and 0, not
  // skip the work because the page has not changed.
  shop->comboTab->getChildByTag(1)->setOpacity(90);
  f.tap(shop->propsTab);
  EXPECT_EQ(highlights(shop), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(attachedTags(shop), (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28}));
  EXPECT_EQ(shop->entry(21), hammer);

  f.harness().clearAudioLog();
  shop->setGoldInterFace();  // without the click
  EXPECT_TRUE(f.harness().audioLog().empty());
  EXPECT_EQ(attachedTags(shop), (std::vector<int>{31, 32, 33, 34, 35}));
  EXPECT_EQ(highlights(shop), (std::vector<int>{0, 0, 255}));
  f.harness().advance(1.0);  // a frame drains the pool: detached entries must live on
  f.tap(shop->comboTab);
  EXPECT_EQ(attachedTags(shop), (std::vector<int>{11, 12, 13}));
  EXPECT_EQ(shop->entry(11), pack);
  EXPECT_EQ(pack->getParent(), shop->getChildByTag(InterFaceShop::kTagBackground));
  // A detached entry has no parent, so the scene tree no longer keeps it alive; the shop itself
  // has to own it.
  EXPECT_EQ(hammer->getParent(), nullptr);
  // The gold page straight from the seam, as a place short of gold opens it.
  InterFaceShop* goldShop = f.openShop(flow::ShopPage::Gold);
  EXPECT_EQ(goldShop->currentPage, 3);
  EXPECT_EQ(attachedTags(goldShop), (std::vector<int>{31, 32, 33, 34, 35}));
  EXPECT_EQ(highlights(goldShop), (std::vector<int>{0, 0, 255}));
}

// The cases come in pairs on either side of each limit: the hammer is locked at a stored level of
// 7 and open at 8. The badge's number is no fixed step above that level: 8 opens lock/10, but 14
// opens lock/15.
TEST(Shop, ItemsAndPackSlotsLockUntilTheirLevel) {
  struct Case {
    int maxLevel;  // -1: never written (the shop reads 0)
    int entry;     // an item entry, or a pack with the slot
    // A pack's slots lock one by one. In pack 11, slot 0 opens at 8 and slot 1 only at 16.
    int slot;      // -1 for an item entry
    const char* badge;
    bool locked;
  } cases[] = {
      {7, 21, -1, "lock/10.png", true},   {8, 21, -1, "lock/10.png", false},
      {7, 11, 0, "lock/10.png", true},    {8, 11, 0, "lock/10.png", false},
      {15, 24, -1, "lock/18.png", true},  {16, 24, -1, "lock/18.png", false},
      {15, 13, 1, "lock/18.png", true},   {16, 11, 1, "lock/18.png", false},
      {21, 27, -1, "lock/23.png", true},  {22, 13, 0, "lock/23.png", false},
      {21, 13, 0, "lock/23.png", true},   {13, 12, 0, "lock/15.png", true},
      {14, 12, 0, "lock/15.png", false},  {19, 12, 1, "lock/21.png", true},
      {20, 12, 1, "lock/21.png", false},
      {-1, 22, -1, "lock/12.png", true},  {200, 28, -1, "", false},
      {-1, 28, -1, "", false},  // the life potion is never locked
  };
  for (const Case& c : cases) {
    ShopFixture f;
    if (c.maxLevel >= 0) f.store("maxlevel", c.maxLevel);
    InterFaceShop* shop = f.openShop();
    SCOPED_TRACE("maxlevel " + std::to_string(c.maxLevel) + ", entry " + std::to_string(c.entry));
    engine::Node* e = shop->entry(c.entry);
    if (c.slot < 0) {
      EXPECT_EQ(shop->isItemLocked(c.entry), c.locked);
      auto* item = e->getChildByName<engine::Button>("item");
      // The locked item's button must be hidden and also refuse touches, so that no purchase
      // dialog opens from it.
      EXPECT_EQ(item->isVisible(), !c.locked);
      EXPECT_EQ(item->isTouchEnabled(), !c.locked);
      EXPECT_EQ(e->getChildByName("coin")->isVisible(), !c.locked);
      EXPECT_EQ(e->getChildByName("price")->isVisible(), !c.locked);
      EXPECT_EQ(countSprites(e, "lock/unlock01.png"), c.locked ? 1 : 0);
      // The life potion has no badge, hence the empty name, and there is no picture to count.
      if (*c.badge) {
        EXPECT_EQ(countSprites(e, c.badge), c.locked ? 1 : 0);
      }
    } else {
      EXPECT_EQ(shop->isSlotLocked(c.entry, c.slot), c.locked);
      engine::Node* frame = e->getChildByName("slot" + std::to_string(c.slot));
      EXPECT_EQ(frame->getChildByName("picture")->isVisible(), !c.locked);
      EXPECT_EQ(frame->getChildByName("amount")->isVisible(), !c.locked);
      engine::Node* lock = frame->getChildByName("lock");
      // The lock node exists only while the slot is locked; an open slot has none, not a hidden
      // one.
      EXPECT_EQ(lock != nullptr, c.locked);
      if (lock) {
        EXPECT_FLOAT_EQ(lock->getScale(), 0.8f);
        EXPECT_EQ(countSprites(lock, c.badge), 1);
        EXPECT_EQ(countSprites(lock, "lock/unlockBG.png"), 1);
      }
    }
    // The gold slot never locks.
    EXPECT_EQ(shop->entry(11)->getChildByName("slot2")->getChildByName("lock"), nullptr);
  }
}

// One locked slot holds back the whole pack. At 15 the first slot of pack 11 is open but the
// second, with badge 18, is not, so the tap shows the notice for 18 and no purchase goes out.
TEST(Shop, APackBeforeItsLevelShowsItsNoticeAndAsksTheStoreNothing) {
  ShopFixture f;
  f.store("maxlevel", 15);
  InterFaceShop* shop = f.openShop();
  // Opening the shop sends messages of its own; dropping them leaves only what the tap causes.
  f.takeSent();
  f.harness().clearAudioLog();
  f.tap(price(shop, 11));
  EXPECT_TRUE(f.takeBuys().empty());
  EXPECT_TRUE(f.harness().audioLog().empty()) << "no click for a pack that is not for sale yet";
  engine::Node* notice = shop->getChildByName("notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(static_cast<engine::Sprite*>(notice)->getTextureName(), "lock/guideBG.png");
  EXPECT_EQ(notice->getPosition(), engine::Vec2(400, 640));
  auto* word = notice->getChildByName<engine::Sprite>("word");
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->getTextureName(), "lock/word18.png");
  EXPECT_EQ(word->getPositionX(), notice->getContentSize().width / 2 - 80);
  f.harness().advance(1.0);
  // The notice stands still and opaque for the first second, then rises and fades, and is gone
  // soon after two.
  EXPECT_EQ(notice->getPositionY(), 640);
  EXPECT_EQ(notice->getOpacity(), 255);
  f.harness().advance(0.5);
  // Halfway through the rise it is 50 above its start. The tolerance of 2 allows for time moving
  // in whole frames.
  EXPECT_NEAR(notice->getPositionY(), 690, 2);
  EXPECT_LT(notice->getOpacity(), 255);
  f.harness().advance(0.55);
  EXPECT_EQ(shop->getChildByName("notice"), nullptr);

  // The other packs' notices.
  for (int tag : {12, 13}) {
    // At 15 pack 12 lacks only its second slot, so it names 21. Pack 13 lacks both, badges 23 and
    // 18, and names the higher one, since the pack needs the two of them.
    f.tap(price(shop, tag));
    auto* n = shop->getChildByName("notice");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(countSprites(n, tag == 12 ? "lock/word21.png" : "lock/word23.png"), 1);
    // Outlasts the notice, so the next pass cannot find the previous pack's notice under the same
    // name.
    f.harness().advance(2.1);
  }
  EXPECT_TRUE(f.takeBuys().empty());

  // From its level on the pack is asked of the store.
  ShopFixture open;
  open.store("maxlevel", 16);
  InterFaceShop* openShop = open.openShop();
  open.takeSent();
  open.harness().clearAudioLog();
  open.tap(price(openShop, 11));
  // The store is asked by product number, not by entry tag: pack 11 is product 0, and gold entry
  // 35 is product 7.
  EXPECT_EQ(open.takeBuys(), std::vector<std::string>{"0"});
  EXPECT_EQ(open.harness().audioLog(), std::vector<std::string>{"playEffect Btn_click.mp3"});
  EXPECT_EQ(openShop->getChildByName("notice"), nullptr);
}

TEST(Shop, EachStoreProductGrantsItsGoodsAndShowsItsPicture) {
  struct Case {
    int product;
    // Amounts added, not totals. The jar is counted in collectNumber and the potion in
    // mapcatalystNumber.
    int gold, hammer, torch, jar, potion, cross;
    const char* picture;  // the centre picture, null: none
    const char* left;
  } cases[] = {
      {0, 100, 1, 1, 0, 0, 0, "shop/shopdaoju2.png", "shop/shopdaoju1.png"},
      {1, 500, 0, 0, 1, 1, 0, "shop/shopdaoju5.png", "shop/shopdaoju4.png"},
      {2, 1200, 0, 1, 0, 0, 1, "shop/shopdaoju8.png", "shop/shopdaoju7.png"},
      {3, 100, 0, 0, 0, 0, 0, "shop/jinbi01.png", nullptr},
      {4, 500, 0, 0, 0, 0, 0, "shop/jinbi02.png", nullptr},
      {5, 1200, 0, 0, 0, 0, 0, "shop/jinbi03.png", nullptr},
      {6, 2000, 0, 0, 0, 0, 0, "shop/jinbi04.png", nullptr},
      {7, 5000, 0, 0, 0, 0, 0, "shop/jinbi05.png", nullptr},
      {8, 0, 0, 0, 0, 0, 0, nullptr, nullptr},  // the pack's product: not the shop's
      {-1, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("product " + std::to_string(c.product));
    ShopFixture f;
    InterFaceShop* shop = f.openShop();
    GoldPropSystem& s = ShopFixture::stock();
    struct Counts {
      int gold, hammer, torch, jar, potion, cross, wand, bomb;
    };
    // The stock is read before the callback and compared as differences, so the table does not
    // depend on what a new player starts with.
    const Counts before{s.goldNumber,        s.hammerNumber,      s.gamecatalystNumber,
                        s.collectNumber,     s.mapcatalystNumber, s.crossProwerNumber,
                        s.magicwandNumber,   s.bombNumber};
    f.takeSent();
    f.harness().clearAudioLog();
    // The result is true even for products 8 and -1, which grant nothing, so it does not tell
    // whether goods were given.
    EXPECT_TRUE(shop->buySuccessCallBack(c.product, 1));
    EXPECT_EQ(s.goldNumber - before.gold, c.gold);
    EXPECT_EQ(s.hammerNumber - before.hammer, c.hammer);
    EXPECT_EQ(s.gamecatalystNumber - before.torch, c.torch);
    EXPECT_EQ(s.collectNumber - before.jar, c.jar);
    EXPECT_EQ(s.mapcatalystNumber - before.potion, c.potion);
    EXPECT_EQ(s.crossProwerNumber - before.cross, c.cross);
    // No product of the shop contains a wand or a bomb, so these two must not move in any case.
    EXPECT_EQ(s.magicwandNumber, before.wand);
    EXPECT_EQ(s.bombNumber, before.bomb);
    // The saved value is checked only where something was granted; otherwise there is no reason
    // for the key to have been written.
    if (c.picture) {
      EXPECT_EQ(f.stored("User_goldNumber"), s.goldNumber) << "saved";
    }
    // The payment is reported for a foreign product too, although it brings no goods, sound or
    // picture.
    EXPECT_EQ(f.takeSentOf("user"), std::vector<std::string>{"pay/" + std::to_string(c.product)});
    engine::Node* layer = childAtZ(shop, InterFaceShop::kZBlockLayer);
    EXPECT_EQ(layer != nullptr, c.picture != nullptr);
    EXPECT_EQ(f.harness().audioLog(),
              c.picture ? std::vector<std::string>{"playEffect AddGold.mp3"}
                        : std::vector<std::string>{});
    // The remaining checks look inside the layer, which does not exist without a picture.
    if (!c.picture) continue;
    std::vector<engine::Sprite*> centre;
    scenes_test::findSprites(layer, c.picture, centre);
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_EQ(centre[0]->getPosition(), engine::Vec2(400, 640));
    // The picture starts invisible, is fully opaque by 1 s, and its layer is removed by 2 s.
    EXPECT_EQ(centre[0]->getOpacity(), 0);
    if (c.left) {
      std::vector<engine::Sprite*> left;
      scenes_test::findSprites(centre[0], c.left, left);
      ASSERT_EQ(left.size(), 1u);
      // The left picture is a child of the centre one, so its place is measured from the middle of
      // the centre picture, 150 to its left. A pack's centre picture has exactly two children.
      EXPECT_EQ(left[0]->getPositionX(), centre[0]->getContentSize().width / 2 - 150);
      EXPECT_EQ(centre[0]->getChildrenCount(), 2u);
    }
    f.harness().advance(1.0);
    EXPECT_EQ(centre[0]->getOpacity(), 255);
    f.harness().advance(1.0);
    EXPECT_EQ(childAtZ(shop, InterFaceShop::kZBlockLayer), nullptr) << "gone after 2 s";
  }
  // A failure code reaching the callback grants nothing either.
  ShopFixture f;
  const int gold = ShopFixture::stock().goldNumber;
  // Product 7 would bring 5000 gold with code 1; with code 0 the gold must stay as it was.
  f.openShop()->buySuccessCallBack(7, 0);
  EXPECT_EQ(ShopFixture::stock().goldNumber, gold);
}

TEST(Shop, TheSuccessPictureTakesEveryTouchForTwoSeconds) {
  ShopFixture f;
  InterFaceShop* shop = f.openShop();
  // Does not keep the shop alive, so it turns null once closing destroys the shop. A plain pointer
  // could not be asked that.
  engine::WeakPtr<engine::Node> alive(shop);
  engine::Node* close = shop->getChildByTag(InterFaceShop::kTagBackground)->getChildByName("close");
  shop->buySuccessCallBack(4, 1);
  engine::Node* layer = childAtZ(shop, InterFaceShop::kZBlockLayer);
  ASSERT_NE(layer, nullptr);
  // The swallowing layer is the block layer's first child, and it keeps touches from the buttons
  // below.
  EXPECT_NE(dynamic_cast<SwallowLayer*>(layer->getChildren()[0].get()), nullptr);
  // At 1.9 s the tap on the close button must be swallowed; at 2.1 s the layer is gone and the
  // same tap closes the shop.
  f.harness().advance(1.9);
  f.tap(close);
  EXPECT_TRUE(alive.get()) << "the close button is under the picture";
  f.harness().advance(0.2);
  f.tap(close);
  EXPECT_FALSE(alive.get());
}

// Every answer the store may give to a gold pack, through the bridge.
TEST(Shop, StoreAnswersGrantOnceOrNothing) {
  // What happens after the tap on the price and before the store answers: the shop is closed, or
  // another screen registers itself for the SDK's answers.
  enum class Then { Nothing, Again, Close, OtherTarget };
  struct Case {
    const char* name;
    std::vector<std::string> answers;  // "code,product", or "" for an unreadable message
    Then then;
    // Gold gained over the whole case. The product in the answer decides, not the one tapped: an
    // answer for 3 brings 100, although 7 was asked for. The first answer uses the purchase up, so
    // a second success brings nothing, and neither does a success after a failure.
    int gold;
    bool picture;
  } cases[] = {
      {"success", {"1,7"}, Then::Nothing, 5000, true},
      {"fail", {"0,7"}, Then::Nothing, 0, false},
      {"cancel", {"2,7"}, Then::Nothing, 0, false},
      {"unreadable", {""}, Then::Nothing, 0, false},
      {"code -1", {"-1,7"}, Then::Nothing, 0, false},
      {"foreign product", {"1,8"}, Then::Nothing, 0, false},
      {"another gold pack", {"1,3"}, Then::Nothing, 100, true},
      {"twice", {"1,7", "1,7"}, Then::Nothing, 5000, true},
      {"never", {}, Then::Nothing, 0, false},
      {"after close", {"1,7"}, Then::Close, 5000, false},
      {"target changed", {"1,7"}, Then::OtherTarget, 5000, true},
      {"fail, then a late success", {"0,7", "1,7"}, Then::Nothing, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's constructor clears the pending purchases. Without that, the purchase of the
    // case that gets no answer would still be waiting in the next one.
    ShopFixture f;
    InterFaceShop* shop = f.openShop(flow::ShopPage::Gold);
    engine::WeakPtr<engine::Node> alive(shop);
    const int gold = ShopFixture::stock().goldNumber;
    f.takeSent();
    f.tap(price(shop, 35));
    EXPECT_EQ(f.takeBuys(), std::vector<std::string>{"7"});
    // Purchases put nothing over the shop while they wait.
    EXPECT_EQ(childAtZ(f.scene(), 100), shop);
    EXPECT_EQ(f.scene()->getChildrenCount(), 1u);
    // Closing destroys the shop while the purchase is pending. The gold must still arrive; only
    // the picture has nowhere to go.
    if (c.then == Then::Close) f.tap(shop->getChildByTag(1)->getChildByName("close"));
    engine::Ptr<InterFaceLayer> other;
    if (c.then == Then::OtherTarget) {
      other = InterFaceLayer::create();
      // Asking about a video makes the other layer the SDK's current target. The purchase must
      // still reach the shop that started it. The owning pointer keeps that layer alive until the
      // case ends.
      SDKUtil::getInstance()->hasVideo(other.get(), &InterFaceLayer::hasVideo);
    }
    for (const std::string& a : c.answers) {
      if (a.empty()) {
        // The message names the callback but carries neither a result code nor a product.
        CPPNativeCallHandler("{\"to_group\":\"Ads_Group\",\"calling_method_name\":\"BuyCallBack\"}");
      } else {
        // Splits at the comma: "-1,7" gives code -1 and product 7.
        ShopFixture::answerPurchase(std::stoi(a.substr(0, a.find(','))),
                                    std::stoi(a.substr(a.find(',') + 1)));
      }
    }
    EXPECT_EQ(ShopFixture::stock().goldNumber - gold, c.gold);
    // The starting gold is the default for an unwritten key, so the check also holds in cases
    // where nothing was granted or saved.
    EXPECT_EQ(f.stored("User_goldNumber", gold), gold + c.gold);
    // The weak pointer is tested first, because after a close the plain shop pointer must not be
    // used.
    EXPECT_EQ(alive.get() && childAtZ(shop, InterFaceShop::kZBlockLayer) != nullptr, c.picture);
    if (alive.get()) {
      // Whatever came, the shop still closes.
      f.harness().advance(2.1);
      // The 2.1 s wait comes first because a success picture would swallow this tap during its two
      // seconds.
      f.tap(shop->getChildByTag(1)->getChildByName("close"));
      EXPECT_FALSE(alive.get());
    }
  }
}

// From a stored level of 5 the shop asks for a video on opening and shows the button without
// waiting for the answer. Only the answer 0 hides it again; -1, 1 and 2 leave it shown.
TEST(Shop, TheVideoButtonFollowsTheLevelAndTheAnswer) {
  struct Case {
    int maxLevel;  // -1: never written (the video reads 1)
    int answer;    // 99: no answer
    bool asked, shown;
  } cases[] = {
      {-1, 99, false, false}, {4, 99, false, false}, {5, 99, true, true}, {5, 0, true, false},
      {5, -1, true, true},    {5, 1, true, true},    {30, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("maxlevel " + std::to_string(c.maxLevel) + ", answer " +
                 std::to_string(c.answer));
    ShopFixture f;
    if (c.maxLevel >= 0) f.store("maxlevel", c.maxLevel);
    InterFaceShop* shop = f.openShop();
    // Below the limit the question must not be sent at all.
    EXPECT_EQ(f.takeSentOf("Reward"),
              c.asked ? std::vector<std::string>{"Video_Coin"} : std::vector<std::string>{});
    if (c.answer != 99) ShopFixture::answerVideo("hasReward", c.answer);
    EXPECT_EQ(shop->videoButton->isVisible(), c.shown);
  }
}

// The two checks chain the drawing order: the glow lies under the button's picture, and that
// picture lies under the video sprite.
TEST(Shop, TheVideoButtonsGlowTurnsBehindItsPicture) {
  ShopFixture f;
  f.store("maxlevel", 9);
  InterFaceShop* shop = f.openShop();
  ASSERT_NE(shop, nullptr);
  // over the picture the rays would wash out the button's words
  EXPECT_TRUE(scenes_test::drawnUnder(shop->videoButton, "btn_font/WHT_videoguang.png",
                                      "btn_font/WHT_VideogoldBtu.png"));
  EXPECT_TRUE(scenes_test::drawnUnder(shop->videoButton, "btn_font/WHT_VideogoldBtu.png",
                                      "btn_font/WHT_videospr.png"));
}

TEST(Shop, AWatchedVideoGivesFiveGoldOncePerOpening) {
  ShopFixture f;
  f.store("maxlevel", 9);
  InterFaceShop* shop = f.openShop();
  const int gold = ShopFixture::stock().goldNumber;
  // At this level opening the shop has already asked about the video; that message is dropped so
  // that the tap's own can be checked.
  f.takeSent();
  f.tap(shop->videoButton);
  EXPECT_EQ(f.takeSentOf("Video"), std::vector<std::string>{"Video_Coin"});
  ShopFixture::answerVideo("VideoCallBack", 1);
  EXPECT_FALSE(shop->videoButton->isVisible());
  // The bonus is reported and the button hidden as soon as the answer comes, before any gold is
  // added.
  EXPECT_EQ(f.takeSentOf("user"), std::vector<std::string>{"bonus/coin_video_shop, 1, 5"});
  engine::Node* layer = childAtZ(shop, InterFaceShop::kZBlockLayer);
  ASSERT_NE(layer, nullptr);
  std::vector<engine::Sprite*> coin;
  scenes_test::findSprites(layer, "btn/jinbi.png", coin);
  ASSERT_EQ(coin.size(), 1u);
  EXPECT_EQ(coin[0]->getScale(), 0);
  f.harness().advance(0.3);
  EXPECT_FLOAT_EQ(coin[0]->getScale(), 1.2f);
  f.harness().advance(0.45);
  // At 0.75 s the coin is still on its way; by 0.85 s it has landed, the five gold are added and
  // saved, and the layer is gone.
  EXPECT_EQ(ShopFixture::stock().goldNumber, gold) << "the coin is still flying";
  f.harness().advance(0.1);
  EXPECT_EQ(ShopFixture::stock().goldNumber, gold + 5);
  EXPECT_EQ(f.stored("User_goldNumber"), gold + 5);
  EXPECT_EQ(childAtZ(shop, InterFaceShop::kZBlockLayer), nullptr);
  // Another reward in the same opening: nothing.
  shop->videoResult();
  f.harness().advance(1.0);
  EXPECT_EQ(ShopFixture::stock().goldNumber, gold + 5);
  EXPECT_EQ(childAtZ(shop, InterFaceShop::kZBlockLayer), nullptr);
}

// The gold is normally added when the coin lands, so a shop closed during the flight has to credit
// it while going away. The test needs the real hub, because the hub handles the Back key.
TEST(Shop, VideoGoldInTheAirIsCreditedOnceWhenTheShopGoes) {
  ShopFixture f;
  f.enterHub();
  InterFaceLayer* bar = f.bar();
  f.store("maxlevel", 9);
  auto* shop = static_cast<InterFaceShop*>(
      flow::openShop(bar, flow::ShopPage::Combination, flow::place::kShop));
  ASSERT_NE(shop, nullptr);
  const int gold = ShopFixture::stock().goldNumber;
  shop->videoResult();
  // Still in flight: the coin takes more than 0.75 s to land.
  f.harness().advance(0.5);
  f.harness().pressBack();  // the hub's Back closes the shop mid-flight
  EXPECT_EQ(bar->getChildByTag(flow::tag::kShop), nullptr);
  EXPECT_EQ(ShopFixture::stock().goldNumber, gold + 5);
  EXPECT_EQ(f.stored("User_goldNumber"), gold + 5);
  // Waits past the moment the coin would have landed, so a second credit from a leftover action
  // would show.
  f.harness().advance(1.0);
  EXPECT_EQ(ShopFixture::stock().goldNumber, gold + 5);
}

// A shop opened from a purchase dialog inside a shop.
TEST(Shop, NestedShopsEachKeepTheirPicturesAndMyshop) {
  ShopFixture f;
  // Above every item's level, so the hammer's entry is unlocked and can be tapped.
  f.store("maxlevel", 30);
  InterFaceShop* outer = f.openShop(flow::ShopPage::Items);
  f.tap(outer->entry(21)->getChildByName("item"));
  auto* purchase = outer->getChildByName<InterFaceShopBuy>("InterFaceShopBuy");
  ASSERT_NE(purchase, nullptr);
  EXPECT_EQ(purchase->itemId, 21);
  EXPECT_EQ(purchase->getLocalZOrder(), flow::place::kItemPurchaseOnShop.z);
  // Less than the 150 a single hammer costs, so Buy opens the inner shop on its gold page.
  ShopFixture::stock().goldNumber = 10;
  f.tap(purchase->m_buyButton);
  auto* inner = purchase->getChildByName<InterFaceShop>("InterFaceShop");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->currentPage, 3);
  EXPECT_EQ(InterFaceShop::myshop, inner);
  // This purchase stays pending while the inner shop closes; its answer comes only after that.
  f.tap(price(inner, 31));
  f.tap(inner->getChildByTag(1)->getChildByName("close"));
  EXPECT_EQ(InterFaceShop::myshop, outer) << "the inner shop hands myshop back";
  // The inner shop's purchase is granted although it closed; the outer one's shows on it.
  ShopFixture::answerPurchase(1, 3);
  // 10 + 100 for product 3, although the shop that asked for it no longer exists.
  EXPECT_EQ(ShopFixture::stock().goldNumber, 110);
  f.tap(purchase->m_closeButton);  // back to the outer shop
  outer->showPage(3, false);
  f.tap(price(outer, 32));
  ShopFixture::answerPurchase(1, 4);
  // 110 + 500 for product 4.
  EXPECT_EQ(ShopFixture::stock().goldNumber, 610);
  EXPECT_NE(childAtZ(outer, InterFaceShop::kZBlockLayer), nullptr);
  InterFaceShop::addBlockLayer(31);  // the class-level picture goes to the open shop
  int pictures = 0;
  for (const auto& child : outer->getChildren())
    pictures += child->getLocalZOrder() == InterFaceShop::kZBlockLayer ? 1 : 0;
  // One picture from the purchase just answered and one from the direct call. They stand side by
  // side; the second does not replace the first.
  EXPECT_EQ(pictures, 2);
  outer->removeFromParent();
  // The last shop must clear the pointer when it goes, or the class-level call below would reach a
  // destroyed shop.
  EXPECT_EQ(InterFaceShop::myshop, nullptr);
  InterFaceShop::addBlockLayer(31);  // no shop: nothing, no crash
}

// Product 0 grants 100 gold and one hammer. With gold 50 below the int32 maximum and hammers
// already at it, both must stop at the maximum and not wrap to a negative number.
TEST(Shop, GoldAndCountsStopAtTheLargestCount) {
  ShopFixture f;
  ShopFixture::stock().goldNumber = std::numeric_limits<int32_t>::max() - 50;
  ShopFixture::stock().hammerNumber = std::numeric_limits<int32_t>::max();
  // Granting works without an open shop, which is how a purchase answered after closing can still
  // be credited.
  EXPECT_TRUE(InterFaceShop::grantPurchase(0));
  EXPECT_EQ(ShopFixture::stock().goldNumber, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ShopFixture::stock().hammerNumber, std::numeric_limits<int32_t>::max());
  // The saved value is the capped one too.
  EXPECT_EQ(f.stored("User_goldNumber"), std::numeric_limits<int32_t>::max());
}

// A 9:19.5 phone shows 591 of the 800 design units across: the shop, the purchase dialog and
// the lives dialog shrink until their panels and close buttons show whole.
TEST(Shop, OnATallPhoneTheDialogsShowWholeWithTheirCloseButtons) {
  ShopFixture f;
  // The frame size is set before the dialogs are opened, so they are laid out for the narrow
  // screen from the start.
  engine::Director::getInstance()->setFrameSize(1080, 2340);
  ASSERT_LT(engine::Director::getInstance()->getVisibleSize().width, 600);
  const struct {
    const char* what;
    engine::Node* dialog;
    const char* panel;
  } dialogs[] = {
      {"shop", f.openShop(), "shop/shop_BG.png"},
      {"purchase", f.openPurchase(21), "btn/out of moves_BG.png"},
      {"lives", flow::openLives(f.scene(), flow::place::kLives), "btn/BG01.png"},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.what);
    ASSERT_NE(d.dialog, nullptr);
    // The close button sits near the panel's edge and is checked separately, since the panel could
    // fit while the button does not.
    for (const char* picture : {d.panel, "btn/cancel01.png"}) {
      const screen_edges::Count c = screen_edges::picturesOffTheSides(d.dialog, picture);
      // Without this a misspelt or missing picture would pass, because nothing found also means
      // nothing off the screen.
      EXPECT_GT(c.shown, 0) << picture;
      EXPECT_EQ(c.off, 0) << picture << " runs off the screen's side";
    }
  }
}
