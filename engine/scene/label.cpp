/*
 * Lays out and draws text either from a bitmap font's glyph pictures or from a TrueType font
 * rendered into one texture. The create functions choose the kind and font, then call relayout,
 * which wraps text_ into lines_ and computes glyph boxes or a single text block, along with the
 * content size. Setters that change text, alignment, size or box run relayout again, while colours
 * are applied only in draw. A font that cannot be used turns the label into a placeholder, which
 * is laid out with the system font and outlined.
 */
#include "engine/scene/label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/io/bmfont.h"
#include "engine/io/file_utils.h"
#include "engine/render/quad.h"
#include "engine/scene/sprite.h"
#include "engine/scene/texture_cache.h"

namespace engine {

// Malformed input does not fail: a bad byte becomes U+FFFD and decoding goes on at the next one.
// Example: E2 82 AC has a three-byte lead worth 2, then (2 << 6) | 0x02 = 0x82 and (0x82 << 6) |
// 0x2C = 0x20AC, the euro sign.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());  // at most one code point a byte
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char c = s[i];
    // The top bits of the lead byte give the length; 0 marks a byte that cannot start a sequence.
    // The test below also catches a sequence cut off by the end of the text, so the loop cannot
    // read past it.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > n) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (!ok) {
      // Only the lead byte is given up, so the byte that broke the sequence is decoded on its own:
      // C3 41 gives U+FFFD and then "A".
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

namespace {

// Parsed bitmap fonts by file; a file that failed is remembered so it is reported once.
std::shared_ptr<const BMFontData> loadBMFont(const std::string& file, std::string& why) {
  // Both maps last as long as the program. Labels share one parsed font, and a file that failed
  // once is refused from then on with the same reason, without being read again.
  static std::map<std::string, std::shared_ptr<const BMFontData>> fonts;
  static std::map<std::string, std::string> failed;
  auto it = fonts.find(file);
  if (it != fonts.end()) return it->second;
  auto f = failed.find(file);
  if (f != failed.end()) {
    why = f->second;
    return nullptr;
  }
  auto data = std::make_shared<BMFontData>();
  std::string error;
  if (!parseBMFontFile(file, *data, &error)) {
    why = error.empty() ? "unreadable" : error;
    failed[file] = why;
    return nullptr;
  }
  fonts[file] = data;
  return data;
}

std::set<std::string>& reportedFonts() {
  static std::set<std::string> names;
  return names;
}

}  // namespace

Label::Label() { setAnchorPointInternal(Vec2(0.5f, 0.5f)); }
Label::~Label() = default;

bool Label::init() { return Node::init(); }

Label* Label::create() {
  auto* l = new Label();
  if (!l->init()) {
    l->release();
    return nullptr;
  }
  // The kind has to be set before relayout, which chooses the layout by it.
  l->kind_ = Kind::SystemFont;
  l->relayout();
  l->autorelease();
  return l;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment align, int maxLineWidth) {
  auto* l = new Label();
  if (!l->init()) {
    l->release();
    return nullptr;
  }
  l->kind_ = Kind::BMFont;
  l->fontFile_ = fntFile;
  l->text_ = text;
  l->hAlign_ = align;
  // A width of 0 means no wrapping and a height of 0 means as tall as the text, here and in the
  // layout methods.
  l->dimensions_ = Size(static_cast<float>(std::max(0, maxLineWidth)), 0);
  std::string why;
  l->bmfont_ = loadBMFont(fntFile, why);
  if (!l->bmfont_) {
    l->fontSize_ = 24;
    l->becomePlaceholder(why);
  } else {
    l->fontSize_ = static_cast<float>(l->bmfont_->size);
    std::string dir = FileUtils::directoryOf(fntFile);
    for (auto& page : l->bmfont_->pages) {
      std::string name = dir.empty() ? page : FileUtils::joinRelative(dir, page);
      Texture2D* t = name.empty() ? nullptr : TextureCache::getInstance()->addImage(name);
      // A null page is kept in the list, because glyphs refer to pages by index and dropping one
      // would shift the rest.
      l->pages_.push_back(t);  // a missing page was reported by the cache; its glyphs skip
    }
  }
  l->relayout();
  l->autorelease();
  return l;
}

Label* Label::createWithTTF(const std::string& text, const std::string& ttfFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  auto* l = new Label();
  if (!l->init()) {
    l->release();
    return nullptr;
  }
  l->kind_ = Kind::TTF;
  l->fontFile_ = ttfFile;
  l->fontSize_ = fontSize > 0 ? fontSize : 12;
  l->text_ = text;
  l->dimensions_ = dimensions;
  l->hAlign_ = hAlign;
  l->vAlign_ = vAlign;
  // ttfFont chooses by kind_ and fontFile_, so both must be set before this test.
  if (!l->ttfFont()) l->becomePlaceholder("missing or unreadable TrueType file");
  l->relayout();
  l->autorelease();
  return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions, TextHAlignment hAlign,
                                   TextVAlignment vAlign) {
  // A font name that is a TrueType file on the search paths is used as such.
  std::string lower = fontName;
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
  // 127 may be in a plain char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".ttf") == 0 &&
      FileUtils::getInstance().isFileExist(fontName))
    return createWithTTF(text, fontName, fontSize, dimensions, hAlign, vAlign);
  auto* l = new Label();
  if (!l->init()) {
    l->release();
    return nullptr;
  }
  l->kind_ = Kind::SystemFont;
  l->fontFile_ = fontName;
  l->fontSize_ = fontSize > 0 ? fontSize : 12;
  l->text_ = text;
  l->dimensions_ = dimensions;
  l->hAlign_ = hAlign;
  l->vAlign_ = vAlign;
  l->relayout();
  l->autorelease();
  return l;
}

// Clearing bmfont_ and changing the kind sends measuring and layout down the TrueType path, where
// ttfFont then picks the system font. The set's insert succeeds once per file, so many labels with
// the same bad font log one line.
void Label::becomePlaceholder(const std::string& why) {
  kind_ = Kind::Placeholder;
  bmfont_.reset();
  pages_.clear();
  if (reportedFonts().insert(fontFile_).second)
    SPROUT_LOGW("label", "font %s unusable (%s); its labels show a placeholder", fontFile_.c_str(),
                why.c_str());
}

_TTF_Font* Label::ttfFont() const {
  // Whatever size a layout file gives (huge, negative, not a number), the font opened is one
  // of 1..512 pixels, as TtfFonts keeps them; converting the raw value could overflow.
  const float size = fontSize_ >= 1.f ? std::min(fontSize_, 512.f) : 1.f;
  // Rounds to the nearest pixel, 23.6 to 24. A size that is not a number fails the comparison
  // above and becomes 1.
  int px = static_cast<int>(size + 0.5f);
  if (kind_ == Kind::TTF) return TtfFonts::instance().font(fontFile_, px);
  return TtfFonts::instance().systemFont(px);
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  relayout();
}

// No relayout is needed, since draw multiplies this colour in.
void Label::setTextColor(const Color4B& color) { textColor_ = color; }

void Label::setAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
  if (h == hAlign_ && v == vAlign_) return;
  hAlign_ = h;
  vAlign_ = v;
  relayout();
}

void Label::setDimensions(float width, float height) {
  Size d(std::max(0.f, width), std::max(0.f, height));
  if (d == dimensions_) return;
  dimensions_ = d;
  relayout();
}

void Label::setSystemFontSize(float size) {
  // A bitmap font has the size of its pictures, so it ignores this.
  if (kind_ == Kind::BMFont || size <= 0 || size == fontSize_) return;
  fontSize_ = size;
  relayout();
}

float Label::getLineHeight() const {
  if (kind_ == Kind::BMFont && bmfont_) return static_cast<float>(bmfont_->lineHeight);
  if (_TTF_Font* f = ttfFont()) return static_cast<float>(TTF_FontLineSkip(f));
  // An estimate for when no font opens: size 20 gives a line height of 24.
  return fontSize_ * 1.2f;
}

// Moves the pen exactly as layoutBMFont does, including for a character without a glyph, which
// adds no advance but still counts as the left neighbour for kerning. If the two drift apart,
// centred and right-aligned lines land in the wrong place.
float Label::measureLine(const std::string& line) const {
  if (kind_ == Kind::BMFont && bmfont_) {
    float pen = 0;
    uint32_t prev = 0;
    for (uint32_t cp : decodeUtf8(line)) {
      if (prev) pen += static_cast<float>(bmfont_->kerning(prev, cp));
      if (const BMFontGlyph* g = bmfont_->glyph(cp)) pen += static_cast<float>(g->xAdvance);
      prev = cp;
    }
    return pen;
  }
  if (_TTF_Font* f = ttfFont()) {
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) return static_cast<float>(w);
    return 0;
  }
  // Counts code points rather than bytes, so accented text is not measured too wide. Five
  // characters at size 20 give 60.
  return static_cast<float>(decodeUtf8(line).size()) * fontSize_ * 0.6f;
}

std::vector<std::string> Label::wrapLines(const std::string& text) const {
  std::vector<std::string> out;
  // Empty text has no lines at all, so the label shrinks to zero in each direction that
  // dimensions_ leaves open.
  if (text.empty()) return out;
  for (const std::string& para : TtfFonts::splitLines(text)) {
    if (dimensions_.width <= 0 || measureLine(para) <= dimensions_.width) {
      out.push_back(para);
      continue;
    }
    // Greedy wrap at spaces; a single word wider than the box keeps a line of its own.
    std::string line;
    size_t i = 0;
    // The bound is inclusive so that a trailing space survives: for "aa " the last pass starts at
    // the end, finds an empty word and appends it after a space.
    while (i <= para.size()) {
      size_t sp = para.find(' ', i);
      if (sp == std::string::npos) sp = para.size();
      std::string word = para.substr(i, sp - i);
      std::string candidate = line.empty() ? word : line + " " + word;
      // The test for an empty line keeps an overlong first word from pushing a blank line ahead of
      // itself. With room for "aa bb" but not "aa bb cc", the result is "aa bb" and "cc".
      if (!line.empty() && measureLine(candidate) > dimensions_.width) {
        out.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      i = sp + 1;
    }
    out.push_back(line);
  }
  return out;
}

void Label::relayout() {
  lines_ = wrapLines(text_);
  glyphs_.clear();
  // The texture is only marked stale here; draw renders it when it is next needed, so several
  // changes in a row cost one rendering.
  textDirty_ = true;
  if (kind_ == Kind::BMFont && bmfont_)
    layoutBMFont();
  else
    layoutTTF();
}

void Label::layoutBMFont() {
  const float lineH = static_cast<float>(bmfont_->lineHeight);
  float widest = 0;
  std::vector<float> widths;
  for (auto& line : lines_) {
    widths.push_back(measureLine(line));
    widest = std::max(widest, widths.back());
  }
  const float blockH = lineH * static_cast<float>(lines_.size());
  const float cw = dimensions_.width > 0 ? dimensions_.width : widest;
  const float ch = dimensions_.height > 0 ? dimensions_.height : blockH;
  // y grows upward, and top is the upper edge of the text block. With a box 100 high and text 60
  // high, it is 100 for top, 80 for centre and 60 for bottom alignment.
  float top = ch;
  if (vAlign_ == TextVAlignment::CENTER) top = ch - (ch - blockH) / 2;
  if (vAlign_ == TextVAlignment::BOTTOM) top = blockH;
  for (size_t i = 0; i < lines_.size(); ++i) {
    float pen = 0;
    // Each line is aligned by its own width: 150 in a box of 200 starts at 25 when centred and at
    // 50 when right-aligned.
    if (hAlign_ == TextHAlignment::CENTER) pen = (cw - widths[i]) / 2;
    if (hAlign_ == TextHAlignment::RIGHT) pen = cw - widths[i];
    const float lineTop = top - lineH * static_cast<float>(i);
    uint32_t prev = 0;
    for (uint32_t cp : decodeUtf8(lines_[i])) {
      if (prev) pen += static_cast<float>(bmfont_->kerning(prev, cp));
      prev = cp;
      const BMFontGlyph* g = bmfont_->glyph(cp);
      if (!g) continue;
      // A glyph without area, such as a space, makes no quad but still advances the pen below.
      if (g->width > 0 && g->height > 0) {
        Glyph out;
        float x = pen + static_cast<float>(g->xOffset);
        // The font measures yOffset downward from the line's top, so it is subtracted. With the
        // line top at 80, an offset of 5 and a height of 20, the glyph spans 75 down to 55.
        float yTop = lineTop - static_cast<float>(g->yOffset);
        out.local = Rect(x, yTop - static_cast<float>(g->height), static_cast<float>(g->width),
                         static_cast<float>(g->height));
        out.region = Rect(static_cast<float>(g->x), static_cast<float>(g->y),
                          static_cast<float>(g->width), static_cast<float>(g->height));
        out.page = g->page;
        glyphs_.push_back(out);
      }
      pen += static_cast<float>(g->xAdvance);
    }
  }
  setContentSize(Size(cw, ch));
}

// Places the whole block as one rectangle, using the widest line; aligning the shorter lines
// inside it is left to the rendering in draw.
void Label::layoutTTF() {
  float widest = 0;
  for (auto& line : lines_) widest = std::max(widest, measureLine(line));
  const float blockH = getLineHeight() * static_cast<float>(lines_.size());
  const float cw = dimensions_.width > 0 ? dimensions_.width : widest;
  const float ch = dimensions_.height > 0 ? dimensions_.height : blockH;
  // Here y is the block's lower edge, unlike top in layoutBMFont: for a box of 100 and text of 60
  // it is 40, 20 or 0 for top, centre and bottom.
  float y = ch - blockH;  // top alignment: the block hangs from the top edge
  if (vAlign_ == TextVAlignment::CENTER) y = (ch - blockH) / 2;
  if (vAlign_ == TextVAlignment::BOTTOM) y = 0;
  float x = 0;
  if (hAlign_ == TextHAlignment::CENTER) x = (cw - widest) / 2;
  if (hAlign_ == TextHAlignment::RIGHT) x = cw - widest;
  textRect_ = Rect(x, y, widest, blockH);
  setContentSize(Size(cw, ch));
}

void Label::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
  const Color3B node = getDisplayedColor();
  // Multiplies node colour and text colour per channel. The products are computed as int, so they
  // do not wrap, and dividing by 255 brings them back in range: 200 and 128 give 100.
  Color4B color(static_cast<uint8_t>(node.r * textColor_.r / 255),
                static_cast<uint8_t>(node.g * textColor_.g / 255),
                static_cast<uint8_t>(node.b * textColor_.b / 255),
                static_cast<uint8_t>(opacity * textColor_.a / 255));
  if (kind_ == Kind::BMFont) {
    for (const Glyph& g : glyphs_) {
      // The page number comes from the font file, so it is checked before indexing. A page whose
      // picture did not load just leaves its glyphs out.
      if (g.page < 0 || g.page >= static_cast<int>(pages_.size())) continue;
      Texture2D* t = pages_[g.page].get();
      if (!t) continue;
      Vertex q[4];
      makeQuad(q, world, g.local,
               regionUV(g.region, false, static_cast<float>(t->width()),
                        static_cast<float>(t->height())),
               color);
      renderer.drawQuad(t, q);
    }
    return;
  }
  if (kind_ == Kind::Placeholder)
    drawRectOutline(renderer, world, Rect(Vec2(), getContentSize()), 2,
                    Color4B(255, 0, 255, opacity));
  // With a renderer that keeps no pixels the text is not rendered and textDirty_ stays as it is,
  // so a later draw can still do the work. Size and lines are already known from relayout.
  if (lines_.empty() || !renderer.keepsPixels()) return;
  if (textDirty_) {
    // Cleared before rendering, so text that fails to render is not tried again on each frame,
    // only after the next relayout.
    textDirty_ = false;
    textTexture_ = nullptr;
    // Joins the lines already wrapped, so the picture breaks where the layout did.
    std::string joined;
    for (size_t i = 0; i < lines_.size(); ++i) joined += (i ? "\n" : "") + lines_[i];
    TextAlign align = hAlign_ == TextHAlignment::CENTER  ? TextAlign::Center
                      : hAlign_ == TextHAlignment::RIGHT ? TextAlign::Right
                                                         : TextAlign::Left;
    if (SDL_Surface* s = TtfFonts::render(ttfFont(), joined, align))
      textTexture_ = Texture2D::createWithSurface(s, "(text) " + fontFile_);
  }
  if (!textTexture_) return;
  // Only the origin comes from the layout. The size is the texture's own, so the text is not
  // stretched when it differs from the measured block.
  Rect r(textRect_.origin, Size(static_cast<float>(textTexture_->width()),
                                static_cast<float>(textTexture_->height())));
  Vertex q[4];
  makeQuad(q, world, r, QuadUV(), color);
  renderer.drawQuad(textTexture_.get(), q);
}

std::string Label::describe() const {
  return Node::describe() + " label=\"" + text_ + "\" font=\"" + fontFile_ + "\"" +
         (kind_ == Kind::Placeholder ? " (placeholder)" : "");
}

}  // namespace engine
