#pragma once
// A picture that nodes draw from. It knows its size in pixels (one pixel = one design unit
// for the game's art) and, for a back end that shows pixels, its decoded RGBA32 surface
// until the renderer has made its own copy (an SDL texture) from it.
//
// A picture file is read for its size from its header only; a back end that shows pixels
// decodes it when it is first drawn (a headless run never does).
#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"

struct SDL_Surface;

namespace engine {

class Renderer;

class Texture2D : public Ref {
 public:
  // Takes the surface (any format; converted to RGBA32). Pixels are dropped at once when
  // the current renderer does not show them. Null for a null or empty surface.
  static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& name = "");
  // A texture that only has a size (what a headless run keeps of a picture).
  static Texture2D* createWithSize(int width, int height, const std::string& name = "");

  int width() const { return width_; }
  int height() const { return height_; }
  Size getContentSize() const {
    return Size(static_cast<float>(width_), static_cast<float>(height_));
  }
  // The name it was loaded under (the texture cache key), for logs and tools.
  const std::string& name() const { return name_; }
  // The full path it was decoded from ("" for generated textures); lets a renderer that
  // needs pixels decode it again when they were dropped.
  const std::string& fullPath() const { return fullPath_; }
  void setFullPath(const std::string& path) { fullPath_ = path; }

  // Decoded pixels (RGBA32) or null.
  SDL_Surface* surface() const { return surface_; }
  void dropPixels();

  // The back end's copy (an SDL_Texture* for the SDL renderer) and who made it.
  void* backendHandle() const { return handle_; }
  Renderer* backendOwner() const { return owner_; }
  void setBackendHandle(void* handle, Renderer* owner) {
    handle_ = handle;
    owner_ = owner;
  }

  // Linear filtering (default) or nearest for pixel-exact art.
  bool smooth() const { return smooth_; }
  void setSmooth(bool smooth) { smooth_ = smooth; }

 protected:
  Texture2D() = default;
  ~Texture2D() override;

 private:
  int width_ = 0;
  int height_ = 0;
  std::string name_;
  std::string fullPath_;
  SDL_Surface* surface_ = nullptr;
  void* handle_ = nullptr;
  Renderer* owner_ = nullptr;
  bool smooth_ = true;
};

}  // namespace engine
