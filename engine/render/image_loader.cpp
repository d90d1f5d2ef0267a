/*
 * Turns picture files or bytes in memory into RGBA surfaces, reads a picture's size from its
 * header without decoding pixels, and saves surfaces as PNG. Both decoders pass SDL_image's result
 * through toRgba, so they share one pixel format and one way of failing: null, plus a reason if
 * the caller gave a string for it. Whatever goes through SDL_image runs initImageCodecs first;
 * readImageSize uses plain file reads and does not need it.
 */
#include "engine/render/image_loader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"

namespace engine {

void initImageCodecs() {
  static std::once_flag once;
  std::call_once(once, [] {
    int want = IMG_INIT_PNG | IMG_INIT_JPG;
    // IMG_Init returns the codecs that are ready, so the mask checks that both are. A missing one
    // is only logged, and loading goes on.
    if ((IMG_Init(want) & want) != want)
      SPROUT_LOGW("image", "SDL_image: some codecs unavailable: %s", IMG_GetError());
  });
}

namespace {

// Takes over the loaded surface: it is returned as it is or freed here, so the caller has at most
// one surface to free.
SDL_Surface* toRgba(SDL_Surface* loaded, std::string* error) {
  if (!loaded) {
    if (error) *error = IMG_GetError();
    return nullptr;
  }
  if (loaded->w <= 0 || loaded->h <= 0) {
    SDL_FreeSurface(loaded);
    if (error) *error = "empty picture";
    return nullptr;
  }
  if (loaded->format->format == SDL_PIXELFORMAT_RGBA32) return loaded;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba && error) *error = SDL_GetError();
  return rgba;
}

}  // namespace

SDL_Surface* decodeImageFile(const std::string& fullPath, std::string* error) {
  initImageCodecs();
  if (fullPath.empty()) {
    if (error) *error = "not found";
    return nullptr;
  }
  return toRgba(IMG_Load(fullPath.c_str()), error);
}

SDL_Surface* decodeImageMemory(const void* data, size_t size, std::string* error) {
  initImageCodecs();
  if (!data || size == 0) {
    if (error) *error = "no data";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // The 1 makes SDL_image close rw, even when the load fails.
  return toRgba(IMG_Load_RW(rw, 1), error);
}

// Width and height are written only on success.
bool readImageSize(const std::string& fullPath, int* width, int* height) {
  if (fullPath.empty()) return false;
  std::FILE* f = std::fopen(fullPath.c_str(), "rb");
  if (!f) return false;
  unsigned char head[24];
  const size_t got = std::fread(head, 1, sizeof head, f);
  auto be32 = [](const unsigned char* p) {
    return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
           (static_cast<unsigned long>(p[2]) << 8) | p[3];
  };
  bool ok = false;
  long w = 0, h = 0;
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The signature fills bytes 0 to 7, the first chunk's length and type 8 to 15, then come width
  // and height, big-endian.
  if (got == sizeof head && std::memcmp(head, kPng, 8) == 0 &&
      std::memcmp(head + 12, "IHDR", 4) == 0) {
    w = static_cast<long>(be32(head + 16));
    h = static_cast<long>(be32(head + 20));
    ok = true;
  } else if (got >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
    // JPEG: walk the marker segments to the first start-of-frame.
    if (std::fseek(f, 2, SEEK_SET) == 0) {
      for (int segments = 0; segments < 1000 && !ok; ++segments) {
        int c = std::fgetc(f);
        if (c != 0xFF) break;
        int marker;
        // Extra 0xFF bytes may pad a marker.
        do marker = std::fgetc(f);
        while (marker == 0xFF);
        if (marker == EOF || marker == 0xD9 || marker == 0xDA) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        unsigned char len[2];
        if (std::fread(len, 1, 2, f) != 2) break;
        // The length counts its own two bytes, so a segment of 16 has 14 left to skip.
        const int length = (len[0] << 8) | len[1];
        if (length < 2) break;
        // C4, C8 and CC lie in the range but start no frame.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
          unsigned char sof[5];
          if (length < 7 || std::fread(sof, 1, 5, f) != 5) break;
          // sof[0] is the sample precision; height comes before width, so bytes 0x02 0xD0 give
          // 720.
          h = (sof[1] << 8) | sof[2];
          w = (sof[3] << 8) | sof[4];
          ok = true;
        } else if (std::fseek(f, length - 2, SEEK_CUR) != 0) {
          break;
        }
      }
    }
  }
  std::fclose(f);
  if (!ok || w <= 0 || h <= 0 || w > 1 << 16 || h > 1 << 16) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool writePng(SDL_Surface* surface, const std::string& path) {
  initImageCodecs();
  if (!surface) return false;
  if (IMG_SavePNG(surface, path.c_str()) != 0) {
    SPROUT_LOGE("image", "cannot write %s: %s", path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
