// What the application saves when it leaves the foreground: an item used in a level is only
// written then, so it must survive the app being killed afterwards.
#include "engine/testing/harness.h"
#include "game/app/app_delegate.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/life_system.h"
#include "tests/progress/lives_fixture.h"

namespace {

TEST_F(LivesTest, GoingToTheBackgroundPersistsAnUnsavedToolUseAndTheLivesClock) {
  setNow({2024, 8, 1, 18, 0, 0});
  AppDelegate app;
  LifeSystem* lives = LifeSystem::getInstance();
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  lives->addLife(-2);
  harness().advance(42);
  stock->hammerNumber -= 1;  // a hammer used in a level: not saved by itself
  stock->lifeXin += 1;

  harness().enterBackground(app);
  reopenStore();  // the app is killed in the background: only the file is left
  EXPECT_EQ(store().getIntegerForKey("User_hammerNumber", -1), 2);
  EXPECT_EQ(store().getIntegerForKey("User_LifeXin", -1), 1);
  EXPECT_EQ(store().getIntegerForKey("timenow", -1), 42);
  EXPECT_EQ(store().getIntegerForKey("min", -1), 0);
  EXPECT_EQ(store().getIntegerForKey("second", -1), 42);
}

TEST_F(LivesTest, TeardownSavesTheStockAndTheLivesClockToo) {
  setNow({2024, 8, 1, 18, 0, 0});
  AppDelegate app;
  LifeSystem* lives = LifeSystem::getInstance();
  lives->setTwoHour();
  harness().advance(5);
  GoldPropSystem::getInstance()->collectNumber = 0;
  app.applicationWillTerminate();
  reopenStore();
  EXPECT_EQ(store().getIntegerForKey("User_CollectNumber", -1), 0);
  EXPECT_FALSE(store().getBoolForKey("istimeone", true));
  EXPECT_EQ(store().getIntegerForKey("timenow", -1), 5);
}

}  // namespace
