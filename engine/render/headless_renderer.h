#pragma once
// The renderer of tests, bots and benchmarks: draws nothing and keeps no pixels, but takes
// every call the window renderer takes (culling and statistics included), so a headless
// frame walks the same tree and does the same per-node work.
#include "engine/render/renderer.h"

namespace engine {

class HeadlessRenderer : public Renderer {
 public:
  HeadlessRenderer() = default;
  bool keepsPixels() const override { return false; }
  // Frames finished so far.
  long long frames() const { return frames_; }
  void endFrame() override { ++frames_; }

 protected:
  void submit(Texture2D*, const Vertex*, int, const uint16_t*, int, BlendMode) override {
    ++stats_.batches;
  }

 private:
  long long frames_ = 0;
};

}  // namespace engine
