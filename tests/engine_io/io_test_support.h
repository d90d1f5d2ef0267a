#pragma once
// Helpers shared by the engine io tests: a scratch folder per test and a log catcher.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/temp_dir.h"

namespace iotest {

// A fresh folder under /tmp, removed with everything in it when the test ends.
struct TempDir : test_support::TempDir {
  TempDir() : test_support::TempDir("sprout-io") {}
};

// Collects warning and error lines while alive.
class LogCatcher {
 public:
  LogCatcher() {
    previous_ = engine::setLogSink(
        [this](engine::LogLevel level, const std::string& tag, const std::string& msg) {
          if (level >= engine::LogLevel::Warn) lines.push_back(tag + ": " + msg);
        });
  }
  ~LogCatcher() { engine::setLogSink(previous_); }
  bool contains(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  engine::LogSink previous_;
};

inline void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string fixture(const std::string& rel) {
  return std::string(SPROUT_TEST_FIXTURES) + "/" + rel;
}

}  // namespace iotest
