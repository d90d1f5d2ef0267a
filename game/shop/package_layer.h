#pragma once
// PackageLayer: the backpack. It shows every item the player owns in a 3 x 3 grid with its
// count; a tap on an item opens a small card with its name and what it does. For the seven
// board items the card's button plays the item's demonstration on a miniature board; for the
// two life items (the life potion and the heart) it uses one at once.
//
//   id  item             count (GoldPropSystem)  card button  demonstration
//   0   bomb             bombNumber              play         1
//   1   glass jar        collectNumber           play         7
//   2   cross            crossProwerNumber       play         3
//   3   fire torch       gamecatalystNumber      play         6
//   4   hammer           hammerNumber            play         5
//   5   magic wand       magicwandNumber         play         4
//   6   catalyst potion  mapcatalystNumber       play         2
//   7   life potion      lifeBottleNumber        use          refills the lives ("maxlife"),
//                                                             or a fresh two hours while
//                                                             they are unlimited
//   8   heart            lifeXin                 use          one life, unless at "maxlife"
//
// It opens on the hub's bar layer (z 0, tag 10004) and takes every touch. Owned items fill the
// slots in id order. The life potion's button has tag 7 and its count tag 8, the heart's 9
// and 10; the menu of the grid has tag 6. A touch on the panel (or on the card) closes the
// card; the close button shrinks the panel away and the backpack goes.
//
// Using a life item spends it in memory only; the stock is saved with the next save (at the
// latest when the app goes to the background). The lives are written at once, before the
// heart flies, so a Back in the middle of the animation loses nothing. A refill never lowers
// the lives, a heart never lifts them past the clock's maximum, and an item whose count is
// already 0 is not spent: it is taken off the grid.
#include <cstdint>
#include <vector>

#include "engine/scene/layer.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class Sprite;
}  // namespace engine
class GoldPropSystem;

class PackageLayer : public engine::Layer {
 public:
  // Tags.
  static constexpr int kTagMenu = 6;
  static constexpr int kTagPotionButton = 7, kTagPotionLabel = 8;
  static constexpr int kTagHeartButton = 9, kTagHeartLabel = 10;
  // z-orders: the card on the panel; the demonstration and the flying heart on the backpack.
  static constexpr int kZCard = 10;
  static constexpr int kZDemonstration = 11;
  static constexpr int kZFlyingHeart = 12;
  static constexpr int kIdLifePotion = 7, kIdHeart = 8;
  static constexpr int kSlots = 9;
  static constexpr float kPlayButtonScale = 0.3588f;
  static constexpr float kCloseSeconds = 0.1f;

  // One backpack id.
  struct Entry {
    int32_t GoldPropSystem::*count;
    const char* picture;
    const char* title;
    const char* text;
    int demonstration;  // 0: a life item, used at once
  };
  static const Entry kEntries[kSlots];

  // Null when it cannot be built (its opener logs it).
  static PackageLayer* create();
  bool init() override;

  // Lists the owned items (count above 0) in id order into m_entries and m_counts.
  void initPackage();
  // A tap on an item: its card.
  void MenuPackageCallBack(engine::Ref* item, int id);
  // The card's button: the demonstration, or one life potion or heart used.
  void MenuPackageActionCallBack(engine::Ref* item, int id);
  // The close button.
  void MenuCloseCallBack(engine::Ref* item);

  // Where the slot of the i-th listed item is, on the panel.
  static engine::Vec2 slotPosition(int index, const engine::Size& panel);

  engine::Sprite* m_panel = nullptr;
  std::vector<int> m_entries;        // backpack ids of the owned items, in slot order
  std::vector<int32_t*> m_counts;    // for each entry, the GoldPropSystem count it shows
  engine::Sprite* m_card = nullptr;  // the open card, null when none
  int m_potionCount = 0;
  int m_heartCount = 0;

 private:
  PackageLayer() = default;
  template <class T, class... Args>
  friend T* engine::makeAutoreleased(Args&&... args);

  void addItems(engine::Menu* menu);
  void closeCard();
  void showDemonstration(int number);
  void useLifeItem(int id);
  void flyHeart();
  void takeOffGrid(int id);

  bool m_closing = false;
};
