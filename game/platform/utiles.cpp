/*
 * Converts GBK text to UTF-8 through iconv, one buffer at a time, resuming after each broken byte.
 * Pure ASCII returns before a converter is opened.
 */
#include "game/platform/utiles.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "engine/core/log.h"

namespace {
const char* kTag = "text";

bool isAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// Without a converter: ASCII passes, every other byte becomes '?'.
std::string asciiOnly(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return out;
}
}  // namespace

std::string Utiles::gbk_2_utf8(const std::string& text) {
  if (isAscii(text)) return text;
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    SPROUT_LOGW(kTag, "no GBK converter on this system; non-ASCII letters show as '?'");
    return asciiOnly(text);
  }
  std::string out;
  // Ten input bytes give 56 bytes of room; should a pass still fill it, E2BIG loops again with the
  // buffer emptied into out.
  std::vector<char> buffer(4 * text.size() + 16);
  std::string in = text;
  char* src = in.data();
  size_t srcLeft = in.size();
  bool replaced = false;
  while (srcLeft > 0) {
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Appended before the error check, since iconv may have converted good text before stopping.
    // For "A" followed by a lone 0x81, "A" is kept here and the cut byte then adds '?'.
    out.append(buffer.data(), buffer.size() - dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a broken or cut sequence): skip one byte and mark it
    out.push_back('?');
    ++src;
    --srcLeft;
    replaced = true;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  if (replaced) SPROUT_LOGW(kTag, "a text is not valid GBK; its broken bytes show as '?'");
  return out;
}
