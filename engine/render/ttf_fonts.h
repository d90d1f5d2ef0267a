#pragma once
// TrueType fonts through SDL2_ttf: opened once per (file, size) and kept until exit, when they
// are closed; text measured and rendered to RGBA32 surfaces. Works without a window (labels
// are measured headless).
//
// The system font is the first of a few well-known sans fonts that exists on the machine
// (DejaVu Sans on the desktop); SPROUT_SYSTEM_FONT names another one.
#include <string>
#include <vector>

struct _TTF_Font;
struct SDL_Surface;

namespace engine {

enum class TextAlign { Left, Center, Right };

class TtfFonts {
 public:
  static TtfFonts& instance();

  // A font file (FileUtils name or full path) at a pixel size; null (logged once per file)
  // when it is missing or unreadable.
  _TTF_Font* font(const std::string& file, int size);
  // The system font at a size, or null when the machine has none.
  _TTF_Font* systemFont(int size);
  static std::string systemFontPath();

  // Size of a text of several lines ("\n" breaks): widest line × line count × line skip.
  static void measure(_TTF_Font* font, const std::string& text, int* width, int* height);
  // Lines drawn white (tint with the vertex colour), aligned inside the widest line; null
  // for an empty text.
  static SDL_Surface* render(_TTF_Font* font, const std::string& text, TextAlign align);

  static std::vector<std::string> splitLines(const std::string& text);

 private:
  TtfFonts() = default;
  ~TtfFonts();
  struct Entry {
    std::string key;
    _TTF_Font* font;
  };
  std::vector<Entry> fonts_;
  std::vector<std::string> reported_;
  bool ready_ = false;
  bool ownsInit_ = false;  // this cache started SDL_ttf, so it stops it
  bool ensureInit();
};

}  // namespace engine
