// Bitmap-font and TrueType labels.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/render/ttf_fonts.h"
#include "engine/scene/label.h"
#include "media_test_support.h"

using namespace engine;
using media_test::LogCapture;

namespace {
// Checks the sizes, line counts and fallbacks of text labels without drawing any. The fixture
// points the resource roots at the test data, then each test makes a label, changes its text or
// box and reads the size back. The pool scope is a member, so it opens before SetUp and closes
// only after the test's own pointers are gone. UTF-8 decoding is tested apart, with no fixture.
class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override { media_test::useMediaFixtures(); }
  AutoreleasePool::Scope pool_;  // the labels are made outside any frame
};
}  // namespace

// The fixture font: every glyph advances 12, line height 24, kerning A→V −3.
TEST_F(LabelTest, BitmapLabelSizeFollowsAdvancesKerningAndLines) {
  struct Case {
    const char* text;
    Size size;
  } cases[] = {
      {"0", Size(12, 24)},
      {"123", Size(36, 24)},
      {"AV", Size(21, 24)},          // 12 + 12 − 3
      {"VA", Size(24, 24)},          // no pair that way round
      {"12\n3456\n", Size(48, 72)},  // widest line, three lines
      {"", Size(0, 0)},
  };
  Ptr<Label> l = Label::createWithBMFont("font.fnt", "");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->getKind(), Label::Kind::BMFont);
  for (auto& c : cases) {
    // One label takes each text in turn, so a size left over from the text before would show. In
    // "12\n3456\n" the widest line is 4 × 12 = 48, and the trailing newline opens an empty third
    // line: 3 × 24 = 72.
    l->setString(c.text);
    EXPECT_EQ(l->getContentSize(), c.size) << '"' << c.text << '"';
    EXPECT_EQ(l->getString(), c.text);
  }
}

TEST_F(LabelTest, DimensionsFixTheBoxAndWrapAtSpaces) {
  Ptr<Label> l = Label::createWithBMFont("font.fnt", "12 34 56");
  EXPECT_EQ(l->getContentSize(), Size(96, 24));
  // Height 0 leaves the height to the lines, 2 × 24 = 48. "12 34" is 5 × 12 = 60, so a line
  // exactly as wide as the box does not wrap.
  l->setDimensions(60, 0);
  EXPECT_EQ(l->getStringNumLines(), 2);  // "12 34" fits in 60, "56" wraps
  EXPECT_EQ(l->getContentSize(), Size(60, 48));
  l->setDimensions(200, 100);
  EXPECT_EQ(l->getContentSize(), Size(200, 100));
}

TEST_F(LabelTest, MalformedOrMissingFontGivesPlaceholderWithLogLine) {
  std::string bad = ::testing::TempDir() + "/bad_font.fnt";
  // The unnamed stream closes at the end of the statement, so the whole file is written before the
  // label reads it.
  std::ofstream(bad)
      << "info face=\"x\"\nchar id=65 x=0 y=0 width=300 height=10 xadvance=5 page=9\n";
  for (const std::string& file : {bad, std::string("no_such_font.fnt")}) {
    LogCapture log;
    Ptr<Label> l = Label::createWithBMFont(file, "Hello");
    ASSERT_TRUE(l) << file;
    EXPECT_TRUE(l->isPlaceholder());
    EXPECT_EQ(l->getString(), "Hello");
    EXPECT_GT(l->getContentSize().width, 0);
    EXPECT_GE(log.count(file), 1) << file;
    // A second label with the same font adds no more lines.
    size_t before = log.lines().size();
    Ptr<Label> again = Label::createWithBMFont(file, "Again");
    EXPECT_EQ(log.lines().size(), before);
  }
}

TEST_F(LabelTest, TrueTypeLabelMeasuresHeadless) {
  std::string font = TtfFonts::systemFontPath();
  if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  Ptr<Label> one = Label::createWithTTF("Sprout", font, 30);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->getKind(), Label::Kind::TTF);
  Size a = one->getContentSize();
  EXPECT_GT(a.width, 40);
  EXPECT_GT(a.height, 25);
  one->setString("Sprout\nSprout");
  EXPECT_FLOAT_EQ(one->getContentSize().width, a.width);
  EXPECT_FLOAT_EQ(one->getContentSize().height, 2 * a.height);

  LogCapture log;
  Ptr<Label> missing = Label::createWithTTF("x", "w9_missing.ttf", 20);
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->isPlaceholder());
  EXPECT_GE(log.count("w9_missing.ttf"), 1);
}

// A layout file can give any size: a huge one was converted to int as it stood (undefined,
// caught by the sanitizers); whatever it is, the label opens a font of 1..512 pixels.
TEST_F(LabelTest, TrueTypeLabelOfAnySizeOpensALegalFont) {
  std::string font = TtfFonts::systemFontPath();
  if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  Ptr<Label> biggest = Label::createWithTTF("Sprout", font, 512);
  ASSERT_TRUE(biggest);
  // 1e9 still fits an int but is far over 512, while 2.2e19 is beyond even 64 bits; all must
  // measure like the 512 label.
  for (float size : {2.2e19f, 1e9f, std::numeric_limits<float>::infinity()}) {
    Ptr<Label> l = Label::createWithTTF("Sprout", font, size);
    ASSERT_TRUE(l) << size;
    EXPECT_EQ(l->getKind(), Label::Kind::TTF) << size;
    EXPECT_FLOAT_EQ(l->getContentSize().height, biggest->getContentSize().height) << size;
  }
  // NaN is false in every ordered comparison, so a plain range check can miss it.
  Ptr<Label> broken = Label::createWithTTF("Sprout", font, std::nanf(""));
  ASSERT_TRUE(broken);
  EXPECT_GT(broken->getContentSize().height, 0);
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
  EXPECT_EQ(decodeUtf8("A\xC3\xA9"), (std::vector<uint32_t>{'A', 0xE9}));
  EXPECT_EQ(decodeUtf8("\xE2\x82\xAC"), (std::vector<uint32_t>{0x20AC}));
  EXPECT_EQ(decodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));
  // Decoding goes on at the byte after the bad one, so Z survives.
  EXPECT_EQ(decodeUtf8("\xFFZ"), (std::vector<uint32_t>{0xFFFD, 'Z'}));
}
