#pragma once
// A settings store of its own for each test: a fresh file in a new temporary folder, opened
// before the test touches any game singleton and removed afterwards.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/settings_store.h"
#include "tests/temp_dir.h"

class TempStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("settings.db");
    ASSERT_TRUE(engine::SettingsStore::getInstance().open(path_));
  }
  void TearDown() override {
    engine::SettingsStore::getInstance().close();
  }

  // Closes and reopens the file, as a new launch would see it.
  void reopenStore() {
    auto& store = engine::SettingsStore::getInstance();
    store.close();
    ASSERT_TRUE(store.open(path_));
  }

  engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }
  const std::string& storePath() const { return path_; }

 private:
  test_support::TempDir dir_{"sprout-progress"};
  std::string path_;
};
