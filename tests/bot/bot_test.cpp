// The level-tuning bot: it values swaps by the lines they make, plays a small level to a win
// through the touch handlers, plays the same seeded games the same way twice, ends a game in
// which nothing can move, taps the button a lesson points at (level 19's thief lesson among
// them) and then plays on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/action/actions.h"
#include "engine/io/settings_store.h"
#include "engine/scene/armature.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/testing/fake_clock.h"
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/app/game_scene.h"
#include "game/board/check_point_scene.h"
#include "game/board/kernel_game.h"
#include "game/board/obstacle_box.h"
#include "tools/bot/bot_player.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/swallow_layer.h"
#include "tests/board_items/items_fixture.h"

namespace {

using items_test::ItemBoard;

TEST(Bot, PrefersTheFiveOverAPlainThree) {
  ItemBoard b;
  ASSERT_TRUE(b.load({"31 41 51 11 21", "11 21  1 31 41", " 1  1 21  1  1"}));
  const std::vector<bot::Swap> all = bot::Player::candidates();
  ASSERT_FALSE(all.empty());
  // Lifting the kind-0 vegetable at (1,2) into the bottom row makes five in a row; sliding
  // (0,2) right makes only three. Candidates never repeat a pair, so the five is (0,2) up.
  bool sawThree = false;
  for (const bot::Swap& s : all)
    if (s.row == 0 && s.col == 2 && s.direction == 'd') sawThree = true;
  EXPECT_TRUE(sawThree);
  bot::Player p(1);
  bot::Swap best;
  ASSERT_TRUE(p.choose({}, best));
  EXPECT_EQ(best.row, 0);
  EXPECT_EQ(best.col, 2);
  EXPECT_EQ(best.direction, 'w');
  // Scoring must leave the board as it was.
  EXPECT_EQ(ItemBoard::code(0, 2), 21);
  EXPECT_EQ(ItemBoard::code(1, 2), 1);
  EXPECT_EQ(KernelGame::getPepperItem(1, 2)->m_row, 1);
  // A refused swap is struck off: the next best is chosen instead.
  bot::Swap next;
  ASSERT_TRUE(p.choose({best}, next));
  EXPECT_FALSE(next == best);
}

struct Played {
  bot::GameResult result;
  std::vector<int> board;
};

Played playFixture(long gameSeed, std::uint64_t botSeed) {
  board_test::BoardFixture f;
  board_test::LevelEntry entry;
  entry.condition = "0:8";  // collect eight of kind 0
  entry.move = "25";
  entry.show = "20:20:20:20:20:0";
  entry.star = "500:1500:3000";
  Played out;
  if (!f.load(board_test::tmxText(7, 7, {}), entry, 1, gameSeed)) return out;
  f.harness().setFastClock(true);
  bot::Player player(botSeed);
  out.result = player.playLoaded(f.harness());
  for (int row = 0; row < KernelGame::Row_InMap; ++row)
    for (int col = 0; col < KernelGame::Col_InMap; ++col)
      out.board.push_back(board_test::pieceAt(row, col));
  return out;
}

TEST(Bot, PlaysASimpleLevelToAWin) {
  const Played p = playFixture(7, 3);
  ASSERT_TRUE(p.result.loaded);
  EXPECT_TRUE(p.result.won);
  EXPECT_FALSE(p.result.stuck);
  EXPECT_GT(p.result.movesPlayed, 0);
  EXPECT_GT(p.result.movesLeft, 0);
  EXPECT_EQ(p.result.movesLeft + p.result.movesPlayed, 25);
  EXPECT_GE(p.result.stars, 1);
  EXPECT_GT(p.result.score, 0);
}

TEST(Bot, SameSeedsPlayTheSameGame) {
  const Played a = playFixture(11, 5);
  const Played b = playFixture(11, 5);
  ASSERT_TRUE(a.result.loaded && b.result.loaded);
  EXPECT_EQ(a.result.score, b.result.score);
  EXPECT_EQ(a.result.movesPlayed, b.result.movesPlayed);
  EXPECT_EQ(a.result.movesLeft, b.result.movesLeft);
  EXPECT_EQ(a.result.won, b.result.won);
  EXPECT_EQ(a.board, b.board);
}

TEST(Bot, AGameWhereNothingMovesEndsStuck) {
  ItemBoard b;
  b.entry.move = "10";
  // Every vegetable is held under ice: no swap is legal, and the game must still end.
  ASSERT_TRUE(b.load({"1/70 11/70 1/70", "11/70 1/70 11/70", "1/70 11/70 1/70"}));
  b.h().setFastClock(true);
  bot::Player p(1);
  const bot::GameResult r = p.playLoaded(b.h());
  EXPECT_TRUE(r.loaded);
  EXPECT_TRUE(r.stuck);
  EXPECT_FALSE(r.won);
  EXPECT_EQ(r.movesPlayed, 0);
}

// Every node under `root` that is a pointing hand; none once the lessons have gone.
int handsShown(engine::Node* root) {
  int n = 0;
  std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
    auto* a = dynamic_cast<engine::Armature*>(node);
    if (a && a->getArmatureName() == "NewAnimation" && a->isVisibleInTree()) ++n;
    for (const auto& c : node->getChildren()) walk(c.get());
  };
  walk(root);
  return n;
}

// The shipped level 19 as a first-time player meets it: the thief lesson opens after the
// target panel and swallows every swap until the drive-away button it points at is tapped.
TEST(Bot, TapsLevel19sThiefLessonThenPlaysTheLevel) {
  char pattern[] = "/tmp/sprout-bot-lesson-XXXXXX";
  const char* dir = mkdtemp(pattern);
  ASSERT_NE(dir, nullptr);
  ASSERT_TRUE(engine::SettingsStore::getInstance().open(std::string(dir) + "/settings.db"));
  {
    engine::Harness harness;
    harness.setFastClock(true);
    harness.clock().setNow(static_cast<std::time_t>(1700000019));
    AppDelegate::applySearchPaths();
    AppDelegate::preloadGameResources();
    AppDelegate::loadAudioSwitches();
    ASSERT_NE(CheckPointScene::getLevel(19), nullptr);
    ASSERT_TRUE(settings::read(settings::kIsOneQuxiao));  // the free drive-away is still unused
    KernelGame::curr_Level = 19;
    engine::Scene* scene = GameScene::createScene();
    ASSERT_NE(scene, nullptr);
    harness.runScene(scene);
    ASSERT_TRUE(KernelGame::Witch_show) << "level 19 no longer has its thief";
    // The lesson's layer, watched from outside: once tapped away it must be let go of.
    engine::WeakPtr<engine::Node> lessonLayer;
    harness.advanceUntil(
        [&] {
          std::function<engine::Node*(engine::Node*)> find =
              [&](engine::Node* node) -> engine::Node* {
            auto* a = dynamic_cast<engine::Armature*>(node);
            if (a && a->getArmatureName() == "NewAnimation") return node->getParent();
            for (const auto& c : node->getChildren())
              if (engine::Node* f = find(c.get())) return f;
            return nullptr;
          };
          lessonLayer = find(harness.scene());
          return bool(lessonLayer);
        },
        30);
    ASSERT_TRUE(lessonLayer) << "no lesson opened";

    bot::Player player(19);
    const bot::GameResult r = player.playLoaded(harness);
    ASSERT_TRUE(r.loaded);
    // The lesson was tapped once and has gone.
    EXPECT_EQ(r.lessonsTapped, 1);
    EXPECT_EQ(handsShown(harness.scene()), 0);
    EXPECT_EQ(bot::lessonButton(harness.scene()), nullptr);
    EXPECT_FALSE(lessonLayer) << "the lesson's layer outlived its tap";
    // The tap drove the thief away, free: the button's own path ran, not a shortcut.
    EXPECT_FALSE(KernelGame::Witch_show);
    EXPECT_FALSE(settings::read(settings::kIsOneQuxiao));
    ASSERT_NE(KernelGame::MyKernelGame, nullptr);
    EXPECT_GT(KernelGame::MyKernelGame->m_thiefCountdown, KernelGame::kThiefDrivenAway);
    EXPECT_EQ(KernelGame::MyKernelGame->getChildByTag(KernelGame::kLockButtonTag), nullptr);
    // And the game was played to its end.
    EXPECT_GT(r.movesPlayed, 0);
    EXPECT_FALSE(r.stuck);
    EXPECT_TRUE(r.won || KernelGame::MyKernelGame->levelStateName() == std::string("out_of_moves"));
  }
  engine::SettingsStore::getInstance().close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Any lesson of the same make: a layer that takes every touch, a hand, and the menu button it
// points at beside another one. The bot taps only the button under the hand; a lesson whose
// button does not take the taps is given up after three, and the game still ends.
TEST(Bot, TapsTheButtonTheHandPointsAtAndGivesUpOnALessonThatStays) {
  for (const bool removesItself : {true, false}) {
    SCOPED_TRACE(removesItself ? "the lesson goes when tapped" : "the lesson stays");
    ItemBoard b;
    ASSERT_TRUE(b.load({"31 41 51 11 21", "11 21  1 31 41", " 1  1 21  1  1"}));
    b.h().setFastClock(true);
    ASSERT_TRUE(b.playToRest());
    int pointed = 0, other = 0;
    engine::Layer* lesson = engine::Layer::create();
    lesson->addChild(SwallowLayer::create(), 0);
    engine::MenuItemImage* wanted =
        engine::MenuItemImage::create("lockpaw.png", "lockpaw.png", [&](engine::Ref*) {
          ++pointed;
          if (removesItself) lesson->removeFromParent();
        });
    engine::MenuItemImage* decoy = engine::MenuItemImage::create(
        "lockpaw.png", "lockpaw.png", [&other](engine::Ref*) { ++other; });
    ASSERT_GT(wanted->getContentSize().width, 0.f);
    wanted->setPosition(200, 1100);
    decoy->setPosition(600, 1100);
    engine::Menu* menu = engine::Menu::create({wanted, decoy});
    menu->setPosition(0, 0);
    lesson->addChild(menu, 2);
    engine::Armature* hand = engine::Armature::create("NewAnimation");
    hand->setPosition(260, 1005);
    lesson->addChild(hand, 3);
    engine::Ptr<engine::Layer> keep(lesson);
    b.scene()->addChild(lesson, 10001);

    bot::Options options;
    options.maxMoves = 2;
    options.restLimit = 5;
    bot::Player p(1, options);
    const bot::GameResult r = p.playLoaded(b.h());
    EXPECT_EQ(other, 0);
    if (removesItself) {
      EXPECT_EQ(pointed, 1);
      EXPECT_EQ(r.lessonsTapped, 1);
      EXPECT_EQ(r.movesPlayed, 2);
    } else {
      EXPECT_EQ(pointed, 3);
      EXPECT_EQ(r.lessonsTapped, 0);
      EXPECT_EQ(r.movesPlayed, 0);
      EXPECT_TRUE(r.stuck);
    }
    if (!removesItself) lesson->removeFromParent();
  }
}

// A layer that takes every touch for a moment while touches are allowed (the stunned thief's
// second): the bot waits it out instead of spending its candidates on refused swaps.
TEST(Bot, WaitsOutALayerThatTakesEveryTouchForAMoment) {
  ItemBoard b;
  ASSERT_TRUE(b.load({"31 41 51 11 21", "11 21  1 31 41", " 1  1 21  1  1"}));
  b.h().setFastClock(true);
  ASSERT_TRUE(b.playToRest());
  SwallowLayer* hold = SwallowLayer::create();
  // Up for two seconds past the start-up wait of the bot.
  const float upFor = KernelGame::delayTime + 2.0f;
  hold->runAction(
      engine::Sequence::create({engine::DelayTime::create(upFor), engine::RemoveSelf::create()}));
  b.scene()->addChild(hold, 10001);
  const int before = b.k()->m_swapsAccepted;
  bot::Options options;
  options.maxMoves = 1;
  bot::Player p(1, options);
  const bot::GameResult r = p.playLoaded(b.h());
  EXPECT_EQ(r.movesPlayed, 1);
  EXPECT_EQ(b.k()->m_swapsAccepted, before + 1);
  EXPECT_EQ(r.swapsRefused, 0);
}

}  // namespace

namespace {

struct ItemCase {
  const char* what;
  const char* condition;
  int hammer, wand, jar, torch;  // stock
  std::vector<std::string> rows;
  int item, row, col;  // what the rule picks; item -1: nothing
};

}  // namespace

// The item rule on small boards: obstacles the target counts get the hammer (else the torch),
// wanted kinds the jar when enough of them stand free, grade-6 targets the magic wand.
TEST(Bot, ItemRulePicksTheItemAndCellATargetCallsFor) {
  const ItemCase cases[] = {
      {"stones wanted: the hammer on the first from the bottom left",
       "68:2",
       1,
       1,
       1,
       1,
       {"1 11 21 31", "11 /68 31 1", "21 31 /68 11"},
       0,
       0,
       2},
      {"stones wanted, no hammer: the torch",
       "68:2",
       0,
       1,
       1,
       1,
       {"1 11 21 31", "11 /68 31 1", "21 31 /68 11"},
       3,
       0,
       2},
      {"carrots wanted, five free: the jar on the first",
       "2:20",
       1,
       1,
       1,
       1,
       {"21 1 21 11", "11 21 31 1", "21 31 21 11"},
       2,
       0,
       0},
      {"carrots wanted but only four free (one under ice): no item",
       "2:20",
       1,
       1,
       1,
       1,
       {"21 1 21 11", "11 21/76 31 1", "21 31 1 11"},
       -1,
       0,
       0},
      {"grade-6 onions wanted: the wand on an onion",
       "16:2",
       1,
       1,
       1,
       1,
       {"21 1 21 11", "1 21 31 1", "21 31 1 31"},
       1,
       2,
       3},
      // Four tomatoes and four carrots: the lower kind, its first from the bottom left.
      {"any grade 6 wanted: the wand on the kind with the most",
       "60:2",
       1,
       1,
       1,
       1,
       {"21 1 21 11", "1 21 31 1", "21 31 1 31"},
       1,
       0,
       2},
      {"nothing in stock: no item",
       "68:2",
       0,
       0,
       0,
       0,
       {"1 11 21 31", "11 /68 31 1", "21 31 /68 11"},
       -1,
       0,
       0},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.what);
    items_test::ItemBoard b;
    b.entry.condition = c.condition;
    settings::write(settings::kMaxLevel, 30);  // every item unlocked
    GoldPropSystem* stock = GoldPropSystem::getInstance();
    stock->hammerNumber = c.hammer;
    stock->magicwandNumber = c.wand;
    stock->collectNumber = c.jar;
    stock->gamecatalystNumber = c.torch;
    ASSERT_TRUE(b.load(c.rows, 25));
    b.h().step();  // the bar's refresh
    int item = -1, row = -1, col = -1;
    const bool picked = bot::Player::pickItem(item, row, col);
    EXPECT_EQ(picked, c.item >= 0);
    if (!picked || c.item < 0) continue;
    EXPECT_EQ(item, c.item);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
  }
}

// With items on, the bot spends them through the bar and the board, as a finger would: both
// wanted stones get the hammer, and the stock goes down by what was used.
TEST(Bot, WithItemsTheHammerBreaksTheWantedStones) {
  items_test::ItemBoard b;
  b.entry.condition = "68:2";
  b.entry.move = "12";
  settings::write(settings::kMaxLevel, 30);
  GoldPropSystem::getInstance()->hammerNumber = 3;
  ASSERT_TRUE(b.load({"1 11 21 31 41", "11 /68 31 1 21", "21 31 41 /68 11", "31 41 1 11 21"}, 25));
  b.h().setFastClock(true);
  bot::Options options;
  options.items = true;
  options.maxMoves = 3;
  bot::Player player(5, options);
  const bot::GameResult r = player.playLoaded(b.h());
  EXPECT_EQ(r.itemsUsed, 2);
  EXPECT_EQ(GoldPropSystem::getInstance()->hammerNumber, 1);
  int stones = 0;
  for (int row = 0; row < KernelGame::Row_InMap; ++row)
    for (int col = 0; col < KernelGame::Col_InMap; ++col) {
      ObstacleBox* o = KernelGame::getObstacleItem(row, col);
      stones += o && o->m_type >= 66 && o->m_type <= 68 ? 1 : 0;
    }
  EXPECT_EQ(stones, 0);
}

// A wait for rest that runs out ends the game. When the board was still starting merges at its
// end (nine by nine of three kinds refills into new lines for ever) the game is endless, not
// stuck; when it ran out on a quiet board that just never gave touches back, it is stuck.
TEST(Bot, ABoardThatNeverRestsIsEndlessAQuietOneThatKeepsTouchesIsStuck) {
  struct Case {
    const char* what;
    const char* kinds;
    bool holdTouches;
    bool endless;
  } cases[] = {
      {"cascades", "34:33:33:0:0:0", false, true},
      {"holds touches", "20:20:20:20:20:0", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board_test::BoardFixture f;
    board_test::LevelEntry entry = board_test::endlessEntry();
    entry.show = c.kinds;
    ASSERT_TRUE(f.load(board_test::tmxText(9, 9, {}), entry, 1, 5));
    f.harness().setFastClock(true);
    if (c.holdTouches) {
      // Something keeps the board's touches locked without ever merging a line.
      KernelGame::MyKernelGame->runAction(engine::RepeatForever::create(engine::Sequence::create(
          {engine::DelayTime::create(0.5f),
           engine::CallFunc::create([] { KernelGame::ControlTouch = false; })})));
    }
    bot::Options options;
    options.restLimit = 40;
    bot::Player player(2, options);
    const bot::GameResult r = player.playLoaded(f.harness());
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.endless, c.endless);
    EXPECT_EQ(r.stuck, !c.endless);
    EXPECT_FALSE(r.won);
    EXPECT_LE(r.movesPlayed, 1);
  }
}
