/*
 * Reads the text form of a bitmap font description into a BMFontData and answers glyph and kerning
 * lookups on it. Both public parsers end in parseLabeled, which cuts the text into lines, lets
 * splitLine break each into a tag and fields, and reads the numbers through a Reader that checks
 * their ranges. The first error stops the parse. Everything is built in a local font and moved to
 * the caller only after the final checks, so a refused file leaves an empty result.
 */
#include "engine/io/bmfont.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"

namespace engine {

namespace {

const char* kTag = "bmfont";
// Bounds the page count of the common line, and also the page number of a glyph, which may be read
// before that count is known.
constexpr int kMaxPages = 64;
constexpr int kMaxPageSide = 16384;

// One line "tag key=value key="quoted value" ..." split into its parts.
struct Line {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> fields;

  // Returns the first match when a key is repeated, or null when it is absent. The pointer refers
  // into fields and lasts only as long as the Line is unchanged.
  const std::string* find(const char* key) const {
    for (const auto& f : fields)
      if (f.first == key) return &f.second;
    return nullptr;
  }
};

// Splits at spaces, tabs and carriage returns, so files with CRLF endings read the same. For
// example, char id=65 x=3 gives the tag "char" and the fields id and x. Returns false with the
// reason in why when a key lacks its '=' or a quote is left open.
bool splitLine(const std::string& text, Line& line, std::string& why) {
  size_t i = 0, n = text.size();
  auto skip = [&]() {
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
  };
  skip();
  size_t start = i;
  while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
  line.tag = text.substr(start, i - start);
  for (;;) {
    skip();
    if (i >= n) break;
    size_t keyStart = i;
    while (i < n && text[i] != '=' && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
    std::string key = text.substr(keyStart, i - keyStart);
    if (i >= n || text[i] != '=') {
      why = "'" + key + "' has no value";
      return false;
    }
    ++i;  // '='
    std::string value;
    if (i < n && text[i] == '"') {
      // A quoted value runs to the next quote and may hold spaces, as in face="My Font". There is
      // no escape for a quote inside it.
      size_t close = text.find('"', i + 1);
      if (close == std::string::npos) {
        why = "unterminated quote after '" + key + "='";
        return false;
      }
      value = text.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      size_t valueStart = i;
      while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
      value = text.substr(valueStart, i - valueStart);
    }
    line.fields.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

// Carries the error state through one parse. number() returns false only after recording an error,
// so callers can chain calls with || and break out at the first failure.
struct Reader {
  std::string error;
  int lineNo = 0;

  bool fail(const std::string& why) {
    // The first reason is kept, and later ones do not overwrite it.
    if (error.empty()) error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  }

  bool number(const Line& line, const char* key, long long lo, long long hi, int& out,
              bool required = false) {
    const std::string* v = line.find(key);
    // An absent optional field counts as success and leaves out untouched, so the caller's initial
    // value stands.
    if (!v) return required ? fail(line.tag + " has no " + key) : true;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be taken for this number's.
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v->c_str(), &end, 10);
    // The whole value must be a number: "12px" stops at 'p' and is refused. Empty text needs its
    // own test, because there end already points at the terminator.
    if (v->empty() || *end != '\0' || errno == ERANGE)
      return fail(std::string("bad ") + key + " '" + *v + "'");
    if (n < lo || n > hi) return fail(std::string(key) + " " + *v + " is out of range");
    // The cast loses nothing, since the bounds passed by the callers all fit in an int.
    out = static_cast<int>(n);
    return true;
  }
};

}  // namespace

const BMFontGlyph* BMFontData::glyph(uint32_t id) const {
  auto it = glyphs.find(id);
  return it == glyphs.end() ? nullptr : &it->second;
}

// A pair without an entry needs no adjustment and gives 0.
int BMFontData::kerning(uint32_t first, uint32_t second) const {
  auto it = kernings.find({first, second});
  return it == kernings.end() ? 0 : it->second;
}

namespace {

bool parseLabeled(const std::string& text, const std::string& label, BMFontData& out,
                  std::string* error) {
  // Cleared up front so that no earlier font survives a failed parse.
  out = BMFontData();
  Reader r;
  BMFontData font;
  bool haveCommon = false;
  int pageCount = 0;
  std::vector<BMFontGlyph> glyphs;  // checked against the page size once it is known

  // An error recorded here keeps the loop below from running at all.
  if (text.compare(0, 3, "BMF") == 0) {
    r.fail("binary font descriptions are not supported");
  } else if (text.find('<') != std::string::npos && text.find("<font") != std::string::npos) {
    r.fail("XML font descriptions are not supported");
  } else if (text.find('\0') != std::string::npos) {
    r.fail("the file holds NUL bytes");
  }

  size_t pos = 0;
  while (r.error.empty() && pos < text.size()) {
    size_t eol = text.find('\n', pos);
    // The last line may lack its newline. pos then becomes text.size() + 1, which ends the loop.
    if (eol == std::string::npos) eol = text.size();
    std::string raw = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++r.lineNo;
    Line line;
    std::string why;
    if (!splitLine(raw, line, why)) {
      r.fail(why);
      break;
    }
    if (line.tag.empty()) continue;
    if (line.tag == "info") {
      if (const std::string* face = line.find("face")) font.face = *face;
      if (!r.number(line, "size", -100000, 100000, font.size)) break;
      if (font.size < 0) font.size = -font.size;  // negative sizes mean "match char height"
    } else if (line.tag == "common") {
      // Another common line would reassign the pages and lose the names already read.
      if (haveCommon) {
        r.fail("a second common line");
        break;
      }
      haveCommon = true;
      if (!r.number(line, "lineHeight", 0, 65535, font.lineHeight, true) ||
          !r.number(line, "base", 0, 65535, font.base) ||
          !r.number(line, "scaleW", 1, kMaxPageSide, font.scaleW, true) ||
          !r.number(line, "scaleH", 1, kMaxPageSide, font.scaleH, true) ||
          !r.number(line, "pages", 1, kMaxPages, pageCount, true))
        break;
      // An empty string marks a page not yet given. The duplicate test below and the check for
      // missing pages both rely on it.
      font.pages.assign(static_cast<size_t>(pageCount), std::string());
    } else if (line.tag == "page") {
      // pageCount bounds the id and pages has its size only after the common line, so a page line
      // cannot come first. Char lines can, as their checks wait until the end.
      if (!haveCommon) {
        r.fail("page before the common line");
        break;
      }
      int id = -1;
      if (!r.number(line, "id", 0, pageCount - 1, id, true)) break;
      const std::string* file = line.find("file");
      if (!file || file->empty()) {
        r.fail("page " + std::to_string(id) + " has no file");
        break;
      }
      // Page images sit next to the font; a name that climbs out of the asset folders is refused.
      if (!FileUtils::isSafeRelativeName(*file)) {
        r.fail("page file '" + *file + "' must be a plain relative name");
        break;
      }
      if (!font.pages[static_cast<size_t>(id)].empty()) {
        r.fail("page " + std::to_string(id) + " given twice");
        break;
      }
      font.pages[static_cast<size_t>(id)] = *file;
    } else if (line.tag == "char") {
      BMFontGlyph g;
      int id = -1;
      if (!r.number(line, "id", 0, INT_MAX, id, true) ||
          !r.number(line, "x", 0, kMaxPageSide, g.x) ||
          !r.number(line, "y", 0, kMaxPageSide, g.y) ||
          !r.number(line, "width", 0, kMaxPageSide, g.width) ||
          !r.number(line, "height", 0, kMaxPageSide, g.height) ||
          !r.number(line, "xoffset", -65535, 65535, g.xOffset) ||
          !r.number(line, "yoffset", -65535, 65535, g.yOffset) ||
          !r.number(line, "xadvance", -65535, 65535, g.xAdvance) ||
          !r.number(line, "page", 0, kMaxPages - 1, g.page) ||
          !r.number(line, "chnl", 0, 15, g.channel))
        break;
      g.id = static_cast<uint32_t>(id);
      glyphs.push_back(g);
      // Caps the memory a file can claim through glyph lines.
      if (glyphs.size() > 200000) {
        r.fail("too many glyphs");
        break;
      }
    } else if (line.tag == "kerning") {
      int first = 0, second = 0, amount = 0;
      if (!r.number(line, "first", 0, INT_MAX, first, true) ||
          !r.number(line, "second", 0, INT_MAX, second, true) ||
          !r.number(line, "amount", -65535, 65535, amount, true))
        break;
      if (font.kernings.size() > 1000000) {
        r.fail("too many kerning pairs");
        break;
      }
      // A pair listed twice keeps the last amount.
      font.kernings[{static_cast<uint32_t>(first), static_cast<uint32_t>(second)}] = amount;
    }
    // "chars", "kernings" (counts) and unknown lines carry nothing the labels need.
  }

  // These checks need the whole file, so they wait until every line is read. They set the error
  // directly, without the line number that fail() would add.
  if (r.error.empty()) {
    r.lineNo = 0;
    if (!haveCommon) r.error = "no common line";
    for (size_t p = 0; r.error.empty() && p < font.pages.size(); ++p)
      if (font.pages[p].empty()) r.error = "page " + std::to_string(p) + " is missing";
    // Each glyph must name an existing page and fit inside it: with scaleW 256, x 250 and width 10
    // reach 260 and are refused. The sums cannot overflow, as number() holds each part to
    // kMaxPageSide. Of glyphs with the same id the last one wins.
    for (const auto& g : glyphs) {
      if (!r.error.empty()) break;
      if (g.page >= static_cast<int>(font.pages.size()))
        r.error = "glyph " + std::to_string(g.id) + " is on page " + std::to_string(g.page) +
                  " of " + std::to_string(font.pages.size());
      else if (g.x + g.width > font.scaleW || g.y + g.height > font.scaleH)
        r.error = "glyph " + std::to_string(g.id) + " lies outside its " +
                  std::to_string(font.scaleW) + "x" + std::to_string(font.scaleH) + " page";
      else
        font.glyphs[g.id] = g;
    }
  }

  if (!r.error.empty()) {
    SPROUT_LOGE(kTag, "%s: font refused: %s", label.c_str(), r.error.c_str());
    if (error) *error = r.error;
    return false;
  }
  out = std::move(font);
  // A caller reusing its error string does not see an old message after success.
  if (error) error->clear();
  return true;
}

}  // namespace

bool parseBMFont(const std::string& text, BMFontData& out, std::string* error) {
  return parseLabeled(text, "bitmap font", out, error);
}

bool parseBMFontFile(const std::string& name, BMFontData& out, std::string* error) {
  // A failed lookup returns before parseLabeled could clear the result, so it is cleared here too.
  out = BMFontData();
  std::string full = FileUtils::getInstance().fullPathForFilename(name);
  std::string text;
  if (full.empty() || !FileUtils::readFile(full, text)) {
    SPROUT_LOGE(kTag, "%s: font not found or unreadable", name.c_str());
    if (error) *error = "file not found";
    return false;
  }
  return parseLabeled(text, name, out, error);
}

}  // namespace engine
