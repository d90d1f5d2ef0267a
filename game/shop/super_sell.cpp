/*
 * Builds a modal shop dialog from a layout file and turns a store answer into stock. A tap on the
 * buy button hands SDKUtil two callbacks: a member one that can also play the success picture, and
 * a static one that needs no dialog. Both go through grantPurchase, so the gold, the saved flag
 * and the hub's button change in one place. The picture's last action removes the dialog, and
 * m_closing keeps a second picture from starting meanwhile.
 */
#include "game/shop/super_sell.h"

#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/button.h"
#include "engine/scene/layout_loader.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/inter_face_layer.h"
#include "game/scenes/inter_face_scene.h"
#include "game/scenes/level_end_parts.h"
#include "game/scenes/swallow_layer.h"
#include "game/shop/shop_stock.h"

namespace {
const char* kTag = "pack";
const char* kLayoutFile = "csb/SuperSell.csb";
constexpr float kGlowSeconds = 1.0f;  // in, stay, out
}  // namespace

SuperSell* SuperSell::create() { return engine::makeAutoreleased<SuperSell>(); }

bool SuperSell::init() {
  // 1. Black at 180, and every touch that begins anywhere ends here.
  if (!engine::Layer::init() || !level_end::initModal(this)) return false;
  // Z -1 keeps the backdrop below the layout, which is added at kZLayout.
  level_end::addBackdrop(this, kBackdropAlpha, -1)->setName("backdrop");
  const engine::Size vs = level_end::visibleSize();

  // 2. The layout, 800 wide in its design: as wide as the screen, its top at the top.
  m_layout = engine::LayoutLoader::load(kLayoutFile);
  if (!m_layout) {
    SPROUT_LOGW(kTag, "%s cannot be read; no offer", kLayoutFile);
    return false;
  }
  // The cast gives null both for a missing name and for a node that is not a Button, so the one
  // check below covers both cases before any listener is attached.
  m_buyButton =
      dynamic_cast<engine::Button*>(engine::LayoutLoader::seekByName(m_layout, "Button_1"));
  m_closeButton =
      dynamic_cast<engine::Button*>(engine::LayoutLoader::seekByName(m_layout, "Button_2"));
  if (!m_buyButton || !m_closeButton) {
    // When both buttons are missing, only "Button_1" is named in the log.
    SPROUT_LOGW(kTag, "%s lacks its %s; no offer", kLayoutFile,
                m_buyButton ? "\"Button_2\"" : "\"Button_1\"");
    return false;
  }
  m_layout->setName("layout");  // the dialog is the "SuperSell" of the tree, not its layout
  const float s = vs.width / 800.f;
  m_layout->setScale(s);
  // Scaling from the bottom left moves the top edge, and this offset brings it back. On a 1000 x
  // 2000 screen s is 1.25 and y is -500, so a layout as tall as the screen ends at -500 + 2500 =
  // 2000.
  m_layout->setPosition(0, (1 - s) * vs.height);
  addChild(m_layout, kZLayout);

  // 3.-5. The buttons.
  giveTouchFeedback(m_buyButton);
  giveTouchFeedback(m_closeButton);
  m_buyButton->addClickEventListener([this](engine::Ref*) {
    AudioSystem::PlaySound_BtnClick();
    // The pack is had once: a second tap while this dialog's purchase waits for its answer
    // would pay for it twice. A failed or cancelled answer, or a new opening, lets it try again.
    if (purchaseInFlight()) {
      SPROUT_LOGI(kTag, "the pack's purchase is waiting for its answer; not asked again");
      return;
    }
    SDKUtil::getInstance()->buyCoin(this, &SuperSell::buySuccessCallBack, kProduct,
                                    &SuperSell::grantPurchase);
  });
  m_closeButton->addClickEventListener([this](engine::Ref*) {
    AudioSystem::PlaySound_BtnClick();
    // Removal can release the dialog, so it stays the last statement and no member is touched
    // after it.
    removeFromParent();
  });
  return true;
}

void SuperSell::giveTouchFeedback(engine::Button* button) {
  // The resting scale is read once, here. Each press sets base * 1.05 instead of multiplying the
  // current scale, so repeated presses cannot make the button creep larger. A button must
  // therefore have its final scale before this call.
  const float base = button->getScale();
  button->addTouchEventListener([button, base](engine::Ref*, engine::Button::TouchEventType type) {
    if (type == engine::Button::TouchEventType::BEGAN)
      button->setScale(base * kPressedScale);
    else if (type == engine::Button::TouchEventType::ENDED ||
             type == engine::Button::TouchEventType::CANCELED)
      button->setScale(base);
  });
}

bool SuperSell::purchaseInFlight() const {
  // The requester is compared as well as the product: an entry left by an earlier dialog that has
  // since closed does not block this one.
  for (const SDKUtil::Purchase& p : SDKUtil::getInstance()->purchases)
    if (p.product == kProduct && p.requester.get() == this) return true;
  return false;
}

bool SuperSell::grantPurchase(int product) {
  SDKUtil::addUserEvent("pay", std::to_string(product));
  if (product != kProduct) {
    SPROUT_LOGW(kTag, "product %d is not the pack; nothing granted", product);
    return false;
  }
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  // With 2147483600 gold in stock, adding 100 would pass the 32-bit limit, so the count stops at
  // 2147483647.
  shop_stock::addCapped(stock->goldNumber, kGold);
  shop_stock::addCapped(stock->mapcatalystNumber, kPotions);
  settings::write(settings::kFirstBuySuperSell, true);
  AudioSystem::PlaySound_AddGold();
  stock->SaveGoldPropSystemData();
  if (InterFaceLayer* bar = InterFaceScene::myInterFaceLayer)
    bar->removeChildByTag(InterFaceLayer::kTagPackButton);
  return true;
}

// Returns true on every path, also for a failed purchase or another product. Code 1 is the success
// value, and the picture plays only when grantPurchase has accepted the product.
bool SuperSell::buySuccessCallBack(int product, int code) {
  if (code != 1) return true;
  if (!grantPurchase(product)) return true;
  addBlockLayer();
  return true;
}

void SuperSell::addBlockLayer() {
  if (m_closing) return;  // a second success while the first picture plays: granted, not shown
  // Never reset, since the dialog is removed when the picture ends.
  m_closing = true;
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 centre(vs.width / 2, vs.height / 2);
  // The swallowing backdrop with the pictures beside it (its alpha would dim them inside).
  engine::Node* holder = engine::Node::create();
  holder->setName("successPicture");
  addChild(holder, kZBlockLayer);
  SwallowLayer* swallow = SwallowLayer::create();
  swallow->setPosition(0, 0);
  holder->addChild(swallow);
  engine::Sprite* glow = engine::Sprite::create("btn_font/WHT_videoguang.png");
  glow->setPosition(centre);
  // Starts invisible so that the fade-in has its full range to cover.
  glow->setOpacity(0);
  // Runs beside the fade sequence below. One turn takes 3 s, as long as the three fade steps of 1
  // s together, so the glow turns about once before it goes.
  glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.0f, 360.f)));
  holder->addChild(glow, 1);
  engine::Sprite* coin = engine::Sprite::createWithSpriteFrameName("super_coin.png");
  coin->setPosition(centre - engine::Vec2(kCoinOffset, 0));
  holder->addChild(coin, 2);
  engine::Sprite* potion = engine::Sprite::createWithSpriteFrameName("super_yaoping.png");
  potion->setPosition(centre);
  holder->addChild(potion, 2);
  glow->runAction(engine::Sequence::create(
      {engine::FadeIn::create(kGlowSeconds), engine::DelayTime::create(kGlowSeconds),
       engine::FadeOut::create(kGlowSeconds), engine::CallFunc::create([this, holder]() {
         // The holder is a child of this dialog, so it goes first. Removing the dialog may free
         // it, so nothing may follow that call.
         holder->removeFromParent();
         removeFromParent();
       })}));
}
