/*
 * Filters geometry before a back end sees it and keeps the statistics of the frame. Quads and
 * solid rectangles all pass through drawTriangles(), which rejects bad indices, drops what is
 * transparent or outside the viewport, and gives the rest to the virtual submit(). The viewport
 * set by setViewport() decides what counts as outside.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/quad.h"

namespace engine {

namespace {
Renderer* g_current = nullptr;
}

// Only the current renderer clears the pointer, so destroying another one leaves the installed one
// in place.
Renderer::~Renderer() {
  if (g_current == this) g_current = nullptr;
}

Renderer* Renderer::current() { return g_current; }
void Renderer::setCurrent(Renderer* renderer) { g_current = renderer; }
bool Renderer::currentShowsPixels() { return g_current && g_current->keepsPixels(); }

void Renderer::setViewport(float visibleX, float visibleY, float visibleWidth, float visibleHeight,
                           int pixelWidth, int pixelHeight) {
  visX_ = visibleX;
  visY_ = visibleY;
  // Sizes stay above zero because back ends divide by them to scale design units to pixels.
  visW_ = visibleWidth > 0 ? visibleWidth : 1;
  visH_ = visibleHeight > 0 ? visibleHeight : 1;
  pixW_ = std::max(1, pixelWidth);
  pixH_ = std::max(1, pixelHeight);
}

// Boxes that merely touch the edge count as visible.
bool Renderer::isVisible(float minX, float minY, float maxX, float maxY) const {
  return maxX >= visX_ && minX <= visX_ + visW_ && maxY >= visY_ && minY <= visY_ + visH_;
}

// The base class ignores the colour and only restarts the counters; an override has to call it to
// get that.
void Renderer::beginFrame(uint8_t, uint8_t, uint8_t) { stats_ = RenderStats{}; }

void Renderer::drawTriangles(Texture2D* texture, const Vertex* v, int vertexCount,
                             const uint16_t* indices, int indexCount, BlendMode blend) {
  if (!v || vertexCount <= 0 || !indices || indexCount < 3) return;
  ++stats_.submitted;
  // Every index is checked before any geometry is passed on, so one bad index drops the whole
  // call. Such a call still counts as submitted.
  for (int i = 0; i < indexCount; ++i) {
    if (indices[i] >= vertexCount) {
      SPROUT_LOGE("render", "triangle index %d out of %d vertices; geometry skipped", indices[i],
                  vertexCount);
      return;
    }
  }
  // Blended geometry whose every corner is fully transparent leaves every pixel as it was
  // (a faded-out mask, a label at opacity 0): skip it like geometry off-screen.
  if (blend != BlendMode::Opaque) {
    bool shows = false;
    for (int i = 0; i < vertexCount && !shows; ++i) shows = v[i].a != 0;
    if (!shows) {
      ++stats_.transparent;
      return;
    }
  }
  float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
  for (int i = 1; i < vertexCount; ++i) {
    minX = std::min(minX, v[i].x);
    maxX = std::max(maxX, v[i].x);
    minY = std::min(minY, v[i].y);
    maxY = std::max(maxY, v[i].y);
  }
  if (!isVisible(minX, minY, maxX, maxY)) {
    ++stats_.culled;
    return;
  }
  // An incomplete last triangle is cut off: 8 indices become 6, which is 2 triangles.
  indexCount -= indexCount % 3;
  stats_.triangles += indexCount / 3;
  submit(texture, v, vertexCount, indices, indexCount, blend);
}

void Renderer::drawQuad(Texture2D* texture, const Vertex quad[4], BlendMode blend) {
  // Two triangles that share the diagonal from bottom-right to top-left, both wound the same way.
  static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
  drawTriangles(texture, quad, 4, kIndices, 6, blend);
}

void Renderer::fillRect(const Rect& local, const AffineTransform& world, const Color4B& color) {
  Vertex q[4];
  makeQuad(q, world, local, QuadUV(), color);
  drawQuad(nullptr, q, BlendMode::Normal);
}

bool Renderer::saveScreenshot(const std::string& path) {
  SPROUT_LOGW("render", "screenshot %s: this renderer keeps no pixels", path.c_str());
  return false;
}

}  // namespace engine
