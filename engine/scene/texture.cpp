/*
 * Creates autoreleased textures, from pixels or from a size alone, and gives up their surface and
 * back-end copy when they are destroyed.
 */
#include "engine/scene/texture.h"

#include <SDL.h>

#include "engine/render/renderer.h"

namespace engine {

// Owns the surface from the call on: failure frees it too, and conversion frees the original, so
// callers must not use it afterwards.
Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& name) {
  if (!surface) return nullptr;
  if (surface->w <= 0 || surface->h <= 0) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;
    surface = rgba;
  }
  auto* t = new Texture2D();
  t->width_ = surface->w;
  t->height_ = surface->h;
  t->name_ = name;
  t->surface_ = surface;
  if (!Renderer::currentShowsPixels()) t->dropPixels();
  t->autorelease();
  return t;
}

Texture2D* Texture2D::createWithSize(int width, int height, const std::string& name) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* t = new Texture2D();
  t->width_ = width;
  t->height_ = height;
  t->name_ = name;
  t->autorelease();
  return t;
}

void Texture2D::dropPixels() {
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
}

Texture2D::~Texture2D() {
  // The copy goes back to the renderer that made it, which must still exist here.
  if (owner_) owner_->releaseTexture(this);
  dropPixels();
}

}  // namespace engine
