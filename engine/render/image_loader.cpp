#include "engine/render/image_loader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <mutex>

#include "engine/core/log.h"

namespace engine {

void initImageCodecs() {
  static std::once_flag once;
  std::call_once(once, [] {
    int want = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(want) & want) != want)
      SPROUT_LOGW("image", "SDL_image: some codecs unavailable: %s", IMG_GetError());
  });
}

namespace {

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
  return toRgba(IMG_Load_RW(rw, 1), error);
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
