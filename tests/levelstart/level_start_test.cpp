// The level start dialog, opened from the map as a player opens it and played through its
// buttons: stars, locks, boosters, the introductions, Play with and without lives, and the
// moments that must not lose the level or the player's stock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/io/settings_store.h"
#include "engine/scene/armature.h"
#include "engine/scene/button.h"
#include "engine/scene/label.h"
#include "game/app/game_scene.h"
#include "game/board/kernel_game.h"
#include "game/board/pepper_box.h"
#include "game/platform/utiles.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/life_system.h"
#include "game/scenes/interface_begin_game.h"
#include "tests/scenes/scenes_fixture.h"

using scenes_test::centreOf;
using scenes_test::countSprites;
using scenes_test::ScenesFixture;

namespace {

// Settings keys of the remembered ticks, indexed by booster: 0 catalyst, 1 bomb, 2 cross.
// kStockKeys, stockOf, flagOf and the dialog's own booster arrays are read with the same index, so
// reordering one of them makes the tests compare different boosters.
const char* const kRemembered[3] = {"YOrNUser1", "YOrNUser2", "YOrNUser3"};
// Keys of the saved stock. The live stock is a member of GoldPropSystem, so a test can tell a
// stock that only changed in memory from one that was also written to the store.
const char* const kStockKeys[3] = {"User_mapcatalystNumber", "User_bombNumber",
                                   "User_CrossProwerNumber"};

// Returns a reference to the live member, so tests can set the stock as well as read it. An index
// other than 0 or 1 ends at the crosses, so callers keep to 0..2.
int32_t& stockOf(int booster) {
  GoldPropSystem* s = GoldPropSystem::getInstance();
  return booster == 0 ? s->mapcatalystNumber : booster == 1 ? s->bombNumber : s->crossProwerNumber;
}

// Reads the static flag that tells the next board to place this booster. Being static, it outlives
// a dialog, a hub and a test case, which is why several tests check that it is cleared.
bool flagOf(int booster) {
  return booster == 0   ? KernelGame::Buy_CatalystPrower
         : booster == 1 ? KernelGame::Buy_BombPrower
                        : KernelGame::Buy_CrossPrower;
}

// Walks the tree depth first, taking a node before its children and the starting node too. Matches
// are appended, so a list passed in twice keeps its earlier entries. The pointers are borrowed and
// hold only while the tree does.
template <class T>
void collect(engine::Node* node, std::vector<T*>& out) {
  if (!node) return;
  if (auto* t = dynamic_cast<T*>(node)) out.push_back(t);
  for (const auto& child : node->getChildren()) collect(child.get(), out);
}

// Booster pieces on the board: the catalyst (9), bombs (…7) and crosses (…8).
struct Pieces {
  int catalysts = 0, bombs = 0, crosses = 0;
};
// Counts over the current board, skipping empty cells. The catalyst is matched by its whole code,
// while the other two go by the last digit: 17 and 67 both count as bombs. Code 9 ends in neither
// 7 nor 8, so no piece is counted twice.
Pieces boosterPieces() {
  Pieces p;
  for (PepperBox* box : KernelGame::PepperBox_Arr) {
    if (!box) continue;
    if (box->m_code == 9) ++p.catalysts;
    if (box->m_code % 10 == 7) ++p.bombs;
    if (box->m_code % 10 == 8) ++p.crosses;
  }
  return p;
}

// A fresh hub (a settings store of its own) with the level start dialog opened from the map.
// The stock lives in memory for the whole process: each hub sets it back to the first run's.
class Hub : public ScenesFixture {
 public:
  // Besides the stock, this leaves no spare heart and makes lives counted. A test that wants other
  // values must set them after constructing the hub, or they are overwritten here.
  Hub() {
    for (int b = 0; b < 3; ++b) stockOf(b) = 3;
    GoldPropSystem::getInstance()->lifeXin = 0;
    LifeSystem::getInstance()->istimeone = true;
  }
  // The hub with "maxlevel", and the start dialog of `level` opened and dropped in.
  InterFaceBeginGame* open(int level, int maxLevel) {
    // Stored before the dialog opens, and again on each call: an existing hub is reused, and a
    // later dialog in it has to see the new highest level.
    store("maxlevel", maxLevel);
    if (!map()) enterHub();
    LevelScene::openLevelStart(level);
    // The drop takes 0.45 s (0.25 + 0.1 + 0.1), so after half a second the panel is at rest and
    // taps aimed at its buttons land where they are drawn.
    harness().advance(0.5);
    return dialog();
  }
  // Null when no start dialog is open or when the node is of another class, so callers assert on
  // the result before using it.
  InterFaceBeginGame* dialog() const { return dynamic_cast<InterFaceBeginGame*>(startDialog()); }
  void tap(engine::Node* node) {
    // A fatal assertion leaves only this helper. The calling test is marked as failed but carries
    // on with its next line.
    ASSERT_NE(node, nullptr);
    harness().tap(centreOf(node));
  }
  // The null check has to come first because the scene is reached through the game scene's parent.
  // Comparing the running scene as well rules out a game scene that was built but is not the one
  // being shown.
  bool inLevel(int level) {
    return GameScene::mySelf && harness().scene() == GameScene::mySelf->getParent() &&
           KernelGame::curr_Level == level;
  }
};

std::string boxOf(InterFaceBeginGame* d, int booster) {
  return d->m_checkBoxes[booster]->getNormalFile();
}

int requestsOf(const std::string& screen) {
  int n = 0;
  for (const flow::Request& r : flow::requests()) n += r.screen == screen ? 1 : 0;
  return n;
}

// A missing key reads as false, so this cannot tell a tick that was taken away from one that was
// never stored. Tests that need the difference read the store with another fallback.
bool remembered(const char* key) {
  return engine::SettingsStore::getInstance().getBoolForKey(key, false);
}

// Calls the opener directly instead of Hub::open, which would already have run the drop. With the
// centre at y 640, the panel goes from 2180 down past it to 540, back up to 690, and settles at
// 640 after 0.45 s.
TEST(LevelStart, OpensAsAModalPanelDroppingIn) {
  Hub f;
  f.store("maxlevel", 30);
  f.enterHub();
  // Entering the hub may log sounds of its own. Clearing the log here lets the test compare the
  // whole list with the one effect of the opening dialog.
  f.harness().clearAudioLog();
  LevelScene::openLevelStart(30);
  InterFaceBeginGame* d = f.dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getLocalZOrder(), 100);
  EXPECT_EQ(d->getName(), "InterFaceBeginGame");
  EXPECT_EQ(d->m_level, 30);
  EXPECT_EQ(f.harness().audioLog(), std::vector<std::string>{"playEffect interface.mp3"});
  const float cx = 400, cy = 640;
  EXPECT_FLOAT_EQ(d->m_panel->getPositionY(), 1280 + 900);
  f.harness().advance(0.25);
  EXPECT_NEAR(d->m_panel->getPositionY(), cy - 100, 1e-3);
  f.harness().advance(0.1);
  EXPECT_NEAR(d->m_panel->getPositionY(), cy + 50, 1e-3);
  f.harness().advance(0.1);
  EXPECT_NEAR(d->m_panel->getPositionY(), cy, 1e-3);
  EXPECT_FLOAT_EQ(d->m_panel->getPositionX(), cx);
  EXPECT_EQ(d->m_playButton->getLocalZOrder(), InterFaceBeginGame::kZPlay);
  // the backdrop is black at 150 while the panel keeps its full opacity
  ASSERT_NE(d->m_backdrop, nullptr);
  EXPECT_EQ(d->m_backdrop->getColor(), engine::Color3B(0, 0, 0));
  EXPECT_EQ(d->m_backdrop->getOpacity(), 150);
  EXPECT_EQ(d->m_backdrop->getContentSize(), engine::Director::getInstance()->getVisibleSize());
  EXPECT_EQ(d->m_panel->getDisplayedOpacity(), 255);
  // every touch stops at the dialog: a drag does not scroll the map, a tap opens nothing
  const engine::Vec2 mapAt = f.map()->m_mapNode->getPosition();
  f.harness().drag({100, 100}, {100, 400});
  f.harness().advance(0.2);
  EXPECT_EQ(f.map()->m_mapNode->getPosition(), mapAt);
  EXPECT_EQ(countSprites(d, "level.png"), 1);
  std::vector<engine::Label*> labels;
  collect(d, labels);
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                          [](engine::Label* l) { return l->getString() == "30"; }));
}

// The stored count is limited to 0..3 for display: 7 shows three stars and -2 shows none. Unearned
// stars are not left out but made fully transparent, and they fall with the others, so the landing
// checks cover all three in every case.
TEST(LevelStart, GoldenStarsFollowTheStoredStarsAndFallInTurn) {
  struct Case {
    int stored;  // -100: no key
    int shown;
  };
  for (const Case& c :
       {Case{-100, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{7, 3}, Case{-2, 0}}) {
    SCOPED_TRACE(c.stored);
    Hub f;
    // The marker -100 means the key is not written at all, which keeps a level never finished
    // apart from one stored with 0 stars.
    if (c.stored != -100) f.store("level5star", c.stored);
    f.store("level5score", 4321);
    f.store("maxlevel", 5);
    f.enterHub();
    LevelScene::openLevelStart(5);
    InterFaceBeginGame* d = f.dialog();
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(d->m_goldenStars[i], nullptr);
      EXPECT_EQ(d->m_goldenStars[i]->getOpacity(), i < c.shown ? 255 : 0) << i;
      // Checked before any time passes: each star begins 1000 above the middle of its parent. The
      // lambda below measures the landing against that same middle, with a small tolerance for the
      // float arithmetic of the movement.
      EXPECT_FLOAT_EQ(d->m_goldenStars[i]->getPositionY(),
                      d->m_goldenStars[i]->getParent()->getContentSize().height / 2 + 1000);
    }
    // the left one has landed at 0.6 s, the middle one not yet; all by 0.8 s
    f.harness().advance(0.6);
    auto landed = [](engine::Sprite* s) {
      return std::abs(s->getPositionY() - s->getParent()->getContentSize().height / 2) < 1e-3;
    };
    EXPECT_TRUE(landed(d->m_goldenStars[0]));
    EXPECT_FALSE(landed(d->m_goldenStars[1]));
    f.harness().advance(0.2);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(landed(d->m_goldenStars[i])) << i;
    EXPECT_EQ(d->m_scoreLabel->getString(), "4321");
  }
}

TEST(LevelStart, BoostersUnlockByTheLevelOrTheHighestLevel) {
  Hub f;
  struct Case {
    int level, maxLevel;
    bool unlocked[3];
  };
  // The rows fit one rule: booster b opens when the level is at least 21 + b, or the highest level
  // is above 21 + b. At 20 / 21 neither holds for the first booster; at 21 / 21 the level itself
  // opens it. At 1 / 23 the first two are open, and the third needs 24 or level 23 itself.
  const Case cases[] = {{20, 21, {false, false, false}}, {21, 21, {true, false, false}},
                        {1, 22, {true, false, false}},   {1, 23, {true, true, false}},
                        {1, 24, {true, true, true}},     {23, 23, {true, true, true}}};
  const char* const locks[3] = {"lock/21.png", "lock/22.png", "lock/23.png"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " / " + std::to_string(c.maxLevel));
    InterFaceBeginGame* d = f.open(c.level, c.maxLevel);
    ASSERT_NE(d, nullptr);
    for (int b = 0; b < 3; ++b) {
      // The static rule and the state of the built dialog are checked side by side, so a dialog
      // that stops following the rule fails here even when the rule is right.
      EXPECT_EQ(InterFaceBeginGame::isBoosterUnlocked(b, c.level, c.maxLevel), c.unlocked[b]);
      EXPECT_EQ(d->m_unlocked[b], c.unlocked[b]) << b;
      EXPECT_EQ(d->m_checkBoxes[b]->isVisible(), c.unlocked[b]) << b;
      EXPECT_EQ(d->m_boosterButtons[b]->isVisible(), c.unlocked[b]) << b;
      EXPECT_EQ(d->m_boosterButtons[b]->isEnabled(), c.unlocked[b]) << b;
      EXPECT_EQ(countSprites(d->m_boosterSlots[b], "lock/unlock01.png"), c.unlocked[b] ? 0 : 1);
      EXPECT_EQ(countSprites(d->m_boosterSlots[b], "lock/unlockBG.png"), c.unlocked[b] ? 0 : 1);
      EXPECT_EQ(countSprites(d->m_boosterSlots[b], locks[b]), c.unlocked[b] ? 0 : 1);
    }
    // a tap on a locked slot chooses nothing
    if (!c.unlocked[2]) {
      // The tap goes through the touch path, and the direct call then bypasses it, so
      // chooseBooster has to refuse a locked booster itself. Reading the key with -1 as fallback
      // shows that nothing was stored, not even a false.
      f.tap(d->m_boosterSlots[2]);
      d->chooseBooster(2);
      EXPECT_FALSE(d->m_boosterChosen[2]);
      EXPECT_FALSE(KernelGame::Buy_CrossPrower);
      EXPECT_EQ(f.stored("YOrNUser3", -1), -1);
    }
    // All cases share one hub. The old dialog has to go before the next open, or dialog() could
    // return the one built for the previous levels.
    d->removeFromParent();
  }
}

// Play with lives counted or unlimited, with and without a life and a spare heart.
TEST(LevelStart, PlayTakesALifeOrAHeartOrOpensTheLivesDialog) {
  enum Outcome { kLivesDialog, kHeart, kLife, kFree };
  struct Case {
    bool counted;
    int life, hearts;
    Outcome outcome;
  };
  // The order of choice is: unlimited lives cost nothing, then a life, then a spare heart, and
  // only then the lives dialog. With 1 life and 1 heart the life is taken and the heart stays.
  // Negative counts are treated as none, so -3 lives or -2 hearts still lead to the lives dialog.
  const Case cases[] = {
      {true, 0, 0, kLivesDialog},  {true, 0, 1, kHeart}, {true, 1, 0, kLife},
      {true, 1, 1, kLife},         {false, 0, 0, kFree}, {false, 0, 1, kFree},
      {false, 1, 0, kFree},        {false, 1, 1, kFree}, {true, -3, 0, kLivesDialog},
      {true, 0, -2, kLivesDialog}, {true, 3, 2, kLife},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.counted) + " life " + std::to_string(c.life) + " hearts " +
                 std::to_string(c.hearts));
    Hub g;  // a fresh hub each time (the game scene replaces it)
    g.store("maxlevel", 30);
    g.store("life", c.life);
    // A starting value other than 0 makes both outcomes visible: 8 after a life was spent, 7 when
    // the heart or unlimited play paid, or when nothing started.
    g.store("userConjianLife", 7);
    LifeSystem::getInstance()->istimeone = c.counted;
    GoldPropSystem::getInstance()->lifeXin = c.hearts;
    g.enterHub();
    LevelScene::openLevelStart(30);
    g.harness().advance(0.5);
    auto* d = dynamic_cast<InterFaceBeginGame*>(g.startDialog());
    ASSERT_NE(d, nullptr);
    flow::clearRequests();
    g.harness().tap(centreOf(d->m_playButton));
    std::vector<engine::Sprite*> hearts;
    scenes_test::findSprites(d->m_playButton, "btn/play_life.png", hearts);
    // Nothing may have changed on this path. The wait of 1.5 s is longer than the 1.0 s a
    // successful start needs below, so a level starting late would be caught. The -12345 is what
    // stored() gives for a key that was never written.
    if (c.outcome == kLivesDialog) {
      ASSERT_EQ(flow::requests().size(), 1u);
      const flow::Request& r = flow::requests().back();
      EXPECT_EQ(r.screen, "InterFaceLife");
      EXPECT_EQ(r.z, 100);
      EXPECT_EQ(r.tag, 10002);
      EXPECT_TRUE(hearts.empty());
      EXPECT_FALSE(d->hasSpent());
      g.harness().advance(1.5);
      EXPECT_EQ(g.startDialog(), d) << "the dialog stays";
      EXPECT_EQ(GameScene::mySelf, nullptr);
      EXPECT_EQ(g.stored("life"), c.life);
      EXPECT_EQ(g.stored("userConjianLife"), 7);
      EXPECT_EQ(GoldPropSystem::getInstance()->lifeXin, c.hearts);
      EXPECT_EQ(g.stored("carlevel"), -12345);
      continue;
    }
    ASSERT_EQ(hearts.size(), 1u);
    // The flying sprite starts from a different place when a spare heart pays; a life and
    // unlimited play share the other one. Both flights end at (178, 72) on the Play button after
    // 0.5 s, and the game scene follows within the next half second.
    const engine::Vec2 from =
        c.outcome == kHeart ? engine::Vec2(30, -100) : engine::Vec2(-100, 900);
    EXPECT_EQ(hearts[0]->getPosition(), from);
    g.harness().advance(0.5);
    EXPECT_NEAR(hearts[0]->getPositionX(), 178, 1e-3);
    EXPECT_NEAR(hearts[0]->getPositionY(), 72, 1e-3);
    EXPECT_EQ(g.stored("carlevel"), -12345) << "written when the game scene comes";
    g.harness().advance(0.5);
    EXPECT_EQ(g.stored("carlevel"), 30);
    ASSERT_NE(GameScene::mySelf, nullptr);
    EXPECT_EQ(g.harness().scene(), GameScene::mySelf->getParent());
    EXPECT_EQ(KernelGame::curr_Level, 30);
    const int lifeAfter = c.outcome == kLife ? c.life - 1 : c.life;
    EXPECT_EQ(g.stored("life"), lifeAfter);
    EXPECT_EQ(g.stored("userConjianLife"), c.outcome == kLife ? 8 : 7);
    EXPECT_EQ(GoldPropSystem::getInstance()->lifeXin, c.outcome == kHeart ? 0 : c.hearts);
    if (c.outcome == kHeart) {
      EXPECT_EQ(g.stored("User_LifeXin", 0), 0) << "the heart is not saved until the next save";
    }
    // The fallback is true, so this passes only when false was really stored; a missing key would
    // fail.
    EXPECT_FALSE(
        engine::SettingsStore::getInstance().getBoolForKey("isHaveLevelGuideOneNew", true));
  }
}

// The callbacks are called directly with no frame between them, which taps through the harness
// would not guarantee. The first call spends, and the second Play and the Close must find that and
// do nothing: lives go 5 to 4, bombs 3 to 2, and one game scene is requested.
TEST(LevelStart, APlayTappedTwiceInOneFrameSpendsOneLife) {
  Hub f;
  f.store("life", 5);
  InterFaceBeginGame* d = f.open(30, 30);
  ASSERT_NE(d, nullptr);
  d->chooseBooster(InterFaceBeginGame::kBomb);
  d->menuPlayCallback();
  d->menuPlayCallback();
  d->menuCloseCallback();
  f.harness().advance(1.0);
  EXPECT_EQ(f.stored("life"), 4);
  EXPECT_EQ(f.stored("userConjianLife"), 1);
  EXPECT_EQ(stockOf(1), 2);
  EXPECT_EQ(requestsOf("GameScene"), 1);
  EXPECT_TRUE(f.inLevel(30));
}

// The choices survive a closed dialog and a restart of the app; Play spends exactly them and
// the board holds their pieces.
TEST(LevelStart, ChosenBoostersAreRememberedSpentAndPlaced) {
  struct Case {
    bool chosen[3];
  };
  for (const Case& c : {Case{{false, true, false}}, Case{{true, false, true}},
                        Case{{true, true, true}}, Case{{false, false, false}}}) {
    SCOPED_TRACE(std::to_string(c.chosen[0]) + std::to_string(c.chosen[1]) +
                 std::to_string(c.chosen[2]));
    Hub g;
    g.store("maxlevel", 30);
    g.enterHub();
    LevelScene::openLevelStart(30);
    g.harness().advance(0.5);
    auto* d = dynamic_cast<InterFaceBeginGame*>(g.startDialog());
    ASSERT_NE(d, nullptr);
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(d->m_checkBoxes[b]->getNormalFile(), "e.png");
      if (!c.chosen[b]) continue;
      // the picture and the check box do the same: tick, untick, tick
      g.harness().tap(centreOf(d->m_boosterButtons[b]));
      g.harness().tap(centreOf(d->m_checkBoxes[b]));
      g.harness().tap(centreOf(d->m_boosterButtons[b]));
    }
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(d->m_checkBoxes[b]->getNormalFile(), c.chosen[b] ? "tick_correct.png" : "e.png");
      EXPECT_EQ(flagOf(b), c.chosen[b]);
      EXPECT_EQ(remembered(kRemembered[b]), c.chosen[b]);
    }
    g.harness().tap(centreOf(d->m_closeButton));
    g.harness().step();
    ASSERT_EQ(g.startDialog(), nullptr);
    // a restart: the store is read back from its file by a new hub
    engine::SettingsStore::getInstance().close();
    // The same file is opened again, so only what reached it can come back. The hub object is not
    // rebuilt, so its constructor does not reset the stock, and the old dialog pointer is dead
    // until it is looked up again below.
    engine::SettingsStore::getInstance().open(g.root() + "/settings.db");
    g.enterHub();
    LevelScene::openLevelStart(30);
    g.harness().advance(0.5);
    d = dynamic_cast<InterFaceBeginGame*>(g.startDialog());
    ASSERT_NE(d, nullptr);
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(d->m_checkBoxes[b]->getNormalFile(), c.chosen[b] ? "tick_correct.png" : "e.png");
      EXPECT_EQ(flagOf(b), c.chosen[b]);
    }
    g.harness().tap(centreOf(d->m_playButton));
    g.harness().advance(1.0);
    ASSERT_TRUE(g.inLevel(30));
    // One save writes all three stocks together. With only the bomb chosen the keys hold 3, 2 and
    // 3; with nothing chosen no save happens and each key is still missing.
    const bool any = c.chosen[0] || c.chosen[1] || c.chosen[2];
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(stockOf(b), c.chosen[b] ? 2 : 3) << b;
      // the stock is saved when something was spent
      EXPECT_EQ(g.stored(kStockKeys[b]), any ? stockOf(b) : -12345) << b;
      // Play takes the remembered ticks back by writing false, and the fallback of true makes a
      // missing key fail. The flags checked next must stay set, because the board built from them
      // places the pieces.
      EXPECT_FALSE(engine::SettingsStore::getInstance().getBoolForKey(kRemembered[b], true));
      EXPECT_EQ(flagOf(b), c.chosen[b]) << "the board reads them until it goes";
    }
    const Pieces p = boosterPieces();
    EXPECT_EQ(p.catalysts, c.chosen[0] ? 1 : 0);
    EXPECT_EQ(p.bombs, c.chosen[1] ? 1 : 0);
    EXPECT_EQ(p.crosses, c.chosen[2] ? 1 : 0);
  }
}

TEST(LevelStart, ABoosterOutOfStockAsksToBuyIt) {
  Hub f;
  // Item codes in booster order as the purchase request spells them. They do not ascend, so they
  // cannot be worked out from the index.
  const int codes[3] = {24, 27, 25};
  InterFaceBeginGame* d = f.open(30, 30);
  ASSERT_NE(d, nullptr);
  // The purchase dialog that opens covers the start dialog: each one is closed again. Only the
  // purchase requests count (the dialog's item demonstration is recorded too).
  auto purchases = [] {
    // Builds a new list from the recorded requests on each call, so the second call after the
    // check box tap sees both purchases: the size goes from 1 to 2 without a clear between them.
    std::vector<flow::Request> out;
    for (const flow::Request& r : flow::requests())
      if (r.screen == "InterFaceShopBuy") out.push_back(r);
    return out;
  };
  auto closePurchase = [d] {
    if (engine::Node* dialog = d->getChildByName("InterFaceShopBuy")) dialog->removeFromParent();
  };
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    stockOf(b) = 0;
    flow::clearRequests();
    f.harness().clearAudioLog();
    f.tap(d->m_boosterButtons[b]);
    ASSERT_EQ(purchases().size(), 1u);
    EXPECT_EQ(purchases()[0].detail, "item " + std::to_string(codes[b]) + ", price factor 1");
    EXPECT_EQ(purchases()[0].parent, "InterFaceBeginGame");
    EXPECT_EQ(purchases()[0].z, 3);
    EXPECT_TRUE(purchases()[0].opened);
    EXPECT_EQ(f.harness().audioLog(), std::vector<std::string>{"playEffect Btn_click.mp3"});
    closePurchase();
    f.tap(d->m_checkBoxes[b]);
    EXPECT_EQ(purchases().size(), 2u);
    closePurchase();
    EXPECT_FALSE(d->m_boosterChosen[b]);
    EXPECT_EQ(boxOf(d, b), "e.png");
    EXPECT_FALSE(flagOf(b));
    EXPECT_FALSE(remembered(kRemembered[b]));
  }
  // the shortcuts only buy: the picture and the "+" of the hammer and of the magic wand
  flow::clearRequests();
  // The four buttons come in pairs, so the details below must read 21, 21, 23, 23 in this order.
  // Each purchase dialog is closed before the next tap, since it would take the touch meant for
  // the button under it.
  for (engine::Button* button : d->m_shortcutButtons) {
    f.tap(button);
    closePurchase();
  }
  std::vector<std::string> details;
  for (const flow::Request& r : purchases()) details.push_back(r.screen + " " + r.detail);
  EXPECT_EQ(details, (std::vector<std::string>{"InterFaceShopBuy item 21, price factor 1",
                                               "InterFaceShopBuy item 21, price factor 1",
                                               "InterFaceShopBuy item 23, price factor 1",
                                               "InterFaceShopBuy item 23, price factor 1"}));
}

// Levels 21, 22 and 23 introduce their booster once.
TEST(LevelStart, TheNewBoosterIsIntroducedOnceInItsLevel) {
  // The spelling of these keys is part of the stored data. Changing it here alone would make the
  // check look at a key the dialog never writes.
  const char* const keys[3] = {"AlreadyUserOnePorp", "AlreadyUserTwoPorp", "AlreadyUserTherePorp"};
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    // Level and highest level are both 21 + b, the first point where this booster is open, so the
    // introduction and the unlocking meet in the same dialog.
    const int level = 21 + b;
    Hub g;
    g.store("maxlevel", level);
    if (b == 2) g.storeBool("YOrNUser3", true);  // a tick already remembered stays a tick
    g.enterHub();
    LevelScene::openLevelStart(level);
    g.harness().advance(0.5);
    auto* d = dynamic_cast<InterFaceBeginGame*>(g.startDialog());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isIntroducing());
    EXPECT_FALSE(d->m_playButton->isVisible());
    EXPECT_FALSE(d->m_closeButton->isVisible());
    ASSERT_NE(d->m_bubble, nullptr);
    EXPECT_EQ(d->m_bubble->getTextureName(), "starFrame3.png");
    EXPECT_EQ(d->m_bubble->getLocalZOrder(), 100);
    EXPECT_EQ(countSprites(d, "starFrame3.png"), 1);
    std::vector<engine::Label*> labels;
    collect(d->m_bubble, labels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), "You've got a \nnew item and \nclick to use.");
    std::vector<engine::Armature*> hands;
    collect(d->m_bubble, hands);
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_FLOAT_EQ(hands[0]->getScale(), 0.8f);
    // the bubble points at this booster's slot
    const engine::Vec2 slot = d->m_boosterSlots[b]->getPosition();
    // With positions taken as centres, the left side is the bubble's lower edge and the right side
    // is 30 below the slot's upper edge, so the bubble overlaps the slot by 30.
    EXPECT_NEAR(d->m_bubble->getPositionY() - d->m_bubble->getContentSize().height / 2,
                slot.y + d->m_boosterSlots[b]->getContentSize().height / 2 - 30, 1e-3);
    // the first tap ends the introduction, and the booster is chosen
    g.harness().tap(centreOf(d->m_boosterButtons[b]));
    // For the third booster the tick was already set, so an ordinary toggle would have cleared it
    // here. The tap that ends the introduction has to leave the booster chosen whatever was
    // remembered.
    EXPECT_TRUE(remembered(keys[b]));
    EXPECT_FALSE(d->isIntroducing());
    EXPECT_TRUE(d->m_playButton->isVisible());
    EXPECT_EQ(d->m_bubble, nullptr);
    EXPECT_EQ(countSprites(d, "starFrame3.png"), 0);
    EXPECT_TRUE(d->m_boosterChosen[b]);
    EXPECT_TRUE(flagOf(b));
    EXPECT_EQ(boxOf(d, b), "tick_correct.png");
    EXPECT_TRUE(remembered(kRemembered[b]));
    // the booster's buttons take no more touches
    EXPECT_FALSE(d->m_boosterButtons[b]->isTouchEnabled());
    EXPECT_FALSE(d->m_checkBoxes[b]->isTouchEnabled());
    g.harness().tap(centreOf(d->m_checkBoxes[b]));
    EXPECT_TRUE(d->m_boosterChosen[b]);
    // the next time the level opens as usual
    d->removeFromParent();
    LevelScene::openLevelStart(level);
    d = dynamic_cast<InterFaceBeginGame*>(g.startDialog());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isIntroducing());
    EXPECT_TRUE(d->m_playButton->isVisible());
    EXPECT_TRUE(d->m_closeButton->isVisible());
    EXPECT_EQ(countSprites(d, "starFrame3.png"), 0);
    EXPECT_TRUE(d->m_boosterButtons[b]->isTouchEnabled());
  }
}

TEST(LevelStart, TheFirstLevelsHaveNoCloseButtonButAHandOnPlay) {
  Hub f;
  // The values stand on both sides of the limit: up to a highest level of 4 the hand is shown and
  // the close button hidden, and from 5 on it is the other way round.
  for (int maxLevel : {1, 4, 5}) {
    SCOPED_TRACE(maxLevel);
    InterFaceBeginGame* d = f.open(1, maxLevel);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_closeButton->isVisible(), maxLevel > 4);
    EXPECT_EQ(d->m_playHand != nullptr, maxLevel <= 4);
    if (d->m_playHand) {
      EXPECT_EQ(d->m_playHand->getParent(), d->m_playButton->getParent());
    }
    d->removeFromParent();
  }
}

// Back while the heart flies: the life and the boosters are spent, so the level must start.
TEST(LevelStart, BackDuringTheHeartsFlightLeavesTheDialogAlone) {
  Hub f;
  f.store("life", 5);
  InterFaceBeginGame* d = f.open(30, 30);
  ASSERT_NE(d, nullptr);
  d->chooseBooster(InterFaceBeginGame::kCross);
  f.tap(d->m_playButton);
  // Drops the messages sent so far, so the check after the two Back presses sees only what Back
  // itself sent.
  f.takeSent();
  f.harness().pressBack();
  f.harness().pressBack();
  EXPECT_EQ(f.startDialog(), d);
  EXPECT_TRUE(f.takeSentOf("ADmeng").empty()) << "Back asked the Java side about leaving";
  // nothing in the dialog takes a touch any more
  for (engine::Button* b : {d->m_closeButton, d->m_playButton, d->m_boosterButtons[0],
                            d->m_checkBoxes[1], d->m_shortcutButtons[3]})
    EXPECT_FALSE(b->isTouchEnabled());
  f.harness().advance(1.0);
  EXPECT_TRUE(f.inLevel(30));
  EXPECT_EQ(f.stored("life"), 4);
  EXPECT_EQ(stockOf(2), 2);
  EXPECT_EQ(boosterPieces().crosses, 1);
}

TEST(LevelStart, BackBeforePlayClosesItAndNoBoosterIsLeftOnTheNextBoard) {
  Hub f;
  InterFaceBeginGame* d = f.open(30, 30);
  ASSERT_NE(d, nullptr);
  d->chooseBooster(InterFaceBeginGame::kBomb);
  // The choice lives in two places: the static flag for the next board and the stored tick for the
  // next dialog. Closing must clear the first and keep the second.
  EXPECT_TRUE(KernelGame::Buy_BombPrower);
  f.harness().pressBack();
  EXPECT_EQ(f.startDialog(), nullptr);
  EXPECT_FALSE(KernelGame::Buy_BombPrower) << "a board built now would get a free bomb";
  EXPECT_TRUE(remembered("YOrNUser2"));
  // a level entered another way (the desktop's start level) places nothing and spends nothing
  ASSERT_TRUE(flow::enterLevel(30));
  f.harness().step();
  EXPECT_EQ(boosterPieces().bombs, 0);
  EXPECT_EQ(stockOf(1), 3);
}

// A level that cannot be built spends nothing and the hub stays.
TEST(LevelStart, ALevelThatCannotBeBuiltSpendsNothing) {
  // Two ways to fail: level 121 lies past the 1..120 that the shipped levels test covers, and
  // level 30 gets a map file that does not parse.
  for (int level : {121, 30}) {
    SCOPED_TRACE(level);
    Hub g;
    if (level == 30) g.writeFile("maps/level30.tmx", "<map broken");
    g.store("maxlevel", 120);
    g.store("life", 5);
    g.storeBool("YOrNUser2", true);
    g.enterHub();
    KernelGame::curr_Level = level;
    auto* d = dynamic_cast<InterFaceBeginGame*>(
        flow::openLevelStart(InterFaceScene::myScene, level, flow::place::kLevelStart));
    ASSERT_NE(d, nullptr);
    g.harness().advance(0.5);
    // Set to a third value after the dialog opened, so the check for 12 below shows that the
    // refused Play left the current level as it found it, whether or not it changed it on the way.
    KernelGame::curr_Level = 12;  // what the map last asked for
    g.harness().tap(centreOf(d->m_playButton));
    g.harness().advance(1.5);
    EXPECT_EQ(g.startDialog(), d);
    EXPECT_FALSE(d->hasSpent());
    // Play must still take touches, because the dialog stays open and the player can try again or
    // close it.
    EXPECT_TRUE(d->m_playButton->isTouchEnabled());
    EXPECT_EQ(g.harness().scene(), InterFaceScene::myScene);
    EXPECT_EQ(GameScene::mySelf, nullptr);
    EXPECT_EQ(KernelGame::curr_Level, 12);
    EXPECT_EQ(g.stored("life"), 5);
    EXPECT_EQ(g.stored("userConjianLife"), -12345);
    EXPECT_EQ(g.stored("carlevel"), -12345);
    EXPECT_EQ(stockOf(1), 3);
    EXPECT_TRUE(remembered("YOrNUser2"));
  }
}

// A level whose map goes missing while the heart flies: what Play spent comes back.
TEST(LevelStart, ALevelLostDuringTheFlightGivesBackWhatPlaySpent) {
  for (bool heart : {false, true}) {
    SCOPED_TRACE(heart);
    Hub g;
    g.store("maxlevel", 30);
    // The two rounds cover both ways of paying: first one of 5 lives, then the only spare heart
    // with no life left. The refund has to go back to the source that paid, and the counter of 2
    // must not end at 3.
    g.store("life", heart ? 0 : 5);
    g.store("userConjianLife", 2);
    GoldPropSystem::getInstance()->lifeXin = heart ? 1 : 0;
    InterFaceBeginGame* d = g.open(30, 30);
    ASSERT_NE(d, nullptr);
    d->chooseBooster(InterFaceBeginGame::kBomb);
    d->chooseBooster(InterFaceBeginGame::kCross);
    KernelGame::curr_Level = 30;
    g.tap(d->m_playButton);
    ASSERT_TRUE(d->hasSpent());
    EXPECT_EQ(stockOf(1), 2);
    // The map has to break only after the tap. Broken earlier, Play would refuse without spending,
    // as in the test above, and the refund would never run. Here the dialog also closes, while
    // after a refusal it stays.
    g.writeFile("maps/level30.tmx", "<map broken");
    g.harness().advance(1.0);
    EXPECT_EQ(g.startDialog(), nullptr);
    EXPECT_EQ(g.harness().scene(), InterFaceScene::myScene);
    EXPECT_EQ(GameScene::mySelf, nullptr);
    EXPECT_EQ(g.stored("life"), heart ? 0 : 5);
    EXPECT_EQ(g.stored("userConjianLife"), 2);
    EXPECT_EQ(GoldPropSystem::getInstance()->lifeXin, heart ? 1 : 0);
    EXPECT_EQ(stockOf(1), 3);
    EXPECT_EQ(stockOf(2), 3);
    // The returned stock has to reach the store too; otherwise a restart would bring back the
    // reduced count of 2.
    EXPECT_EQ(g.stored("User_bombNumber"), 3);
    EXPECT_TRUE(remembered("YOrNUser2"));
    EXPECT_TRUE(remembered("YOrNUser3"));
    EXPECT_FALSE(KernelGame::Buy_BombPrower);
    EXPECT_EQ(g.stored("carlevel"), -12345);
  }
}

// A remembered tick the player cannot see counts as not chosen: nothing spent or placed.
TEST(LevelStart, ARememberedTickThePlayerCannotSeeIsNotSpent) {
  struct Case {
    int level, maxLevel, booster, stock;
  };
  // The first case is locked though in stock: level 20 is below 21 and the highest level is not
  // above it. The other two are unlocked but have nothing to spend, and a stock of -2 counts as
  // empty and must not sink further.
  for (const Case& c : {Case{20, 21, 0, 3}, Case{30, 30, 1, 0}, Case{30, 30, 2, -2}}) {
    SCOPED_TRACE(std::to_string(c.level) + " booster " + std::to_string(c.booster));
    Hub g;
    g.store("maxlevel", c.maxLevel);
    g.storeBool(kRemembered[c.booster], true);
    stockOf(c.booster) = c.stock;
    g.enterHub();
    LevelScene::openLevelStart(c.level);
    g.harness().advance(0.5);
    auto* d = dynamic_cast<InterFaceBeginGame*>(g.startDialog());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->m_boosterChosen[c.booster]);
    EXPECT_FALSE(flagOf(c.booster));
    EXPECT_EQ(boxOf(d, c.booster), "e.png");
    g.harness().tap(centreOf(d->m_playButton));
    g.harness().advance(1.0);
    ASSERT_TRUE(g.inLevel(c.level));
    EXPECT_EQ(stockOf(c.booster), c.stock);
    const Pieces p = boosterPieces();
    EXPECT_EQ(p.catalysts + p.bombs + p.crosses, 0);
  }
}

// The level played is the dialog's, whatever changed KernelGame::curr_Level meanwhile.
TEST(LevelStart, TheLevelPlayedIsTheDialogs) {
  // The current level is changed to 7 before Play and to 9 halfway through the flight. The
  // dialog's own 30 has to win at the scene change, both for the board built and for the stored
  // level.
  Hub f;
  InterFaceBeginGame* d = f.open(30, 30);
  ASSERT_NE(d, nullptr);
  KernelGame::curr_Level = 7;  // e.g. the map's request before this dialog
  f.tap(d->m_playButton);
  f.harness().advance(0.5);
  LevelScene::openLevelStart(8);  // a second request: one dialog at a time, but it set nothing
  KernelGame::curr_Level = 9;
  f.harness().advance(0.5);
  EXPECT_TRUE(f.inLevel(30));
  EXPECT_EQ(f.stored("carlevel"), 30);
}

TEST(Utiles, LegacyTextBecomesUtf8) {
  struct Case {
    std::string in, out;
  };
  // ASCII passes through unchanged. Two GBK byte pairs become two three-byte UTF-8 characters. A
  // byte that cannot start a pair turns into one question mark and the letter after it is kept, as
  // does a lead byte cut off at the end. The literal is split after \xFF because the escape would
  // otherwise take the b as another hex digit.
  for (const Case& c : {Case{"You've got a \nnew item and \nclick to use.",
                             "You've got a \nnew item and \nclick to use."},
                        Case{"", ""}, Case{"\xC4\xE3\xBA\xC3!", "\xE4\xBD\xA0\xE5\xA5\xBD!"},
                        Case{"a\xFF"
                             "b",
                             "a?b"},
                        Case{"cut \xC4", "cut ?"}}) {
    EXPECT_EQ(Utiles::gbk_2_utf8(c.in), c.out) << c.in;
  }
}

}  // namespace
