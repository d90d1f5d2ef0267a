#pragma once
// What the shop's tests share: the screens' fixture (harness, store, art, a recording Java
// side), a plain scene to open dialogs on, and the store's answers.
//
//   shop_test::ShopFixture f;
//   InterFaceShop* shop = f.openShop(flow::ShopPage::Gold);
//   f.tap(shop->entry(35)->getChildByName("price"));
//   f.answerPurchase(1, 7);
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "game/platform/ndk_helper.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/scenes/flow.h"
#include "game/shop/inter_face_shop.h"
#include "game/shop/inter_face_shop_buy.h"
#include "game/shop/super_sell.h"
#include "tests/scenes/scenes_fixture.h"

namespace shop_test {

using scenes_test::centreOf;
using scenes_test::countSprites;

class ShopFixture : public scenes_test::ScenesFixture {
 public:
  ShopFixture() {
    // Purchases left in flight by an earlier fixture of the same test are not this one's.
    SDKUtil::getInstance()->purchases.clear();
  }

  // A plain running scene (not the hub) to open dialogs on.
  engine::Scene* scene() {
    if (!scene_) {
      scene_ = engine::Scene::create();
      harness().runScene(scene_);
    }
    return scene_;
  }
  InterFaceShop* openShop(flow::ShopPage page = flow::ShopPage::Combination,
                          engine::Node* parent = nullptr) {
    return static_cast<InterFaceShop*>(
        flow::openShop(parent ? parent : scene(), page, flow::place::kShopOnDialog));
  }
  InterFaceShopBuy* openPurchase(int itemId, engine::Node* parent = nullptr, float factor = 1) {
    return static_cast<InterFaceShopBuy*>(flow::openItemPurchase(
        parent ? parent : scene(), itemId, factor, flow::place::kItemPurchaseInGame));
  }

  // A touch on the centre of a node (one frame down, one up).
  void tap(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    harness().tap(centreOf(node));
  }

  // The store's answer to a purchase; "" sends an unreadable one.
  static void answerPurchase(int code, int product) {
    CPPNativeCallHandler(bridge_test::answer(
        "BuyCallBack", "\"resultCode\":" + std::to_string(code) +
                           ",\"sku\":" + std::to_string(product)));
  }
  static void answerVideo(const char* selector, int code) {
    CPPNativeCallHandler(
        bridge_test::answer(selector, "\"resultCode\":" + std::to_string(code) + ",\"sku\":\"\""));
  }

  // The products asked of the store since the last call.
  std::vector<std::string> takeBuys() { return takeSentOf("Buy"); }

  static GoldPropSystem& stock() { return *GoldPropSystem::getInstance(); }

 private:
  engine::Scene* scene_ = nullptr;
};

// The child of `node` at a z-order (the first one), null when none.
inline engine::Node* childAtZ(engine::Node* node, int z) {
  if (!node) return nullptr;
  for (const auto& child : node->getChildren())
    if (child->getLocalZOrder() == z) return child.get();
  return nullptr;
}

}  // namespace shop_test
