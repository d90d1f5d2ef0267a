/*
 * Computes the four corners of textured or plain rectangles and hands the plain ones to the
 * renderer. regionUV() and flipUV() give texture coordinates, which makeQuad() joins with
 * transformed positions and one colour. All of them share the corner order bottom-left,
 * bottom-right, top-left, top-right, which Renderer::drawQuad() relies on too.
 */
#include "engine/render/quad.h"

#include <utility>

namespace engine {

// In a rotated region width and height swap roles: a 30×50 picture at (10, 20) in a 100×200
// texture spans u 0.1 to 0.6 and v 0.1 to 0.25, and its bottom-left corner gets (0.1, 0.1).
QuadUV regionUV(const Rect& rect, bool rotated, float tw, float th) {
  QuadUV uv;
  if (tw <= 0 || th <= 0) return uv;
  if (!rotated) {
    float l = rect.origin.x / tw, r = (rect.origin.x + rect.size.width) / tw;
    float t = rect.origin.y / th, b = (rect.origin.y + rect.size.height) / th;
    uv.u[0] = l;
    uv.v[0] = b;
    uv.u[1] = r;
    uv.v[1] = b;
    uv.u[2] = l;
    uv.v[2] = t;
    uv.u[3] = r;
    uv.v[3] = t;
  } else {
    // Turned clockwise: the picture's left edge runs along the region's top.
    float l = rect.origin.x / tw, r = (rect.origin.x + rect.size.height) / tw;
    float t = rect.origin.y / th, b = (rect.origin.y + rect.size.width) / th;
    uv.u[0] = l;
    uv.v[0] = t;
    uv.u[1] = l;
    uv.v[1] = b;
    uv.u[2] = r;
    uv.v[2] = t;
    uv.u[3] = r;
    uv.v[3] = b;
  }
  return uv;
}

// Swaps whole corners, u and v together, so that it mirrors the picture as displayed even when the
// region is stored rotated.
QuadUV flipUV(const QuadUV& in, bool flipX, bool flipY) {
  QuadUV uv = in;
  auto swap = [&](int a, int b) {
    std::swap(uv.u[a], uv.u[b]);
    std::swap(uv.v[a], uv.v[b]);
  };
  if (flipX) {
    swap(0, 1);
    swap(2, 3);
  }
  if (flipY) {
    swap(0, 2);
    swap(1, 3);
  }
  return uv;
}

void makeQuad(Vertex out[4], const AffineTransform& world, const Rect& local, const QuadUV& uv,
              const Color4B& color) {
  const Vec2 corners[4] = {
      {local.getMinX(), local.getMinY()},
      {local.getMaxX(), local.getMinY()},
      {local.getMinX(), local.getMaxY()},
      {local.getMaxX(), local.getMaxY()},
  };
  for (int i = 0; i < 4; ++i) {
    Vec2 p = world.apply(corners[i]);
    out[i].x = p.x;
    out[i].y = p.y;
    out[i].r = color.r;
    out[i].g = color.g;
    out[i].b = color.b;
    out[i].a = color.a;
    out[i].u = uv.u[i];
    out[i].v = uv.v[i];
  }
}

void drawSolidRect(Renderer& r, const AffineTransform& world, const Rect& local,
                   const Color4B& color) {
  Vertex q[4];
  makeQuad(q, world, local, QuadUV(), color);
  r.drawQuad(nullptr, q, BlendMode::Normal);
}

// The side bars fit between the bottom and top ones, so no corner is blended twice when the colour
// is translucent. A 100×40 frame with t = 2 has sides 36 high; 2·t must not exceed the height.
void drawRectOutline(Renderer& r, const AffineTransform& world, const Rect& local, float t,
                     const Color4B& color) {
  const float x = local.getMinX(), y = local.getMinY(), w = local.size.width, h = local.size.height;
  drawSolidRect(r, world, Rect(x, y, w, t), color);
  drawSolidRect(r, world, Rect(x, y + h - t, w, t), color);
  drawSolidRect(r, world, Rect(x, y + t, t, h - 2 * t), color);
  drawSolidRect(r, world, Rect(x + w - t, y + t, t, h - 2 * t), color);
}

}  // namespace engine
