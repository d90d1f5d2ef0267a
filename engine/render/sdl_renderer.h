#pragma once
// The SDL2 back end: textured, tinted, alpha-blended triangles with SDL_RenderGeometry,
// into a window (the desktop runner) or into an off-screen surface (screenshots without a
// display, pixel checks in tests). Consecutive triangles with one texture and blend mode go
// out as one SDL_RenderGeometry call.
//
// What does not move is not drawn again: the geometry a frame is handed is compared, call by
// call, with the last frame's. When the frames begin with the same calls (the background,
// the tile map, what stands still under what moves), the pixels those calls leave are kept
// in a texture, taken once, and the next frames that begin with the same calls start from
// that texture instead of drawing them. The picture is exactly the one drawing would give:
// the texture holds those very pixels and is copied without blending.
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

  // The unchanged start of the frame: how many of this frame's calls were not drawn because
  // the kept picture of them was shown instead (0 when it was not used).
  int reusedCalls() const { return reusedCalls_; }
  // Off: every call is drawn (for comparing pictures and costs).
  void setReuseUnchanged(bool on);

 protected:
  void submit(Texture2D* texture, const Vertex* v, int vertexCount, const uint16_t* indices,
              int indexCount, BlendMode blend) override;

 private:
  SdlRenderer() = default;
  bool init();
  void flush();
  SDL_Texture* gpuTexture(Texture2D* texture);
  // Draws (batches) one call now.
  void draw(Texture2D* texture, const Vertex* v, int vertexCount, const uint16_t* indices,
            int indexCount, BlendMode blend);
  void clearIfOwed();
  // The calls held back while they matched the kept picture's: drawn after all.
  void drawHeldBack();
  void takeSnapshot();
  void dropSnapshot();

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

  // The unchanged start of the frame (see the top of this file). Each call's key covers it
  // and every call before it in the frame, from the clear colour and the viewport on.
  struct HeldCall {
    Texture2D* texture;
    BlendMode blend;
    size_t firstVertex, vertexCount, firstIndex, indexCount;
  };
  bool reuse_ = true;
  uint8_t clearR_ = 0, clearG_ = 0, clearB_ = 0;
  bool clearOwed_ = false;
  uint64_t frameKey_ = 0;
  std::vector<uint64_t> keys_, lastKeys_;  // this frame's calls' keys, the last frame's
  std::vector<Texture2D*> callTextures_;   // this frame's calls' textures
  SDL_Texture* snapshot_ = nullptr;        // the pixels of the first snapshotCalls_ calls
  int snapshotCalls_ = 0;
  uint64_t snapshotKey_ = 0;
  std::vector<Texture2D*> snapshotTextures_;  // what they drew with
  int takeAt_ = 0;        // this frame: take the snapshot after this many calls (0: not)
  bool holding_ = false;  // this frame still matches the snapshot's calls
  std::vector<HeldCall> held_;
  std::vector<Vertex> heldVerts_;
  std::vector<uint16_t> heldIndices_;
  int reusedCalls_ = 0;
  bool tookSnapshot_ = false;  // in this frame
  std::string pendingShot_;
  std::function<void(bool)> pendingShotDone_;
};

}  // namespace engine
