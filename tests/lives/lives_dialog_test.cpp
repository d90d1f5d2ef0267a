// The lives dialog: the three rows at and under their price, what each gives, the video life,
// and what Back, a second tap, a second answer or no answer at all may never do.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "game/platform/sdk_loading_overlay.h"
#include "game/platform/sdk_util.h"
#include "game/scenes/inter_face_layer.h"
#include "game/scenes/inter_face_scene.h"
#include "game/shop/life_rules.h"
#include "tests/lives/lives_fixture.h"

using bridge_test::answer;
using lives_test::LivesHub;

namespace {

// Plays the platform's reply to the question whether a reward video is ready, passing the JSON
// straight to the native handler. In the tests below 0 hides the video button, while 1 and -1
// leave it shown.
void answerAvailable(int code) {
  CPPNativeCallHandler(
      answer("hasReward", "\"resultCode\":" + std::to_string(code) + ",\"sku\":\"Video_Life\""));
}
// The reply after a video was shown. Code 1, the default, is what earns the life; the tests send 0
// for a video that earns nothing.
void answerWatched(int code = 1) {
  CPPNativeCallHandler(answer(
      "VideoCallBack", "\"resultCode\":" + std::to_string(code) + ",\"sku\":\"Video_Life\""));
}

engine::Node* panelOf(InterFaceLife* dialog) {
  return dialog->getChildByTag(InterFaceLife::kTagPanel);
}

int picturesOn(engine::Node* root, const std::string& name) {
  return scenes_test::countSprites(root, name);
}

// ---- The rows at their price and one gold short ----------------------------------------------
struct RowCase {
  // Counts from 1, as buyRow does, so the offer of row c is InterFaceLife::kOffers[c.row - 1].
  int row;
  bool oneShort;
};
// GoogleTest finds this by argument lookup and uses it to name the case in a failure message
// instead of dumping the struct's bytes.
void PrintTo(const RowCase& c, std::ostream* os) {
  *os << "row " << c.row << (c.oneShort ? ", one gold short" : ", at its price");
}

class RowPrice : public ::testing::TestWithParam<RowCase> {};

// Each row runs twice: with exactly its price, which must be enough and leave 0, and with one gold
// less, which must change nothing and lead to the gold page. Row 1 costs 200, so its cases start
// with 200 and 199.
TEST_P(RowPrice, PaysAndGivesOrOpensTheGoldPageWithNothingCharged) {
  const RowCase c = GetParam();
  const InterFaceLife::Offer& offer = InterFaceLife::kOffers[c.row - 1];
  const int gold = offer.gold - (c.oneShort ? 1 : 0);
  LivesHub hub({{"life", 2}, {"User_goldNumber", gold}});
  InterFaceLife* dialog = hub.openLives();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getParent(), hub.bar());
  EXPECT_EQ(dialog->getLocalZOrder(), 100);
  // Events, clicks and screen requests pile up while the dialog opens. They are drained or noted
  // here so that the checks below see just what the tap on the row causes.
  hub.events();
  const int clicks = hub.clicks();
  flow::clearRequests();
  hub.tapPicture(offer.button);
  EXPECT_EQ(hub.clicks(), clicks + 1);

  if (c.oneShort) {
    EXPECT_EQ(hub.stock()->goldNumber, gold);
    // Both the live stock and the store are read, since a charge could show in one and not in the
    // other.
    EXPECT_EQ(hub.stored("User_goldNumber"), gold);
    EXPECT_EQ(hub.stored("life"), 2);
    EXPECT_EQ(hub.stored("maxlife"), 8);
    // The flag reads the other way round from what one may expect: true means the two hours are
    // not running, and buying row 2 turns it false.
    EXPECT_TRUE(hub.lives()->istimeone);
    EXPECT_TRUE(hub.events().empty());
    ASSERT_FALSE(flow::requests().empty());
    const flow::Request& r = flow::requests().back();
    EXPECT_EQ(r.screen, "InterFaceShop");
    EXPECT_EQ(r.detail, "page 3");
    EXPECT_EQ(r.parent, "InterFaceScene");  // the hub scene, above the dialog
    EXPECT_EQ(r.z, 100);
    EXPECT_EQ(r.tag, 10001);
    EXPECT_EQ(hub.bar()->getChildByTag(flow::tag::kLives), dialog) << "the dialog stays open";
    return;
  }
  EXPECT_EQ(hub.stock()->goldNumber, 0);
  EXPECT_EQ(hub.stored("User_goldNumber"), 0) << "the stock is saved";
  EXPECT_EQ(hub.events(), std::vector<std::string>{std::string("use/") + offer.event});
  switch (c.row) {
    case 1:
      EXPECT_EQ(hub.stored("life"), 8);
      EXPECT_TRUE(hub.lives()->istimeone);
      break;
    case 2:
      EXPECT_EQ(hub.stored("life"), 8);
      EXPECT_FALSE(hub.lives()->istimeone);
      EXPECT_EQ(hub.lives()->timenow, 0);
      // The fallback is true so that a key that was never written fails the check instead of
      // passing as false.
      EXPECT_FALSE(hub.storedBool("istimeone", true)) << "the two hours are stored at once";
      break;
    case 3:
      EXPECT_EQ(hub.stored("life"), 2) << "ten lives raise the maximum only";
      EXPECT_EQ(hub.stored("maxlife"), 10);
      EXPECT_EQ(hub.lives()->getMaxLife(), 10);
      break;
  }
  EXPECT_EQ(flow::requests().size(), 0u) << LivesHub::lastRequest();
  // The row's icon flies to the lives counter, shrinking, and goes.
  engine::Node* panel = panelOf(dialog);
  // One picture is the row's own icon, the other the copy that flies. The count falls back to 1
  // when the copy has gone.
  EXPECT_EQ(picturesOn(panel, offer.icon), 2);
  hub.harness().advance(0.25);
  engine::Node* copy = nullptr;
  // The copy shows the same picture as the row's icon, so its z order of 5 is what tells them
  // apart.
  for (const auto& child : panel->getChildren())
    if (child->getShownPicture() == offer.icon && child->getLocalZOrder() == 5) copy = child.get();
  ASSERT_NE(copy, nullptr);
  // Halfway through the flight the scale must lie strictly between its start at 1 and its end at
  // 0.3, which shows that it shrinks gradually.
  EXPECT_GT(copy->getScale(), 0.3f);
  EXPECT_LT(copy->getScale(), 1.0f);
  hub.harness().advance(0.3);
  EXPECT_EQ(picturesOn(panel, offer.icon), 1) << "the copy is gone";
  EXPECT_EQ(hub.bar()->getChildByTag(flow::tag::kLives), dialog) << "the dialog stays open";
}

INSTANTIATE_TEST_SUITE_P(Rows, RowPrice,
                         ::testing::Values(RowCase{1, false}, RowCase{1, true}, RowCase{2, false},
                                           RowCase{2, true}, RowCase{3, false}, RowCase{3, true}),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                           // Gives names such as Row1OneShort. GoogleTest wants each name unique
                           // and made of letters and digits, so the text from PrintTo, with its
                           // spaces and comma, would not do.
                           return "Row" + std::to_string(info.param.row) +
                                  (info.param.oneShort ? "OneShort" : "AtItsPrice");
                         });

TEST(LivesDialog, TheFlyOutEndsAtTheLivesCounterAtAThirdOfItsSize) {
  LivesHub hub({{"life", 2}, {"User_goldNumber", 200}});
  InterFaceLife* dialog = hub.openLives();
  ASSERT_NE(dialog, nullptr);
  dialog->buyRow(1);
  engine::Node* panel = panelOf(dialog);
  engine::Node* copy = nullptr;
  for (const auto& child : panel->getChildren())
    if (child->getShownPicture() == "Max.png" && child->getLocalZOrder() == 5) copy = child.get();
  ASSERT_NE(copy, nullptr);
  // Holds a reference of its own, because the panel drops the copy when the flight ends and the
  // position and scale are read after that.
  engine::Ptr<engine::Node> keep(copy);
  hub.harness().advance(0.5);
  EXPECT_EQ(copy->getParent(), nullptr);
  // A removed node keeps its last position in the panel's coordinates, but has no parent to
  // convert through, so the panel does the conversion.
  const engine::Vec2 end = panel->convertToWorldSpace(copy->getPosition());
  EXPECT_NEAR(end.x, 50, 0.01);
  EXPECT_NEAR(end.y, 1280 / 2 + 670, 0.01);
  EXPECT_NEAR(copy->getScale(), 0.3f, 1e-4);
}

TEST(LivesDialog, TheRefillChargesAlsoAtFullLives) {
  // Two refills at 200 leave 50 of the 450, so a charge that was skipped because the lives are
  // already 8 would show as 250 or more.
  LivesHub hub({{"life", 8}, {"User_goldNumber", 450}});
  ASSERT_NE(hub.openLives(), nullptr);
  hub.tapPicture("btn/jinbi10.png");
  hub.tapPicture("btn/jinbi10.png");
  EXPECT_EQ(hub.stock()->goldNumber, 50) << "rows 1 and 2 charge per tap";
  EXPECT_EQ(hub.stored("life"), 8);
}

TEST(LivesDialog, TwoHoursBoughtWhileRunningStartAgainAndRefill) {
  LivesHub hub({{"life", 3}, {"User_goldNumber", 1000}});
  ASSERT_NE(hub.openLives(), nullptr);
  hub.tapPicture("btn/jinbi20.png");
  hub.harness().advance(1.5);
  // The two hours are 7200 s, or 120 minutes. Just over a second in, the minutes already read 119.
  EXPECT_EQ(InterFaceLayer::timerText().substr(0, 4), "119:");
  EXPECT_EQ(InterFaceLayer::lifeText(), "&");
  hub.harness().advance(40);
  // timenow counts the seconds used up, not those left. It has to be well above 0 here, or the
  // later check for 0 could not tell a restart from a clock that never moved.
  EXPECT_GE(hub.lives()->timenow, 40);
  hub.fixture().store("life", 1);  // lives spent on levels meanwhile
  hub.tapPicture("btn/jinbi20.png");
  EXPECT_EQ(hub.stock()->goldNumber, 0);
  EXPECT_FALSE(hub.lives()->istimeone);
  EXPECT_EQ(hub.lives()->timenow, 0) << "a fresh 7200 s";
  EXPECT_EQ(hub.stored("timenow"), 0);
  EXPECT_EQ(hub.stored("life"), 8);
}

TEST(LivesDialog, TenLivesAreSoldOnceAndRaiseEveryLaterRefill) {
  LivesHub hub({{"life", 3}, {"User_goldNumber", 2000}});
  InterFaceLife* dialog = hub.openLives();
  ASSERT_NE(dialog, nullptr);
  engine::Node* row3 = hub.picture("btn/jinbi30.png");
  ASSERT_NE(row3, nullptr);
  // The spot is noted while the row still exists, so that the tap further down can hit the same
  // place once the row is gone.
  const engine::Vec2 at = scenes_test::centreOf(row3);
  hub.tap(row3);
  EXPECT_EQ(hub.stock()->goldNumber, 1000);
  EXPECT_EQ(hub.stored("life"), 3);
  // The row is gone at once: not shown, not touchable, and never charged again, even for
  // taps in the same frame.
  hub.harness().advance(0.6);  // its icon has flown
  EXPECT_EQ(hub.picture("btn/jinbi30.png"), nullptr);
  EXPECT_EQ(hub.picture("word_03.png"), nullptr);
  EXPECT_EQ(hub.picture("btn/10.png"), nullptr);
  hub.harness().tap(at);
  // Calls the purchase directly, past the missing button. The 1000 gold left would pay for the row
  // again, so it is the sold state that must refuse it, not the price.
  dialog->buyRow(3);
  dialog->buyRow(3);
  EXPECT_EQ(hub.stock()->goldNumber, 1000);
  EXPECT_EQ(hub.events(), std::vector<std::string>{"use/10lives, 1, 1000"});
  // Refills now go to 10.
  hub.tapPicture("btn/jinbi10.png");
  EXPECT_EQ(hub.stored("life"), 10);
  // Reopened: rows 1 and 2 only.
  hub.tapPicture("btn/cancel01.png");
  EXPECT_EQ(hub.bar()->getChildByTag(flow::tag::kLives), nullptr);
  ASSERT_NE(hub.openLives(), nullptr);
  EXPECT_NE(hub.picture("btn/jinbi10.png"), nullptr);
  EXPECT_NE(hub.picture("btn/jinbi20.png"), nullptr);
  EXPECT_EQ(hub.picture("btn/jinbi30.png"), nullptr);
  EXPECT_EQ(hub.picture("word_03.png"), nullptr);
  // The tick goes up to 10.
  hub.fixture().store("life", 9);
  // Two seconds short of 300, the count at which the clock gives a life. The 2.1 s that follow
  // cross it and take 9 to 10, which the old maximum of 8 would not allow.
  hub.lives()->timenow = 298;
  hub.harness().advance(2.1);
  EXPECT_EQ(hub.stored("life"), 10);
}

// On a first launch there are two maximums: 5 in the store, which a refill aims for, and 8 from
// getMaxLife, up to which the clock counts. A player can therefore hold 7 lives, and a refill to 5
// must not cut them down.
TEST(LivesDialog, AFirstLaunchRefillKeepsTheLivesTheClockGaveAboveFive) {
  LivesHub hub({}, /*firstLaunch=*/true);
  ASSERT_EQ(hub.stored("maxlife"), 5);
  ASSERT_EQ(hub.lives()->getMaxLife(), 8);
  hub.fixture().store("life", 7);  // the tick counts up to 8 on a first launch
  // Pays for one refill at 200 and one two-hour row at 500, with nothing left over.
  hub.stock()->goldNumber = 700;
  ASSERT_NE(hub.openLives(), nullptr);
  hub.tapPicture("btn/jinbi10.png");
  EXPECT_EQ(hub.stock()->goldNumber, 500) << "the refill is still paid for";
  EXPECT_EQ(hub.stored("life"), 7) << "a refill never takes lives away";
  hub.tapPicture("btn/jinbi20.png");
  EXPECT_EQ(hub.stored("life"), 7);
  hub.fixture().store("life", 2);
  hub.stock()->goldNumber = 200;
  hub.tapPicture("btn/jinbi10.png");
  EXPECT_EQ(hub.stored("life"), 5) << "from 2 a refill goes to the stored maximum";
}

TEST(LivesDialog, BackInTheMiddleOfTheFlyOutKeepsWhatWasPaidFor) {
  LivesHub hub({{"life", 2}, {"User_goldNumber", 200}});
  ASSERT_NE(hub.openLives(), nullptr);
  hub.tapPicture("btn/jinbi10.png");
  // Back comes before any time has passed, with the icon still at the start of its flight. Gold
  // and lives must already be settled by the tap, and the second that follows must pass without
  // the dialog.
  hub.harness().pressBack();
  EXPECT_EQ(hub.bar()->getChildByTag(flow::tag::kLives), nullptr);
  hub.harness().advance(1.0);
  EXPECT_EQ(hub.stored("User_goldNumber"), 0);
  EXPECT_EQ(hub.stored("life"), 8);
  EXPECT_EQ(hub.events(), std::vector<std::string>{"use/5lives, 1, 200"});
}

// The 600 gold pays for three refills from damaged values: -5 lives with a maximum of 8 gives 8,
// -5 with a maximum of -3 gives 0, and 2000000000 stays as it is because a refill never lowers.
TEST(LivesDialog, ADamagedLivesCountNeverBecomesNegative) {
  LivesHub hub({{"life", -5}, {"User_goldNumber", 600}});
  ASSERT_NE(hub.openLives(), nullptr);
  hub.tapPicture("btn/jinbi10.png");
  EXPECT_EQ(hub.stored("life"), 8);
  hub.fixture().store("life", -5);
  hub.fixture().store("maxlife", -3);
  hub.tapPicture("btn/jinbi10.png");
  EXPECT_EQ(hub.stored("life"), 0);
  hub.fixture().store("life", 2000000000);
  hub.fixture().store("maxlife", 8);
  hub.tapPicture("btn/jinbi10.png");
  EXPECT_EQ(hub.stored("life"), 2000000000);
  EXPECT_EQ(hub.stock()->goldNumber, 0);
}

// In these rows a refill gives the largest of life, maxlife and 0. A heart changes nothing when
// life equals maxlife or has reached clockMax, and otherwise adds one, counting from 0 if life is
// negative. So 7 with maxlife 5 and clockMax 8 becomes 8, while 5 with maxlife 5 stays 5.
TEST(LifeRules, RefillsNeverLowerAndHeartsStopAtTheCaps) {
  struct Case {
    int life, maxlife, clockMax, refilled, afterHeart;
  } cases[] = {
      {2, 8, 8, 8, 3},    {8, 8, 8, 8, 8},    {7, 5, 8, 7, 8},
      {5, 5, 8, 5, 5},    {-4, 5, 8, 5, 1},   {3, 10, 10, 10, 4},
      {-4, -4, 8, 0, -4}, {12, 8, 8, 12, 12}, {3, -2, 0, 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(life_rules::refilled(c.life, c.maxlife), c.refilled) << c.life << " " << c.maxlife;
    EXPECT_EQ(life_rules::afterHeart(c.life, c.maxlife, c.clockMax), c.afterHeart)
        << c.life << " " << c.maxlife << " " << c.clockMax;
  }
}

TEST(LivesDialog, AMissingPanelPictureStillGivesAWorkingDialog) {
  LivesHub hub({{"life", 2}, {"User_goldNumber", 200}});
  // Must be written before the dialog opens, since that is when the panel picture is needed.
  hub.fixture().writeFile("btn/BG01.png", "this is no picture");
  InterFaceLife* dialog = hub.openLives();
  ASSERT_NE(dialog, nullptr);
  hub.tapPicture("btn/jinbi10.png");
  EXPECT_EQ(hub.stored("life"), 8);
}

// ---- The video life ---------------------------------------------------------------------------
TEST(LivesVideo, BelowLevelFiveThereIsNoButtonAndNoRequest) {
  LivesHub hub({{"maxlevel", 4}});
  InterFaceLife* dialog = hub.openLives();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->m_videoButton->isVisible());
  EXPECT_TRUE(hub.fixture().takeSentOf("Reward").empty());
  // The search skips hidden nodes together with their children, so this also shows that no part of
  // the button is left on the screen.
  EXPECT_EQ(hub.picture("btn_font/WHT_VideoLifeBtu.png"), nullptr);
}

TEST(LivesVideo, FromLevelFiveTheAnswerDecides) {
  LivesHub hub({{"maxlevel", 5}});
  InterFaceLife* dialog = hub.openLives();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(hub.fixture().takeSentOf("Reward"), std::vector<std::string>{"Video_Life"});
  // The button is shown as soon as the question is sent, without waiting for the reply. A reply of
  // 0 takes it away later.
  EXPECT_TRUE(dialog->m_videoButton->isVisible());
  // the glow turns behind the button's picture, the video mark sits on it
  EXPECT_TRUE(scenes_test::drawnUnder(dialog->m_videoButton, "btn_font/WHT_videoguang.png",
                                      "btn_font/WHT_VideoLifeBtu.png"));
  EXPECT_TRUE(scenes_test::drawnUnder(dialog->m_videoButton, "btn_font/WHT_VideoLifeBtu.png",
                                      "btn_font/WHT_videospr.png"));
  answerAvailable(-1);  // unreadable: the button stays
  EXPECT_TRUE(dialog->m_videoButton->isVisible());
  // Closing and opening again gives a new dialog with its button shown, so the reply of 0 is tried
  // from a fresh start.
  hub.harness().pressBack();
  dialog = hub.openLives();
  ASSERT_NE(dialog, nullptr);
  answerAvailable(0);
  EXPECT_FALSE(dialog->m_videoButton->isVisible());
  // The button and its glow and picture sit 80 under the panel, 60 from the button's left.
  engine::Node* panel = panelOf(dialog);
  // The panel's position is its middle, so half its height down is its lower edge.
  const float panelBottom = panel->getPositionY() - panel->getContentSize().height / 2;
  EXPECT_FLOAT_EQ(dialog->m_videoButton->getPositionY(), panelBottom - 80);
  EXPECT_FLOAT_EQ(dialog->m_videoButton->getPositionX(), 400);
  EXPECT_EQ(scenes_test::countSprites(dialog->m_videoButton, "btn_font/WHT_videoguang.png"), 1);
}

TEST(LivesVideo, AWatchedVideoGivesOneLifeOnceEvenWhenTheAnswerComesTwice) {
  LivesHub hub({{"maxlevel", 5}, {"life", 3}});
  InterFaceLife* dialog = hub.openLives();
  ASSERT_NE(dialog, nullptr);
  answerAvailable(1);
  hub.events();
  const int clicks = hub.clicks();
  hub.tapPicture("btn_font/WHT_VideoLifeBtu.png");
  EXPECT_EQ(hub.clicks(), clicks) << "the video button plays no click";
  EXPECT_EQ(hub.fixture().takeSentOf("Video"), std::vector<std::string>{"Video_Life"});
  // The same reply arrives twice for one request. The first takes the lives from 3 to 4; the
  // second must find nothing pending, or the store would hold 5 and a second bonus event would be
  // sent.
  answerWatched();
  answerWatched();
  EXPECT_EQ(hub.stored("life"), 4);
  EXPECT_FALSE(dialog->m_videoButton->isVisible());
  EXPECT_EQ(hub.events(), std::vector<std::string>{"bonus/live_video, 1, 20"});
  // The heart grows on row 2's icon, then flies off and goes.
  engine::Node* panel = panelOf(dialog);
  engine::Node* heart = nullptr;
  for (const auto& child : panel->getChildren())
    if (child->getShownPicture() == "btn/life.png") heart = child.get();
  ASSERT_NE(heart, nullptr);
  engine::Ptr<engine::Node> keep(heart);
  hub.harness().advance(0.5);
  // At half a second the heart is at its largest, 1.2. By one second it has shrunk to 0.5 and left
  // the panel, which is why a reference is kept above.
  EXPECT_NEAR(heart->getScale(), 1.2f, 1e-4);
  hub.harness().advance(0.5);
  EXPECT_EQ(heart->getParent(), nullptr);
  EXPECT_NEAR(heart->getScale(), 0.5f, 1e-4);
}

TEST(LivesVideo, AVideoAtFullLivesCreditsNothingButStillShowsAndTells) {
  LivesHub hub({{"maxlevel", 5}, {"life", 8}});
  InterFaceLife* dialog = hub.openLives();
  ASSERT_NE(dialog, nullptr);
  hub.events();
  // Starts the video without a tap, which is enough here because the test is about the reply. The
  // heart and the bonus event still come, though the lives stay at 8.
  dialog->playVideo();
  answerWatched();
  EXPECT_EQ(hub.stored("life"), 8);
  EXPECT_EQ(picturesOn(panelOf(dialog), "btn/life.png"), 1);
  EXPECT_EQ(hub.events(), std::vector<std::string>{"bonus/live_video, 1, 20"});
}

TEST(LivesVideo, AnAnswerOtherThanOneOrNoAnswerGivesNothingAndTheDialogGoesOn) {
  LivesHub hub({{"maxlevel", 5}, {"life", 2}, {"User_goldNumber", 200}});
  InterFaceLife* dialog = hub.openLives();
  ASSERT_NE(dialog, nullptr);
  hub.tapPicture("btn_font/WHT_VideoLifeBtu.png");
  answerWatched(0);
  EXPECT_EQ(hub.stored("life"), 2);
  // A reply of 0 uses up nothing: the button stays, so the player can ask again.
  EXPECT_TRUE(dialog->m_videoButton->isVisible());
  // Asked again, and the Java side never answers: the overlay goes after its time.
  hub.harness().advance(SDKUtil::kLoadingOverlaySeconds + 0.5);
  hub.tapPicture("btn_font/WHT_VideoLifeBtu.png");
  hub.harness().advance(SDKUtil::kLoadingOverlaySeconds + 0.5);
  EXPECT_EQ(SDKUtil::getInstance()->loadingOverlay.get(), nullptr);
  // A tap that goes through proves that the overlay no longer holds back touches: the 200 gold
  // buys a refill from 2 to 8.
  hub.tapPicture("btn/jinbi10.png");
  EXPECT_EQ(hub.stored("life"), 8);
  EXPECT_EQ(hub.stock()->goldNumber, 0);
}

}  // namespace
