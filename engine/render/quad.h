#pragma once
// Building blocks for nodes that draw textured rectangles.
#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace engine {

// Texture coordinates of a rectangle's four corners (bottom-left, bottom-right, top-left,
// top-right), in 0..1 with v = 0 at the top of the image.
struct QuadUV {
  float u[4] = {0, 1, 0, 1};
  float v[4] = {1, 1, 0, 0};
};

// UVs of a texture region given in pixels (top-left origin). A rotated region is stored
// turned 90° clockwise and covers rect.height × rect.width pixels of the texture.
QuadUV regionUV(const Rect& rect, bool rotated, float textureWidth, float textureHeight);
// Mirrors the UVs left↔right and/or top↔bottom.
QuadUV flipUV(const QuadUV& uv, bool flipX, bool flipY);

// Fills the four corners of the local rectangle `local`, transformed by `world`.
void makeQuad(Vertex out[4], const AffineTransform& world, const Rect& local, const QuadUV& uv,
              const Color4B& color);

// The displayed colour and opacity of a drawing as one vertex colour.
inline Color4B vertexColor(const Color3B& c, uint8_t opacity) { return Color4B(c, opacity); }

// A frame of four bars of `thickness` around `local` (plain colour).
void drawRectOutline(Renderer& r, const AffineTransform& world, const Rect& local, float thickness,
                     const Color4B& color);
void drawSolidRect(Renderer& r, const AffineTransform& world, const Rect& local,
                   const Color4B& color);

}  // namespace engine
