/*
 * Builds the shop, a modal layer with three pages of entries, and turns payments and a rewarded
 * video into stock. init creates the entries of all pages at once and keeps them in m_entries;
 * showPage only attaches and detaches them, so a lock set during init stays on an entry while its
 * page is away. Entry tags tie the tables, the layout and the lookups together, and product
 * numbers tie a pack to its goods and its success picture. Payments come back through
 * buySuccessCallBack, while video gold is first owed in m_videoGoldOwed and then credited once, on
 * landing or in onExit.
 */
#include "game/shop/inter_face_shop.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/fit_width.h"
#include "game/scenes/flow.h"
#include "game/scenes/level_end_parts.h"
#include "game/scenes/swallow_layer.h"
#include "game/shop/shop_stock.h"

namespace {

const char* kTag = "shop";
const char* kAmountFont = "btn/shop1.fnt";  // gold pack amounts
const char* kPriceFont = "btn/shop2.fnt";   // item prices and pack slot amounts

// Layout on the background (720 x 1040, origin bottom left).
constexpr float kBackgroundWidth = 720;
constexpr float kInnerPanelTop = 900;
constexpr float kTabY = kInnerPanelTop + 34;
constexpr float kTabSpacing = 214;
// Rows from top to bottom, 245 apart, picked by the entry's tag: 11, 12, 13.
const float kComboY[3] = {745, 500, 255};
const float kItemX[2] = {205, 515};
const float kItemY[4] = {790, 582, 374, 166};
const float kGoldY[5] = {800, 645, 490, 335, 180};
constexpr float kVideoButtonY = -62;  // under the background

// What each store product gives.
struct ProductGoods {
  int gold;
  // Pointers to members of GoldPropSystem, each naming a counter that grows by one with the
  // purchase; both are null when the product is gold alone.
  int32_t GoldPropSystem::*first;
  int32_t GoldPropSystem::*second;
};
// Indexed by product number, so the order must match the product fields of the packs: 0..2 are the
// combination packs, 3..7 the gold packs. The gold given here must also agree with the amounts
// printed on the entries: product 1 gives 500 and pack 12 shows "*500".
const ProductGoods kProductGoods[8] = {
    {100, &GoldPropSystem::hammerNumber, &GoldPropSystem::gamecatalystNumber},
    {500, &GoldPropSystem::collectNumber, &GoldPropSystem::mapcatalystNumber},
    {1200, &GoldPropSystem::crossProwerNumber, &GoldPropSystem::gamecatalystNumber},
    {100, nullptr, nullptr},
    {500, nullptr, nullptr},
    {1200, nullptr, nullptr},
    {2000, nullptr, nullptr},
    {5000, nullptr, nullptr},
};

// The success pictures: centre, left and right (kinds 31..35 have only a centre).
struct Picture {
  int kind;
  const char* centre;
  const char* left;
  const char* right;
};
// Looked up by kind, which is the same number as the tag of the entry bought.
const Picture kPictures[] = {
    {11, "shop/shopdaoju2.png", "shop/shopdaoju1.png", "shop/shopdaoju3.png"},
    {12, "shop/shopdaoju5.png", "shop/shopdaoju4.png", "shop/shopdaoju6.png"},
    {13, "shop/shopdaoju8.png", "shop/shopdaoju7.png", "shop/shopdaoju9.png"},
    {31, "shop/jinbi01.png", nullptr, nullptr},
    {32, "shop/jinbi02.png", nullptr, nullptr},
    {33, "shop/jinbi03.png", nullptr, nullptr},
    {34, "shop/jinbi04.png", nullptr, nullptr},
    {35, "shop/jinbi05.png", nullptr, nullptr},
};
constexpr float kSidePictureOffset = 150;

// The shops open now, oldest first: a purchase dialog inside a shop may open another shop.
std::vector<InterFaceShop*>& openShops() {
  // The list is made on the first call. It holds plain pointers and owns nothing, which is why the
  // destructor must take its shop out.
  static std::vector<InterFaceShop*> shops;
  return shops;
}

// Measured from the shop layer's own corner, so the visible origin is not added. It also fits
// children of a holder that lies at 0, 0 in the shop.
engine::Vec2 visibleCentre() {
  engine::Director* director = engine::Director::getInstance();
  const engine::Size vs = director->getVisibleSize();
  return engine::Vec2(vs.width / 2, vs.height / 2);
}

// Children are placed from their parent's lower left corner, so this is the spot that centres a
// child: a 100 x 60 node gives 50, 30.
engine::Vec2 centreOf(const engine::Node* node) {
  const engine::Size s = node->getContentSize();
  return engine::Vec2(s.width / 2, s.height / 2);
}

// Gives null when the picture cannot be made; the parent must not be null. The name matters where
// lockItem and lockSlot look a part up later.
engine::Sprite* addSprite(engine::Node* parent, const char* file, const engine::Vec2& at, int z = 0,
                          const char* name = nullptr) {
  engine::Sprite* sprite = engine::Sprite::create(file);
  if (!sprite) return nullptr;
  sprite->setPosition(at);
  if (name) sprite->setName(name);
  parent->addChild(sprite, z);
  return sprite;
}

engine::Label* addLabel(engine::Node* parent, const char* font, const std::string& text,
                        const engine::Vec2& at, const char* name) {
  engine::Label* label = engine::Label::createWithBMFont(font, text);
  if (!label) return nullptr;
  label->setPosition(at);
  label->setName(name);
  parent->addChild(label, 2);
  return label;
}

// The lock of an entry or a slot: "lock/unlock01.png" with "lock/unlockBG.png" under it,
// centred, 10 px below, carrying the badge of the level that opens it.
engine::Sprite* addLock(engine::Node* parent, const engine::Vec2& at, float scale,
                        const char* badge) {
  engine::Sprite* lock = addSprite(parent, "lock/unlock01.png", at, 3, "lock");
  if (!lock) return nullptr;
  lock->setScale(scale);
  const engine::Size ls = lock->getContentSize();
  engine::Sprite* plate = engine::Sprite::create("lock/unlockBG.png");
  if (!plate) return lock;
  plate->setName("lockPlate");
  plate->setPosition(ls.width / 2, -10);
  lock->addChild(plate, 1);
  addSprite(plate, badge, centreOf(plate), 1, "lockBadge");
  return lock;
}

}  // namespace

// ---- Tables --------------------------------------------------------------------------------
const std::array<InterFaceShop::ComboPack, 3> InterFaceShop::kComboPacks = {{
    {11,
     {"shop/shopdaoju1.png", "shop/shopdaoju2.png", "shop/shopdaoju3.png"},
     "*100",
     "shop/gold1.99_01.png",
     0,
     16,
     "lock/word18.png"},
    {12,
     {"shop/shopdaoju4.png", "shop/shopdaoju5.png", "shop/shopdaoju6.png"},
     "*500",
     "shop/gold4.99_01.png",
     1,
     20,
     "lock/word21.png"},
    {13,
     {"shop/shopdaoju7.png", "shop/shopdaoju8.png", "shop/shopdaoju9.png"},
     "*1200",
     "shop/gold6.99_01.png",
     2,
     22,
     "lock/word23.png"},
}};

// Tag and purchase id are separate numbers: tag 23 opens purchase 26. The id goes to the purchase
// dialog, the tag to the layout and the lock list. An unlock level of 0 means the item is never
// locked, so tag 28 needs no badge.
const std::array<InterFaceShop::ItemEntry, 8> InterFaceShop::kItemEntries = {{
    {21, "btn/chuizi.png", ":150", 21, 8, "lock/10.png"},
    {22, "btn/mofabang.png", ":150", 23, 11, "lock/12.png"},
    {23, "btn/shoujiping.png", ":200", 26, 14, "lock/15.png"},
    {24, "btn/baozu.png", ":200", 22, 16, "lock/18.png"},
    {25, "btn/shengzhangjisu.png", ":100", 24, 20, "lock/21.png"},
    {26, "btn/zd.png", ":100", 27, 21, "lock/22.png"},
    {27, "btn/shizinengliang.png", ":100", 25, 22, "lock/23.png"},
    {28, "btn/shengmingyaoshui.png", ":200", 28, 0, nullptr},
}};

// Tags run on from 31 without a gap, since buildGoldEntry uses tag - 31 as the row and
// pictureKindOf counts on product + 28 being the tag: product 5 is tag 33.
const std::array<InterFaceShop::GoldPack, 5> InterFaceShop::kGoldPacks = {{
    {31, "shop/jinbi01.png", "*100", "shop/gold0.99.png", 3, 100},
    {32, "shop/jinbi02.png", "*500", "shop/gold3.99.png", 4, 500},
    {33, "shop/jinbi03.png", "*1200", "shop/gold5.99.png", 5, 1200},
    {34, "shop/jinbi04.png", "*2000", "shop/gold7.99.png", 6, 2000},
    {35, "shop/jinbi05.png", "*5000", "shop/gold14.99.png", 7, 5000},
}};

// Hammer of pack 11, jar of 12, torches of 11 and 13, potion of 12, cross of 13.
const std::array<InterFaceShop::SlotLock, 6> InterFaceShop::kSlotLocks = {{
    {11, 0, 8, "lock/10.png"},
    {12, 0, 14, "lock/15.png"},
    {11, 1, 16, "lock/18.png"},
    {13, 1, 16, "lock/18.png"},
    {12, 1, 20, "lock/21.png"},
    {13, 0, 22, "lock/23.png"},
}};

// The newest open shop, null when none is open; addBlockLayer plays its picture there.
InterFaceShop* InterFaceShop::myshop = nullptr;

// ---- Building ------------------------------------------------------------------------------
InterFaceShop* InterFaceShop::create() { return engine::makeAutoreleased<InterFaceShop>(); }

// Also runs for a shop whose init failed; one that never got onto the list leaves it unchanged.
// With shop A and then shop B open, closing B makes A myshop again.
InterFaceShop::~InterFaceShop() {
  std::vector<InterFaceShop*>& shops = openShops();
  shops.erase(std::remove(shops.begin(), shops.end(), this), shops.end());
  // Only the shop that is myshop hands it on: an inner shop closing leaves the outer one.
  if (myshop == this) myshop = shops.empty() ? nullptr : shops.back();
}

bool InterFaceShop::init() {
  // 1. Every touch that begins anywhere ends here, over a dark backdrop of its own.
  if (!engine::Layer::init() || !level_end::initModal(this)) return false;
  level_end::addBackdrop(this, kBackdropAlpha, -1)->setName("backdrop");
  // Registered before the background is made; if that fails, the destructor takes the shop off the
  // list again.
  openShops().push_back(this);
  myshop = this;

  // 2. The background, its inner panel, the tabs and the entries.
  engine::Sprite* background = engine::Sprite::create("shop/shop_BG.png");
  if (!background) return false;
  background->setPosition(visibleCentre());
  scenes::fitToVisibleWidth(background);  // a tall phone shows less than its 720
  addChild(background, 0, kTagBackground);
  m_background = background;
  const engine::Size bs = background->getContentSize();
  addSprite(background, "shop/shop_BG04.png", engine::Vec2(bs.width / 2, 470), 0, "innerPanel");
  buildTabs(background);
  // The page numbers written here must equal kComboPage, kItemsPage and kGoldPage, because
  // attachPage compares against them. m_entries keeps its own reference to each entry, so one that
  // has not been attached yet stays alive.
  for (const ComboPack& pack : kComboPacks) m_entries.push_back({buildComboEntry(pack), 1});
  for (const ItemEntry& item : kItemEntries) m_entries.push_back({buildItemEntry(item), 2});
  for (size_t i = 0; i < kGoldPacks.size(); ++i) {
    engine::Node* e = buildGoldEntry(kGoldPacks[i]);
    goldEntries[i] = e;
    m_entries.push_back({e, 3});
  }

  // 3. The combination page shows first.
  currentPage = kComboPage;
  attachPage(kComboPage);
  setHighlights(kComboPage);

  // 4. Close, top right.
  engine::Button* close = engine::Button::create("btn/cancel01.png");
  close->setName("close");
  close->setPosition(bs.width - 30, bs.height - 30);
  close->addClickEventListener([this](engine::Ref*) {
    AudioSystem::PlaySound_BtnClick();
    // Leaving the scene leads through onExit, where video gold still owed is credited.
    removeFromParent();
  });
  background->addChild(close, 5);

  // 5. Locks, decided once per opening.
  const int maxLevel = settings::read(settings::kMaxLevelShopLocks);
  for (const ItemEntry& item : kItemEntries) {
    // entry() searches m_entries, so items are locked here although their page is not attached
    // yet. With a highest level of 10, tag 21 (from 8) is open and tag 22 (from 11) is locked.
    if (item.unlockLevel > 0 && maxLevel < item.unlockLevel) {
      lockItem(entry(item.tag), item.badge);
      m_lockedItems.push_back(item.tag);
    }
  }
  for (const SlotLock& lock : kSlotLocks) {
    // At a highest level of 15, slot 0 of packs 11 and 12 is open (from 8 and 14), while the other
    // four stay locked.
    if (maxLevel < lock.unlockLevel) {
      lockSlot(entry(lock.packTag), lock.slot, lock.badge);
      m_lockedSlots.emplace_back(lock.packTag, lock.slot);
    }
  }

  // 6. The video for gold.
  buildVideoButton(background);
  return true;
}

void InterFaceShop::buildTabs(engine::Node* background) {
  struct Tab {
    const char* picture;
    const char* highlight;
    int page;
    engine::Button** slot;
  };
  // The last field is the address of the member that keeps the tab, so the loop fills comboTab,
  // propsTab and goldTab, which setHighlights reads later.
  const Tab tabs[3] = {
      {"COMBJNATION OF PROPS.png", "COMBJNATION OF PROPS2.png", kComboPage, &comboTab},
      {"PROPS.png", "PROPS2.png", kItemsPage, &propsTab},
      {"GOLD.png", "GOLD2.png", kGoldPage, &goldTab},
  };
  for (const Tab& t : tabs) {
    engine::Button* tab = engine::Button::create(t.picture);
    // Page 2 stands in the middle at x 360, its neighbours at 146 and 574.
    tab->setPosition(kBackgroundWidth / 2 + (t.page - 2) * kTabSpacing, kTabY);
    engine::Sprite* highlight = engine::Sprite::create(t.highlight);
    highlight->setPosition(centreOf(tab));
    highlight->setOpacity(0);
    tab->addChild(highlight, 1, t.page);
    const int page = t.page;
    tab->addClickEventListener([this, page](engine::Ref*) { showPage(page, true); });
    background->addChild(tab, 4);
    *t.slot = tab;
  }
}

engine::Node* InterFaceShop::buildComboEntry(const ComboPack& pack) {
  engine::Sprite* panel = engine::Sprite::create("shop/shop_BG02.png");
  panel->setTag(pack.tag);
  panel->setPosition(kBackgroundWidth / 2, kComboY[(pack.tag - 11) % 3]);
  const float slotY = 118;
  const float slotX[3] = {80, 222, 364};
  for (int i = 0; i < 3; ++i) {
    // lockSlot puts the same name together, "slot0" to "slot2", to find the frame.
    const std::string name = "slot" + std::to_string(i);
    engine::Sprite* frame =
        addSprite(panel, "shop/COMBJNATION 01.png", engine::Vec2(slotX[i], slotY), 1, name.c_str());
    addSprite(frame, pack.slotPicture[i], centreOf(frame), 1, "picture");
    addLabel(frame, kPriceFont, i < 2 ? "*1" : pack.goldLabel,
             engine::Vec2(frame->getContentSize().width / 2, -16), "amount");
    // A joiner stands halfway between two neighbours: (80 + 222) / 2 = 151 and (222 + 364) / 2 =
    // 293.
    if (i < 2)
      addSprite(panel, "shop/COMBJNATION 02.png",
                engine::Vec2((slotX[i] + slotX[i + 1]) / 2, slotY), 2, "joiner");
  }
  engine::Button* price = engine::Button::create(pack.priceButton);
  price->setName("price");
  price->setPosition(500, 100);
  // The click handler keeps this pointer, so the pack must outlive the button. Entries of the
  // static table do; a temporary would not.
  const ComboPack* p = &pack;
  price->addClickEventListener([this, p](engine::Ref*) { onComboPack(*p); });
  panel->addChild(price, 2);
  return panel;
}

engine::Node* InterFaceShop::buildItemEntry(const ItemEntry& item) {
  engine::Sprite* panel = engine::Sprite::create("shop/shop_BG03.png");
  panel->setTag(item.tag);
  // The index counts from 0 along the rows: tag 24 is index 3, which is column 1 of row 1, at 515,
  // 582.
  const int index = item.tag - 21;
  panel->setPosition(kItemX[index % 2], kItemY[index / 2]);
  engine::Button* button = engine::Button::create(item.button);
  button->setName("item");
  button->setPosition(82, 112);
  const ItemEntry* it = &item;
  button->addClickEventListener([this, it](engine::Ref*) { onItem(*it); });
  panel->addChild(button, 1);
  engine::Sprite* coin = addSprite(panel, "btn/jinbi.png", engine::Vec2(180, 112), 1, "coin");
  if (coin) coin->setScale(0.7f);
  // Anchored at its left edge, the price grows to the right, away from the coin, however long it
  // is.
  if (engine::Label* price =
          addLabel(panel, kPriceFont, item.priceLabel, engine::Vec2(214, 112), "price"))
    price->setAnchorPoint(engine::Vec2(0, 0.5f));
  return panel;
}

engine::Node* InterFaceShop::buildGoldEntry(const GoldPack& pack) {
  engine::Sprite* panel = engine::Sprite::create("shop/GOLD_BG.png");
  panel->setTag(pack.tag);
  // The tag must be within 31..35, as it picks the row directly: 31 is the top one at 800, 35 the
  // lowest at 180.
  panel->setPosition(kBackgroundWidth / 2, kGoldY[pack.tag - 31]);
  const float y = panel->getContentSize().height / 2;
  addSprite(panel, pack.coin, engine::Vec2(85, y), 1, "coin");
  addLabel(panel, kAmountFont, pack.amountLabel, engine::Vec2(240, y), "amount");
  engine::Button* price = engine::Button::create(pack.priceButton);
  price->setName("price");
  price->setPosition(480, y);
  const GoldPack* p = &pack;
  price->addClickEventListener([this, p](engine::Ref*) { onGoldPack(*p); });
  panel->addChild(price, 2);
  return panel;
}

void InterFaceShop::lockItem(engine::Node* e, const char* badge) {
  if (!e) return;
  for (const char* part : {"item", "coin", "price"}) {
    if (engine::Node* n = e->getChildByName(part)) n->setVisible(false);
  }
  // The button is closed to touches as well, since onItem does not test for a lock itself.
  if (auto* button = e->getChildByName<engine::Button>("item")) button->setTouchEnabled(false);
  addLock(e, engine::Vec2(e->getContentSize().width / 2, 125), 1.0f, badge);
}

// Only the look of the slot changes: the pack's price button stays live, and onComboPack answers a
// tap with a notice while the pack is locked.
void InterFaceShop::lockSlot(engine::Node* e, int slot, const char* badge) {
  engine::Node* frame = e ? e->getChildByName("slot" + std::to_string(slot)) : nullptr;
  if (!frame) return;
  for (const char* part : {"picture", "amount"}) {
    if (engine::Node* n = frame->getChildByName(part)) n->setVisible(false);
  }
  addLock(frame, centreOf(frame) + engine::Vec2(0, 8), 0.8f, badge);
}

void InterFaceShop::buildVideoButton(engine::Node* background) {
  videoButton = engine::Button::create("btn_font/WHT_VideogoldBtu.png");
  videoButton->setName("video");
  videoButton->setPosition(kBackgroundWidth / 2, kVideoButtonY);
  const engine::Size size = videoButton->getContentSize();
  if (engine::Sprite* glow = engine::Sprite::create("btn_font/WHT_videoguang.png")) {
    glow->setPosition(size.width / 2, size.height / 2);
    glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.0f, 360.f)));
    // behind the button's own picture, which the button keeps at z -1
    videoButton->addChild(glow, -2);
  }
  addSprite(videoButton, "btn_font/WHT_videospr.png",
            engine::Vec2(size.height / 2, size.height / 2), 2, "videoMark");
  videoButton->addClickEventListener([this](engine::Ref*) { onVideoButton(); });
  background->addChild(videoButton, 3);
  // New players are not offered videos; from level 5 on the Java side is asked for one.
  if (settings::read(settings::kMaxLevel) < 5) {
    videoButton->setVisible(false);
    return;
  }
  // The receiver is named first and the request goes out second, so that the answer finds this
  // shop's hasVideo.
  SDKUtil::getInstance()->hasVideo(this, &InterFaceShop::hasVideo);
  SDKApi::hasRewardEvent(Video_Coin);
}

// ---- Entries and pages ---------------------------------------------------------------------
engine::Node* InterFaceShop::entry(int tag) const {
  // Covers detached entries too, which a search of the background's children would miss. An
  // unknown tag gives null.
  for (const Built& b : m_entries)
    if (b.node && b.node->getTag() == tag) return b.node.get();
  return nullptr;
}

bool InterFaceShop::isAttached(int tag) const {
  engine::Node* e = entry(tag);
  return e && m_background && e->getParent() == m_background;
}

bool InterFaceShop::isItemLocked(int tag) const {
  return std::find(m_lockedItems.begin(), m_lockedItems.end(), tag) != m_lockedItems.end();
}

bool InterFaceShop::isSlotLocked(int packTag, int slot) const {
  return std::find(m_lockedSlots.begin(), m_lockedSlots.end(), std::make_pair(packTag, slot)) !=
         m_lockedSlots.end();
}

void InterFaceShop::attachPage(int page) {
  for (const Built& b : m_entries)
    if (b.page == page && b.node && !b.node->getParent()) m_background->addChild(b.node.get(), 1);
}

void InterFaceShop::detachPage(int page) {
  // The shop keeps its reference: a detached entry lives on until it is attached again.
  for (const Built& b : m_entries)
    if (b.page == page && b.node) m_background->removeChildByTag(b.node->getTag());
}

void InterFaceShop::setHighlights(int page) {
  const std::pair<engine::Button*, int> tabs[3] = {
      {comboTab, kComboPage}, {propsTab, kItemsPage}, {goldTab, kGoldPage}};
  for (const auto& [tab, p] : tabs) {
    if (!tab) continue;
    if (engine::Node* highlight = tab->getChildByTag(p)) highlight->setOpacity(p == page ? 255 : 0);
  }
}

// A tap on the current tab still clicks but leaves the entries alone. The old page must be
// detached before currentPage changes, as that field is the record of which page is attached.
void InterFaceShop::showPage(int page, bool clickSound) {
  if (page < kComboPage || page > kGoldPage) return;
  if (clickSound) AudioSystem::PlaySound_BtnClick();
  if (page != currentPage) {
    detachPage(currentPage);
    attachPage(page);
  }
  currentPage = page;
  setHighlights(page);
}

void InterFaceShop::setGoldInterFace() { showPage(kGoldPage, false); }

// ---- Buying --------------------------------------------------------------------------------
void InterFaceShop::onGoldPack(const GoldPack& pack) {
  AudioSystem::PlaySound_BtnClick();
  SDKUtil::getInstance()->buyCoin(this, &InterFaceShop::buySuccessCallBack, pack.product,
                                  &InterFaceShop::grantPurchase);
}

void InterFaceShop::onComboPack(const ComboPack& pack) {
  // minLevel is the higher of the pack's two slot locks, so a pack can be bought once both its
  // props are open: pack 11 has locks at 8 and 16 and needs 16. The value is read afresh at each
  // tap, while the lock pictures date from the opening.
  if (settings::read(settings::kMaxLevelShopLocks) < pack.minLevel) {
    showNotice(pack.notice);
    return;
  }
  AudioSystem::PlaySound_BtnClick();
  SDKUtil::getInstance()->buyCoin(this, &InterFaceShop::buySuccessCallBack, pack.product,
                                  &InterFaceShop::grantPurchase);
}

void InterFaceShop::onItem(const ItemEntry& item) {
  AudioSystem::PlaySound_BtnClick();
  if (getChildByName("InterFaceShopBuy")) return;  // one purchase dialog at a time
  flow::openItemPurchase(this, item.purchaseId, 1.0f, flow::place::kItemPurchaseOnShop);
}

void InterFaceShop::showNotice(const char* word) {
  engine::Sprite* notice = addSprite(this, "lock/guideBG.png", visibleCentre(), kZNotice, "notice");
  if (!notice) return;
  addSprite(notice, word, centreOf(notice) - engine::Vec2(80, 0), 1, "word");
  notice->runAction(engine::Sequence::create(
      {engine::DelayTime::create(kNoticeSeconds),
       engine::Spawn::create({engine::MoveBy::create(1.0f, engine::Vec2(0, kNoticeRise)),
                              engine::FadeOut::create(1.0f)}),
       engine::RemoveSelf::create()}));
}

// Sends the pay event even for a product outside 0..7, which then grants nothing and returns
// false. The stock is saved after all counters have changed, so one save covers the whole
// purchase: product 0 adds 100 gold, one hammerNumber and one gamecatalystNumber, each through
// addCapped.
bool InterFaceShop::grantPurchase(int product) {
  SDKUtil::addUserEvent("pay", std::to_string(product));
  if (product < 0 || product > 7) {
    SPROUT_LOGW(kTag, "product %d is not sold in the shop; nothing granted", product);
    return false;
  }
  const ProductGoods& goods = kProductGoods[product];
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  shop_stock::addCapped(stock->goldNumber, goods.gold);
  if (goods.first) shop_stock::addCapped(stock->*goods.first, 1);
  if (goods.second) shop_stock::addCapped(stock->*goods.second, 1);
  AudioSystem::PlaySound_AddGold();
  stock->SaveGoldPropSystemData();
  return true;
}

// Only code 1 grants the goods and shows the picture. The return value is true in all cases, so it
// says nothing about success.
bool InterFaceShop::buySuccessCallBack(int product, int code) {
  if (code != 1) return true;
  if (!grantPurchase(product)) return true;
  playBlockLayer(pictureKindOf(product));
  return true;
}

// Product 2 gives 13 and product 3 gives 31. The 0 for anything else matches no picture, so
// playBlockLayer shows nothing.
int InterFaceShop::pictureKindOf(int product) {
  if (product >= 0 && product <= 2) return 11 + product;
  if (product >= 3 && product <= 7) return 28 + product;
  return 0;
}

void InterFaceShop::addBlockLayer(int kind) {
  if (myshop) myshop->playBlockLayer(kind);
}

void InterFaceShop::playBlockLayer(int kind) {
  const Picture* picture = nullptr;
  for (const Picture& p : kPictures)
    if (p.kind == kind) picture = &p;
  if (!picture) return;
  // The swallowing backdrop and the pictures beside it on one holder (the backdrop's own
  // alpha would dim anything inside it).
  engine::Node* holder = engine::Node::create();
  holder->setName("successPicture");
  addChild(holder, kZBlockLayer);
  SwallowLayer* swallow = SwallowLayer::create();
  // SwallowLayer::init moves the layer to the visible origin; inside the holder it has to start at
  // 0, 0 again.
  swallow->setPosition(0, 0);
  holder->addChild(swallow);
  engine::Sprite* centre = addSprite(holder, picture->centre, visibleCentre(), 1);
  if (!centre) {
    // Without this the swallowing layer would stay and keep taking touches, with no animation to
    // end it.
    holder->removeFromParent();
    return;
  }
  // The side pictures are children of the centre one and fade with it.
  if (picture->left)
    addSprite(centre, picture->left, centreOf(centre) - engine::Vec2(kSidePictureOffset, 0));
  if (picture->right)
    addSprite(centre, picture->right, centreOf(centre) + engine::Vec2(kSidePictureOffset, 0));
  centre->setOpacity(0);
  // Weak, so the callback does nothing if the holder went first. Until it runs, after twice
  // kPictureFadeSeconds, the swallowing layer keeps touches from the shop.
  engine::WeakPtr<engine::Node> weakHolder(holder);
  centre->runAction(engine::Sequence::create({engine::FadeIn::create(kPictureFadeSeconds),
                                              engine::FadeOut::create(kPictureFadeSeconds),
                                              engine::CallFunc::create([weakHolder]() {
                                                if (engine::Node* h = weakHolder.get())
                                                  h->removeFromParent();
                                              })}));
}

// ---- The video for gold --------------------------------------------------------------------
void InterFaceShop::onVideoButton() {
  SDKUtil::getInstance()->playVideo(this, &InterFaceShop::videoResult, Video_Coin);
}

bool InterFaceShop::hasVideo(int code) {
  // Only a plain "no video" hides the button; an unreadable or odd answer leaves it.
  if (code == 0 && videoButton) videoButton->setVisible(false);
  return true;
}

void InterFaceShop::videoResult() {
  if (m_videoRewarded) return;  // one video reward per opening
  m_videoRewarded = true;
  if (videoButton) videoButton->setVisible(false);
  AudioSystem::PlaySound_AddGold();
  SDKUtil::addUserEvent("bonus", "coin_video_shop, 1, 5");
  // The gold is only owed until the coin lands 0.8 s later (0.3 growing, 0.5 flying); onExit pays
  // it if the shop closes before that.
  m_videoGoldOwed = true;
  engine::Node* holder = engine::Node::create();
  holder->setName("videoCoin");
  addChild(holder, kZBlockLayer);
  m_videoCoinLayer = engine::WeakPtr<engine::Node>(holder);
  SwallowLayer* swallow = SwallowLayer::create();
  swallow->setPosition(0, 0);
  holder->addChild(swallow);
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  engine::Sprite* coin = addSprite(holder, "btn/jinbi.png", visibleCentre(), 1);
  if (!coin) {
    landVideoCoin();
    return;
  }
  coin->setScale(0);
  coin->runAction(engine::Sequence::create(
      {engine::ScaleTo::create(0.3f, 1.2f),
       engine::Spawn::create(
           {engine::MoveTo::create(0.5f, engine::Vec2(vs.width - 200, vs.height - 50)),
            engine::ScaleTo::create(0.5f, 0.8f)}),
       engine::CallFunc::create([this]() { landVideoCoin(); })}));
}

void InterFaceShop::landVideoCoin() {
  // Removing the holder also takes the swallowing layer away, so the shop can be touched again.
  if (engine::Node* holder = m_videoCoinLayer.get()) holder->removeFromParent();
  m_videoCoinLayer = engine::WeakPtr<engine::Node>();
  creditVideoGold();
}

void InterFaceShop::creditVideoGold() {
  // Clearing the flag before the gold is added makes a second call do nothing, so landing and then
  // closing credits once.
  if (!m_videoGoldOwed) return;
  m_videoGoldOwed = false;
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  shop_stock::addCapped(stock->goldNumber, kVideoGold);
  stock->SaveGoldPropSystemData();
}

void InterFaceShop::onExit() {
  // Closed (Back, or the scene going) while the coin was in the air: the gold is the player's.
  creditVideoGold();
  engine::Layer::onExit();
}
