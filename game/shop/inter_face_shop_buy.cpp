/*
 * Runs a dialog that sells one of eight items for gold, in a quantity the player picks, with a
 * demonstration of the item. The chosen table entry, the quantity and the price factor are the
 * shared state: plus and minus change the quantity, and the labels and the purchase both derive
 * their price from these three. Buying checks the purse, then takes the gold, adds the items and
 * saves, and the dialog stays open for another purchase. A purse that is too small leads to the
 * shop's gold page on top of this dialog. Setup must find the item first, because the later steps
 * use the entry without checking it.
 */
#include "game/shop/inter_face_shop_buy.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/scenes/fit_width.h"
#include "game/scenes/flow.h"
#include "game/scenes/level_end_parts.h"
#include "game/shop/shop_stock.h"

namespace {

const char* kTag = "shop";
const char* kFont = "btn/shop2.fnt";
// One timer name serves both the automatic first demonstration and the replays, as both end by
// enabling the same button.
const char* kDemoTimer = "InterFaceShopBuy::demoButton";

// Layout on the panel (620 x 440, origin bottom left).
const engine::Vec2 kTitleAt(310, 398);
const engine::Vec2 kDemoAreaAt(160, 200);
const engine::Vec2 kMinusAt(370, 290);
const engine::Vec2 kQuantityAt(465, 290);
const engine::Vec2 kPlusAt(560, 290);
const engine::Vec2 kPriceCoinAt(410, 195);
const engine::Vec2 kTotalAt(445, 195);
const engine::Vec2 kBuyAt(465, 90);
// Measured inwards from the panel's top right corner: on a 620 x 440 panel the close button's
// position is (592, 412).
constexpr float kCloseInset = 28;

// PRId64 supplies the right printf format for int64_t on every platform. The longest result, 19
// digits with a minus sign, fits well within 32 characters.
std::string number(int64_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, n);
  return text;
}

}  // namespace

// The ids match the tags of the shop's item page. The three prices are per piece for buying one,
// two, and three or more. The pointer to member names the stock counter a purchase raises, so one
// buying routine serves all eight items. Item 28 has demonstration number 0, which means it has
// none.
const std::array<InterFaceShopBuy::Item, 8> InterFaceShopBuy::kItems = {{
    {21,
     "btn/chuizi.png",
     5,
     {150, 140, 130},
     &GoldPropSystem::hammerNumber,
     "chuizi",
     "btn/chuizi.png"},
    {22,
     "btn/baozu.png",
     6,
     {200, 190, 180},
     &GoldPropSystem::gamecatalystNumber,
     "huoba",
     "btn/baozu.png"},
    {23,
     "btn/mofabang.png",
     4,
     {150, 140, 130},
     &GoldPropSystem::magicwandNumber,
     "mofabang",
     "btn/mofabang.png"},
    {24,
     "btn/shengzhangjisu.png",
     2,
     {100, 90, 80},
     &GoldPropSystem::mapcatalystNumber,
     "yaoping",
     "btn/shengzhangjisu.png"},
    {25,
     "btn/shizinengliang.png",
     3,
     {100, 90, 80},
     &GoldPropSystem::crossProwerNumber,
     "shizijia",
     "btn/shizinengliang.png"},
    {26,
     "btn/shoujiping.png",
     7,
     {200, 190, 180},
     &GoldPropSystem::collectNumber,
     "pingzi",
     "btn/shoujiping.png"},
    {27, "btn/zd.png", 1, {100, 90, 80}, &GoldPropSystem::bombNumber, "zhadan", "btn/baozha.png"},
    {28,
     "btn/shengmingyaoshui.png",
     0,
     {200, 190, 180},
     &GoldPropSystem::lifeBottleNumber,
     "shengmingyaoping",
     "btn/shengmingyaoshui.png"},
}};

const InterFaceShopBuy::Item* InterFaceShopBuy::findItem(int itemId) {
  for (const Item& item : kItems)
    if (item.id == itemId) return &item;
  return nullptr;
}

// The tier reached applies to every piece, not just the additional ones: item 21 costs 150 for
// one, 2 x 140 = 280 for two and 3 x 130 = 390 for three. Quantities below 1 fall into the first
// tier.
int InterFaceShopBuy::unitPriceFor(const Item& item, int quantity) {
  if (quantity <= 1) return item.unitPrice[0];
  if (quantity == 2) return item.unitPrice[1];
  return item.unitPrice[2];
}

// Computed in double, so a large quantity cannot overflow an integer on the way. Three of item 21
// at factor 0.5 give 3 x 130 x 0.5 = 195. The negated comparison also sends a NaN total to the
// maximum, where a plain "total >= 9.0e18" would let it reach the cast.
int64_t InterFaceShopBuy::totalPriceFor(const Item& item, int quantity, float priceFactor) {
  const double total = static_cast<double>(quantity) * unitPriceFor(item, quantity) *
                       static_cast<double>(priceFactor);
  // Whole gold, cut towards zero; beyond what 64 bits hold no purse reaches anyway.
  if (!(total < 9.0e18)) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(total);
}

// The tier price alone, without the price factor, which only the total includes.
int InterFaceShopBuy::unitPrice() const { return m_item ? unitPriceFor(*m_item, quantity) : 0; }

int64_t InterFaceShopBuy::totalPrice() const {
  return m_item ? totalPriceFor(*m_item, quantity, priceFactor) : 0;
}

InterFaceShopBuy* InterFaceShopBuy::create(int itemId, float priceFactor) {
  return engine::makeAutoreleased<InterFaceShopBuy>(itemId, priceFactor);
}

bool InterFaceShopBuy::init(int itemId_, float priceFactor_) {
  // Looked up before anything is built: buying, the flying picture and the demonstration
  // dereference m_item unchecked and rely on init having failed for an unknown id.
  m_item = findItem(itemId_);
  if (!m_item) {
    SPROUT_LOGW(kTag, "no item %d to sell (21..28)", itemId_);
    return false;
  }
  // Written as a negation so that NaN is refused along with negative factors. Zero passes and
  // makes the item free.
  if (!(priceFactor_ >= 0)) {
    SPROUT_LOGW(kTag, "item %d: price factor %g would pay the player; not sold", itemId_,
                static_cast<double>(priceFactor_));
    return false;
  }
  itemId = itemId_;
  priceFactor = priceFactor_;
  quantity = 1;

  // 1. Black at 150, every touch ends here.
  if (!engine::Layer::init() || !level_end::initModal(this)) return false;
  level_end::addBackdrop(this, kBackdropAlpha, -1)->setName("backdrop");
  const engine::Size vs = level_end::visibleSize();

  // 2. The panel and its close button.
  m_panel = engine::Sprite::create("btn/out of moves_BG.png");
  if (!m_panel) return false;
  m_panel->setPosition(vs.width / 2, vs.height / 2);
  // Only the panel is fitted to the screen; its children are placed in the panel's own coordinates
  // and follow its scale.
  scenes::fitToVisibleWidth(m_panel);
  addChild(m_panel, 1);
  const engine::Size ps = m_panel->getContentSize();
  m_closeButton = engine::Button::create("btn/cancel01.png");
  m_closeButton->setName("close");
  m_closeButton->setPosition(ps.width - kCloseInset, ps.height - kCloseInset);
  // Removal comes last, since it can destroy the dialog together with this listener, and nothing
  // may touch members after it.
  m_closeButton->addClickEventListener([this](engine::Ref*) {
    AudioSystem::PlaySound_BtnClick();
    removeFromParent();
  });
  m_panel->addChild(m_closeButton, 5);

  // 3. Title, demonstration area, icon, price and buttons.
  if (engine::Sprite* title = engine::Sprite::create("PROPS.png")) {
    title->setPosition(kTitleAt);
    m_panel->addChild(title, 1);
  }
  m_demoArea = kDemoAreaAt;
  // Glow, button and icon share one point and are stacked by z order 0, 1 and 2. A missing glow or
  // icon picture is simply left out.
  if (engine::Sprite* glow = engine::Sprite::create("shop/guang.png")) {
    glow->setPosition(m_demoArea);
    m_panel->addChild(glow, 0);
  }
  m_demoButton = engine::Button::create("btn/BG051.png");
  m_demoButton->setName("demonstration");
  m_demoButton->setPosition(m_demoArea);
  m_demoButton->addClickEventListener([this](engine::Ref*) { onDemonstration(); });
  m_panel->addChild(m_demoButton, 1);
  m_iconAt = m_demoArea;
  if (engine::Sprite* icon = engine::Sprite::create(m_item->icon)) {
    icon->setName("icon");
    icon->setPosition(m_iconAt);
    m_panel->addChild(icon, 2);
  }
  m_buyButton = engine::Button::create("props_s.png");
  m_buyButton->setName("buy");
  m_buyButton->setPosition(kBuyAt);
  m_buyButton->addClickEventListener([this](engine::Ref*) { onBuy(); });
  m_panel->addChild(m_buyButton, 1);
  if (engine::Sprite* coin = engine::Sprite::create("shop/props_s2.png")) {
    coin->setPosition(kPriceCoinAt);
    m_panel->addChild(coin, 1);
  }
  m_quantityLabel = engine::Label::createWithBMFont(kFont, "");
  m_quantityLabel->setName("quantity");
  m_quantityLabel->setPosition(kQuantityAt);
  m_panel->addChild(m_quantityLabel, 2);
  m_totalLabel = engine::Label::createWithBMFont(kFont, "");
  m_totalLabel->setName("total");
  // Anchored at its left edge, so a longer total grows to the right, away from the coin.
  m_totalLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
  m_totalLabel->setPosition(kTotalAt);
  m_panel->addChild(m_totalLabel, 2);
  m_minusButton = engine::Button::create("shop/jian_01.png", "shop/jian_02.png");
  m_minusButton->setName("minus");
  m_minusButton->setPosition(kMinusAt);
  m_minusButton->addClickEventListener([this](engine::Ref*) { onMinus(); });
  m_panel->addChild(m_minusButton, 1);
  m_plusButton = engine::Button::create("shop/jia_02.png", "shop/jia_01.png");
  m_plusButton->setName("plus");
  m_plusButton->setPosition(kPlusAt);
  m_plusButton->addClickEventListener([this](engine::Ref*) { onPlus(); });
  m_panel->addChild(m_plusButton, 1);
  // The quantity starts at 1, where minus has nothing to take away. Both calls need the button and
  // the two labels to exist already.
  setMinusActive(false);
  showQuantity();

  // 4. The demonstration plays once by itself; its button waits for it.
  m_demoButton->setEnabled(false);
  // Without a demonstration no timer is started, so the button just disabled stays that way while
  // the dialog is open.
  if (playDemonstration()) {
    scheduleOnce([this](float) { m_demoButton->setEnabled(true); }, kDemoButtonSeconds, kDemoTimer);
  }
  return true;
}

// ---- Quantity ------------------------------------------------------------------------------
void InterFaceShopBuy::showQuantity() {
  m_quantityLabel->setString(number(quantity));
  m_totalLabel->setString(number(totalPrice()));
}

// Besides enabling or disabling, this swaps the normal and pressed pictures: jian_02 is the
// resting look of an active minus, jian_01 that of an inactive one.
void InterFaceShopBuy::setMinusActive(bool active) {
  m_minusButton->setEnabled(active);
  if (active)
    m_minusButton->loadTextures("shop/jian_02.png", "shop/jian_01.png");
  else
    m_minusButton->loadTextures("shop/jian_01.png", "shop/jian_02.png");
}

void InterFaceShopBuy::onPlus() {
  AudioSystem::PlaySound_BtnClick();
  // Stops at the largest int, since incrementing past it would be undefined behaviour.
  if (quantity < std::numeric_limits<int>::max()) ++quantity;
  setMinusActive(true);
  showQuantity();
}

void InterFaceShopBuy::onMinus() {
  if (quantity <= 1) {  // a minus that is already inactive
    setMinusActive(false);
    return;
  }
  AudioSystem::PlaySound_BtnClick();
  --quantity;
  // The total is worked out anew because the tier may change too: going from three to two of item
  // 21 at factor 1 moves it from 390 to 280.
  showQuantity();
  if (quantity <= 1) setMinusActive(false);
}

// ---- Buying --------------------------------------------------------------------------------
void InterFaceShopBuy::onBuy() {
  AudioSystem::PlaySound_BtnClick();
  // Unit price and total are taken once, before the stock changes, so the check, the deduction and
  // the logged event all use the same figures.
  const int unit = unitPrice();
  const int64_t total = totalPrice();
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  // A purse below zero (a damaged store) buys nothing, even at no price.
  if (stock->goldNumber < total || stock->goldNumber < 0) {
    // A child already carrying this name means a shop is open on the dialog, so further taps do
    // not stack another.
    if (!getChildByName("InterFaceShop"))
      flow::openShop(this, flow::ShopPage::Gold, flow::place::kShopOnDialog);
    return;
  }
  flyPicture();
  // Payment and goods are both booked before the single save, so the saved state holds the whole
  // purchase. An exactly sufficient purse is accepted: 390 gold buys three of item 21 at factor 1,
  // and 389 does not.
  shop_stock::addCapped(stock->goldNumber, -total);
  shop_stock::addCapped(stock->*(m_item->stock), quantity);
  stock->SaveGoldPropSystemData();
  char detail[96];
  // Logs the tier price without the factor: three of item 21 at factor 0.5 cost 195 gold, yet the
  // event reads "chuizi, 3, 130".
  std::snprintf(detail, sizeof detail, "%s, %d, %d", m_item->word, quantity, unit);
  SDKUtil::addUserEvent("buy", detail);
}

// Purely visual, so a missing picture does not stop the purchase. Each call makes its own sprite,
// which grows and moves to the panel's centre for 0.5 s, waits 0.3 s, fades for 0.5 s and then
// removes itself, so quick repeated purchases can overlap.
void InterFaceShopBuy::flyPicture() {
  engine::Sprite* picture = engine::Sprite::create(m_item->flyingPicture);
  if (!picture) return;
  picture->setName("flyingPicture");
  picture->setPosition(m_iconAt);
  m_panel->addChild(picture, kZFlyingPicture);
  const engine::Size ps = m_panel->getContentSize();
  picture->runAction(engine::Sequence::create(
      {engine::Spawn::create(
           {engine::ScaleTo::create(0.5f, 1.2f),
            engine::MoveTo::create(0.5f, engine::Vec2(ps.width / 2, ps.height / 2))}),
       engine::DelayTime::create(0.3f), engine::FadeOut::create(0.5f),
       engine::RemoveSelf::create()}));
}

// ---- The demonstration ---------------------------------------------------------------------
bool InterFaceShopBuy::playDemonstration() {
  if (m_item->demonstration <= 0) return false;
  engine::Node* demo = flow::createItemDemonstration(m_item->demonstration);
  if (!demo) return false;
  demo->setPosition(m_demoArea);
  m_panel->addChild(demo, kZDemonstration);
  const engine::Size ps = m_panel->getContentSize();
  const engine::Vec2 below(ps.width / 2, ps.height / 2 - kDemoDrop);
  // The demonstration removes itself when its script ends, which for most items is before
  // this entry is over; its button is timed by the dialog, never by the demonstration.
  demo->runAction(engine::Sequence::create({engine::MoveTo::create(kDemoDownSeconds, below),
                                            engine::DelayTime::create(kDemoStaySeconds),
                                            engine::MoveTo::create(kDemoBackSeconds, m_demoArea)}));
  return true;
}

void InterFaceShopBuy::onDemonstration() {
  AudioSystem::PlaySound_BtnClick();
  // Disabled before starting, so a second tap cannot put another demonstration over the running
  // one.
  m_demoButton->setEnabled(false);
  if (!playDemonstration()) return;  // nothing to show: the button stays off
  scheduleOnce([this](float) { m_demoButton->setEnabled(true); }, kDemoButtonSeconds, kDemoTimer);
}
