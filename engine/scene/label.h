#pragma once
// Text nodes: bitmap-font labels (BMFont text .fnt plus page pictures), TrueType labels
// (SDL2_ttf) and labels in the system font. Anchor (0.5, 0.5).
//
// The content size follows the text: for a bitmap font the width of the widest line (the
// sum of its glyph advances and kernings) and the height line height × number of lines;
// "\n" breaks lines. setDimensions gives the label a fixed box instead (a width of 0 keeps
// the width automatic); with a fixed width, lines wrap at spaces to fit it. Lines are
// aligned horizontally inside the box, and the text block vertically.
//
// A font that cannot be had (missing file, malformed .fnt) gives a placeholder label: the
// text in the system font inside a magenta frame, logged once per font file.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/ttf_fonts.h"
#include "engine/scene/node.h"
#include "engine/scene/texture.h"

namespace engine {

struct BMFontData;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
 public:
  enum class Kind { BMFont, TTF, SystemFont, Placeholder };

  static Label* create();
  static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                 TextHAlignment align = TextHAlignment::LEFT, int maxLineWidth = 0);
  static Label* createWithTTF(const std::string& text, const std::string& ttfFile, float fontSize,
                              const Size& dimensions = Size::ZERO,
                              TextHAlignment hAlign = TextHAlignment::LEFT,
                              TextVAlignment vAlign = TextVAlignment::TOP);
  // fontName may name a TrueType file; otherwise the machine's system font is used.
  static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                     float fontSize, const Size& dimensions = Size::ZERO,
                                     TextHAlignment hAlign = TextHAlignment::LEFT,
                                     TextVAlignment vAlign = TextVAlignment::TOP);

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }

  // Colour of the letters (multiplies with the node colour).
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return textColor_; }

  void setAlignment(TextHAlignment h);
  void setAlignment(TextHAlignment h, TextVAlignment v);
  void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
  void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  TextVAlignment getVerticalAlignment() const { return vAlign_; }

  void setDimensions(float width, float height);
  void setWidth(float width) { setDimensions(width, dimensions_.height); }
  const Size& getDimensions() const { return dimensions_; }
  // Bitmap fonts: the greatest line width before wrapping (0: no limit).
  void setMaxLineWidth(float width) { setDimensions(width, dimensions_.height); }

  Kind getKind() const { return kind_; }
  bool isPlaceholder() const { return kind_ == Kind::Placeholder; }
  // The font file the label was asked for.
  const std::string& getFontName() const { return fontFile_; }
  float getFontSize() const { return fontSize_; }
  void setSystemFontSize(float size);
  float getLineHeight() const;
  int getStringNumLines() const { return static_cast<int>(lines_.size()); }

  void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;
  std::string describe() const override;

  bool init() override;

 protected:
  Label();
  ~Label() override;

 private:
  struct Glyph {  // one letter of a bitmap font, placed in the label's space
    Rect local;
    Rect region;
    int page = 0;
  };
  void relayout();
  void layoutBMFont();
  void layoutTTF();
  void becomePlaceholder(const std::string& why);
  std::vector<std::string> wrapLines(const std::string& text) const;
  float measureLine(const std::string& line) const;
  _TTF_Font* ttfFont() const;

  Kind kind_ = Kind::SystemFont;
  std::string text_;
  std::string fontFile_;
  float fontSize_ = 12;
  Color4B textColor_ = Color4B::WHITE;
  TextHAlignment hAlign_ = TextHAlignment::LEFT;
  TextVAlignment vAlign_ = TextVAlignment::TOP;
  Size dimensions_;
  std::vector<std::string> lines_;

  std::shared_ptr<const BMFontData> bmfont_;
  std::vector<Ptr<Texture2D>> pages_;
  std::vector<Glyph> glyphs_;

  Ptr<Texture2D> textTexture_;  // TrueType / system font / placeholder text
  bool textDirty_ = true;
  Rect textRect_;  // where the rendered text sits in the label's space
};

// UTF-8 to code points; malformed bytes read as U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace engine
