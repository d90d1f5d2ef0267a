// The out-of-moves offer: its target summary, the moves it sells, its video once per attempt,
// giving up, and what never reaches the board under it.
#include <gtest/gtest.h>

#include "engine/runtime/scheduler.h"
#include "engine/scene/label.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/scenes/out_of_move.h"
#include "tests/scenes/scenes_fixture.h"
#include "tests/scenes_end/end_fixture.h"
#include "tools/bot/touch_play.h"

using end_test::EndGame;
using scenes_test::labelTexts;

namespace {

// Runs the moves out with the target unmet: the board opens the offer.
OutOfMove* runOutOfMoves(EndGame& g) {
  // With no moves left and the target unmet, the offer is open by the time doDownActionKernel
  // returns, so it is looked up without advancing time. The result is null if the board opened
  // nothing.
  KernelGame::Game_Moves = 0;
  // Touches start locked, so a test that finds ControlTouch true after a purchase knows that the
  // purchase unlocked them.
  KernelGame::ControlTouch = false;
  g.board()->doDownActionKernel();
  return dynamic_cast<OutOfMove*>(g.dialog("OutOfMove"));
}

// Counts the shown sprites with this picture, where findPicture would return just one of them. A
// hidden node ends the walk for its whole branch, so marks under a hidden parent do not count.
int count(engine::Node* root, const std::string& picture) {
  int n = 0;
  std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
    if (!node || !node->isVisible()) return;
    if (auto* s = dynamic_cast<engine::Sprite*>(node)) n += s->getTextureName() == picture;
    for (const auto& c : node->getChildren()) walk(c.get());
  };
  walk(root);
  return n;
}

// Saves as well as setting the live number, so that tests can compare the stored gold even when
// nothing is bought.
void setGold(int gold) {
  GoldPropSystem::getInstance()->goldNumber = gold;
  GoldPropSystem::getInstance()->SaveGoldPropSystemData();
}

}  // namespace

TEST(Offer, OpensOnTheBoardForTheLevelInPlay) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  OutOfMove* offer = runOutOfMoves(g);
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->getParent(), g.board());
  EXPECT_EQ(offer->getLocalZOrder(), 10001);
  EXPECT_EQ(OutOfMove::outOfMoveLevel, 1);
  EXPECT_STREQ(g.board()->levelStateName(), "out_of_moves");
  EXPECT_NE(g.picture("btn/juese01.png"), nullptr);
  EXPECT_NE(g.picture("out of moves.png"), nullptr);
}

// ---- The target summary -------------------------------------------------------------------
TEST(Offer, TheSummaryOfACollectLevelCountsWhatWasCollected) {
  // Three entries of kind and target, parted by commas: 10 of kind 0, 5 of kind 1 and 1 of kind
  // 100.
  EndGame g(end_test::kBoard, end_test::collectEntry("0:10,1:5,100:1"));
  ASSERT_TRUE(g.ok());
  // count holds what is still to collect, not what was collected: 3 left of 10 reads "7/10", and 0
  // left of 5 reads "5/5". The third entry is untouched and reads "0/1", so one entry gets the
  // tick and two get the error mark.
  KernelGame::MycollectTag[0].count = 3;
  KernelGame::MycollectTag[1].count = 0;
  OutOfMove* offer = runOutOfMoves(g);
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(labelTexts(offer), (std::vector<std::string>{"7/10", "5/5", "0/1"}));
  EXPECT_EQ(count(offer, "tick_correct.png"), 1);
  EXPECT_EQ(count(offer, "tick_error.png"), 2);
  EXPECT_NE(end_test::findPicture(offer, "pepper11.png"), nullptr);  // kind 1's icon
  // Three entries 120 apart around the panel's middle.
  engine::Node* first = end_test::findPicture(offer, "pepper1.png");
  engine::Node* jewel = end_test::findPicture(offer, "Color_Jewel11.png");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(jewel, nullptr);
  // The first and third entries are two steps of 120 apart, hence 240.
  EXPECT_FLOAT_EQ(jewel->getPosition().x - first->getPosition().x, 240.f);
  EXPECT_FLOAT_EQ(first->getScale(), 1.2f);
  EXPECT_FLOAT_EQ(jewel->getScale(), 0.52f);
}

TEST(Offer, TheSummaryOfAShapeLevelCountsTheShapesStillToMake) {
  struct Case {
    // The text shows the shapes left over the total: with 1 of 3 completed, 3 - 1 gives "2/3". The
    // shape's own picture appears only when a single one is left, as with 2 completed.
    int completed;
    const char* text;
    bool shapeShown;
  } cases[] = {{0, "3/3", false}, {1, "2/3", false}, {2, "1/3", true}};
  for (const Case& c : cases) {
    EndGame g(end_test::kBoard, end_test::shapeEntry("17:27:37", "20"));
    ASSERT_TRUE(g.ok());
    // Set before the offer opens, because the labels are read straight after opening with no time
    // advanced.
    KernelGame::CompletePos = c.completed;
    OutOfMove* offer = runOutOfMoves(g);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(labelTexts(offer), std::vector<std::string>{c.text}) << c.completed;
    engine::Node* counter = end_test::findPicture(offer, "Traget_num.png");
    ASSERT_NE(counter, nullptr);
    EXPECT_FLOAT_EQ(counter->getScale(), 1.5f);
    EXPECT_EQ(count(offer, "tick_error.png"), 1);
    // The last shape is shown 130 to the right, the counter moved 130 to the left.
    EXPECT_EQ(count(offer, "Form_7.png") > 0, c.shapeShown) << c.completed;
    // The counter sits at 310 when alone and at 310 - 130 = 180 when the last shape is shown
    // beside it.
    EXPECT_FLOAT_EQ(counter->getPosition().x, 310.f - (c.shapeShown ? 130.f : 0.f));
  }
  EXPECT_EQ(OutOfMove::shapeCounterText(3, 1), "2/3");
}

TEST(Offer, ALevelWithoutACatalogueEntryOpensWithoutASummary) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  // Opened through the flow because the board would pass its own level, 1, the one level the
  // fixture wrote. Level 77 has no entry to summarise, yet the offer must still open and sell
  // moves.
  engine::Node* offer = flow::openOutOfMove(g.board(), 77, flow::place::kOutOfMove);
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(labelTexts(offer).empty());
  EXPECT_EQ(count(offer, "tick_error.png") + count(offer, "Traget_num.png"), 0);
  EXPECT_NE(end_test::findPicture(offer, "5moves01.png"), nullptr);
}

// ---- Moves for gold -----------------------------------------------------------------------
TEST(Offer, GoldBuysMovesOrOpensTheShopsGoldPage) {
  struct Case {
    // The amounts lie on and just below the prices, 40 for five moves and 80 for fifteen. 79 buys
    // five and leaves 39, while the same 79 is one short for fifteen and must stay whole.
    int gold;
    const char* button;
    int goldAfter, movesAfter;
    const char* event;  // "" when nothing was bought
  } cases[] = {
      {39, "5moves01.png", 39, 0, ""},
      {40, "5moves01.png", 0, 5, "5moves, 1, 40"},
      {79, "5moves01.png", 39, 5, "5moves, 1, 40"},
      {80, "5moves01.png", 40, 5, "5moves, 1, 40"},
      {39, "15moves01.png", 39, 0, ""},
      {40, "15moves01.png", 40, 0, ""},
      {79, "15moves01.png", 79, 0, ""},
      {80, "15moves01.png", 0, 15, "15moves, 1, 80"},
  };
  for (const Case& c : cases) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    setGold(c.gold);
    OutOfMove* offer = runOutOfMoves(g);
    ASSERT_NE(offer, nullptr);
    g.harness().advance(0.2);
    g.tapPicture(c.button);
    const std::string what = std::to_string(c.gold) + " " + c.button;
    EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, c.goldAfter) << what;
    // The stored gold must match the live number too, or a purchase would be lost or undone when
    // the game loads again.
    EXPECT_EQ(settings::read(settings::kUserGoldNumber), c.goldAfter) << what;
    EXPECT_EQ(KernelGame::Game_Moves, c.movesAfter) << what;
    EXPECT_EQ(g.effects("Btn_click.mp3"), 1) << what;
    const bool bought = *c.event != '\0';
    // A purchase closes the offer; a refused one leaves it open, since the shop is laid over it.
    EXPECT_EQ(g.dialog("OutOfMove") != nullptr, !bought) << what;
    if (bought) {
      EXPECT_TRUE(g.sentEvent("use", c.event)) << what;
      EXPECT_TRUE(KernelGame::ControlTouch) << what;
      EXPECT_STREQ(g.board()->levelStateName(), "playing") << what;
      EXPECT_TRUE(g.board()->isScheduled(KernelGame::kShowtipKey)) << what;
      EXPECT_EQ(KernelGame::good_person->getAnimation()->getCurrentMovementID(), "kufenduan3");
      EXPECT_EQ(g.board()->m_movesLabel->getString(), std::to_string(c.movesAfter)) << what;
    } else {
      // Too little gold: the shop's gold page over the offer, and nothing else.
      const flow::Request& shop = flow::requests().back();
      // The shop must be the latest request, opened with the offer as its parent. Touches on the
      // board stay locked and no "use" event may go out, because nothing was spent.
      EXPECT_EQ(shop.screen, "InterFaceShop") << what;
      EXPECT_EQ(shop.detail, "page 3") << what;
      EXPECT_EQ(shop.parent, "OutOfMove") << what;
      EXPECT_EQ(shop.z, 100) << what;
      EXPECT_FALSE(KernelGame::ControlTouch) << what;
      for (const end_test::UserEvent& e : g.userEvents()) EXPECT_NE(e.category, "use") << what;
    }
  }
}

TEST(Offer, TwoTapsInOneFrameBuyOnce) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  // Enough gold for five purchases, so a lack of gold cannot be what stops the second tap.
  setGold(200);
  ASSERT_NE(runOutOfMoves(g), nullptr);
  g.harness().advance(0.2);
  // The position is taken once, before any touch, because the button goes away with the offer
  // after the first purchase.
  const engine::Vec2 at = end_test::worldCentre(g.picture("5moves01.png"));
  engine::EventDispatcher* input = g.harness().director().getEventDispatcher();
  // Both touches are queued before the single step below, so the second is already waiting when
  // the first one buys. One purchase leaves 200 - 40 = 160 gold; two would leave 120 and ten
  // moves.
  for (int i = 0; i < 2; ++i) {
    input->queueTouchBegan(0, at);
    input->queueTouchEnded(0, at);
  }
  g.harness().step();
  g.harness().advance(0.5);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, 160);
  EXPECT_EQ(KernelGame::Game_Moves, 5);
  int uses = 0;
  for (const end_test::UserEvent& e : g.userEvents()) uses += e.category == "use";
  EXPECT_EQ(uses, 1);
}

// ---- The video ----------------------------------------------------------------------------
TEST(Offer, TheVideoIsAskedForFromLevelFiveOnceAnAttempt) {
  struct Case {
    int maxLevel;
    bool used;
    bool asked;
  } cases[] = {{4, false, false}, {5, false, true}, {5, true, false}, {40, false, true}};
  for (const Case& c : cases) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kMaxLevel, c.maxLevel);
    // Set after the EndGame constructor, which clears the flag, and before the offer opens, since
    // that is when the video is asked for.
    SDKUtil::getInstance()->outOfMovesVideoUsed = c.used;
    OutOfMove* offer = runOutOfMoves(g);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(g.adRequests("Reward").size(), c.asked ? 1u : 0u) << c.maxLevel << " " << c.used;
    if (c.asked) {
      EXPECT_EQ(g.adRequests("Reward")[0], "Video_Step");
    }
    // When no video is asked for, the button must be hidden from the start, as no answer will come
    // to hide it.
    EXPECT_EQ(offer->m_videoButton->isVisible(), c.asked) << c.maxLevel << " " << c.used;
  }
}

TEST(Offer, AnyAnswerButOneHidesTheVideo) {
  // Stricter than the failed dialog, which hides its video on 0 alone: here 3 and the unreadable
  // answer, selected by -1, hide it as well.
  for (int code : {1, 0, -1, 3}) {
    EndGame g;
    ASSERT_TRUE(g.ok());
    settings::write(settings::kMaxLevel, 6);
    OutOfMove* offer = runOutOfMoves(g);
    ASSERT_NE(offer, nullptr);
    if (code == -1)
      EndGame::answerUnreadableReward();
    else
      EndGame::answerReward(code);
    EXPECT_EQ(offer->m_videoButton->isVisible(), code == 1) << code;
  }
}

TEST(Offer, AWatchedVideoGivesFiveMovesOnceAnAttempt) {
  EndGame g(end_test::kBoard, end_test::collectEntry("0:99", "1"));
  ASSERT_TRUE(g.ok());
  settings::write(settings::kMaxLevel, 6);
  // With no gold at all, the five moves can come from nothing but the video. The 40 in the "bonus"
  // event is therefore not a charge, and the gold stays at 0.
  setGold(0);
  OutOfMove* offer = runOutOfMoves(g);
  ASSERT_NE(offer, nullptr);
  EndGame::answerReward(1);
  g.tap(offer->m_videoButton);
  EXPECT_EQ(g.adRequests("Video"), std::vector<std::string>{"Video_Step"});
  // The first answer grants the moves and closes the offer, so the second arrives with no offer
  // open and must not raise the 5 moves to 10.
  EndGame::answerVideo(1);
  EndGame::answerVideo(1);  // answered twice
  EXPECT_EQ(KernelGame::Game_Moves, 5);
  EXPECT_TRUE(SDKUtil::getInstance()->outOfMovesVideoUsed);
  EXPECT_TRUE(g.sentEvent("bonus", "5moves_video, 1, 40"));
  EXPECT_EQ(g.dialog("OutOfMove"), nullptr);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, 0);

  // Out of moves again in the same attempt: no video this time.
  g.clearSent();
  // The first offer is gone, so the pointer must be replaced before it is used again. The sent
  // messages were cleared just before, or the first offer's "Reward" request would be counted
  // here.
  offer = runOutOfMoves(g);
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(g.adRequests("Reward").empty());
  EXPECT_FALSE(offer->m_videoButton->isVisible());
}

TEST(Offer, AVideoAnswerAfterMovesWereBoughtGrantsNothing) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  settings::write(settings::kMaxLevel, 6);
  setGold(100);
  OutOfMove* offer = runOutOfMoves(g);
  ASSERT_NE(offer, nullptr);
  EndGame::answerReward(1);
  g.tap(offer->m_videoButton);   // the video is asked for, and no answer comes in time
  g.harness().advance(5.1);      // (the loading overlay holds every touch until it goes)
  g.tapPicture("5moves01.png");  // moves bought with gold meanwhile
  // The offer must be closed before the late answer is sent, or the checks below would say nothing
  // about an answer that comes after a purchase.
  ASSERT_EQ(g.dialog("OutOfMove"), nullptr);
  EXPECT_EQ(KernelGame::Game_Moves, 5);
  EndGame::answerVideo(1);
  // The late answer adds nothing to the 5 moves bought, and the attempt's video is not marked as
  // used.
  EXPECT_EQ(KernelGame::Game_Moves, 5);
  EXPECT_FALSE(SDKUtil::getInstance()->outOfMovesVideoUsed);
}

TEST(Offer, AVideoThatIsNeverAnsweredLeavesTheOfferAsItWas) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  settings::write(settings::kMaxLevel, 6);
  // Exactly the price of five moves, so the purchase at the end works only if the unanswered video
  // took no gold.
  setGold(40);
  OutOfMove* offer = runOutOfMoves(g);
  ASSERT_NE(offer, nullptr);
  g.tap(offer->m_videoButton);
  g.harness().advance(5.5);  // the loading overlay has timed out
  // The timeout grants no moves and leaves the video button shown, so the player may still choose
  // between video and gold.
  EXPECT_EQ(KernelGame::Game_Moves, 0);
  EXPECT_TRUE(offer->m_videoButton->isVisible());
  g.tapPicture("5moves01.png");  // the offer still works
  EXPECT_EQ(KernelGame::Game_Moves, 5);
}

// ---- Giving up, and what stays out of reach -----------------------------------------------
TEST(Offer, GivingUpSlidesTheOfferAwayAndOpensTheFailedDialog) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  OutOfMove* offer = runOutOfMoves(g);
  ASSERT_NE(offer, nullptr);
  g.harness().advance(0.2);
  g.tapPicture("btn/cancel01.png");
  EXPECT_EQ(KernelGame::good_person->getAnimation()->getCurrentMovementID(), "kufenduan3");
  // Read right after the tap, before time moves on, as the start of the slide. Y grows upwards, so
  // sliding down makes it smaller.
  const float top = offer->getPositionY();
  g.harness().advance(0.45);
  // At 0.45 s the offer is still in the scene, far below its start, and the failed dialog is not
  // open yet. The swap comes within the next 0.1 s, so the two are never expected together.
  EXPECT_LT(offer->getPositionY(), top - 1000.f);  // sliding down by the screen's height
  EXPECT_NE(g.dialog("OutOfMove"), nullptr);
  EXPECT_EQ(g.dialog("InterFaceFail"), nullptr);
  g.tapPicture("btn/cancel01.png");  // the first tap settled it
  g.harness().advance(0.1);
  EXPECT_EQ(g.dialog("OutOfMove"), nullptr);
  engine::Node* failed = g.dialog("InterFaceFail");
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->getParent(), g.scene());
  EXPECT_EQ(failed->getLocalZOrder(), 10001);
  // Two taps on cancel still lead to one failed dialog and one click sound.
  EXPECT_EQ(EndGame::requested("InterFaceFail"), 1);
  EXPECT_EQ(g.effects("Btn_click.mp3"), 1);
}

TEST(Offer, TheBoardUnderTheOfferHearsNoTouchButTheSettingsBarStays) {
  EndGame g;
  ASSERT_TRUE(g.ok());
  ASSERT_NE(runOutOfMoves(g), nullptr);
  // Touches and moves are both given back, and the drag is the swap that makes a line on this
  // board. The offer taking the touch is then what keeps the accepted swaps unchanged.
  KernelGame::ControlTouch = true;  // even with touches allowed, the offer takes them
  KernelGame::Game_Moves = 3;
  const int swaps = g.board()->m_swapsAccepted;
  touch_play::dragCell(g.harness(), 2, 2, 's');
  g.harness().advance(1.0);
  EXPECT_EQ(g.board()->m_swapsAccepted, swaps);
  // The Back key is the settings bar's.
  EXPECT_FALSE(g.scene()->m_settingOpen);
  // Unlike the failed dialog, which takes Back for itself and leaves for the hub, the offer lets
  // the key through: the settings bar opens and the offer stays.
  g.harness().pressBack();
  EXPECT_TRUE(g.scene()->m_settingOpen);
  EXPECT_NE(g.dialog("OutOfMove"), nullptr);
}
