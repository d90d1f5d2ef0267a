/*
 * Opens TrueType fonts through SDL_ttf, keeps them in one process-wide cache, and measures or
 * draws text of several lines with them. A lookup starts the library on first need, then searches
 * the cache, then opens the file; the system font only differs in how its path is found. Drawing
 * takes its surface size from measuring, and both split the text the same way, so lines and widths
 * agree. The cache owns the fonts and closes them at exit, so a caller must not close one.
 */
#include "engine/render/ttf_fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"

namespace engine {

TtfFonts& TtfFonts::instance() {
  static TtfFonts fonts;
  return fonts;
}

TtfFonts::~TtfFonts() {
  // Runs at exit, after the last label has been drawn. TTF_Quit releases the library but not
  // the fonts opened with it: each one is closed first (SDL_ttf needs no SDL subsystem for
  // that, so it does not matter whether SDL_Quit already ran).
  for (auto& e : fonts_) TTF_CloseFont(e.font);
  fonts_.clear();
  if (ownsInit_) TTF_Quit();
}

bool TtfFonts::ensureInit() {
  if (ready_) return true;
  // If other code has already started SDL_ttf, ownsInit_ stays false and the destructor leaves
  // stopping it to that code.
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      SPROUT_LOGE("font", "SDL_ttf cannot start: %s", TTF_GetError());
      return false;
    }
    ownsInit_ = true;
  }
  ready_ = true;
  return true;
}

std::string TtfFonts::systemFontPath() {
  if (const char* env = std::getenv("SPROUT_SYSTEM_FONT")) {
    if (FileUtils::pathExists(env)) return env;
  }
  static const char* kCandidates[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/TTF/DejaVuSans.ttf",
      "/usr/share/fonts/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
      "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
  };
  for (const char* c : kCandidates)
    if (FileUtils::pathExists(c)) return c;
  return "";
}

_TTF_Font* TtfFonts::font(const std::string& file, int size) {
  if (!ensureInit()) return nullptr;
  // Clamped before the key is built, so sizes 0 and -5 share the entry for 1, and 600 shares the
  // one for 512.
  size = std::max(1, std::min(size, 512));
  std::string key = file + "#" + std::to_string(size);
  for (auto& e : fonts_)
    if (e.key == key) return e.font;
  std::string full = FileUtils::isAbsolutePath(file) && FileUtils::pathExists(file)
                         ? file
                         : FileUtils::getInstance().fullPathForFilename(file);
  TTF_Font* f = full.empty() ? nullptr : TTF_OpenFont(full.c_str(), size);
  if (!f) {
    // Only the log line is limited to once per file. The failure itself is not cached, so the next
    // call tries to open the file again.
    if (std::find(reported_.begin(), reported_.end(), file) == reported_.end()) {
      reported_.push_back(file);
      SPROUT_LOGW("font", "missing font %s (%s)", file.c_str(),
                  full.empty() ? "not found" : TTF_GetError());
    }
    return nullptr;
  }
  fonts_.push_back({key, f});
  return f;
}

_TTF_Font* TtfFonts::systemFont(int size) {
  std::string path = systemFontPath();
  if (path.empty()) {
    if (std::find(reported_.begin(), reported_.end(), "(system)") == reported_.end()) {
      reported_.push_back("(system)");
      SPROUT_LOGW("font", "no system font on this machine; set SPROUT_SYSTEM_FONT");
    }
    return nullptr;
  }
  return font(path, size);
}

std::vector<std::string> TtfFonts::splitLines(const std::string& text) {
  // Starting with one empty line means the result is never empty: "" gives one line, and "a\n"
  // gives "a" and "".
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else if (c != '\r')
      lines.back() += c;
  }
  return lines;
}

void TtfFonts::measure(_TTF_Font* font, const std::string& text, int* width, int* height) {
  int w = 0;
  auto lines = splitLines(text);
  if (font) {
    for (auto& line : lines) {
      int lw = 0, lh = 0;
      if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &lw, &lh) == 0) w = std::max(w, lw);
    }
  }
  if (width) *width = w;
  // Empty lines add height but no width: "a\n\nb" at a line skip of 20 is 60 high.
  if (height) *height = font ? TTF_FontLineSkip(font) * static_cast<int>(lines.size()) : 0;
}

SDL_Surface* TtfFonts::render(_TTF_Font* font, const std::string& text, TextAlign align) {
  if (!font || text.empty()) return nullptr;
  int w = 0, h = 0;
  measure(font, text, &w, &h);
  // A text of nothing but line breaks has width 0 and ends here.
  if (w <= 0 || h <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  // Transparent white, not transparent black: the glyphs' soft edges blend white into white, so
  // only alpha varies and a tint gets no dark fringe.
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  const int skip = TTF_FontLineSkip(font);
  int y = 0;
  for (auto& line : splitLines(text)) {
    if (!line.empty()) {
      SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
      if (s) {
        int x = 0;
        if (align == TextAlign::Center) x = (w - s->w) / 2;
        if (align == TextAlign::Right) x = w - s->w;
        SDL_Rect dst{x, y, s->w, s->h};
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(s, nullptr, out, &dst);
        SDL_FreeSurface(s);
      }
    }
    y += skip;
  }
  return out;
}

}  // namespace engine
