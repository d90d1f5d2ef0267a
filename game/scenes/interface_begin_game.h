#pragma once
// InterFaceBeginGame: the level start dialog over the hub.
//
// A black backdrop (alpha 150) that swallows every touch, and over it a panel that drops in from
// above: the level number, the stars already won (the golden ones fall into place one after
// the other), the best score, the three pre-level boosters (catalyst potion, bomb, cross) and
// two shortcuts for buying hammers and magic wands, Play and a close button.
//
// Callers set KernelGame::curr_Level to the level and add the dialog to the hub scene
// (flow::openLevelStart, at flow::place::kLevelStart).
//
// Boosters. Each booster has a picture and a check box; a tap on either flips the choice,
// which is remembered in "YOrNUser1".."YOrNUser3" (so it survives a closed dialog and a
// restart) and mirrored in KernelGame's Buy_* flag, which the board reads when it is built.
// A booster out of stock opens the item purchase dialog instead. A booster unlocks at level
// 21 (catalyst), 22 (bomb) or 23 (cross), or once "maxlevel" is one beyond; until then its
// slot shows a lock. In levels 21, 22 and 23 the new booster is introduced once: Play and
// close hide and a bubble points at the slot until the booster is tapped.
//
// Play. With lives counted, Play needs a life or a spare heart (neither: the lives dialog
// opens instead); in the two-hour unlimited mode it costs nothing. A level that cannot be
// built (no catalogue entry, a missing or broken map) spends nothing and the hub stays.
// Otherwise the chosen boosters are spent (their stock saved), the life or heart is taken, a
// heart flies onto Play and the game scene replaces the hub, with "carlevel" set to the
// level. Should the level fail to build by then after all, what Play spent is given back.
//
// Saved values are read safely: a remembered tick on a booster the player cannot see (locked,
// or with no stock) counts as not chosen; a star count above 3 shows three stars, a negative
// one none; negative lives or hearts count as none. Once Play has spent, nothing in the
// dialog takes touches any more and the Back key leaves it alone, so the level always starts.
// A dialog closed without Play clears the Buy_* flags, so no booster reaches a board unpaid.
#include <array>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/layer.h"

namespace engine {
class Armature;
class LayerColor;
class Button;
class Label;
class Sprite;
}  // namespace engine

class InterFaceBeginGame : public engine::Layer {
 public:
  enum Booster { kCatalyst = 0, kBomb = 1, kCross = 2 };
  static constexpr int kBoosterCount = 3;

  static constexpr uint8_t kBackdropAlpha = 150;
  // z-orders on the panel, and of the bubble on the booster panel
  static constexpr int kZPlay = 1000;
  static constexpr int kZBubble = 100;
  // The panel's drop: from 900 above the top of the screen to 100 below the centre, 50 above
  // it, the centre.
  static constexpr float kDropAbove = 900, kDropUnder = 100, kDropOver = 50;
  static constexpr float kDropSeconds[3] = {0.25f, 0.1f, 0.1f};
  // The golden stars: 1000 up, falling in 0.2 s after 0.4, 0.5, 0.6 s (left, middle, right).
  static constexpr float kStarRise = 1000, kStarFall = 0.2f;
  static constexpr float kStarDelays[3] = {0.4f, 0.5f, 0.6f};
  // The heart that flies onto Play (in Play's own space): from the lives counter above, or
  // from below for a spare heart.
  static inline const engine::Vec2 kHeartFromLives{-100, 900};
  static inline const engine::Vec2 kHeartFromHearts{30, -100};
  static inline const engine::Vec2 kHeartTo{178, 72};
  static constexpr float kHeartFlight = 0.5f, kHeartWait = 0.5f;
  // The purchase dialog's codes of the two shortcuts.
  static constexpr int kHammerCode = 21, kMagicWandCode = 23;
  static constexpr const char* kIntroText = "You've got a \nnew item and \nclick to use.";

  // One booster's row of the table: its slot picture, lock picture, purchase code, and the
  // level that introduces it.
  struct BoosterInfo {
    const char* picture;
    const char* lockPicture;
    int purchaseCode;
    int introLevel;
  };
  static const BoosterInfo& info(int booster);

  static InterFaceBeginGame* create(int level);
  bool init(int level);

  // A tap on a booster's picture or check box.
  void chooseBooster(int booster);
  // A tap on a shortcut's picture or "+": the purchase dialog for that item code.
  void buyShortcut(int code);
  void menuPlayCallback();
  void menuCloseCallback();
  // The two ways of leaving for the level: after a life was spent (or none was needed), and
  // after a spare heart was spent.
  void ReplaceScene();
  void ReplaceScene2();

  // Whether a booster can be chosen in `level` with the player's highest level `maxLevel`.
  static bool isBoosterUnlocked(int booster, int level, int maxLevel);
  // How many golden stars show for a stored star count (0..3).
  static int goldenStarsShown(int storedStars);

  bool hasSpent() const { return m_starting; }
  bool isIntroducing() const { return m_intro >= 0; }

  void onExit() override;

  int m_level = 1;
  engine::Button* m_playButton = nullptr;
  std::array<bool, kBoosterCount> m_boosterChosen{};

  engine::LayerColor* m_backdrop = nullptr;  // black at alpha 150, swallowing every touch
  engine::Sprite* m_panel = nullptr;
  engine::Button* m_closeButton = nullptr;
  engine::Sprite* m_boosterPanel = nullptr;
  std::array<engine::Sprite*, kBoosterCount> m_boosterSlots{};
  std::array<engine::Button*, kBoosterCount> m_boosterButtons{};
  std::array<engine::Button*, kBoosterCount> m_checkBoxes{};
  std::array<bool, kBoosterCount> m_unlocked{};
  std::array<engine::Sprite*, 3> m_goldenStars{};
  std::array<engine::Button*, 4> m_shortcutButtons{};  // hammer, its "+", wand, its "+"
  engine::Sprite* m_bubble = nullptr;
  engine::Armature* m_playHand = nullptr;
  engine::Label* m_scoreLabel = nullptr;

  InterFaceBeginGame() = default;

 private:
  void dropPanel();
  void buildHeader();
  void buildStars();
  void buildScore();
  void buildBoosterPanel();
  void buildBooster(int booster, const engine::Vec2& at);
  void buildShortcut(int index, const char* picture, int code, const engine::Vec2& at);
  void buildIntroduction(int booster);
  void endIntroduction(int booster);
  void showChoice(int booster);
  // The booster counts as chosen only where the player can see its tick.
  bool canUse(int booster) const;
  void settleChoices();
  void spendBoosters();
  void disableButtons();
  void leaveForLevel(const engine::Vec2& heartFrom);
  void startLevel();
  void openPurchase(int code);

  // What Play spent, given back if the level cannot be built when the heart has landed.
  void giveBack();
  static bool canBuildLevel(int level);

  int m_maxLevel = 1;
  int m_intro = -1;         // the booster being introduced, -1 for none
  bool m_starting = false;  // Play has spent: one start, whatever follows
  bool m_spentLife = false, m_spentHeart = false;
  int m_levelBefore = 0;  // KernelGame::curr_Level before Play
};
