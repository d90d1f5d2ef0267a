#pragma once
// Text BMFont descriptions (.fnt) for bitmap labels:
//   info face="..." size=..   common lineHeight=.. base=.. scaleW=.. scaleH=.. pages=..
//   page id=0 file="x.png"    chars count=..
//   char id=.. x=.. y=.. width=.. height=.. xoffset=.. yoffset=.. xadvance=.. page=.. chnl=..
//   kernings count=..         kerning first=.. second=.. amount=..
// Refused with one log line: no common line, pages missing or out of range, a glyph whose
// rectangle leaves its page (scaleW × scaleH), a glyph on an unknown page, bad numbers.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct BMFontGlyph {
  uint32_t id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int xOffset = 0, yOffset = 0, xAdvance = 0;
  int page = 0;
  int channel = 15;
};

struct BMFontData {
  std::string face;
  int size = 0;
  int lineHeight = 0;
  int base = 0;
  int scaleW = 0;
  int scaleH = 0;
  std::vector<std::string> pages;  // index = page id; file names relative to the .fnt
  std::map<uint32_t, BMFontGlyph> glyphs;
  std::map<std::pair<uint32_t, uint32_t>, int> kernings;  // (first, second) → amount

  const BMFontGlyph* glyph(uint32_t id) const;
  int kerning(uint32_t first, uint32_t second) const;
};

bool parseBMFont(const std::string& text, BMFontData& out, std::string* error = nullptr);
// Reads through FileUtils; page file names are left as written in the file.
bool parseBMFontFile(const std::string& name, BMFontData& out, std::string* error = nullptr);

}  // namespace engine
