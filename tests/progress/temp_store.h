#pragma once
// A settings store of its own for each test: a fresh file in a new temporary folder, opened
// before the test touches any game singleton and removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/io/settings_store.h"

class TempStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sprout-progress-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    dir_ = dir;
    path_ = dir_ + "/settings.db";
    ASSERT_TRUE(engine::SettingsStore::getInstance().open(path_));
  }
  void TearDown() override {
    engine::SettingsStore::getInstance().close();
    std::string command = "rm -rf '" + dir_ + "'";
    (void)std::system(command.c_str());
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
  std::string dir_;
  std::string path_;
};
