// The item stock: what a fresh install holds, each count read from its own key, the save's
// order of writes and its flush, and what an unsaved in-level use leaves in the store.
#include <string>
#include <utility>
#include <vector>

#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"
#include "tests/progress/temp_store.h"

namespace {

using GoldPropSystemTest = TempStoreTest;

TEST_F(GoldPropSystemTest, FreshInstallGivesTheFirstRunStock) {
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  EXPECT_EQ(stock->goldNumber, 100);
  EXPECT_EQ(stock->hammerNumber, 3);
  EXPECT_EQ(stock->bombNumber, 3);
  EXPECT_EQ(stock->collectNumber, 3);
  EXPECT_EQ(stock->magicwandNumber, 3);
  EXPECT_EQ(stock->gamecatalystNumber, 3);
  EXPECT_EQ(stock->mapcatalystNumber, 3);
  EXPECT_EQ(stock->crossProwerNumber, 3);
  EXPECT_EQ(stock->lifeBottleNumber, 0);
  EXPECT_EQ(stock->lifeXin, 0);
  EXPECT_EQ(settings::read(settings::kMaxLevel), 1);
  EXPECT_EQ(GoldPropSystem::getInstance(), stock);
}

TEST_F(GoldPropSystemTest, LoadsEachCountFromItsOwnKey) {
  // Distinct values so that a field read from a neighbour's key shows.
  const std::vector<std::pair<std::string, int>> saved = {
      {"User_goldNumber", 501},       {"User_hammerNumber", 11},
      {"User_bombNumber", 12},        {"User_CollectNumber", 13},
      {"User_magicwandNumber", 14},   {"User_gamecatalystNumber", 15},
      {"User_mapcatalystNumber", 16}, {"User_CrossProwerNumber", 17},
      {"User_LifeBottleNumber", 18},  {"User_LifeXin", -2}};  // not clamped
  for (const auto& kv : saved) store().setIntegerForKey(kv.first, kv.second);

  GoldPropSystem* stock = GoldPropSystem::getInstance();
  EXPECT_EQ(stock->goldNumber, 501);
  EXPECT_EQ(stock->hammerNumber, 11);
  EXPECT_EQ(stock->bombNumber, 12);
  EXPECT_EQ(stock->collectNumber, 13);
  EXPECT_EQ(stock->magicwandNumber, 14);
  EXPECT_EQ(stock->gamecatalystNumber, 15);
  EXPECT_EQ(stock->mapcatalystNumber, 16);
  EXPECT_EQ(stock->crossProwerNumber, 17);
  EXPECT_EQ(stock->lifeBottleNumber, 18);
  EXPECT_EQ(stock->lifeXin, -2);
}

TEST_F(GoldPropSystemTest, SaveWritesTheTenKeysInOrderThenFlushes) {
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  stock->goldNumber = 68;
  stock->hammerNumber = 1;
  stock->magicwandNumber = 2;
  stock->collectNumber = 4;
  stock->gamecatalystNumber = 5;
  stock->mapcatalystNumber = 6;
  stock->bombNumber = 7;
  stock->crossProwerNumber = 8;
  stock->lifeBottleNumber = 9;
  stock->lifeXin = 10;

  std::vector<std::pair<std::string, engine::Value>> seen;
  settings::setWriteObserver(
      [&](const std::string& key, const engine::Value& value) { seen.emplace_back(key, value); });
  stock->SaveGoldPropSystemData();
  settings::setWriteObserver(nullptr);

  const std::vector<std::pair<std::string, engine::Value>> expected = {
      {"User_goldNumber", engine::Value(68)},
      {"User_hammerNumber", engine::Value(1)},
      {"User_bombNumber", engine::Value(7)},
      {"User_CollectNumber", engine::Value(4)},
      {"User_magicwandNumber", engine::Value(2)},
      {"User_gamecatalystNumber", engine::Value(5)},
      {"User_mapcatalystNumber", engine::Value(6)},
      {"User_CrossProwerNumber", engine::Value(8)},
      {"User_LifeBottleNumber", engine::Value(9)},
      {"User_LifeXin", engine::Value(10)},
      {"", engine::Value()}};  // the flush
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].first, expected[i].first) << "write " << i;
    EXPECT_EQ(seen[i].second, expected[i].second) << "write " << i;
  }

  // And the values are in the file, not only in memory.
  reopenStore();
  for (size_t i = 0; i + 1 < expected.size(); ++i)
    EXPECT_EQ(store().getIntegerForKey(expected[i].first, -999), expected[i].second.asInt())
        << expected[i].first;
}

TEST_F(GoldPropSystemTest, AnUnsavedToolUseIsLostUnlessSavedBeforeTheAppDies) {
  GoldPropSystem* stock = GoldPropSystem::getInstance();
  stock->hammerNumber -= 1;  // an in-level tool use: deferred, no save
  reopenStore();             // the app is killed here: the next launch reads the file
  EXPECT_EQ(store().getIntegerForKey("User_hammerNumber", -1), -1) << "nothing written yet";

  stock->SaveGoldPropSystemData();  // what going to the background does
  reopenStore();
  EXPECT_EQ(store().getIntegerForKey("User_hammerNumber", -1), 2);
}

}  // namespace
