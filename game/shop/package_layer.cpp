/*
 * Shows the owned items in a three by three grid and opens a card beside a tapped one, from which
 * it is either demonstrated or used. initPackage collects the ids with stock, addItems turns them
 * into buttons, and those buttons carry the id through the card to the action. Items with a
 * demonstration number play it and spend nothing here; the potion and the heart go through
 * useLifeItem, which changes the shared stock and the stored lives. Card, buttons and count labels
 * hang on the panel, and the life items' nodes are found again by tag. Once closing has begun, the
 * button callbacks do nothing.
 */
#include "game/shop/package_layer.h"

#include <algorithm>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/platform/audio_system.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/life_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "game/shop/life_rules.h"

namespace {
const char* kTag = "backpack";
const char* kCountFont = "font1.fnt";
const char* kCardFont = "w9_BG.ttf";

// The grid: columns from the panel's centre, rows above its bottom.
constexpr float kColumnX[3] = {-155, 0, 155};
// Row centres from top to bottom, measured from the panel's lower edge, so a taller panel gets its
// extra space above the grid.
constexpr float kRowY[3] = {535, 370, 205};
const engine::Vec2 kCountOffset(35, -42);
// From the item's centre to the card's centre, before the card is pushed back inside the screen.
const engine::Vec2 kCardOffset(130, 25);
constexpr float kTitleBelowTop = 80;  // the title "Package_Txt.png", in the band over the grid
constexpr float kCloseInset = 70;
constexpr float kHeartScale = 1.5f;

constexpr int kZSlot = 1, kZMenu = 2, kZCount = 3;
constexpr int kZCardPart = 1, kZCardMenu = 2;

// The card "Package_Message.png" is 310 x 240: title, text and button, centred.
constexpr float kCardTitleY = 196, kCardTextY = 122, kCardButtonY = 42;
const engine::Color3B kCardTitleColour(23, 91, 229);

engine::Sprite* picture(const std::string& name) {
  return engine::Sprite::createWithSpriteFrameName(name);
}

engine::Size winSize() { return engine::Director::getInstance()->getWinSize(); }
}  // namespace

// The position in this table is the item's id, which the buttons pass on and kIdLifePotion and
// kIdHeart are compared with, so reordering rows changes the ids. The last number picks the
// demonstration and does not follow the id: the torch is id 3 with demonstration 6. A 0 there
// marks an item that is used from the backpack.
const PackageLayer::Entry PackageLayer::kEntries[kSlots] = {
    {&GoldPropSystem::bombNumber, "btn/zd.png", "bomb", "add 1 level to\ngems around it", 1},
    {&GoldPropSystem::collectNumber, "btn/shoujiping.png", "Magic Jar",
     "collect gems of\nthe same colors", 7},
    {&GoldPropSystem::crossProwerNumber, "btn/shizinengliang.png", "mana cross",
     "add 1 level to\ngems within the\ncrossing zone", 3},
    {&GoldPropSystem::gamecatalystNumber, "btn/baozu.png", "torch", "make the gem\nto Level 6", 6},
    {&GoldPropSystem::hammerNumber, "btn/chuizi.png", "hammer", "erase any gem\nor blocking item",
     5},
    {&GoldPropSystem::magicwandNumber, "btn/mofabang.png", "Magic Wand",
     "add 1 level to\ngems of the\nsame color", 4},
    {&GoldPropSystem::mapcatalystNumber, "btn/cuihuaji.png", "Potions",
     "add 1 level to\nall gems of\nthe same color", 2},
    {&GoldPropSystem::lifeBottleNumber, "btn/shengmingyaoshui.png", "lives\nmedicine",
     "add 5 lives", 0},
    {&GoldPropSystem::lifeXin, "btn/life.png", "life", "add 1 life", 0},
};

PackageLayer* PackageLayer::create() { return engine::makeAutoreleased<PackageLayer>(); }

engine::Vec2 PackageLayer::slotPosition(int index, const engine::Size& panel) {
  // Fills row by row from the top left: index 5 gives column 2 and row 1, so x is half the panel's
  // width + 155 and y is 370. The index must be 0 to 8.
  return engine::Vec2(panel.width / 2 + kColumnX[index % 3], kRowY[index / 3]);
}

bool PackageLayer::init() {
  if (!engine::Layer::init()) return false;
  // Every touch stops here; one on the panel closes the open card.
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
    // The bounding box is in the space of the panel's parent, this layer, so the touch is
    // converted to the layer's space and not to the panel's. A touch that ends beside the panel is
    // swallowed and leaves the card open.
    if (m_panel &&
        m_panel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation())))
      closeCard();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);

  const engine::Size win = winSize();
  m_panel = picture("Package_bg.png");
  if (!m_panel) return false;
  m_panel->setPosition(win.width / 2, win.height / 2);
  addChild(m_panel);
  const engine::Size ps = m_panel->getContentSize();
  if (engine::Sprite* title = picture("Package_Txt.png")) {
    title->setPosition(ps.width / 2, ps.height - kTitleBelowTop);
    m_panel->addChild(title, kZSlot);
  }
  // All the slot frames are drawn, also those that stay empty.
  for (int i = 0; i < kSlots; ++i) {
    if (engine::Sprite* slot = picture("Package_PropBg.png")) {
      slot->setPosition(slotPosition(i, ps));
      m_panel->addChild(slot, kZSlot);
    }
  }
  // Must run before addItems, which reads the two lists filled here.
  initPackage();
  engine::Menu* menu = engine::Menu::create();
  if (!menu) return false;
  menu->setPosition(0, 0);
  // The tag lets takeOffGrid find the menu again, and the zero position above makes menu
  // coordinates equal to panel coordinates.
  m_panel->addChild(menu, kZMenu, kTagMenu);
  addItems(menu);
  auto* close =
      engine::MenuItemImage::create("btn/cancel01.png", "btn/cancel01.png",
                                    [this](engine::Ref* item) { MenuCloseCallBack(item); });
  if (close) {
    close->setPosition(ps.width - kCloseInset, ps.height - kCloseInset);
    menu->addChild(close);
  }
  return true;
}

void PackageLayer::initPackage() {
  // The two lists run in parallel: place i of the grid shows item m_entries[i], with its stock at
  // m_counts[i]. Items without stock are left out and the rest close up, so with only torches (id
  // 3) and hearts (id 8) the lists hold 3 and 8 and fill the first two slots.
  m_entries.clear();
  m_counts.clear();
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  for (int id = 0; id < kSlots; ++id) {
    // Points into the shared stock itself and not to a copy; the backpack does not own it.
    int32_t* count = &(stock->*kEntries[id].count);
    if (*count <= 0) continue;
    m_entries.push_back(id);
    m_counts.push_back(count);
  }
}

void PackageLayer::addItems(engine::Menu* menu) {
  const engine::Size ps = m_panel->getContentSize();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    // i is the place in the grid and id the row of kEntries. The callback must capture id, since
    // the two differ as soon as an earlier item is out of stock.
    const int id = m_entries[i];
    const int count = *m_counts[i];
    const Entry& entry = kEntries[id];
    auto* button = engine::MenuItemImage::create(
        entry.picture, entry.picture,
        [this, id](engine::Ref* item) { MenuPackageCallBack(item, id); });
    // The slot of a button that cannot be built stays empty; the items after it keep their places.
    if (!button) continue;
    const engine::Vec2 at = slotPosition(static_cast<int>(i), ps);
    button->setPosition(at);
    if (id == kIdHeart) button->setScale(kHeartScale);
    menu->addChild(button);
    engine::Label* label = engine::Label::createWithBMFont(kCountFont, std::to_string(count));
    if (label) {
      label->setPosition(at + kCountOffset);
      // The label is a child of the panel and not of the button, so it has to be hidden separately
      // when the item goes.
      m_panel->addChild(label, kZCount);
    }
    // The two life items get tags because their counts can change while the backpack is open;
    // useLifeItem and takeOffGrid look them up by these.
    if (id == kIdLifePotion) {
      button->setTag(kTagPotionButton);
      if (label) label->setTag(kTagPotionLabel);
      m_potionCount = count;
    } else if (id == kIdHeart) {
      button->setTag(kTagHeartButton);
      if (label) label->setTag(kTagHeartLabel);
      m_heartCount = count;
    }
  }
}

void PackageLayer::closeCard() {
  // Calling this with no card open is harmless, so callers need not check first.
  if (!m_card) return;
  m_card->removeFromParent();
  m_card = nullptr;
}

void PackageLayer::MenuPackageCallBack(engine::Ref* item, int id) {
  // No new card while the panel shrinks away, and no id that would index outside kEntries.
  if (m_closing || id < 0 || id >= kSlots) return;
  AudioSystem::PlaySound_BtnClick();
  // One card at a time: the old one goes before the new one is built.
  closeCard();
  auto* tapped = dynamic_cast<engine::Node*>(item);
  engine::Sprite* card = picture("Package_Message.png");
  if (!card || !tapped) return;
  // Beside the item, kept inside the screen (the right column's card would hang off it).
  const engine::Size cs = card->getContentSize();
  const engine::Size win = winSize();
  // The item's position is in its menu, which sits at the panel's origin, so it can be read as a
  // panel position here.
  engine::Vec2 world = m_panel->convertToWorldSpace(tapped->getPosition() + kCardOffset);
  // Half the card's width is kept free on both sides. With a screen 640 wide and a card 310 wide,
  // x stays within 155 to 485: the right column asks for 320 + 155 + 130 = 605 and gets 485, the
  // middle one asks for 450 and keeps it.
  world.x = std::max(cs.width / 2, std::min(world.x, win.width - cs.width / 2));
  world.y = std::max(cs.height / 2, std::min(world.y, win.height - cs.height / 2));
  // Back to panel coordinates after the clamp, because the card is a child of the panel and moves
  // and shrinks with it.
  card->setPosition(m_panel->convertToNodeSpace(world));
  m_panel->addChild(card, kZCard);
  m_card = card;

  const Entry& entry = kEntries[id];
  if (engine::Label* title =
          engine::Label::createWithTTF(entry.title, kCardFont, 25, engine::Size(cs.width - 20, 0),
                                       engine::TextHAlignment::CENTER)) {
    title->setColor(kCardTitleColour);
    title->setPosition(cs.width / 2, kCardTitleY);
    card->addChild(title, kZCardPart);
  }
  if (engine::Label* text =
          engine::Label::createWithTTF(entry.text, kCardFont, 16, engine::Size(cs.width - 20, 0),
                                       engine::TextHAlignment::CENTER)) {
    text->setColor(engine::Color3B::BLACK);
    text->setPosition(cs.width / 2, kCardTextY);
    card->addChild(text, kZCardPart);
  }
  // This one test picks the button's picture here and matches the branch in
  // MenuPackageActionCallBack, so the picture and the action agree.
  const bool lifeItem = entry.demonstration == 0;
  auto* action = engine::MenuItemImage::create(
      lifeItem ? "PackageUse_btn.png" : "btn/play_01.png",
      lifeItem ? "PackageUse_btn.png" : "btn/play_02.png",
      [this, id](engine::Ref* sender) { MenuPackageActionCallBack(sender, id); });
  // Without its button the card still opens and shows its text.
  if (action) {
    if (!lifeItem) action->setScale(kPlayButtonScale);
    action->setPosition(cs.width / 2, kCardButtonY);
    engine::Menu* menu = engine::Menu::create({action});
    menu->setPosition(0, 0);
    card->addChild(menu, kZCardMenu);
  }
  // A touch on the card itself closes it too, and never reaches the item under it.
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  // Tests in the card's own space, from (0, 0) to its size, so it holds wherever the clamp has put
  // the card.
  auto inside = [card](const engine::Vec2& worldPoint) {
    const engine::Size s = card->getContentSize();
    return engine::Rect(0, 0, s.width, s.height)
        .containsPoint(card->convertToNodeSpace(worldPoint));
  };
  listener->claimsAt = inside;
  listener->onTouchBegan = [inside](engine::Touch* touch, engine::Event*) {
    return inside(touch->getLocation());
  };
  // Only a touch that began on the card gets here, so it closes the card wherever the finger is
  // lifted.
  listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { closeCard(); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, card);
}

void PackageLayer::MenuPackageActionCallBack(engine::Ref*, int id) {
  if (m_closing || id < 0 || id >= kSlots) return;
  AudioSystem::PlaySound_BtnClick();
  if (kEntries[id].demonstration != 0)
    showDemonstration(kEntries[id].demonstration);
  else
    useLifeItem(id);
}

void PackageLayer::showDemonstration(int number) {
  engine::Node* demo = flow::createItemDemonstration(number);
  if (!demo) {
    SPROUT_LOGW(kTag, "the demonstration %d cannot be shown", number);
    return;
  }
  // Each tap plays one more, side by side with those still running.
  const engine::Size win = winSize();
  // A child of this layer and not of the card, so closing the card leaves the demonstration
  // running.
  demo->setPosition(convertToNodeSpace(engine::Vec2(win.width / 2, win.height / 2)));
  addChild(demo, kZDemonstration);
}

void PackageLayer::useLifeItem(int id) {
  // A reference into the shared stock, so the subtraction below changes the real count at once.
  int32_t& stock = GoldPropSystem::getInstance()->*kEntries[id].count;
  if (stock <= 0) {
    // Nothing left to spend (spent elsewhere meanwhile): nothing is used, the item goes.
    SPROUT_LOGI(kTag, "item %d is out of stock; nothing is used", id);
    takeOffGrid(id);
    return;
  }
  // Spent in memory only: the stock is saved with its next save.
  stock -= 1;
  LifeSystem* lives = LifeSystem::getInstance();
  // Read before anything is changed; after starts equal to it, and a potion that restarts the
  // clock leaves it so, which means no lives are written below.
  const int life = settings::read(settings::kLife);
  const int maxlife = settings::read(settings::kMaxLife);
  int after = life;
  if (id == kIdLifePotion) {
    if (lives->istimeone)
      after = life_rules::refilled(life, maxlife);
    else
      lives->setTimeNow();  // a fresh two hours
  } else {
    // With a maximum of 5 and a cap of 8, 3 lives become 4 and 6 become 7, while 5 and 8 stay. The
    // heart has been spent in each case.
    after = life_rules::afterHeart(life, maxlife, lives->getMaxLife());
  }
  if (after != life) settings::write(settings::kLife, after);
  flyHeart();
  const int left = stock;
  (id == kIdLifePotion ? m_potionCount : m_heartCount) = left;
  // The last one takes the item off the grid and closes the card. With some left the card stays
  // open, so the next can be used at once.
  if (left <= 0) {
    takeOffGrid(id);
    return;
  }
  const int labelTag = id == kIdLifePotion ? kTagPotionLabel : kTagHeartLabel;
  // The cast also covers a label that could not be built: the lookup gives null and the text
  // update is skipped.
  if (auto* label = dynamic_cast<engine::Label*>(m_panel->getChildByTag(labelTag)))
    label->setString(std::to_string(left));
}

void PackageLayer::takeOffGrid(int id) {
  const bool potion = id == kIdLifePotion;
  (potion ? m_potionCount : m_heartCount) = 0;
  // Button and label are hidden and not removed, and the other items are not moved up into the
  // gap.
  if (engine::Node* menu = m_panel->getChildByTag(kTagMenu))
    if (engine::Node* button = menu->getChildByTag(potion ? kTagPotionButton : kTagHeartButton))
      button->setVisible(false);
  if (engine::Node* label = m_panel->getChildByTag(potion ? kTagPotionLabel : kTagHeartLabel))
    label->setVisible(false);
  closeCard();
}

void PackageLayer::flyHeart() {
  engine::Sprite* heart = picture("btn/life.png");
  if (!heart) return;
  const engine::Size win = winSize();
  heart->setPosition(convertToNodeSpace(engine::Vec2(win.width / 2, win.height / 2)));
  heart->setScale(0.1f);
  addChild(heart, kZFlyingHeart);
  // The target is 300 left of the middle and 60 below the top edge, so a screen 640 wide gives x =
  // 20. The heart pops up for 0.45 seconds, flies for 0.5 and removes itself.
  const engine::Vec2 to = convertToNodeSpace(engine::Vec2(win.width / 2 - 300, win.height - 60));
  heart->runAction(engine::Sequence::create(
      {engine::ScaleTo::create(0.3f, 1.2f), engine::ScaleTo::create(0.15f, 1.0f),
       engine::MoveTo::create(0.5f, to), engine::RemoveSelf::create()}));
}

void PackageLayer::MenuCloseCallBack(engine::Ref*) {
  if (m_closing) return;
  // Set before the animation starts, so a second tap cannot start another one and the item and
  // card buttons go dead while the panel shrinks.
  m_closing = true;
  AudioSystem::PlaySound_BtnClick();
  // The panel shrinks to a tenth of its size first, and the callback at the end of the sequence
  // then removes the whole layer with whatever is still on it.
  m_panel->runAction(
      engine::Sequence::create({engine::ScaleTo::create(kCloseSeconds, 0.1f),
                                engine::CallFunc::create([this] { removeFromParent(); })}));
}
