#pragma once
// The daily calendar and the star rewards on a hub of their own: the scenes fixture with the
// fake clock set to a local date, the stock read back, and the Java side's answers.
//
//   rewards_test::RewardsFixture f;
//   f.setDate(2026, 6, 10);                 // before anything reads the clock
//   f.enterHub();
//   DailyRewardLayer* daily = f.openDaily();
//   f.harness().advance(1.1);               // the claim
//
// The game's singletons (the stock, the daily reward system) are read once a process, and
// each test runs in a process of its own: a case that needs a fresh start is a test of its own.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/io/settings_store.h"
#include "engine/scene/button.h"
#include "engine/testing/fake_clock.h"
#include "game/platform/ndk_helper.h"
#include "game/progress/daily_reward_layer.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/inter_face_star_reward.h"
#include "tests/scenes/scenes_fixture.h"

namespace rewards_test {

using bridge_test::answer;
using scenes_test::centreOf;

// The stock as ten numbers, for comparing before and after.
struct Stock {
  int gold, hammer, wand, jar, torch, potion, bomb, cross, lifePotion, heart;
  static Stock now() {
    const GoldPropSystem* s = GoldPropSystem::getInstance();
    return {s->goldNumber,    s->hammerNumber,       s->magicwandNumber,
            s->collectNumber, s->gamecatalystNumber, s->mapcatalystNumber,
            s->bombNumber,    s->crossProwerNumber,  s->lifeBottleNumber,
            s->lifeXin};
  }
  // What the store holds (the stock saved).
  static Stock saved() {
    auto& st = engine::SettingsStore::getInstance();
    return {st.getIntegerForKey("User_goldNumber", 100),
            st.getIntegerForKey("User_hammerNumber", 3),
            st.getIntegerForKey("User_magicwandNumber", 3),
            st.getIntegerForKey("User_CollectNumber", 3),
            st.getIntegerForKey("User_gamecatalystNumber", 3),
            st.getIntegerForKey("User_mapcatalystNumber", 3),
            st.getIntegerForKey("User_bombNumber", 3),
            st.getIntegerForKey("User_CrossProwerNumber", 3),
            st.getIntegerForKey("User_LifeBottleNumber", 0),
            st.getIntegerForKey("User_LifeXin", 0)};
  }
  bool operator==(const Stock& o) const {
    return gold == o.gold && hammer == o.hammer && wand == o.wand && jar == o.jar &&
           torch == o.torch && potion == o.potion && bomb == o.bomb && cross == o.cross &&
           lifePotion == o.lifePotion && heart == o.heart;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Stock& s) {
  return out << "{gold " << s.gold << ", hammer " << s.hammer << ", wand " << s.wand << ", jar "
             << s.jar << ", torch " << s.torch << ", potion " << s.potion << ", bomb " << s.bomb
             << ", cross " << s.cross << ", life potion " << s.lifePotion << ", heart " << s.heart
             << "}";
}

class RewardsFixture : public scenes_test::ScenesFixture {
 public:
  RewardsFixture() : ScenesFixture(/*withAuthoredData=*/true, /*preload=*/true) {}

  // Noon of a local date (the fake clock's local time is UTC).
  void setDate(int year, int month, int day, int hour = 12, int minute = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    harness().clock().setNow(timegm(&t));
  }

  // The calendar as the hub's daily button opens it (z 100, tag 10006 on the bar).
  DailyRewardLayer* openDaily() {
    return dynamic_cast<DailyRewardLayer*>(flow::openDailyReward(bar(), flow::place::kDailyReward));
  }
  DailyRewardLayer* daily() const {
    return bar() ? dynamic_cast<DailyRewardLayer*>(bar()->getChildByTag(flow::tag::kDailyReward))
                 : nullptr;
  }
  // The star rewards as the hub's star button opens them (z 100, tag 10003 on the bar).
  InterFaceStarReward* openStars() {
    return dynamic_cast<InterFaceStarReward*>(
        flow::openStarRewards(bar(), flow::place::kStarRewards));
  }

  int serialDay() { return stored("Daily_Reward_Serial_Day"); }
  int lastDate() { return stored("Daily_Reward_Last_Date"); }

  // The Java side's answers.
  static void answerVideoAvailable(int code) {
    CPPNativeCallHandler(
        answer("hasReward", "\"resultCode\":" + std::to_string(code) + ",\"sku\":\"Video_Coin\""));
  }
  static void answerVideoWatched() {
    CPPNativeCallHandler(answer("VideoCallBack", "\"resultCode\":1,\"sku\":\"Video_Coin\""));
  }
};

}  // namespace rewards_test
