#pragma once
// InterFaceShop: the shop, a modal dialog with three pages.
//
//   page 1  combination packs (tags 11..13): two items and gold, bought in the app store
//   page 2  single items (tags 21..28): each opens the item purchase dialog (gold)
//   page 3  gold packs (tags 31..35), bought in the app store
//
// and a rewarded video worth 5 gold, once per opening. All 16 entries are built with the
// shop and kept for its whole life; a page switch only detaches and attaches them on the
// background (tag 1). Items and pack slots the player has not reached yet ("maxlevel", read
// with 0) show a lock, decided once per opening; a pack bought before its level shows a
// notice and asks the store nothing.
//
// Store purchases go through SDKUtil::buyCoin. A successful answer grants the product's goods
// once and plays its success picture on the shop that bought it (or, when that shop has
// closed meanwhile, grantPurchase gives the goods without a picture). The pictures and the
// video's coin sit on a touch-swallowing layer at z 989876 of the shop. The video's gold is
// credited when the coin lands, or when the shop goes before that.
//
// Openers: the hub's bar (combination or gold page, z 100, tag 10001), the lives dialog, and
// every place short of gold (gold page, on top of itself), all through flow::openShop.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/layer.h"

namespace engine {
class Button;
class Sprite;
}  // namespace engine

class InterFaceShop : public engine::Layer {
 public:
  static constexpr unsigned char kBackdropAlpha = 150;
  static constexpr int kTagBackground = 1;
  static constexpr int kZBlockLayer = 989876;  // success pictures and the video's coin
  static constexpr int kZNotice = 1000;        // a pack's "not yet" notice
  static constexpr int kVideoGold = 5;
  static constexpr float kPictureFadeSeconds = 1.0f;  // in, then out
  static constexpr float kNoticeSeconds = 1.0f;       // shown, then 1 s rising and fading
  static constexpr float kNoticeRise = 100;

  enum Page { kComboPage = 1, kItemsPage = 2, kGoldPage = 3 };

  // Page 1.
  struct ComboPack {
    int tag;
    const char* slotPicture[3];
    const char* goldLabel;  // slot 3's amount
    const char* priceButton;
    int product;
    int minLevel;  // buyable from this "maxlevel" on
    const char* notice;
  };
  static const std::array<ComboPack, 3> kComboPacks;

  // Page 2.
  struct ItemEntry {
    int tag;
    const char* button;
    const char* priceLabel;
    int purchaseId;   // the item purchase dialog's item id
    int unlockLevel;  // locked while "maxlevel" is below (0: never)
    const char* badge;
  };
  static const std::array<ItemEntry, 8> kItemEntries;

  // Page 3.
  struct GoldPack {
    int tag;
    const char* coin;
    const char* amountLabel;
    const char* priceButton;
    int product;
    int gold;
  };
  static const std::array<GoldPack, 5> kGoldPacks;

  // A slot of a combination pack locked with an item of page 2.
  struct SlotLock {
    int packTag;
    int slot;  // 0 or 1
    int unlockLevel;
    const char* badge;
  };
  static const std::array<SlotLock, 6> kSlotLocks;

  // The shop that is open (the latest one when shops are nested), null when none.
  static InterFaceShop* myshop;

  // Builds the shop on its combination page; null when it cannot be built.
  static InterFaceShop* create();
  bool init() override;
  void onExit() override;
  ~InterFaceShop() override;

  // Switches to the gold page (as its tab does, without the click sound).
  void setGoldInterFace();
  // Switches to a page (1..3); with clickSound, as a tab tap does.
  void showPage(int page, bool clickSound);

  // The purchase callback handed to SDKUtil::buyCoin: grants the product and shows it.
  bool buySuccessCallBack(int product, int code);
  // Grants the goods of a store product (0..7) once: the "pay" event, the goods, the gold
  // sound and a save. False, with nothing granted, for any other product number. Also what
  // SDKUtil calls when the answer comes after the shop has closed.
  static bool grantPurchase(int product);
  // The success picture of a kind (11..13, 31..35) on the open shop (myshop).
  static void addBlockLayer(int kind);
  // The same on this shop.
  void playBlockLayer(int kind);
  // The success picture kind of a product (0..7), 0 for none.
  static int pictureKindOf(int product);

  // The video: availability (0 hides the button) and the reward.
  bool hasVideo(int code);
  void videoResult();

  // The entry with a tag of the three tables (attached or not), null for another tag.
  engine::Node* entry(int tag) const;
  bool isAttached(int tag) const;
  // Whether the entry of page 2 (or slot of page 1) shows its lock.
  bool isItemLocked(int tag) const;
  bool isSlotLocked(int packTag, int slot) const;

  std::array<engine::Ptr<engine::Node>, 5> goldEntries;
  int currentPage = kComboPage;
  engine::Button* comboTab = nullptr;
  engine::Button* propsTab = nullptr;
  engine::Button* goldTab = nullptr;
  engine::Button* videoButton = nullptr;

  InterFaceShop() = default;

 private:
  struct Built {
    engine::Ptr<engine::Node> node;
    int page;
  };

  void buildTabs(engine::Node* background);
  engine::Node* buildComboEntry(const ComboPack& pack);
  engine::Node* buildItemEntry(const ItemEntry& item);
  engine::Node* buildGoldEntry(const GoldPack& pack);
  void lockItem(engine::Node* entry, const char* badge);
  void lockSlot(engine::Node* entry, int slot, const char* badge);
  void buildVideoButton(engine::Node* background);
  void setHighlights(int page);
  void attachPage(int page);
  void detachPage(int page);

  void onComboPack(const ComboPack& pack);
  void onGoldPack(const GoldPack& pack);
  void onItem(const ItemEntry& item);
  void onVideoButton();
  void showNotice(const char* word);
  void landVideoCoin();
  void creditVideoGold();

  engine::Node* m_background = nullptr;
  std::vector<Built> m_entries;  // all 16, in table order
  std::vector<int> m_lockedItems;
  std::vector<std::pair<int, int>> m_lockedSlots;
  bool m_videoRewarded = false;  // one video reward per opening
  bool m_videoGoldOwed = false;  // the coin is in the air
  engine::WeakPtr<engine::Node> m_videoCoinLayer;
};
