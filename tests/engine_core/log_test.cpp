// Log lines: one line each, and what they quote from outside reaches the terminal as text.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> logged(const char* fmt, const std::string& arg) {
  std::vector<std::string> lines;
  engine::LogSink previous = engine::setLogSink(
      [&](engine::LogLevel, const std::string&, const std::string& m) { lines.push_back(m); });
  SPROUT_LOGW("test", fmt, arg.c_str());
  engine::setLogSink(previous);
  return lines;
}

}  // namespace

// A damaged file's bytes quoted in a message used to be copied to stderr as they were:
// terminal control codes, line breaks that split one report into several, stray bytes.
TEST(Log, BytesThatAreNotPrintableAreEscaped) {
  const struct {
    std::string raw, shown;
  } cases[] = {
      {"plain text 12", "plain text 12"},
      {"\x1b[2Jclear", "\\x1b[2Jclear"},
      {"two\nlines\r\tend", "two\\nlines\\r\\tend"},
      {std::string("nul\0byte", 8), "nul"},  // printf stops at the NUL, as C strings do
      {"\xff\xfe bad \xc3", "\\xff\\xfe bad \\xc3"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb1", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb1"},
      {"\xed\xa0\x80 surrogate, \xc0\xaf overlong", "\\xed\\xa0\\x80 surrogate, \\xc0\\xaf overlong"},
      {"back\\slash \x7f", "back\\\\slash \\x7f"},
  };
  for (const auto& c : cases) {
    const auto lines = logged("file: %s", c.raw);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "file: " + c.shown);
  }
  EXPECT_EQ(engine::escapeForLog("a\x01z"), "a\\x01z");
}
