// Score and stars, collect targets, the moves offer, praise, the bomb chain, the rest decision
// and the end-of-level bonus.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/armature.h"
#include "engine/scene/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/progress_timer.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "tests/board_score/score_fixture.h"

using score_test::at;
using score_test::ScoreBoard;

namespace {
// A 3 x 3 board without lines that has moves (the pair in the top row and the 01 below the gap).
const std::vector<std::string> kBoard = {"01 01 11", "21 31 01", "41 51 21"};

// conditionnumber is taken from the commas, so it cannot disagree with the condition text:
// "100:2,0:99" has one comma and gives 2 entries. An empty condition would still give 1.
board_test::LevelEntry entryWith(const std::string& condition, const std::string& moves = "20") {
  board_test::LevelEntry e;
  e.conditionnumber = std::to_string(std::count(condition.begin(), condition.end(), ',') + 1);
  e.condition = condition;
  e.move = moves;
  return e;
}

// The count that rules the game, lowered as soon as a piece is collected. The number on screen is
// kept apart in m_collectShown and follows later. The index is the entry's place in the condition
// text and is not range-checked here.
int remaining(int entry) { return KernelGame::MycollectTag[entry].count; }

std::string labelText(engine::Node* n) {
  auto* l = dynamic_cast<engine::Label*>(n);
  return l ? l->getString() : std::string("<none>");
}

// Looks through the direct children only and returns the first sprite with that picture, or null.
// The tests use null as proof that a picture was never shown or has been taken away.
engine::Sprite* childShowing(engine::Node* parent, const std::string& picture) {
  for (const auto& c : parent->getChildren())
    if (auto* s = dynamic_cast<engine::Sprite*>(c.get()))
      if (s->getTextureName() == picture) return s;
  return nullptr;
}

// Empty cells are skipped, so this can be called while pieces are missing. kBoard holds grade 1
// only, so on it a count of grade 6 is exactly the number of bombs made since loading.
int countGrade(int grade) {
  int n = 0;
  for (int r = 0; r < KernelGame::Row_InMap; ++r)
    for (int c = 0; c < KernelGame::Col_InMap; ++c)
      if (at(r, c) && at(r, c)->m_grade == grade) ++n;
  return n;
}

// Sums the four sound files, so a test counts explosions without depending on which of the four
// was played for each.
int bombSounds(ScoreBoard& b) {
  int n = 0;
  for (int i = 1; i <= 4; ++i) n += b.effects("10Bomb_" + std::to_string(i) + ".mp3");
  return n;
}

// The board opened this layer through the screen seam, on itself, at z, and it is there.
void expectOpened(const std::string& screen, int z) {
  // The loop runs on after a match, so the latest request for the screen is the one examined. A
  // failed ASSERT in this helper ends only the helper; the calling test carries on.
  const flow::Request* found = nullptr;
  for (const flow::Request& r : flow::requests())
    if (r.screen == screen) found = &r;
  ASSERT_NE(found, nullptr) << screen << " was never asked for";
  EXPECT_EQ(found->parent, "KernelGame");
  EXPECT_EQ(found->z, z);
  EXPECT_TRUE(found->opened);
  engine::Node* layer = KernelGame::MyKernelGame->getChildByName(screen);
  ASSERT_NE(layer, nullptr) << screen << " is not on the board";
  EXPECT_EQ(layer->getLocalZOrder(), z);
}
}  // namespace

// ---- Score and stars ----------------------------------------------------------------------
TEST(Score, AStarLightsOnlyAboveItsThreshold) {
  // The calls add up to 1000, 1001, 3001 and 53001. The first sits exactly on the threshold and
  // must light nothing; one more point lights the star. A mark's tag is 1 while unlit and 0 once
  // lit.
  ScoreBoard b(kBoard, entryWith("0:99"));  // stars 1000, 2000, 3000
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  k->AddGameScoreAction(1000);
  EXPECT_EQ(KernelGame::GetStarNumber, 0);
  EXPECT_EQ(k->m_starMarks[0]->getTag(), 1);
  EXPECT_FLOAT_EQ(k->m_starProgress->getPercentage(), 43.0f);
  EXPECT_EQ(k->m_scoreLabel->getString(), "1000");

  k->AddGameScoreAction(1);
  EXPECT_EQ(KernelGame::GetStarNumber, 1);
  EXPECT_EQ(k->m_starMarks[0]->getTag(), 0);
  EXPECT_EQ(k->m_starMarks[0]->getTextureName(), "star_yellow.png");
  // The meter steps back a little here: 43.0 at 1000 points, then 42 + 20 * 1 / 2000 = 42.01 at
  // 1001, because the second segment starts from 42.
  EXPECT_NEAR(k->m_starProgress->getPercentage(), 42.0 + 20.0 / 2000, 1e-4);
  auto sparkles = [k]() {
    int n = 0;
    for (const auto& c : k->getChildren()) n += c->getLocalZOrder() == 9999;
    return n;
  };
  EXPECT_EQ(sparkles(), 1);  // the sparkle plays above everything
  b.harness().advance(1.05);
  EXPECT_EQ(sparkles(), 0);  // and goes

  // One call can light the two others; nothing lights twice.
  k->AddGameScoreAction(2000);
  // 1001 + 2000 = 3001 passes both 2000 and 3000, so the star check has to go on after lighting
  // the first one it finds.
  EXPECT_EQ(KernelGame::GetStarNumber, 3);
  EXPECT_EQ(k->m_starMarks[1]->getTextureName(), "star_blue.png");
  EXPECT_EQ(k->m_starMarks[2]->getTextureName(), "star_purple.png");
  k->AddGameScoreAction(50000);
  EXPECT_EQ(KernelGame::GetStarNumber, 3);
  EXPECT_FLOAT_EQ(k->m_starProgress->getPercentage(), 100.f);  // the meter's own clamp
  EXPECT_EQ(KernelGame::Game_Score, 53001);
}

// The divisor is the segment's upper threshold, not its width. At 1500 that gives 42 + 20 * 500 /
// 2000 = 47; dividing by the width of 1000 would give 52. The thresholds are set directly, so no
// board is loaded.
TEST(Score, MeterSegmentsDivideByTheirUpperThreshold) {
  KernelGame::Star_Score[0] = 1000;
  KernelGame::Star_Score[1] = 2000;
  KernelGame::Star_Score[2] = 4000;
  // The segments do not join up, so the exact thresholds are listed as well. 1000 still belongs to
  // the first segment (43.0, not 42.0), while 2000 already belongs to the third (62.5, where the
  // second segment's formula would give 52).
  const std::vector<std::pair<int, double>> cases = {
      {0, 12.5},    {500, 12.5 + 30.5 * 0.5},
      {1000, 43.0}, {1500, 42.0 + 20.0 * 500 / 2000},
      {2000, 62.5}, {3000, 62.5 + 18.0 * 1000 / 4000},
      {4000, 80.5}, {8000, 90.5}};
  for (auto [score, percent] : cases)
    EXPECT_NEAR(KernelGame::meterPercent(score), percent, 1e-4) << score;
  KernelGame::Star_Score[0] = KernelGame::Star_Score[1] = KernelGame::Star_Score[2] =
      0;  // a broken entry
  // With all thresholds at zero an unguarded 0 / 0 would be NaN, and a NaN percentage would spread
  // into whatever is computed from it. No particular value is demanded, only a real number.
  EXPECT_FALSE(std::isnan(KernelGame::meterPercent(0)));
  EXPECT_FALSE(std::isnan(KernelGame::meterPercent(10)));
}

// ---- Collect targets ----------------------------------------------------------------------
TEST(Collect, EntriesMatchInOrderAndAFinishedEntryStopsTheExamination) {
  // left lists the counts expected afterwards, in the order of the entries in condition.
  struct Case {
    const char* name;
    std::string condition;
    std::vector<std::pair<int, float>> cleared;  // codes passed in, in order
    std::vector<int> left;
  };
  // One code may lower several entries: 16 against "60:2,16:3" leaves 1 and 2. The order of the
  // entries matters too: against "60:0,16:3" the finished 60 stops the search, and 16 keeps its 3.
  // Code 76 ends in 6 but lowers only its own entry, so the last digit alone does not make a
  // grade-6 vegetable.
  const std::vector<Case> cases = {
      {"a grade-6 kind 2 counts for 26, 60 and 2",
       "26:1,60:1,2:1,3:1",
       {{26, 0.8f}, {21, 0.85f}},
       {0, 0, 0, 1}},
      {"one vegetable lowers both matching entries", "60:2,16:3", {{16, 0.8f}}, {1, 2}},
      {"a finished entry ends the examination", "60:0,16:3", {{16, 0.8f}}, {0, 3}},
      {"grades 1..5 count for the kind only", "1:5,11:5,16:5,60:5", {{13, 0.8f}}, {4, 5, 5, 5}},
      {"ice 76 is not a grade-6 vegetable", "60:1,76:1", {{76, 0.6f}}, {1, 0}},
      {"a stone's last layer counts as 68", "68:2", {{68, 0.6f}}, {1}},
      {"the colour jewel", "100:1,0:1", {{100, 0.6f}}, {0, 1}},
      {"a code no entry names", "0:1", {{31, 0.8f}, {95, 0.6f}}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new board for each case reloads the static target list; otherwise counts lowered by one
    // case would carry into the next. The harness clock is not advanced, so the counts must fall
    // within the call itself, whatever the delay.
    ScoreBoard b(kBoard, entryWith(c.condition));
    ASSERT_TRUE(b.ok());
    for (auto [code, delay] : c.cleared)
      b.board()->CollectTargetCenter(code, KernelGame::getPoint(1, 1), delay);
    // Stops here on a wrong number of entries, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(KernelGame::MycollectTag.size(), c.left.size());
    for (size_t i = 0; i < c.left.size(); ++i)
      EXPECT_EQ(remaining(static_cast<int>(i)), c.left[i]) << i;
  }
}

TEST(Collect, OnlyCollectLevelsCount) {
  ScoreBoard b(kBoard, entryWith("0:3"));
  ASSERT_TRUE(b.ok());
  // Changed after loading, so the target list exists and would match: code 1 is kind 0, grade 1.
  // Only the type of level keeps the count at 3.
  KernelGame::Target_Type = 2;
  b.board()->CollectTargetCenter(1, KernelGame::getPoint(0, 0), 0.8f);
  EXPECT_EQ(remaining(0), 3);
}

TEST(Collect, TheShownCountFollowsWhenTheIconLands) {
  ScoreBoard b(kBoard, entryWith("1:2,16:1"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  // A target's nodes are found by tag: the entry's code plus 100 is its icon and plus 2000 its
  // count label. Two entries with the same code would therefore share tags.
  engine::Node* label = k->getChildByTag(1 + 2000);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(labelText(label), "2");
  EXPECT_EQ(dynamic_cast<engine::Sprite*>(k->getChildByTag(1 + 100))->getTextureName(),
            "pepper11.png");
  EXPECT_EQ(dynamic_cast<engine::Sprite*>(k->getChildByTag(16 + 100))->getTextureName(),
            "Form_11.png");

  // A grade-1 vegetable cleared with a delay of 0.8: its icon leaves at 0.5 s and flies 0.6 s.
  k->CollectTargetCenter(11, KernelGame::getPoint(0, 0), 0.8f);
  // The real count has already dropped, while the label, the shown count and the sound wait for
  // the icon to land at 0.5 + 0.6 = 1.1 s. The checks at 1.05 s and 1.15 s lie on either side of
  // that.
  EXPECT_EQ(remaining(0), 1);
  b.harness().advance(1.05);
  EXPECT_EQ(k->m_collectShown[0].count, 2);
  EXPECT_EQ(b.effects("CollectTarget.mp3"), 0);
  b.harness().advance(0.1);
  EXPECT_EQ(k->m_collectShown[0].count, 1);
  EXPECT_EQ(labelText(label), "1");
  EXPECT_EQ(b.effects("CollectTarget.mp3"), 1);

  // A grade-6 vegetable's icon leaves at once; the entry's count reaching 0 shows a tick.
  k->CollectTargetCenter(16, KernelGame::getPoint(0, 0), 0.8f);
  EXPECT_EQ(remaining(1), 0);
  // Without the wait before take-off the flight ends at 0.6 s, so 0.65 s is enough here.
  b.harness().advance(0.65);
  EXPECT_EQ(k->m_collectShown[1].count, 0);
  EXPECT_FALSE(k->getChildByTag(16 + 2000)->isVisible());
  EXPECT_NE(childShowing(k, "tick_correct.png"), nullptr);
  // The 16 finished its own entry, but the entry for kind 1 still needs one more. The 12 supplies
  // it, and the win is true at once, before that icon has flown.
  EXPECT_FALSE(KernelGame::isWin());
  k->CollectTargetCenter(12, KernelGame::getPoint(0, 0), 0.8f);
  EXPECT_TRUE(KernelGame::isWin());
}

// ---- Moves and the last-five-moves offer --------------------------------------------------
TEST(Moves, TheOfferOpensAtFiveAndGoesAtTheEnd) {
  // The tests change Game_Moves themselves and then call RefreshMoveLab, which brings the label
  // and the offer into line with it. Setting the number alone changes nothing on screen.
  ScoreBoard b(kBoard, entryWith("0:99", "6"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  const float width = engine::Director::getInstance()->getVisibleSize().width;
  EXPECT_EQ(k->m_movesLabel->getString(), "6");

  KernelGame::Game_Moves = 5;  // 6 -> 5: the offer slides in by 250 in 0.5 s
  k->RefreshMoveLab();
  ASSERT_NE(k->m_left5Button, nullptr);
  // Read before the clock moves, so this is the resting place beyond the right edge from which the
  // slide begins. The later positions are measured from it.
  const engine::Vec2 start = k->m_left5Button->getPosition();
  EXPECT_GT(start.x, width);
  EXPECT_TRUE(k->m_left5Button->isVisible());
  EXPECT_EQ(labelText(k->m_left5Button->getChildByTag(11)), "5");
  b.harness().advance(0.5);
  EXPECT_TRUE(k->m_left5Button->getPosition().fuzzyEquals(start - engine::Vec2(250, 0), 1e-3f));
  EXPECT_FLOAT_EQ(k->m_movesLabel->getScale(), 1.2f);  // the label pulsed back

  KernelGame::Game_Moves = 4;  // 5 -> 4: only the offer's count changes
  k->RefreshMoveLab();
  b.harness().advance(0.5);
  EXPECT_EQ(labelText(k->m_left5Button->getChildByTag(11)), "4");
  EXPECT_TRUE(k->m_left5Button->isVisible());
  EXPECT_TRUE(k->m_left5Button->getPosition().fuzzyEquals(start - engine::Vec2(250, 0), 1e-3f));

  KernelGame::Game_Moves = 0;  // the last move: it slides 220 away and hides
  k->RefreshMoveLab();
  EXPECT_EQ(k->m_movesLabel->getString(), "0");
  b.harness().advance(0.55);
  EXPECT_FALSE(k->m_left5Button->isVisible());
  // The way out is shorter than the way in: 250 to the left and then 220 back leaves the button 30
  // short of its start. It is therefore hidden as well as moved.
  EXPECT_TRUE(k->m_left5Button->getPosition().fuzzyEquals(start - engine::Vec2(30, 0), 1e-3f));
}

// The price follows from the numbers: 40 gold becomes 8, so five moves cost 32, and 31 is the
// largest amount that must be refused.
TEST(Moves, BuyingFiveMovesFromTheOffer) {
  ScoreBoard b(kBoard, entryWith("0:99", "5"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  GoldPropSystem* gold = GoldPropSystem::getInstance();
  KernelGame::Game_Moves = 5;
  k->RefreshMoveLab();
  b.harness().advance(0.5);

  gold->goldNumber = 31;  // too little: nothing but the shop
  k->buyLeft5Moves();
  EXPECT_EQ(KernelGame::Game_Moves, 5);
  EXPECT_EQ(gold->goldNumber, 31);
  // Longer than the 0.5 s slides, so an offer that wrongly began to leave after the refused
  // purchase would have had time to hide.
  b.harness().advance(0.6);
  EXPECT_TRUE(k->m_left5Button->isVisible());

  gold->goldNumber = 40;
  // The offer opened at 5 stays usable at lower counts: bought at 3, it gives 3 + 5 = 8 moves.
  KernelGame::Game_Moves = 3;
  k->RefreshMoveLab();
  k->buyLeft5Moves();
  EXPECT_EQ(KernelGame::Game_Moves, 8);
  EXPECT_EQ(gold->goldNumber, 8);
  EXPECT_EQ(settings::read(settings::kUserGoldNumber), 8);  // saved at once
  EXPECT_EQ(k->m_movesLabel->getString(), "8");
  b.harness().advance(0.55);
  EXPECT_FALSE(k->m_left5Button->isVisible());
}

TEST(Moves, NoOfferOnceTheWinIsDecided) {
  ScoreBoard b(kBoard, entryWith("0:99", "6"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  // The bonus counts the remaining moves down after a win and passes through 5 on the way. Without
  // this rule the offer would appear in the middle of the bonus. The button is not even created.
  k->setPhase(KernelGame::LevelPhase::Won);
  KernelGame::Game_Moves = 5;
  k->RefreshMoveLab();
  EXPECT_EQ(k->m_left5Button, nullptr);
}

// ---- Praise -------------------------------------------------------------------------------
TEST(Praise, TwoExtraCascadesAreGood) {
  // The number of cascades picks the praise: 1 gives none, 2 good, 3 excellent, and 4 or more stay
  // at amazing.
  const std::vector<std::pair<int, std::string>> cases = {{1, ""},
                                                          {2, "Game_good.png"},
                                                          {3, "Game_Excellent!.png"},
                                                          {4, "Game_amazing.png"},
                                                          {6, "Game_amazing.png"}};
  for (const auto& [cascades, picture] : cases) {
    SCOPED_TRACE(cascades);
    ScoreBoard b(kBoard);
    ASSERT_TRUE(b.ok());
    KernelGame* k = b.board();
    KernelGame::ControlTouch = false;
    k->m_cascadeCount = cascades;
    // kBoard has no lines, waiting bombs or spent targets, so the rest decision falls through to
    // its last outcome: praise the move and hand the touch back.
    k->doDownActionKernel();  // the move ends
    EXPECT_TRUE(KernelGame::ControlTouch);
    for (const char* p : {"Game_good.png", "Game_Excellent!.png", "Game_amazing.png"}) {
      engine::Sprite* s = childShowing(k, p);
      EXPECT_EQ(s != nullptr, picture == p) << p;
      if (s) {
        EXPECT_EQ(s->getLocalZOrder(), 1999);
      }
    }
    // The three sounds are added together, so a second praise played on top of the right one would
    // also fail.
    int praised = 0;
    for (const char* f : {"get_good.mp3", "get_excellent.mp3", "get_amazing.mp3"})
      praised += b.effects(f);
    EXPECT_EQ(praised, picture.empty() ? 0 : 1);
    b.harness().advance(1.05);
    if (!picture.empty()) {
      EXPECT_EQ(childShowing(k, picture), nullptr);
    }
  }
}

// ---- The rest decision --------------------------------------------------------------------
TEST(Rest, TheMoveEndsWithTheHintEveryFourAndAHalfSeconds) {
  // The hint timer started by loading is stopped first; left running, it could fire early and hide
  // a wrong interval. The checks at 4.4 s and 4.55 s enclose the 4.5 s.
  ScoreBoard b(kBoard);
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  k->unscheduleShowtip();  // as a swap does
  KernelGame::ControlTouch = false;
  k->doDownActionKernel();
  EXPECT_TRUE(KernelGame::ControlTouch);
  EXPECT_STREQ(k->levelStateName(), "playing");
  b.harness().advance(4.4);
  EXPECT_FALSE(score_test::hintWobbling(2, 0));
  b.harness().advance(0.15);
  EXPECT_TRUE(score_test::hintWobbling(2, 0));
}

TEST(Rest, ADeadBoardAtRestIsReshuffled) {
  // Two 01 and two 21 in a single row cannot form a line of three by any swap, so the board is
  // dead.
  ScoreBoard b({"01 21 01 21"});
  ASSERT_TRUE(b.ok());
  b.harness().advance(20);  // the reshuffles of the start have run their course
  // The reshuffles after loading may have changed the kinds, so the dead layout is written back
  // just before the rest being tested.
  b.relay({"01 21 01 21"});
  KernelGame* k = b.board();
  const int before = k->m_reshuffleCount;
  k->doDownActionKernel();
  EXPECT_EQ(k->m_reshuffleCount, before + 1);
  EXPECT_TRUE(k->m_reshuffledThisMove);
  // The flag covers one move. RefreshMoveLab clears it, so a reshuffle in one move does not count
  // against the next.
  k->RefreshMoveLab();  // the next swap
  EXPECT_FALSE(k->m_reshuffledThisMove);
}

TEST(Rest, TheThiefTakesItsTurnInsteadOfHandingBackTheBoard) {
  board_test::LevelEntry entry = score_test::endlessEntry();
  entry.witch = "true";
  ScoreBoard b(kBoard, entry);
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  // A countdown of 0 makes the thief's turn due. The chain of 4 and the cascade count of 3 are set
  // to show what this path does: the bomb chain is still reset, but the praise that 3 cascades
  // would earn is not shown.
  k->m_thiefCountdown = 0;
  k->m_bombChain = 4;
  k->m_cascadeCount = 3;
  KernelGame::ControlTouch = false;
  k->doDownActionKernel();
  EXPECT_FALSE(KernelGame::ControlTouch);
  EXPECT_EQ(k->m_bombChain, 0);
  EXPECT_EQ(childShowing(k, "Game_Excellent!.png"), nullptr);
}

TEST(Rest, OutOfMovesWithTheTargetUnmetOpensTheOffer) {
  ScoreBoard b(kBoard, entryWith("0:99", "1"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  KernelGame::Game_Moves = 0;
  KernelGame::ControlTouch = false;
  k->doDownActionKernel();
  // The size is asserted before the first element is read; on an empty list the next line would be
  // undefined behaviour.
  ASSERT_EQ(k->m_levelEndOpened.size(), 1u);
  EXPECT_EQ(k->m_levelEndOpened[0], KernelGame::LevelEndLayer::OutOfMove);
  expectOpened("OutOfMove", 10001);
  EXPECT_EQ(b.effects("event_level_fail.mp3"), 1);
  EXPECT_FALSE(KernelGame::ControlTouch);  // the offer decides how play goes on
  EXPECT_STREQ(k->levelStateName(), "out_of_moves");
  // The friendly character weeps, then sobs on and on.
  ASSERT_NE(KernelGame::good_person, nullptr);
  engine::ArmatureAnimation* anim = KernelGame::good_person->getAnimation();
  EXPECT_EQ(anim->getCurrentMovementID(), "kufenduan1");
  b.harness().advance(0.52);
  EXPECT_EQ(anim->getCurrentMovementID(), "kufenduan2");

  // The bought moves alone do not resume the level: RefreshMoveLab has to run after them for the
  // state to leave out_of_moves.
  KernelGame::Game_Moves += 5;  // bought in the offer
  k->RefreshMoveLab();
  EXPECT_STREQ(k->levelStateName(), "playing");
}

TEST(Rest, BombsComeBeforeTheEndOfTheMoves) {
  ScoreBoard b({"01 01 11", "21 31 01", "41 51 26"}, entryWith("0:99", "1"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  KernelGame::Game_Moves = 0;
  // The 26 is the last token of the bottom line, which is row 0, column 2. With no moves left and
  // the target unmet the level would end here, but the waiting bomb goes first. It scores 1100,
  // which could still change the outcome.
  k->m_pendingBombs.emplace_back(at(0, 2));
  k->doDownActionKernel();
  EXPECT_EQ(k->m_bombChain, 1);
  EXPECT_EQ(KernelGame::Game_Score, 1100);
  EXPECT_TRUE(k->m_levelEndOpened.empty());
}

TEST(Rest, WinningOnTheLastMoveGoesStraightToTheWinSequence) {
  ScoreBoard b(kBoard, entryWith("0:1", "1"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  // Emptying the only target by hand makes the win condition true without playing. With no moves
  // left there is no bonus to announce, so the win sequence starts within the same call.
  KernelGame::MycollectTag[0].count = 0;
  KernelGame::Game_Moves = 0;
  k->doDownActionKernel();
  EXPECT_FALSE(k->levelOpen());
  EXPECT_TRUE(k->m_levelEndOpened.empty());  // no banner
  EXPECT_FALSE(b.scene()->m_menuEnabled);    // the scene's controls fade
  EXPECT_STREQ(k->levelStateName(), "won");
}

TEST(Rest, WinningWithMovesLeftShowsTheBannerThenTheBonus) {
  ScoreBoard b(kBoard, entryWith("0:1", "20"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  KernelGame::MycollectTag[0].count = 0;
  KernelGame::Game_Moves = 3;
  k->doDownActionKernel();
  EXPECT_FALSE(k->levelOpen());
  ASSERT_EQ(k->m_levelEndOpened.size(), 1u);
  EXPECT_EQ(k->m_levelEndOpened[0], KernelGame::LevelEndLayer::LevelComplete);
  expectOpened("LevelComplete", 1111111);
  EXPECT_EQ(b.fixture().audio().count(engine::AudioEvent::PlayMusic, "GameWin_Bg.mp3"), 1);
  EXPECT_TRUE(b.scene()->m_menuEnabled);
  ASSERT_NE(KernelGame::good_person, nullptr);
  EXPECT_EQ(KernelGame::good_person->getAnimation()->getCurrentMovementIndex(), 7);  // it cheers
  ASSERT_NE(k->m_personShadow, nullptr);
  EXPECT_FALSE(k->m_personShadow->isVisible());
  // The banner holds the win sequence back for about a second, and the bonus starts two seconds
  // later. The clock reads 1.02 s, then 2.97 s with all 3 moves left, then 3.07 s with the first
  // one spent.
  b.harness().advance(1.02);
  EXPECT_FALSE(b.scene()->m_menuEnabled);  // the win sequence has started
  b.harness().advance(1.95);
  EXPECT_EQ(KernelGame::Game_Moves, 3);
  b.harness().advance(0.1);  // two seconds after the banner: the first move is spent
  EXPECT_EQ(KernelGame::Game_Moves, 2);
}

TEST(Rest, TheBoardAtRestAfterTheBonusOpensTheCelebrationOnce) {
  ScoreBoard b(kBoard, entryWith("0:1", "20"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  KernelGame::MycollectTag[0].count = 0;
  KernelGame::Game_Moves = 0;
  // Starting in the Won phase skips the banner. The second call stands for another rest after the
  // celebration has opened, which must not open it again.
  k->setPhase(KernelGame::LevelPhase::Won);
  k->doDownActionKernel();
  k->doDownActionKernel();
  ASSERT_EQ(k->m_levelEndOpened.size(), 1u);
  EXPECT_EQ(k->m_levelEndOpened[0], KernelGame::LevelEndLayer::YouAreSoCool);
  int celebrations = 0;
  for (const flow::Request& r : flow::requests()) celebrations += r.screen == "YouAreSoCool";
  EXPECT_EQ(celebrations, 1);
  expectOpened("YouAreSoCool", 1111111);
}

// ---- The bomb chain -----------------------------------------------------------------------
TEST(BombChain, NineBombsThenTheWholeBoard) {
  ScoreBoard b({"06 16 26 36", "46 56 06 16", "26 36 41 51"}, entryWith("100:2,0:99"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  // Gathers the bombs in the order the chain will take them. Ten are needed: nine go off singly
  // and the tenth triggers the whole board.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (at(r, c)->m_grade == 6) k->m_pendingBombs.emplace_back(at(r, c));
  ASSERT_EQ(k->m_pendingBombs.size(), 10u);

  int expected = 0;
  // Each rest sets off one bomb, and bomb n of the chain scores 1000 + 100 * n. That is 1100 for
  // the first and 1900 for the ninth, 13500 in all. The clock does not move, so no refill or
  // cascade adds points.
  for (int step = 0; step < 9; ++step) {
    k->doDownActionKernel();
    expected += 1100 + 100 * step;
    EXPECT_EQ(KernelGame::Game_Score, expected) << step;
    EXPECT_EQ(k->m_bombChain, step + 1);
    // The rings from the third bomb, the jewel from the fourth.
    EXPECT_EQ(k->getChildByTag(-87212) != nullptr, step >= 2) << step;
    EXPECT_EQ(k->m_colorJewel != nullptr, step >= 3) << step;
  }
  EXPECT_EQ(KernelGame::Game_Score, 13500);  // the ninth scored 1900
  EXPECT_EQ(k->m_colorJewel->getTextureName(), "Color_Jewel10.png");
  EXPECT_EQ(bombSounds(b), 9);

  k->doDownActionKernel();  // the tenth: not one more bomb, the whole board
  EXPECT_EQ(bombSounds(b), 9);
  EXPECT_TRUE(k->m_pendingBombs.empty());
  EXPECT_EQ(k->m_bombChain, 0);
  EXPECT_EQ(remaining(0), 1);  // a colour jewel is collected
  EXPECT_EQ(k->getChildByTag(-87212), nullptr);
  EXPECT_EQ(k->m_colorJewel, nullptr);
  EXPECT_NE(childShowing(k, "Color_Jewel11.png"), nullptr);  // the earned jewel stays in view
  // A lower bound: 2000 is what a single remaining bomb scores in the explosion, and the other
  // pieces may add to it.
  EXPECT_GE(KernelGame::Game_Score, 13500 + 2000);
}

TEST(BombChain, AChainThatEndsTakesItsJewelAway) {
  ScoreBoard b(kBoard);
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  // The jewel is put up directly, without playing bombs. With nothing pending, the rest ends the
  // chain and has to remove it.
  k->ShowColor_JewelAction(4);
  ASSERT_NE(k->m_colorJewel, nullptr);
  EXPECT_EQ(k->m_colorJewel->getTag(), 4);
  EXPECT_EQ(k->m_colorJewel->getTextureName(), "Color_Jewel6.png");
  k->m_bombChain = 5;
  k->doDownActionKernel();  // the move ends
  EXPECT_EQ(k->m_colorJewel, nullptr);
  EXPECT_EQ(childShowing(k, "Color_Jewel6.png"), nullptr);
  EXPECT_EQ(k->m_bombChain, 0);
}

// ---- The end-of-level bonus ---------------------------------------------------------------
TEST(Bonus, ThreeMovesLeftBecomeThreeBombsThenTheFinalExplosion) {
  ScoreBoard b(kBoard, entryWith("0:1", "20"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  KernelGame::MycollectTag[0].count = 0;
  k->setPhase(KernelGame::LevelPhase::Won);
  KernelGame::Game_Moves = 3;
  // The sound is counted from here, so swaps heard while the board was loading do not matter.
  const int swaps = b.effects("Swap.mp3");
  k->ShowGameWin_MoveReward();
  b.harness().step();
  EXPECT_EQ(k->m_movesLabel->getString(), "2");
  b.harness().advance(0.15);
  EXPECT_EQ(k->m_movesLabel->getString(), "1");
  b.harness().advance(0.15);
  EXPECT_EQ(k->m_movesLabel->getString(), "0");
  EXPECT_EQ(b.effects("Swap.mp3"), swaps + 3);
  b.harness().advance(0.45);  // 0.78 s: two have landed, the third is on its way
  // The moves go at 0, 0.15 and 0.30 s and each flight takes 0.5 s, so the landings are at 0.50,
  // 0.65 and 0.80 s. The score must still be 0, as an explosion now would miss the third bomb.
  EXPECT_EQ(countGrade(6), 2);
  EXPECT_EQ(KernelGame::Game_Score, 0);
  // The explosion waits for the last landing (0.80 s) and scores the three bombs.
  b.harness().advance(0.04);
  EXPECT_EQ(KernelGame::Game_Score, 3 * 2000);
  EXPECT_EQ(b.effects("PepperLevelAdd.mp3"), 3);
}

TEST(Bonus, MoreMovesThanVegetablesStillEnds) {
  ScoreBoard b(kBoard, entryWith("0:1", "20"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  KernelGame::MycollectTag[0].count = 0;
  k->setPhase(KernelGame::LevelPhase::Won);
  // Twelve moves for nine cells: three moves find no vegetable left to change, yet they must still
  // be spent or the level would never end.
  KernelGame::Game_Moves = 12;
  k->ShowGameWin_MoveReward();
  b.harness().advance(2.9);
  EXPECT_EQ(KernelGame::Game_Moves, 0);
  EXPECT_EQ(countGrade(6), 9);  // every cell was chosen once
  EXPECT_EQ(KernelGame::Game_Score, 0);
  // The last landing is at 8 * 0.15 + 0.5 = 1.7 s, so here the 3.0 s wait for the twelve moves
  // decides. With three moves that wait would be 0.75 s, and the landing at 0.80 s decided
  // instead.
  b.harness().advance(0.15);  // 12 x 0.25 s
  EXPECT_EQ(KernelGame::Game_Score, 9 * 2000);
}

TEST(Bonus, ManyMovesLeftCostNoMoreThanTheBoardHoldsVegetables) {
  // Moves bought again and again (or a catalogue that allowed too many) must not make the
  // bonus schedule one step per move: 100000 moves start the 9 flights of the 3 x 3 board and
  // one timer for the rest, which go at the same 0.15 s beat.
  ScoreBoard b(kBoard, entryWith("0:1", "20"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  KernelGame::MycollectTag[0].count = 0;
  k->setPhase(KernelGame::LevelPhase::Won);
  // Actions already running on the board are subtracted, so only those started by the bonus are
  // counted.
  const int before = k->getNumberOfRunningActions();
  KernelGame::Game_Moves = 100000;
  k->ShowGameWin_MoveReward();
  EXPECT_LE(k->getNumberOfRunningActions() - before, 9 + 1);
  EXPECT_TRUE(k->isScheduled("bonus_spare_moves"));
  b.harness().advance(3.0);  // 9 cells from 0 to 1.2 s, then one spare move every 0.15 s
  // Beats at 0, 0.15 and so on up to 3.0 s make 21. The last falls exactly on the end of the
  // advance and may or may not have run, so 20 is accepted too.
  EXPECT_GE(KernelGame::Game_Moves, 100000 - 21);
  EXPECT_LE(KernelGame::Game_Moves, 100000 - 20);
  EXPECT_EQ(countGrade(6), 9);
  EXPECT_EQ(KernelGame::Game_Score, 0) << "the explosion waits for the last move";
}

TEST(Bonus, NoMovesLeftGoesStraightToTheFinalRefill) {
  ScoreBoard b(kBoard, entryWith("0:1", "20"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  KernelGame::MycollectTag[0].count = 0;
  k->setPhase(KernelGame::LevelPhase::Won);
  KernelGame::Game_Moves = 0;
  k->ShowGameWin_MoveReward();
  // With no moves there are no bombs to make and none to explode. Time is allowed to pass so that
  // a wrongly scheduled flight or explosion would show.
  b.harness().advance(1.0);
  EXPECT_EQ(KernelGame::Game_Score, 0);
  EXPECT_EQ(countGrade(6), 0);
}

TEST(FinalExplosion, ScoresByGradeAndSoundsOnce) {
  ScoreBoard b({"06 12 13", "24 35/86 01", "46/71 55 21"}, entryWith("0:99"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  k->setPhase(KernelGame::LevelPhase::Won);
  // Obstacles differ: the 46 under 71 still explodes, while the 35 under 86 is left out. Grades 2
  // to 5 score 200 for each grade above the first, so 55 gives 4 * 200 = 800.
  k->doFinalBigBombAction();
  // Grade 6 on a free cell and under ice: 2000 each at once; the others after their jump.
  EXPECT_EQ(KernelGame::Game_Score, 4000);
  b.harness().advance(0.55);
  // 12: 200, 13: 400, 24: 600, 55: 800; the chained 35 stays; grade 1 gives nothing.
  EXPECT_EQ(KernelGame::Game_Score, 4000 + 200 + 400 + 600 + 800);
  EXPECT_EQ(b.effects("PepperBomb.mp3"), 1) << "one pepper-bomb sound for the whole explosion";
  // The explosion must leave no chain behind, or the next rest would treat it as a run of bombs.
  EXPECT_EQ(k->m_bombChain, 0);
}

// ---- The whole level end ------------------------------------------------------------------
TEST(LevelEnd, FromTheWinningRestToTheCelebration) {
  ScoreBoard b(kBoard, entryWith("0:1", "20"));
  ASSERT_TRUE(b.ok());
  KernelGame* k = b.board();
  KernelGame::MycollectTag[0].count = 0;
  // Two moves keep the bonus short but take the longer path, with the banner. Everything after
  // this single call is driven by the clock, up to 120 s.
  KernelGame::Game_Moves = 2;
  k->doDownActionKernel();  // banner, win sequence, bonus, final explosion, refill, rest
  auto celebrating = [k]() {
    return !k->m_levelEndOpened.empty() &&
           k->m_levelEndOpened.back() == KernelGame::LevelEndLayer::YouAreSoCool;
  };
  ASSERT_TRUE(b.harness().advanceUntil(celebrating, 120));
  EXPECT_EQ(k->m_levelEndOpened.front(), KernelGame::LevelEndLayer::LevelComplete);
  EXPECT_EQ(KernelGame::Game_Moves, 0);
  EXPECT_EQ(k->m_movesLabel->getString(), "0");
  // Two bombs at 2000 each are certain. Anything made by the refill comes on top, so the total is
  // only bounded from below.
  EXPECT_GE(KernelGame::Game_Score, 2 * 2000);
  EXPECT_STREQ(k->levelStateName(), "celebrating");
  EXPECT_TRUE(k->isLevelWon());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NE(at(r, c), nullptr) << "the board is full again";
}

TEST(LevelEnd, LinesAtRestAreACascade) {
  ScoreBoard b({"01 11 21", "31 41 51", "21 21 31"});
  ASSERT_TRUE(b.ok());
  // The line is written in after loading, so it is first met by the rest under test and not by the
  // start of the level.
  b.relay({"01 11 21", "31 41 51", "21 21 21"});
  KernelGame* k = b.board();
  KernelGame::ControlTouch = false;
  k->m_cascadeCount = 1;
  k->doDownActionKernel();
  // The line found at rest counts as a further cascade of the same move, so the count goes from 1
  // to 2 and the touch stays locked until the board settles.
  EXPECT_EQ(k->m_cascadeCount, 2);
  EXPECT_EQ(at(0, 1), nullptr);  // the line merges into its leftmost cell
  EXPECT_FALSE(KernelGame::ControlTouch);
}
