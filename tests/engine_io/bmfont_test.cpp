// Bitmap fonts for the score and caption labels: a well-formed .fnt parses completely, and
// a file whose glyphs or pages do not fit is refused before a label draws from it.
#include "engine/io/bmfont.h"

#include <gtest/gtest.h>

#include "engine/io/file_utils.h"
#include "tests/engine_io/io_test_support.h"

using engine::BMFontData;

// Exercises the bitmap font parser from both sides using one fixture, fnt/score.fnt. The first
// test parses the file and compares what it reads with known numbers; the second loads the same
// file as text, breaks one thing per case and expects a refusal. The edits search for exact text,
// spacing included, so a change to the fixture must be matched in the edit cases as well as in the
// expected numbers.
TEST(BMFont, ParsesInfoPagesGlyphsAndKerning) {
  BMFontData font;
  std::string error;
  ASSERT_TRUE(engine::parseBMFontFile(iotest::fixture("fnt/score.fnt"), font, &error)) << error;
  EXPECT_EQ(font.face, "Score Font");
  EXPECT_EQ(font.size, 32);
  EXPECT_EQ(font.lineHeight, 40);
  EXPECT_EQ(font.base, 32);
  EXPECT_EQ(font.scaleW, 128);
  EXPECT_EQ(font.scaleH, 64);
  ASSERT_EQ(font.pages.size(), 2u);
  EXPECT_EQ(font.pages[1], "score_1.png");
  ASSERT_EQ(font.glyphs.size(), 4u);
  const engine::BMFontGlyph* one = font.glyph('1');
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->x, 20);
  EXPECT_EQ(one->width, 12);
  EXPECT_EQ(one->xOffset, -1);
  EXPECT_EQ(one->xAdvance, 14);
  ASSERT_NE(font.glyph(12354), nullptr);
  EXPECT_EQ(font.glyph(12354)->page, 1);
  // A character the font lacks gives a null pointer, so callers must test the result before using
  // it.
  EXPECT_EQ(font.glyph('7'), nullptr);
  EXPECT_EQ(font.kerning('0', '1'), -2);
  // Kerning pairs are ordered: '0' then '1' is listed, the reverse is not and counts as 0.
  EXPECT_EQ(font.kerning('1', '0'), 0);
}

TEST(BMFont, MalformedFilesAreRefused) {
  std::string good;
  ASSERT_TRUE(engine::FileUtils::readFile(iotest::fixture("fnt/score.fnt"), good));
  // Works on its own copy, so good stays whole for the next case, and replaces only the first
  // match. Text that is not found fails the test by name instead of quietly passing an unbroken
  // font on.
  auto edit = [](std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  // The page is 128 by 64. A glyph at x=120 with width 12 ends at 132 and is refused; one at y=34
  // with height 30 ends exactly at 64 and fits, but at y=40 it ends at 70.
  const Case cases[] = {
      {"empty", "", "common"},
      {"no common",
       edit(good, "common lineHeight=40 base=32 scaleW=128 scaleH=64 pages=2 packed=0", ""),
       "common"},
      {"page missing", edit(good, "page id=1 file=\"score_1.png\"", ""), "page 1 is missing"},
      {"page id out of range", edit(good, "page id=1", "page id=2"), "id"},
      {"page escapes", edit(good, "file=\"score_0.png\"", "file=\"../../secret.png\""), "relative"},
      {"glyph off the page", edit(good, "x=20    y=0     width=12", "x=120   y=0     width=12"),
       "outside"},
      {"glyph below the page",
       edit(good, "y=34    width=28    height=30", "y=40    width=28    height=30"), "outside"},
      {"glyph on unknown page", edit(good, "page=1  chnl", "page=5  chnl"), "page 5"},
      {"negative size", edit(good, "width=20", "width=-20"), "range"},
      {"bad number", edit(good, "xadvance=22", "xadvance=2x2"), "xadvance"},
      {"huge number", edit(good, "x=0     y=0     width=20", "x=99999999999999999999 y=0 width=20"),
       "x"},
      {"too many pages", edit(good, "pages=2", "pages=100000"), "pages"},
      {"unterminated quote", edit(good, "file=\"score_1.png\"", "file=\"score_1.png"), "quote"},
      {"key without value", edit(good, "chnl=15\nchar id=49", "chnl\nchar id=49"), "no value"},
      {"binary", std::string("BMF\x03\x01\x00", 6), "binary"},
      {"xml", "<?xml version=\"1.0\"?><font><common lineHeight=\"4\"/></font>", "XML"},
  };
  for (const Case& c : cases) {
    iotest::LogCatcher log;
    BMFontData font;
    std::string error;
    EXPECT_FALSE(engine::parseBMFont(c.text, font, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    // A refused file must leave no glyphs behind, even when the fault comes after good glyph
    // lines.
    EXPECT_TRUE(font.glyphs.empty()) << c.what;
    EXPECT_EQ(log.lines.size(), 1u) << c.what;
  }
}
