// The rate dialog: rating, closing, the Back key, and the won dialog it hands over to.
#include <gtest/gtest.h>

#include "game/platform/sdk_util.h"
#include "game/scenes/inter_face_end_game.h"
#include "game/shop/comment_dialog.h"
#include "tests/scenes_end/end_fixture.h"

using end_test::EndGame;

namespace {

// The celebration of a win on `level`, played out until its hand-over.
void celebrate(EndGame& g, int level, int score, int stars) {
  // A failed ASSERT in this helper ends the helper alone, not the test that called it, so callers
  // check for the dialog they expect afterwards.
  ASSERT_NE(flow::openCelebration(g.board(), level, score, stars, flow::place::kCelebration),
            nullptr);
  // The hand-over comes 1.5 s after opening; 1.55 steps just past it, so the next dialog is
  // already open when this returns.
  g.harness().advance(1.55);
}

// Null when no dialog of that name is open or when it has another type, so tests can check the
// result directly.
InterFaceEndGame* wonDialog(EndGame& g) {
  return dynamic_cast<InterFaceEndGame*>(g.dialog("InterFaceEndGame"));
}

}  // namespace

TEST(RateDialog, RatingStoresTheChoiceAsksJavaAndHandsOverToTheWonDialog) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  // Level 10 is the first level that asks for a rating while kComment is still false.
  celebrate(g, 10, 7777, 2);
  CommentDialog* rate = CommentDialog::mySelf;
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(g.dialog("CommentDialog"), rate);
  EXPECT_EQ(rate->getLocalZOrder(), 1111112);
  EXPECT_EQ(rate->level, 10);
  EXPECT_EQ(rate->score, 7777);
  EXPECT_EQ(rate->stars, 2);
  EXPECT_NE(g.picture("commentWord_01_BG.png"), nullptr);
  EXPECT_TRUE(rate->rateButton->isEnabled());
  // Counted before the tap, because earlier steps may have played the sound too; only the
  // difference matters here.
  const int clicks = g.effects("Btn_click.mp3");
  g.tapPicture("receive01.png");
  EXPECT_TRUE(settings::read(settings::kComment));
  EXPECT_EQ(g.adRequests("ADmeng"), std::vector<std::string>{"RATE"});
  EXPECT_EQ(g.effects("Btn_click.mp3"), clicks);  // no click for rating
  EXPECT_EQ(CommentDialog::mySelf, nullptr);
  EXPECT_EQ(g.dialog("CommentDialog"), nullptr);
  InterFaceEndGame* won = wonDialog(g);
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won->getParent(), g.board());
  // After the rate dialog the won dialog sits at 2002, not at the 1111112 it gets when the
  // celebration opens it directly.
  EXPECT_EQ(won->getLocalZOrder(), 2002);
  EXPECT_EQ(g.effects("Victory.mp3"), 1);
}

TEST(RateDialog, ClosingLeavesTheChoiceForTheNextQualifyingWin) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  celebrate(g, 15, 900, 1);
  ASSERT_NE(CommentDialog::mySelf, nullptr);
  const int clicks = g.effects("Btn_click.mp3");
  g.tapPicture("btn/cancel01.png");
  // The setting stays false, which is what lets a later qualifying level ask again.
  EXPECT_FALSE(settings::read(settings::kComment));
  EXPECT_TRUE(g.adRequests("ADmeng").empty());
  EXPECT_EQ(g.effects("Btn_click.mp3"), clicks + 1);
  ASSERT_NE(wonDialog(g), nullptr);
  EXPECT_EQ(wonDialog(g)->m_level, 15);
}

TEST(RateDialog, BackIsClose) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  celebrate(g, 20, 900, 3);
  ASSERT_NE(CommentDialog::mySelf, nullptr);
  g.harness().pressBack();
  EXPECT_EQ(CommentDialog::mySelf, nullptr);
  EXPECT_FALSE(settings::read(settings::kComment));
  ASSERT_NE(wonDialog(g), nullptr);
  EXPECT_EQ(wonDialog(g)->m_stars, 3);
}

TEST(RateDialog, TwoTapsInOneFrameHandOverOnce) {
  for (const char* button : {"receive01.png", "btn/cancel01.png"}) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    // Starting at 2 leaves room below the maximum, so a life given twice would show as 4 instead
    // of 3.
    settings::write(settings::kLife, 2);
    celebrate(g, 10, 900, 1);
    // The centre is worked out before any input, since the first tap takes the dialog and its
    // buttons away.
    const engine::Vec2 at = end_test::worldCentre(g.picture(button));
    engine::EventDispatcher* input = g.harness().director().getEventDispatcher();
    // Both taps are queued before the single step() below, so they are delivered in the same
    // frame. The second one arrives when the first has already handed over.
    for (int i = 0; i < 2; ++i) {
      input->queueTouchBegan(0, at);
      input->queueTouchEnded(0, at);
    }
    g.harness().step();
    g.harness().advance(0.1);
    EXPECT_EQ(EndGame::requested("InterFaceEndGame"), 1) << button;
    EXPECT_EQ(SDKUtil::getInstance()->winDialogCount, 1) << button;
    EXPECT_EQ(settings::read(settings::kLife), 3) << button;
    // An upper bound serves both passes: the rate button sends one RATE request, the cancel button
    // none.
    EXPECT_LE(g.adRequests("ADmeng").size(), 1u) << button;
  }
}

TEST(RateDialog, TheRateButtonIsTouchableOnceTheDialogIsOnTheScreen) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  CommentDialog* rate = CommentDialog::create();
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(CommentDialog::mySelf, rate);
  // create() already sets mySelf but leaves the button disabled; it is addChild() on a running
  // board that enables it.
  EXPECT_FALSE(rate->rateButton->isEnabled());
  g.board()->addChild(rate, 1111112);
  EXPECT_TRUE(rate->rateButton->isEnabled());
  rate->removeFromParent();
  g.harness().step();
  EXPECT_EQ(CommentDialog::mySelf, nullptr);
}

TEST(RateDialog, TheWonDialogAfterItGetsWhatTheDirectPathGives) {
  struct Outcome {
    int level, stars, score, bestStars, bestScore, total, life;
  };
  // Plays the same win along one of the two paths in a fixture of its own. It uses EXPECT and an
  // early return because ASSERT cannot be used in a function that returns a value; a missing
  // dialog gives an Outcome of zeros.
  auto play = [](bool viaRate) {
    Outcome o{};
    EndGame g;
    EXPECT_TRUE(g.ok());
    settings::write(settings::kComment, !viaRate);  // rated already: straight to the dialog
    settings::write(settings::kLife, 1);
    celebrate(g, 10, 6543, 2);
    if (viaRate) {
      EXPECT_NE(CommentDialog::mySelf, nullptr);
      g.tapPicture("receive01.png");
    }
    InterFaceEndGame* won = wonDialog(g);
    EXPECT_NE(won, nullptr);
    if (!won) return o;
    // The order must match the fields of Outcome. They are all ints, so a swapped pair would
    // compile and compare the wrong values.
    o = {won->m_level,
         won->m_stars,
         won->m_score,
         settings::read(settings::levelStar(10)),
         settings::read(settings::levelScore(10)),
         settings::read(settings::kStar),
         settings::read(settings::kLife)};
    return o;
  };
  const Outcome direct = play(false), rated = play(true);
  // The fixed values come first: two runs that both went wrong in the same way would still equal
  // each other.
  EXPECT_EQ(rated.level, 10);
  EXPECT_EQ(rated.stars, 2);
  EXPECT_EQ(rated.score, 6543);
  EXPECT_EQ(rated.level, direct.level);
  EXPECT_EQ(rated.stars, direct.stars);
  EXPECT_EQ(rated.score, direct.score);
  EXPECT_EQ(rated.bestStars, direct.bestStars);
  EXPECT_EQ(rated.bestScore, direct.bestScore);
  EXPECT_EQ(rated.total, direct.total);
  EXPECT_EQ(rated.life, direct.life);
}
