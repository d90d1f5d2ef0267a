#pragma once
// The SDL2 back end: textured, tinted, alpha-blended triangles with SDL_RenderGeometry,
// into a window (the desktop runner) or into an off-screen surface (screenshots without a
// display, pixel checks in tests). Consecutive triangles with one texture and blend mode go
// out as one SDL_RenderGeometry call.
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/render/renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class SdlRenderer : public Renderer {
 public:
  // A window of width × height pixels with the title, shown at once; null (with a log line)
  // when SDL has no display.
  static std::unique_ptr<SdlRenderer> createWindow(const std::string& title, int width, int height);
  // Draws into a surface of width × height pixels (software renderer, no display needed).
  static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
  ~SdlRenderer() override;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* sdlRenderer() const { return renderer_; }
  bool isOffscreen() const { return target_ != nullptr; }

  bool keepsPixels() const override { return true; }
  void beginFrame(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0) override;
  void endFrame() override;

  // Inside a frame: writes what has been drawn so far. Outside a frame: an off-screen
  // target writes its last frame; a window has nothing to read (its back buffer is gone
  // once shown), so this fails there; use requestScreenshot.
  bool saveScreenshot(const std::string& path) override;
  // The window's way: the next endFrame() writes the file before it shows the frame and
  // calls done with the outcome.
  void requestScreenshot(const std::string& path, std::function<void(bool)> done = nullptr);

  // The pixels drawn so far in this frame (or the last frame off-screen), RGBA32; the
  // caller frees the surface. Null on failure.
  SDL_Surface* readPixels();

  // The output's size in pixels changed (window resized); keep the visible rectangle.
  void outputResized();

  void releaseTexture(Texture2D* texture) override;

 protected:
  void submit(Texture2D* texture, const Vertex* v, int vertexCount, const uint16_t* indices,
              int indexCount, BlendMode blend) override;

 private:
  SdlRenderer() = default;
  bool init();
  void flush();
  SDL_Texture* gpuTexture(Texture2D* texture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // off-screen only
  bool inFrame_ = false;

  std::vector<SDL_Vertex> batchVerts_;
  std::vector<int> batchIndices_;
  Texture2D* batchTexture_ = nullptr;
  SDL_Texture* batchGpu_ = nullptr;
  BlendMode batchBlend_ = BlendMode::Normal;

  std::unordered_set<Texture2D*> uploaded_;
  std::string pendingShot_;
  std::function<void(bool)> pendingShotDone_;
};

}  // namespace engine
