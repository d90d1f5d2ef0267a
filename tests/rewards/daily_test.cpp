// The seven-day login calendar: where the run stands on each kind of day, the claim and its
// animation, closing, the video for gold, and the daily reward flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/scene/sprite.h"
#include "game/app/app_delegate.h"
#include "game/board/kernel_game.h"
#include "game/progress/daily_reward_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/swallow_layer.h"
#include "tests/rewards/rewards_fixture.h"

namespace {

using rewards_test::RewardsFixture;
using rewards_test::Stock;
using scenes_test::centreOf;

// Marks a key that is left out of the store, so that the case runs on whatever the game assumes
// for a missing value. It lies outside the serial days and dates used in the table.
constexpr int kAbsent = INT_MIN;

// What day index 0..6 of the calendar gives, from the table of rewards.
Stock after(Stock s, int day) {
  switch (day) {
    case 0:
      s.gold += 10;
      break;
    case 1:
      s.gold += 20;
      break;
    case 2:
      s.hammer += 1;
      break;
    case 3:
      s.jar += 1;
      break;
    case 4:
      s.potion += 1;
      break;
    case 5:
      s.gold += 50;
      break;
    case 6:
      s.gold += 20, s.torch += 1, s.wand += 1;
      break;
    default:
      // Day -1, meaning no claim, ends up here and leaves the stock as it was, so callers can pass
      // the claims column straight in.
      break;
  }
  return s;
}

// Its "bonus" events, one per thing given.
std::vector<std::string> bonusOf(int day) {
  switch (day) {
    case 0:
      return {"bonus/10"};
    case 1:
      return {"bonus/20"};
    case 2:
      return {"bonus/chuizi, 1, 150"};
    case 3:
      return {"bonus/pingzi, 1, 200"};
    case 4:
      return {"bonus/yaoping, 1, 100"};
    case 5:
      return {"bonus/50"};
    case 6:
      // The order counts, since the test compares whole lists: gold first, then the torch, then
      // the wand.
      return {"bonus/20", "bonus/huoba, 1, 200", "bonus/mafabang, 1, 150"};
    default:
      return {};
  }
}

int markedDays(DailyRewardLayer* layer) {
  int n = 0;
  // The layer numbers its cells from 1 to kDays, while the rewards above go by an index from 0;
  // cell 7 is index 6. A cell without a mark counts as not claimed.
  for (int day = 1; day <= DailyRewardLayer::kDays; ++day)
    if (layer->claimedMark(day) && layer->claimedMark(day)->isVisible()) ++n;
  return n;
}

// Keeps the events that start with the prefix, in the order they were sent. An empty prefix keeps
// the whole list.
std::vector<std::string> only(const std::vector<std::string>& events, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

// ---- Where the run stands -------------------------------------------------------------------
struct CalendarCase {
  // Also becomes the last part of the test's name, so it must be unique in the table and hold no
  // spaces or punctuation that gtest refuses.
  const char* name;
  // The year can be too large on purpose: 2200000 * 1000 + 1 is above 2147483647, the largest int,
  // so today has no packed date. The calendar must then claim nothing and leave both stored values
  // alone.
  int year, month, day;  // today
  // The serial is the number of days claimed in the run, which makes it the index of the next
  // reward too. With serial 2 and last 2026160, opening on 2026161 shows two marks, gives index 2
  // and stores 3. The run starts again at index 0 when last is older than yesterday, or when the
  // serial is 7 or out of range.
  int serial, last;      // stored before, kAbsent: never written
  // A serial outside the calendar, such as 99, shows no marks at all, even when today is already
  // claimed.
  int marked;            // days shown claimed at opening
  int claims;            // day index claimed one second later, -1: none
  // Without a claim both stay as stored, even a last date that lies after today: 2026162 is kept
  // on 2026161 and blocks the claim.
  int serialAfter, lastAfter;
};
// gtest finds this overload by the argument's type and prints the case's name in a failure, where
// it would otherwise dump the bytes of the struct.
inline void PrintTo(const CalendarCase& c, std::ostream* out) { *out << c.name; }

// The instances run as the suite Days/Calendar. The plain TEST(Calendar, ...) cases further down
// form a separate suite and do not derive from this class.
class Calendar : public testing::TestWithParam<CalendarCase> {};

TEST_P(Calendar, OpensOnTheRightDayAndClaimsAtMostOnce) {
  const CalendarCase& c = GetParam();
  RewardsFixture f;
  // The date and the stored values have to be in place before the hub is entered, because the
  // game's singletons read them once.
  f.setDate(c.year, c.month, c.day);
  if (c.serial != kAbsent) f.store("Daily_Reward_Serial_Day", c.serial);
  if (c.last != kAbsent) f.store("Daily_Reward_Last_Date", c.last);
  f.enterHub();
  const Stock before = Stock::now();
  // Throws away what entering the hub has sent, so that the lists compared below hold the
  // calendar's own events.
  f.takeSent();
  DailyRewardLayer* layer = f.openDaily();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(markedDays(layer), c.marked);
  // Whether today is already claimed is settled at the opening, a second before the claim itself.
  EXPECT_EQ(layer->m_claimedToday, c.claims < 0);
  // 0.9 s and then 0.2 s more put the checks on either side of the claim at one second.
  f.harness().advance(0.9);
  EXPECT_EQ(Stock::now(), before) << "nothing before a second has passed";
  f.harness().advance(0.2);
  const Stock expected = after(before, c.claims);
  EXPECT_EQ(Stock::now(), expected);
  EXPECT_EQ(Stock::saved(), expected) << "the reward is saved at the claim";
  // -12345 is what the fixture returns for a key that is not in the store.
  EXPECT_EQ(f.serialDay(), c.serialAfter == kAbsent ? -12345 : c.serialAfter);
  EXPECT_EQ(f.lastDate(), c.lastAfter == kAbsent ? -12345 : c.lastAfter);
  EXPECT_EQ(layer->m_claimedNow, c.claims >= 0);
  // In memory the flag is true in the rows without a claim as well, because the opening found
  // today taken. In the store it becomes true with a claim, which is why the next check depends on
  // the row.
  EXPECT_TRUE(DailyRewardSystem::getInstance()->getTodayReward);
  EXPECT_EQ(engine::SettingsStore::getInstance().getBoolForKey("GetTodayReward", false),
            c.claims >= 0)
      << "the taken flag is saved with the claim";
  const std::vector<std::string> events = f.takeSentOf("user");
  EXPECT_EQ(only(events, "bonus/"), bonusOf(c.claims));
  EXPECT_EQ(only(events, "daily/"),
            c.claims < 0 ? std::vector<std::string>{"daily/visible"} : std::vector<std::string>{});
  // The stamp: today's cell is marked when the animation is over; nothing more is paid.
  f.harness().advance(4.0);
  // At 5.1 s the stamp has fallen. When the run starts again the count goes from 0 to 1, not from
  // 7 to 8.
  EXPECT_EQ(markedDays(layer), c.claims >= 0 ? c.marked + 1 : c.marked);
  EXPECT_EQ(Stock::now(), expected);
}

// 10 June 2026 is day 161; 31 December is day 365 (366 in a leap year).
INSTANTIATE_TEST_SUITE_P(
    Days, Calendar,
    testing::Values(
        CalendarCase{"FirstOpening", 2026, 6, 10, kAbsent, kAbsent, 0, 0, 1, 2026161},
        CalendarCase{"TheDayAfter", 2026, 6, 10, 2, 2026160, 2, 2, 3, 2026161},
        CalendarCase{"DaySeven", 2026, 6, 10, 6, 2026160, 6, 6, 7, 2026161},
        CalendarCase{"TheEighthDayStartsAgain", 2026, 6, 10, 7, 2026160, 0, 0, 1, 2026161},
        CalendarCase{"ASkippedDayStartsAgain", 2026, 6, 10, 6, 2026159, 0, 0, 1, 2026161},
        CalendarCase{"NewYear", 2027, 1, 1, 3, 2026365, 3, 3, 4, 2027001},
        CalendarCase{"NewYearAfterALeapYear", 2025, 1, 1, 4, 2024366, 4, 4, 5, 2025001},
        CalendarCase{"NewYearAfterThe30th", 2025, 1, 1, 4, 2024365, 0, 0, 1, 2025001},
        CalendarCase{"TheSameDayAgain", 2026, 6, 10, 3, 2026161, 3, -1, 3, 2026161},
        CalendarCase{"TheClockBackOneDay", 2026, 6, 10, 3, 2026162, 3, -1, 3, 2026162},
        CalendarCase{"FarFuture", 2090, 1, 1, 4, 2026161, 0, 0, 1, 2090001},
        CalendarCase{"SerialDayMinusOne", 2026, 6, 10, -1, 2026160, 0, 0, 1, 2026161},
        CalendarCase{"SerialDay99", 2026, 6, 10, 99, 2026160, 0, 0, 1, 2026161},
        CalendarCase{"SerialDay99ClaimedToday", 2026, 6, 10, 99, 2026161, 0, -1, 99, 2026161},
        CalendarCase{"AClockNoDateFitsIn", 2200000, 1, 1, 2, 2026161, 2, -1, 2, 2026161}),
    [](const testing::TestParamInfo<CalendarCase>& info) { return std::string(info.param.name); });

// Keeps one hub open while the clock moves a day at a time. On the eighth round i % 7 is 0 again:
// no marks, the first day's 10 gold, and serial 1 on 2026168.
TEST(Calendar, SevenDaysInARowThenTheEighthStartsAgain) {
  RewardsFixture f;
  f.enterHub();
  for (int i = 0; i < 8; ++i) {
    f.setDate(2026, 6, 10 + i);
    const Stock before = Stock::now();
    DailyRewardLayer* layer = f.openDaily();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(markedDays(layer), i % 7) << "day " << i + 1;
    f.harness().advance(1.1);
    EXPECT_EQ(Stock::now(), after(before, i % 7)) << "day " << i + 1;
    EXPECT_EQ(f.serialDay(), i % 7 + 1);
    EXPECT_EQ(f.lastDate(), 2026161 + i);
    layer->removeFromParent();
    f.harness().step();
  }
}

// 2090001 does not follow 2026160, so the jump ahead breaks the run of two and pays index 0. Back
// in June 2026 today's date is smaller than the stored one, which counts as claimed.
TEST(Calendar, AClockFarAheadClaimsOnceAndNothingMoreWhenItComesBack) {
  RewardsFixture f;
  f.store("Daily_Reward_Serial_Day", 2);
  f.store("Daily_Reward_Last_Date", 2026160);
  f.enterHub();
  const Stock before = Stock::now();
  f.setDate(2090, 1, 1);
  DailyRewardLayer* layer = f.openDaily();
  f.harness().advance(1.1);
  layer->removeFromParent();
  EXPECT_EQ(Stock::now(), after(before, 0));
  // Back to the real day, then the days after it: the claim date only moves forward.
  for (int d = 10; d <= 12; ++d) {
    f.setDate(2026, 6, d);
    layer = f.openDaily();
    EXPECT_TRUE(layer->m_claimedToday);
    f.harness().advance(1.1);
    layer->removeFromParent();
  }
  EXPECT_EQ(Stock::now(), after(before, 0));
  EXPECT_EQ(f.lastDate(), 2090001);
}

TEST(Calendar, ToggledBetweenTwoDaysItPaysOnlyTheFirstTime) {
  RewardsFixture f;
  f.enterHub();
  const Stock before = Stock::now();
  for (int round = 0; round < 3; ++round) {
    // In the first round 10 June pays index 0 and 11 June index 1, leaving 2026162 stored. From
    // then on the 10th is earlier than the stored date and the 11th equal to it, so neither pays.
    for (int d : {10, 11}) {
      f.setDate(2026, 6, d);
      DailyRewardLayer* layer = f.openDaily();
      f.harness().advance(1.1);
      layer->removeFromParent();
    }
  }
  // 10 June day 1, 11 June day 2, and never again
  EXPECT_EQ(Stock::now(), after(after(before, 0), 1));
  EXPECT_EQ(f.serialDay(), 2);
  EXPECT_EQ(f.lastDate(), 2026162);
}

// Both layers open before either has claimed, so neither can know at its opening that the other
// will. The claim has to look at the stored state again when its second is up, or the reward would
// be paid twice.
TEST(Calendar, TwoCalendarsOpenAtOnceClaimOnce) {
  RewardsFixture f;
  f.enterHub();
  const Stock before = Stock::now();
  DailyRewardLayer* first = f.openDaily();
  DailyRewardLayer* second = dynamic_cast<DailyRewardLayer*>(
      flow::openDailyReward(f.bar(), flow::place::kDailyRewardByMap));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  f.harness().advance(1.1);
  EXPECT_EQ(Stock::now(), after(before, 0));
  // The two flags differ, so exactly one layer made the claim; which one does not matter.
  EXPECT_NE(first->m_claimedNow, second->m_claimedNow);
  EXPECT_EQ(f.serialDay(), 1);
}

// ---- The claim's animation --------------------------------------------------------------------
TEST(Calendar, DaySevenShowsItsThreeIconsOverTheGlowThenStampsItsCell) {
  RewardsFixture f;
  f.setDate(2026, 6, 10);
  f.store("Daily_Reward_Serial_Day", 6);
  f.store("Daily_Reward_Last_Date", 2026160);
  f.enterHub();
  DailyRewardLayer* layer = f.openDaily();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getLocalZOrder(), 100);
  EXPECT_EQ(layer->getTag(), 10006);
  EXPECT_EQ(layer->m_todayCell, layer->cell(7));
  // Collects the claim's nodes afresh at each call. The pointers are plain ones and must not be
  // used once the animation has removed its nodes.
  auto claimNodes = [&] {
    std::vector<engine::Node*> out;
    for (const auto& child : layer->getChildren())
      if (child->getLocalZOrder() == DailyRewardLayer::kZClaim) out.push_back(child.get());
    return out;
  };
  f.harness().advance(0.95);
  EXPECT_TRUE(claimNodes().empty());
  f.harness().advance(0.1);  // 1.05 s: the claim
  std::vector<engine::Node*> nodes = claimNodes();
  ASSERT_EQ(nodes.size(), 5u) << "the backdrop, the glow and three icons";
  EXPECT_NE(dynamic_cast<SwallowLayer*>(nodes[0]), nullptr) << "the backdrop is drawn first";
  auto* glow = dynamic_cast<engine::Sprite*>(nodes[1]);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->getTextureName(), "btn_font/WHT_videoguang.png");
  // The glow is 0.05 s into its fade. Over one second that gives about 255 * 0.05 = 13, below the
  // limit of 20.
  EXPECT_LT(glow->getOpacity(), 20);
  const float cx = 400, cy = 640;
  std::vector<std::pair<std::string, float>> icons;
  for (size_t i = 2; i < nodes.size(); ++i) {
    auto* icon = dynamic_cast<engine::Sprite*>(nodes[i]);
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->getPositionY(), cy);
    icons.emplace_back(icon->getTextureName(), icon->getPositionX() - cx);
  }
  // Sorted by position, so the test fixes the places from left to right (gold, wand, torch) and
  // not the order in which the icons were added.
  std::sort(icons.begin(), icons.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(icons,
            (std::vector<std::pair<std::string, float>>{
                {"daily_jingbi.png", -100}, {"daily_mofaban.png", 0}, {"daily_huoba.png", 100}}));
  f.harness().advance(1.0);  // 2.05 s: faded in
  EXPECT_EQ(glow->getOpacity(), 255);
  f.harness().advance(1.0);  // 3.05 s: still there, fading out
  // By the same sum, 0.05 s of fading out leaves about 242.
  EXPECT_GT(glow->getOpacity(), 230);
  EXPECT_FALSE(layer->claimedMark(7)->isVisible());
  f.harness().advance(1.0);  // 4.05 s: gone, the stamp falls
  EXPECT_TRUE(claimNodes().empty());
  EXPECT_TRUE(layer->claimedMark(7)->isVisible());
  // The cell itself is blown up and shrinks back to its normal size as the stamp lands, within
  // half a second.
  EXPECT_GT(layer->cell(7)->getScale(), 2.5f);
  f.harness().advance(0.5);
  EXPECT_FLOAT_EQ(layer->cell(7)->getScale(), 1.0f);
}

// ---- Closing ----------------------------------------------------------------------------------
TEST(Calendar, ClosingAfterAClaimOpensTheHighestLevelsStartDialog) {
  RewardsFixture f;
  f.store("maxlevel", 5);  // no calendar by the map; interstitials from level 5 on
  f.enterHub();
  f.harness().tap(centreOf(f.bar()->m_dailyMark->getParent()));
  ASSERT_NE(f.daily(), nullptr);
  // Opened from the button, the calendar has the mark hidden already, before the claim. Opened by
  // the map, the mark stays until the claim, as the last test of this file shows.
  EXPECT_FALSE(f.bar()->m_dailyMark->isVisible());
  f.harness().advance(1.1);
  // Changing the level while the calendar is open shows that it is read at the closing: level 5
  // would mean it was kept from the opening.
  f.store("maxlevel", 9);      // what "maxlevel" says when it closes
  f.harness().tap({100, 80});  // the claim's backdrop covers the back button
  EXPECT_NE(f.daily(), nullptr);
  // 4.6 s after the opening the claim's nodes and their backdrop are gone, so the same tap now
  // reaches the back button.
  f.harness().advance(3.5);
  f.takeSent();
  // Set to another level first, so that the 9 below can only come from the closing.
  KernelGame::curr_Level = 1;
  f.harness().tap({100, 80});  // back
  EXPECT_EQ(f.daily(), nullptr);
  ASSERT_NE(f.startDialog(), nullptr);
  EXPECT_EQ(f.startDialog()->getLocalZOrder(), 100);
  EXPECT_EQ(KernelGame::curr_Level, 9);
  EXPECT_EQ(flow::requests().back().detail, "level 9");
  const auto sent = f.takeSent();
  std::vector<std::string> what;
  // The interstitial message carries no "info", and at() would throw on the missing key, so its
  // presence is checked first.
  for (const auto& m : sent)
    what.push_back(m.params.count("info") ? m.params.at("eventcode") + "/" + m.params.at("info")
                                          : m.params.at("eventcode"));
  EXPECT_EQ(what, (std::vector<std::string>{"daily/gone", "Interstitial_Daily"}));
}

TEST(Calendar, ClosingWithoutAClaimOpensNothing) {
  RewardsFixture f;
  f.setDate(2026, 6, 10);
  // Level 5 is high enough for an interstitial, so what holds it back at the closing is the
  // missing claim.
  f.store("maxlevel", 5);
  f.store("Daily_Reward_Last_Date", 2026161);
  f.enterHub();
  f.openDaily();
  f.harness().advance(2.0);
  f.takeSent();
  f.harness().pressBack();
  EXPECT_EQ(f.daily(), nullptr);
  EXPECT_EQ(f.startDialog(), nullptr);
  EXPECT_EQ(f.takeSentOf("user"), std::vector<std::string>{"daily/gone"});
  EXPECT_TRUE(f.takeSentOf("Interstitial").empty());
}

TEST(Calendar, BackDuringTheAnimationKeepsTheOneCredit) {
  RewardsFixture f;
  f.setDate(2026, 6, 10);
  f.enterHub();
  const Stock before = Stock::now();
  f.openDaily();
  f.harness().advance(2.0);  // claimed, the glow turning
  // The back key works while the claim's backdrop still covers the back button on the screen.
  f.harness().pressBack();
  EXPECT_EQ(f.daily(), nullptr);
  EXPECT_NE(f.startDialog(), nullptr) << "the key that closed the calendar leaves it open";
  // Runs past the point where the animation would have ended, to show that nothing left over from
  // the closed layer pays again.
  f.harness().advance(5.0);
  EXPECT_EQ(Stock::now(), after(before, 0));
  EXPECT_EQ(Stock::saved(), after(before, 0));
  EXPECT_EQ(f.serialDay(), 1);
  // and opening it again the same day claims nothing
  DailyRewardLayer* again = f.openDaily();
  EXPECT_TRUE(again->m_claimedToday);
  f.harness().advance(5.0);
  EXPECT_EQ(Stock::now(), after(before, 0));
}

TEST(Calendar, BackBeforeTheClaimClaimsNothing) {
  RewardsFixture f;
  f.enterHub();
  const Stock before = Stock::now();
  f.openDaily();
  f.harness().advance(0.5);
  f.harness().pressBack();
  // Passes the one second mark with the layer closed; the pending claim must have gone with it.
  f.harness().advance(2.0);
  EXPECT_EQ(Stock::now(), before);
  EXPECT_EQ(f.serialDay(), 0) << "a new run begins at the opening, nothing is claimed";
  EXPECT_EQ(f.lastDate(), -12345);
  EXPECT_EQ(f.startDialog(), nullptr);
}

// ---- The video for gold ---------------------------------------------------------------------
TEST(Calendar, AWatchedVideoGivesFiveGoldOnce) {
  RewardsFixture f;
  // 2024001 is 1 January 2024, the day the fixture's clock shows when a test sets no date. With
  // the day claimed, the video is the one source of gold here.
  f.store("Daily_Reward_Last_Date", 2024001);  // claimed today: only the video
  f.enterHub();
  DailyRewardLayer* layer = f.openDaily();
  ASSERT_NE(layer->m_videoButton, nullptr);
  f.takeSent();
  f.harness().tap(centreOf(layer->m_videoButton));
  // The button is locked while the question is open, so a second tap cannot ask again.
  EXPECT_FALSE(layer->m_videoButton->isTouchEnabled());
  EXPECT_EQ(f.takeSentOf("Reward"), std::vector<std::string>{"Video_Coin"});
  // The answer 1 unlocks the button and leads to a second Video_Coin message; the first one only
  // asked whether there is a video.
  f.answerVideoAvailable(1);
  EXPECT_TRUE(layer->m_videoButton->isTouchEnabled());
  std::vector<std::string> asked;
  for (const auto& m : f.takeSent())
    asked.push_back(m.params.at("eventcode") +
                    (m.params.count("info") ? "/" + m.params.at("info") : ""));
  EXPECT_EQ(asked, (std::vector<std::string>{"daily/gone", "Video_Coin"}));
  const int gold = GoldPropSystem::getInstance()->goldNumber;
  f.answerVideoWatched();
  f.answerVideoWatched();  // said twice
  // The gold is added when the coin arrives, between 0.7 and 0.9 s after the video, and not at the
  // answer.
  f.harness().advance(0.7);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold) << "the coin is still flying";
  f.harness().advance(0.2);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
  EXPECT_EQ(Stock::saved().gold, gold + 5);
  // Leaves time for a second coin to land if the repeated answer had started one.
  f.harness().advance(2.0);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
  // The bonus event appears once although the answer came twice.
  EXPECT_EQ(only(f.takeSentOf("user"), ""),
            (std::vector<std::string>{"daily/visible", "bonus/coin_video_daily, 1, 5",
                                      "mission/visble"}));
}

TEST(Calendar, TheVideosGoldIsGivenWhenTheLayerGoesMidFlight) {
  RewardsFixture f;
  f.store("Daily_Reward_Last_Date", 2024001);
  f.enterHub();
  DailyRewardLayer* layer = f.openDaily();
  f.harness().tap(centreOf(layer->m_videoButton));
  f.answerVideoAvailable(1);
  const int gold = GoldPropSystem::getInstance()->goldNumber;
  f.answerVideoWatched();
  // At 0.4 s the coin is still in the air, so closing the layer has to pay the gold itself at
  // once. The later check shows that it is not paid a second time.
  f.harness().advance(0.4);
  f.harness().pressBack();
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
  f.harness().advance(2.0);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold + 5);
  EXPECT_EQ(Stock::saved().gold, gold + 5);
}

TEST(Calendar, NoVideoShowsTheNoteAndGivesNothing) {
  RewardsFixture f;
  f.store("Daily_Reward_Last_Date", 2024001);
  f.enterHub();
  DailyRewardLayer* layer = f.openDaily();
  const Stock before = Stock::now();
  f.harness().tap(centreOf(layer->m_videoButton));
  f.answerVideoAvailable(0);
  EXPECT_TRUE(layer->m_videoButton->isTouchEnabled());
  std::vector<engine::Node*> note;
  for (const auto& child : layer->getChildren())
    if (child->getLocalZOrder() == DailyRewardLayer::kZNote) note.push_back(child.get());
  ASSERT_EQ(note.size(), 2u) << "the backdrop and the note beside it";
  EXPECT_NE(dynamic_cast<SwallowLayer*>(note[0]), nullptr);
  auto* bg = dynamic_cast<engine::Sprite*>(note[1]);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->getTextureName(), "btn/guideBG.png");
  EXPECT_EQ(bg->getPosition(), engine::Vec2(400, 680));
  EXPECT_FLOAT_EQ(bg->getScale(), 0.3f);
  EXPECT_EQ(scenes_test::countSprites(bg, "btn/video_load_fail.png"), 1);
  EXPECT_TRUE(f.takeSentOf("Video").empty());
  // The note grows to full size in about half a second and has left by 1.55 s. Its backdrop must
  // go with it, or it would stay lying over the calendar.
  f.harness().advance(0.55);
  EXPECT_FLOAT_EQ(bg->getScale(), 1.0f);
  f.harness().advance(1.0);
  for (const auto& child : layer->getChildren())
    EXPECT_NE(child->getLocalZOrder(), DailyRewardLayer::kZNote);
  EXPECT_EQ(Stock::now(), before);
}

TEST(Calendar, AnAnswerThatNeverComesLeavesTheButtonUsable) {
  RewardsFixture f;
  f.store("Daily_Reward_Last_Date", 2024001);
  f.enterHub();
  DailyRewardLayer* layer = f.openDaily();
  f.harness().tap(centreOf(layer->m_videoButton));
  // The lock is still on at 4.5 s and off by 5.5 s, so the layer gives up waiting by itself.
  f.harness().advance(4.5);
  EXPECT_FALSE(layer->m_videoButton->isTouchEnabled());
  f.harness().advance(1.0);
  EXPECT_TRUE(layer->m_videoButton->isTouchEnabled());
}

// ---- A calendar that cannot be built -----------------------------------------------------------
TEST(Calendar, ABrokenLayoutOpensNothingAndClaimsNothing) {
  for (
      const std::string& text :
      {std::string("{ not json"),
       std::string(
           R"({"root": {"type": "Node", "children": [{"type": "Node", "name": "daily_day1"}]}})")}) {
    // Each text gets its own fixture, with the layout file written before the hub is entered. The
    // first text does not parse; the second parses but has just one of the day cells.
    RewardsFixture f;
    f.writeFile("csb/DailyLayer.csb", text);
    f.store("maxlevel", 8);
    const int gold = GoldPropSystem::getInstance()->goldNumber;
    f.enterHub(8, true);  // the map would open it by itself
    f.harness().advance(2.0);
    EXPECT_EQ(f.bar()->getChildByName("DailyRewardLayer"), nullptr);
    EXPECT_EQ(f.openDaily(), nullptr);
    EXPECT_FALSE(flow::requests().back().opened);
    EXPECT_TRUE(engine::SettingsStore::getInstance().getBoolForKey("showDayLoad", true))
        << "the calendar may still open once it can";
    EXPECT_NE(f.startDialog(), nullptr) << "the map's start dialog opens instead";
    EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, gold);
    // The serial is not even set to 0, as an opened calendar does when it starts a new run, so a
    // failed build leaves the run untouched.
    EXPECT_EQ(f.serialDay(), -12345);
  }
}

// ---- Today's reward flag ----------------------------------------------------------------------
TEST(DailyRewardSystem, OnTheSameDayTheFlagStays) {
  RewardsFixture f;
  f.setDate(2026, 6, 10);
  // Reward_day counts from 0 and carries no year: 10 June 2026 is 160 here but 2026161 as a packed
  // date. It must be stored before the first getInstance, which reads it.
  f.store("Reward_day", 160);
  f.storeBool("GetTodayReward", true);
  DailyRewardSystem* s = DailyRewardSystem::getInstance();
  EXPECT_EQ(s->rewardDay, 160);
  EXPECT_TRUE(s->getTodayReward);
}

TEST(DailyRewardSystem, OnAnotherDayTheFlagIsClearedAndSavedOnlyWhenAsked) {
  RewardsFixture f;
  f.setDate(2027, 1, 1);  // day 0; the last start was on 31 December
  f.store("Reward_day", 364);
  f.storeBool("GetTodayReward", true);
  DailyRewardSystem* s = DailyRewardSystem::getInstance();
  EXPECT_EQ(s->rewardDay, 0);
  EXPECT_FALSE(s->getTodayReward);
  EXPECT_EQ(f.stored("Reward_day"), 364) << "nothing is written before a save";
  std::vector<std::string> writes;
  settings::setWriteObserver([&](const std::string& key, const engine::Value&) {
    writes.push_back(key.empty() ? "(flush)" : key);
  });
  // Writes the day and the flag and then flushes once, so the flush covers both values.
  s->SaveDailyRewardData();
  // The observer holds a reference to the local list and has to be removed before the test
  // returns.
  settings::setWriteObserver(nullptr);
  EXPECT_EQ(writes, (std::vector<std::string>{"Reward_day", "GetTodayReward", "(flush)"}));
  EXPECT_EQ(f.stored("Reward_day"), 0);
  // The default is true, so reading false proves that the cleared flag was really written.
  EXPECT_FALSE(engine::SettingsStore::getInstance().getBoolForKey("GetTodayReward", true));
}

// Going to the background saves the lives clock, then the stock, then today's flag.
TEST(DailyRewardSystem, IsSavedLastWhenTheAppGoesToTheBackground) {
  RewardsFixture f;
  f.setDate(2026, 6, 10);
  f.enterHub();
  // Set in memory only; the check at the end finds it in the store because going to the background
  // saved it.
  DailyRewardSystem::getInstance()->getTodayReward = true;
  AppDelegate app;
  std::vector<std::string> writes;
  settings::setWriteObserver([&](const std::string& key, const engine::Value&) {
    writes.push_back(key.empty() ? "(flush)" : key);
  });
  f.harness().enterBackground(app);
  settings::setWriteObserver(nullptr);
  // Gives the position of a key's first write. A key that was never written gives writes.size(),
  // which is behind all real positions.
  auto at = [&](const std::string& key) {
    return std::find(writes.begin(), writes.end(), key) - writes.begin();
  };
  // Without at least three writes, end() - 3 below would point before the start of the list.
  ASSERT_GE(writes.size(), 3u);
  EXPECT_LT(at("istimeone"), at("User_goldNumber"));
  EXPECT_LT(at("User_LifeXin"), at("Reward_day"));
  EXPECT_EQ(std::vector<std::string>(writes.end() - 3, writes.end()),
            (std::vector<std::string>{"Reward_day", "GetTodayReward", "(flush)"}));
  EXPECT_EQ(f.stored("Reward_day"), 160);
  EXPECT_TRUE(engine::SettingsStore::getInstance().getBoolForKey("GetTodayReward", false));
}

TEST(DailyRewardSystem, PastMidnightTheMapWaitsButTheHubStillClaims) {
  RewardsFixture f;
  f.store("maxlevel", 8);
  f.setDate(2026, 6, 10, 23, 59);
  f.enterHub();
  ASSERT_NE(f.bar()->getChildByName("DailyRewardLayer"), nullptr) << "the map opens it";
  EXPECT_TRUE(f.bar()->m_dailyMark->isVisible());
  f.harness().advance(1.1);
  EXPECT_EQ(f.serialDay(), 1);
  EXPECT_FALSE(f.bar()->m_dailyMark->isVisible()) << "the mark follows the claim";
  f.bar()->getChildByName("DailyRewardLayer")->removeFromParent();
  // Past midnight, the same launch: a new hub's map finds today's reward taken.
  f.setDate(2026, 6, 11, 0, 5);
  // Allows the map to open the calendar again, so what stops it is the taken flag, still set in
  // memory from the evening before.
  f.storeBool("showDayLoad", true);
  f.enterHub();
  f.harness().advance(0.5);
  EXPECT_EQ(f.bar()->getChildByName("DailyRewardLayer"), nullptr);
  EXPECT_FALSE(f.bar()->m_dailyMark->isVisible());
  // The daily button claims the new day, the second of the run.
  const Stock before = Stock::now();
  // The button goes by the stored date and not by the flag: 2026162 follows 2026161, so the run
  // goes on with index 1, 20 gold.
  f.harness().tap(centreOf(f.bar()->m_dailyMark->getParent()));
  ASSERT_NE(f.daily(), nullptr);
  f.harness().advance(1.1);
  EXPECT_EQ(Stock::now(), after(before, 1));
  EXPECT_EQ(f.serialDay(), 2);
  EXPECT_EQ(f.lastDate(), 2026162);
}

}  // namespace
