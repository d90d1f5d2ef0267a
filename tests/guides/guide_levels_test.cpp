// The newcomer guides of the shipped levels, played as a player plays them: after each tap or
// move, the guide's step, the text on screen and the level's key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/guides/guide_fixture.h"
#include "tools/bot/bot_player.h"

namespace {

using guide_test::GuideGame;

// One tap or move and what the player sees after it.
struct Act {
  // Tap goes through tapGuide() and Item through itemTipTap(). Swap and Refused are the same drag
  // and differ only in what is expected: Swap must be accepted, while Refused must also leave the
  // board and the move count as they were.
  enum Kind { Tap, Swap, Refused, Item } kind;
  // Read for Swap and Refused only; the other kinds carry fillers.
  int row = 0, col = 0;
  char direction = 'd';
  // The number counts down to 0, which means no guide. One step can show several panels, so it may
  // stay the same over a few taps.
  int guide;         // m_guideLevel after it
  std::string text;  // the one text on screen ("" none)
  // It is read for play()'s keyLevel, which need not be the level being played.
  bool key;          // the level's "showTip" key
};

Act tap(int guide, std::string text, bool key) { return {Act::Tap, 0, 0, 'd', guide, text, key}; }
Act move(int r, int c, char d, int guide, std::string text, bool key) {
  return {Act::Swap, r, c, d, guide, text, key};
}
// A refused drag must not move the guide on, so callers repeat the step and text that stood before
// it.
Act refused(int r, int c, char d, int guide, std::string text, bool key) {
  return {Act::Refused, r, c, d, guide, text, key};
}
// A tap of the item tip: the lifted item, then the cell the hands point at.
Act item(int guide, std::string text, bool key) { return {Act::Item, 0, 0, 'd', guide, text, key}; }

// What is checked at the end, while the game (and its settings store) is still there.
using Then = std::function<void(GuideGame&)>;

// Plays the acts in order on a fresh game and compares step, text and key after each one. A failed
// ASSERT here returns from play() only, so a test that loops over cases still goes on to its next
// case.
void play(int level, int startGuide, const std::string& startText, const std::vector<Act>& acts,
          int keyLevel = 0, const Then& then = nullptr) {
  if (keyLevel == 0) keyLevel = level;
  GuideGame g;
  ASSERT_TRUE(g.start(level, 1));
  EXPECT_EQ(g.guide(), startGuide);
  EXPECT_EQ(g.text(), startText);
  int i = 0;
  for (const Act& a : acts) {
    ++i;
    SCOPED_TRACE("level " + std::to_string(level) + ", act " + std::to_string(i));
    if (a.kind == Act::Tap) {
      ASSERT_TRUE(g.tapGuide());
    } else if (a.kind == Act::Item) {
      // The tap goes straight to the harness, so rest() has to be called here; tapGuide() and
      // swap() do that themselves.
      engine::Vec2 where;
      ASSERT_TRUE(touch_play::itemTipTap(where));
      g.h().tap(where);
      g.rest();
    } else {
      // Taken before the drag, because swap() returns only after the board has had time to change.
      const std::vector<int> before = GuideGame::board();
      const int moves = KernelGame::Game_Moves;
      const bool went = g.swap(a.row, a.col, a.direction);
      EXPECT_EQ(went, a.kind == Act::Swap);
      if (a.kind == Act::Refused) {
        EXPECT_EQ(GuideGame::board(), before);
        EXPECT_EQ(KernelGame::Game_Moves, moves);
      }
    }
    EXPECT_EQ(g.guide(), a.guide);
    EXPECT_EQ(g.text(), a.text);
    EXPECT_EQ(GuideGame::key(keyLevel), a.key);
  }
  // Runs before the closing checks, so they also cover whatever it does to the board, such as
  // level 18's last swap.
  if (then) then(g);
  // Whatever the guide did, it leaves a board the player can play.
  if (g.guide() == 0) {
    EXPECT_FALSE(g.node(KernelGame::kGuideMaskTag));
    // A level won by the last act is exempt from the touch check.
    if (!g.k()->isLevelWon()) {
      EXPECT_TRUE(KernelGame::ControlTouch);
    }
    EXPECT_EQ(g.k()->m_guideStage, KernelGame::GuideStage::None);
    for (int r = 0; r < KernelGame::Row_InMap; ++r)
      for (int c = 0; c < KernelGame::Col_InMap; ++c) {
        if (PepperBox* p = KernelGame::getPepperItem(r, c)) {
          // 3 is a vegetable's ordinary layer. A step lifts its own above the mask, so a higher
          // value here would be one that was never put back.
          EXPECT_EQ(p->getLocalZOrder(), 3);
        }
      }
  }
}

TEST(GuideLevels, Level1) {
  // The key is already set by the move, while the last panel still waits for its tap.
  play(1, 103, "Hello, everyone.\nI'm Paella Bear.",
       {tap(103, "Hey, I'm Hardworking\n Squirrel!", false),
        tap(102, "Form 3 kinds of vegetable\n and make them grow.", false),
        refused(2, 4, 'd', 102, "Form 3 kinds of vegetable\n and make them grow.", false),
        move(2, 4, 's', 101, "Well done!\n I still need the others.", true), tap(0, "", true)});
}

TEST(GuideLevels, Level4) {
  // An empty text at an unchanged step means the panels are used up and the guide now waits for
  // the move, as at 106 and 102.
  play(4, 106, "There are 6 grades of vegetable\n just as the following.",
       {tap(106, "The grade depends on \nits seeds number.", false), tap(106, "", false),
        refused(8, 2, 'd', 106, "", false),
        move(8, 2, 's', 105, "Form 4 kinds of vegetable,\n the entire line's Grade +1", false),
        move(6, 2, 's', 104, "Form L &T type of vegetable,\nthe cross range's Grade +1.", false),
        move(4, 5, 's', 103, " Form 5, the vegetable of \nthe same kinds all Grade +1.", false),
        move(1, 2, 's', 102,
             "Collect when vegetable upgrade \nto 6th and the same kinds all \nGrade +1.", false),
        tap(102, "", false),
        move(2, 7, 'd', 101, "There are 4 onions of 6th \ngrade need to collect this time.", true),
        tap(0, "", true)});
}

TEST(GuideLevels, Level6HasNone) { play(6, 0, "", {}); }

TEST(GuideLevels, Level7) {
  play(7, 101, " Look, new target appears!",
       {tap(101, "   This represents\n any kinds of vegetable.", false),
        tap(101, "Achieve the target\n in 20 moves.", false), tap(0, "", true)});
}

TEST(GuideLevels, Level9) {
  play(9, 102, "This is my favorite pine cone.",
       {tap(102, "Form it!", false), refused(2, 4, 'd', 102, "Form it!", false),
        move(2, 4, 's', 0, "", true)});
}

TEST(GuideLevels, Level13WritesLevel7sKey) {
  // The tap at step 102 replaces vegetables on the board, so the two moves after it are meant for
  // the new layout.
  play(13, 103, " Look,new target appears\n again!",
       {tap(103, " Form a L type of tomatoes.", false), tap(103, "", false),
        refused(2, 2, 'd', 103, "", false),
        move(2, 2, 's', 102, "Form a T type of any kind.", false), tap(102, "", false),
        move(5, 4, 's', 101, "", false), move(3, 3, 's', 0, "", true)},
       7, [](GuideGame&) { EXPECT_FALSE(GuideGame::key(13)); });
}

TEST(GuideLevels, ItemTips) {
  struct Case {
    int level;
    const char* gift;
    const char* locate;
  };
  for (const Case& c :
       {Case{11, "New items for you \n- 3 hammers.", "Locate the position to use items."},
        Case{12, "New items for you \n- 3 magic wands!", "Locate the position to use items."},
        Case{15, "New items for you \n- 3 glass jars.", "Click onion  to collect all."},
        Case{17, "New items for you \n- 3 fire torches.", "Click tomato to upgrade."}}) {
    // The key is set when the item is lifted, before it is used on a cell.
    play(
        c.level, 101, c.gift,
        {tap(101, "Click and choose items.", false), item(101, c.locate, true), item(0, "", true)});
  }
}

TEST(GuideLevels, BoosterLevels) {
  struct Case {
    int level, row, col;
    char direction;
    const char* tip;
  };
  for (const Case& c :
       {Case{21, 5, 3, 'a', "Grade +1 for the same kind of \nvegetable when using Potion."},
        Case{22, 4, 4, 's', "Grade +1 for the vegetable \naround the Bomb."},
        Case{23, 5, 5, 's', "Grade +1 for the vegetable \nin the Cross range."}}) {
    // The refused drag starts one column to the right of the step's cell: for level 21 at (5, 4),
    // where the step wants (5, 3). The move ends the guide at once, yet its tip stays up until the
    // tap.
    play(c.level, 101, "",
         {refused(c.row, c.col + 1, 'a', 101, "", true),
          move(c.row, c.col, c.direction, 0, c.tip, true), tap(0, "", true)},
         0, [&c](GuideGame&) { EXPECT_FALSE(settings::read(settings::tip212223(c.level))); });
  }
}

TEST(GuideLevels, Level18) {
  // The step is 0 from the start although a text shows, so the tap is expected to change only the
  // text and the key.
  play(18, 0, "Thief Slacker is coming \nfor stealing vegetables.", {tap(0, "", true)}, 0,
       [](GuideGame& g) {
         // The tip board: its panel and caption, no swap while it shows, the same scene every
         // three seconds.
         EXPECT_TRUE(g.shows("Gamtip_bg.png"));
         EXPECT_TRUE(g.shows("Game_txtMode180.png"));
         EXPECT_TRUE(g.node(KernelGame::kTipBoardTag));
         EXPECT_TRUE(g.node(KernelGame::kTipDarkLayerTag));
         const std::vector<bot::Swap> moves = bot::Player::candidates();
         // Leaves the lambda before front() could be called on an empty list.
         ASSERT_FALSE(moves.empty());
         // The same swap is tried under the tip board and again after it, so the first refusal
         // comes from the tip board and not from a move that makes no line.
         const bot::Swap m = moves.front();
         EXPECT_FALSE(g.swap(m.row, m.col, m.direction));
         // The play button takes the tip board and the dark layer away; the board plays.
         ASSERT_TRUE(g.tapGuide());
         EXPECT_FALSE(g.node(KernelGame::kTipBoardTag));
         EXPECT_FALSE(g.node(KernelGame::kTipDarkLayerTag));
         EXPECT_EQ(g.k()->m_guideStage, KernelGame::GuideStage::None);
         EXPECT_TRUE(g.swap(m.row, m.col, m.direction));
       });
}

}  // namespace
