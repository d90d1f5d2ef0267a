#pragma once
// The drawing interface every node's draw() talks to.
//
// Nodes hand the renderer triangles whose corners are already in world coordinates (design
// units, origin at the bottom left of the design area, y up), each corner with a colour
// (tint × opacity) and texture coordinates in 0..1. The renderer maps design units to the
// output's pixels, skips geometry that lies wholly outside the visible area or is blended at
// opacity 0 (it would change no pixel), and batches consecutive triangles that share a
// texture and a blend mode.
//
// Back ends: SdlRenderer (a window or an off-screen surface, SDL_RenderGeometry) and
// HeadlessRenderer (draws nothing, counts what it was asked to draw).
//
// One renderer is "current" at a time (the Director's); textures ask it whether decoded
// pixels are worth keeping (a headless run keeps only the sizes). With no renderer
// installed the Director skips drawing altogether.
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace engine {

class Texture2D;

struct Vertex {
  float x = 0, y = 0;  // design units, world space
  uint8_t r = 255, g = 255, b = 255, a = 255;
  float u = 0, v = 0;  // texture coordinates, (0,0) top-left of the image
};

enum class BlendMode {
  Normal,    // straight alpha: src × a + dst × (1 − a)
  Additive,  // src × a + dst (glows, sparks)
  Opaque,    // no blending
};

// What was drawn (or would have been) since the last beginFrame().
struct RenderStats {
  int submitted = 0;    // drawTriangles() calls that reached the renderer
  int culled = 0;       // of those, skipped because wholly off-screen
  int transparent = 0;  // of those, skipped because wholly transparent (blended, alpha 0)
  int triangles = 0;    // triangles kept
  int batches = 0;      // back-end draw calls after batching
};

class Renderer {
 public:
  virtual ~Renderer();

  // The renderer nodes draw with; null when nothing draws (plain unit tests).
  static Renderer* current();
  static void setCurrent(Renderer* renderer);
  // Whether the current renderer shows pixels; false headless and with none. What nothing
  // shows (decoded pixels, where particles fly) need not be worked out.
  static bool currentShowsPixels();

  // Where the design area lands on the output. The visible rectangle (in design units) is
  // what the output shows; it is stretched over pixelWidth × pixelHeight pixels.
  void setViewport(float visibleX, float visibleY, float visibleWidth, float visibleHeight,
                   int pixelWidth, int pixelHeight);
  float visibleX() const { return visX_; }
  float visibleY() const { return visY_; }
  float visibleWidth() const { return visW_; }
  float visibleHeight() const { return visH_; }
  int pixelWidth() const { return pixW_; }
  int pixelHeight() const { return pixH_; }
  // True when the axis-aligned box (design units) overlaps the visible rectangle.
  bool isVisible(float minX, float minY, float maxX, float maxY) const;

  // A frame: beginFrame clears to the colour, endFrame shows what was drawn.
  virtual void beginFrame(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0);
  virtual void endFrame() {}

  // Triangles (indices into v, three per triangle). A null texture draws plain colour.
  void drawTriangles(Texture2D* texture, const Vertex* v, int vertexCount, const uint16_t* indices,
                     int indexCount, BlendMode blend = BlendMode::Normal);
  // A quad given as bottom-left, bottom-right, top-left, top-right.
  void drawQuad(Texture2D* texture, const Vertex quad[4], BlendMode blend = BlendMode::Normal);
  // A solid rectangle given in the node's own space, placed by `world`, in `color` (whose
  // alpha is already the displayed opacity).
  virtual void fillRect(const Rect& local, const AffineTransform& world, const Color4B& color);

  // Decoded pixels are kept for upload only when the back end shows them.
  virtual bool keepsPixels() const { return false; }

  // Writes the last finished frame as a PNG. False (with a log line) when the back end has
  // no pixels or the file cannot be written.
  virtual bool saveScreenshot(const std::string& path);

  // A texture is going away: drop whatever the back end made from it.
  virtual void releaseTexture(Texture2D* texture) {}

  const RenderStats& stats() const { return stats_; }

 protected:
  Renderer() = default;
  // Called for geometry that survived culling.
  virtual void submit(Texture2D* texture, const Vertex* v, int vertexCount, const uint16_t* indices,
                      int indexCount, BlendMode blend) {}

  RenderStats stats_;
  float visX_ = 0, visY_ = 0, visW_ = 800, visH_ = 1280;
  int pixW_ = 800, pixH_ = 1280;
};

}  // namespace engine
