#pragma once
// Shared set-up of the media tests: the fixture folder as the only resource root and a log
// sink that keeps every line.
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"

namespace media_test {

inline std::string fixtures() { return std::string(SPROUT_TEST_FIXTURES); }

inline void useMediaFixtures() {
  engine::FileUtils::getInstance().setResourceRoots({fixtures() + "/media", fixtures()});
  engine::FileUtils::getInstance().setSearchPaths({});
}

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    previous_ = engine::setLogSink(
        [this](engine::LogLevel level, const std::string& tag, const std::string& message) {
          if (level >= engine::LogLevel::Warn) lines_.push_back(tag + ": " + message);
        });
  }
  ~LogCapture() { engine::setLogSink(previous_); }
  const std::vector<std::string>& lines() const { return lines_; }
  // Lines that contain the text.
  int count(const std::string& text) const {
    int n = 0;
    for (auto& l : lines_)
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }

 private:
  std::vector<std::string> lines_;
  engine::LogSink previous_;
};

}  // namespace media_test
