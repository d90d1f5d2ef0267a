// ci-runs: 50000
//
// Bitmap font descriptions: any bytes give a font or a refusal; an accepted font only has
// glyphs that lie inside their page, on a page that exists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/io/bmfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::setLogLevel(engine::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  engine::BMFontData font;
  std::string error;
  if (!engine::parseBMFont(text, font, &error)) {
    if (error.empty() || !font.glyphs.empty()) std::abort();
    return 0;
  }
  for (const auto& kv : font.glyphs) {
    const engine::BMFontGlyph& g = kv.second;
    if (g.page < 0 || g.page >= static_cast<int>(font.pages.size())) std::abort();
    if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0) std::abort();
    if (g.x + g.width > font.scaleW || g.y + g.height > font.scaleH) std::abort();
  }
  return 0;
}
