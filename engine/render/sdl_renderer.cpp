/*
 * Turns world-space triangles into batched SDL_RenderGeometry calls, in a window or on an
 * off-screen surface, and can avoid redrawing the unchanged start of a frame. With reuse on,
 * submit() hashes each call into a running key and holds calls back while a kept picture may still
 * apply; they are then replaced by that picture or drawn after all. draw() maps corners to pixels
 * and gathers a batch, which flush() hands to SDL. endFrame() settles what is held, decides where
 * the next picture is taken, serves a requested screenshot and presents.
 */
#include "engine/render/sdl_renderer.h"

#include <SDL.h>

#include <cstring>

#ifdef __linux__
#include <unistd.h>
#endif

#include "engine/core/log.h"
#include "engine/render/image_loader.h"
#include "engine/scene/texture.h"

namespace engine {

namespace {

SDL_BlendMode toSdl(BlendMode blend) {
  switch (blend) {
    case BlendMode::Additive:
      return SDL_BLENDMODE_ADD;
    case BlendMode::Opaque:
      return SDL_BLENDMODE_NONE;
    case BlendMode::Normal:
      break;
  }
  return SDL_BLENDMODE_BLEND;
}

// Keys of the calls of a frame (FNV-1a over 32-bit words).
constexpr uint64_t kKeyStart = 1469598103934665603ull;
inline uint64_t mix(uint64_t key, uint64_t word) { return (key ^ word) * 1099511628211ull; }
// Takes four bytes at a time and the rest singly: 10 bytes make two words and two single bytes.
// memcpy keeps the reads valid for data of any alignment.
uint64_t mixBytes(uint64_t key, const void* data, size_t bytes) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  size_t i = 0;
  for (; i + 4 <= bytes; i += 4) {
    uint32_t w;
    std::memcpy(&w, p + i, 4);
    key = mix(key, w);
  }
  for (; i < bytes; ++i) key = mix(key, p[i]);
  return key;
}
// The bit pattern keeps fractions that a conversion to an integer would lose.
uint64_t floatBits(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// An OpenGL renderer whose GL is a software rasteriser (Mesa's llvmpipe and softpipe, ...).
bool drawsOnProcessor(SDL_Renderer* renderer) {
  // Whatever cannot be found out answers false, which keeps the renderer that was created. The
  // prefix test also covers SDL's OpenGL ES drivers.
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  // Looked up at run time, so the program need not link against OpenGL.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
    if (std::strstr(name, soft)) return true;
  return false;
}

// A graphics device the kernel knows (Linux: a DRM node or NVIDIA's own); elsewhere assumed.
bool hasGraphicsDevice() {
#ifdef __linux__
  // F_OK asks only whether the node exists, not whether this user may open it.
  for (const char* node : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"})
    if (access(node, F_OK) == 0) return true;
  return false;
#else
  return true;
#endif
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createWindow(const std::string& title, int width,
                                                       int height) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SPROUT_LOGE("render", "no display: %s", SDL_GetError());
    return nullptr;
  }
  // Owned from here on, so each early return below lets the destructor free whatever was already
  // created.
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!r->window_) {
    SPROUT_LOGE("render", "cannot open a %dx%d window: %s", width, height, SDL_GetError());
    return nullptr;
  }
  // A graphics card's renderer, in step with the display where it offers that. OpenGL drawn
  // by the processor (a machine without a graphics driver, a virtual display) costs several
  // cores for what SDL's own software renderer draws on one: that one is used instead.
  // Without a graphics device at all, OpenGL is not even tried (loading it costs time and
  // memory that stay after it is given up).
  const bool driverChosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  // The software renderer's pictures are shown without asking OpenGL (SDL would probe it).
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // A driver chosen through the hint wins over both checks: it is tried without a known device and
  // kept even if the processor draws it.
  if (driverChosen || hasGraphicsDevice()) {
    r->renderer_ =
        SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED);
  }
  if (r->renderer_ && !driverChosen && drawsOnProcessor(r->renderer_)) {
    SPROUT_LOGI("render", "OpenGL is drawn by the processor here; using the software renderer");
    // SDL allows one renderer per window, so this one has to go before the software one can be
    // created.
    SDL_DestroyRenderer(r->renderer_);
    r->renderer_ = nullptr;
  }
  if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!r->renderer_ || !r->init()) {
    SPROUT_LOGE("render", "cannot create a renderer: %s", SDL_GetError());
    return nullptr;
  }
  return r;
}

// The software renderer draws straight into target_, so the surface has to outlive it.
std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->target_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!r->target_) {
    SPROUT_LOGE("render", "cannot make a %dx%d surface: %s", width, height, SDL_GetError());
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->target_);
  if (!r->renderer_ || !r->init()) {
    SPROUT_LOGE("render", "cannot create a software renderer: %s", SDL_GetError());
    return nullptr;
  }
  return r;
}

// Until a caller sets another viewport, one design unit is one pixel.
bool SdlRenderer::init() {
  initImageCodecs();
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
  setViewport(0, 0, static_cast<float>(w), static_cast<float>(h), w, h);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return true;
}

// The handles are cleared first, so that no surviving texture keeps a pointer to an SDL texture
// freed below. uploaded_ holds plain pointers, which means a texture must go through
// releaseTexture() before it is destroyed.
SdlRenderer::~SdlRenderer() {
  dropSnapshot();
  for (Texture2D* t : uploaded_) {
    if (t->backendOwner() == this) t->setBackendHandle(nullptr, nullptr);
  }
  uploaded_.clear();
  if (renderer_) SDL_DestroyRenderer(renderer_);  // frees the SDL textures with it
  if (window_) SDL_DestroyWindow(window_);
  if (target_) SDL_FreeSurface(target_);
}

// The visible rectangle stays as it is and is stretched over the new pixel size. The kept picture
// has the old size and is dropped.
void SdlRenderer::outputResized() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0)
    setViewport(visX_, visY_, visW_, visH_, w, h);
  dropSnapshot();
}

void SdlRenderer::setReuseUnchanged(bool on) {
  reuse_ = on;
  if (!on) dropSnapshot();
}

// Forgetting the last frame's keys as well means that new frames must first agree with each other
// again before another picture is taken.
void SdlRenderer::dropSnapshot() {
  if (snapshot_) SDL_DestroyTexture(snapshot_);
  snapshot_ = nullptr;
  snapshotCalls_ = 0;
  snapshotTextures_.clear();
  lastKeys_.clear();
}

void SdlRenderer::beginFrame(uint8_t r, uint8_t g, uint8_t b) {
  Renderer::beginFrame(r, g, b);
  inFrame_ = true;
  batchVerts_.clear();
  batchIndices_.clear();
  batchTexture_ = nullptr;
  batchGpu_ = nullptr;
  clearR_ = r;
  clearG_ = g;
  clearB_ = b;
  // The clear is postponed because a kept picture would cover it entirely.
  clearOwed_ = true;
  reusedCalls_ = 0;
  tookSnapshot_ = false;
  keys_.clear();
  callTextures_.clear();
  held_.clear();
  heldVerts_.clear();
  heldIndices_.clear();
  // What the pixels of a call depend on besides the call: the clear colour and the viewport.
  frameKey_ = mix(kKeyStart, (uint32_t(r) << 16) | (uint32_t(g) << 8) | b);
  for (float f : {visX_, visY_, visW_, visH_}) frameKey_ = mix(frameKey_, floatBits(f));
  frameKey_ = mix(mix(frameKey_, static_cast<uint32_t>(pixW_)), static_cast<uint32_t>(pixH_));
  // With a kept picture at hand nothing is drawn yet; submit() or endFrame() decides whether it
  // applies.
  holding_ = reuse_ && snapshot_ != nullptr;
  if (!holding_) clearIfOwed();
}

void SdlRenderer::clearIfOwed() {
  if (!clearOwed_) return;
  clearOwed_ = false;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, clearR_, clearG_, clearB_, 255);
  SDL_RenderClear(renderer_);
}

// Ends the holding and draws the stored calls in their original order, on top of the clear that
// was still owed. Offsets rather than pointers are stored in held_, since the two arrays may move
// while they grow.
void SdlRenderer::drawHeldBack() {
  holding_ = false;
  clearIfOwed();
  for (const HeldCall& c : held_)
    draw(c.texture, heldVerts_.data() + c.firstVertex, static_cast<int>(c.vertexCount),
         heldIndices_.data() + c.firstIndex, static_cast<int>(c.indexCount), c.blend);
  held_.clear();
  heldVerts_.clear();
  heldIndices_.clear();
}

// Copies the output as it stands after the latest call into snapshot_. Needs at least one key in
// keys_, which submit() has just added.
void SdlRenderer::takeSnapshot() {
  // Geometry still in the batch would be absent from the pixels read below.
  flush();
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  const Uint32 format = window_ ? SDL_GetWindowPixelFormat(window_) : target_->format->format;
  if (snapshot_) {
    Uint32 f = 0;
    int tw = 0, th = 0;
    SDL_QueryTexture(snapshot_, &f, nullptr, &tw, &th);
    // An existing texture is used again only if format and size still match the output.
    if (f != format || tw != w || th != h) {
      SDL_DestroyTexture(snapshot_);
      snapshot_ = nullptr;
    }
  }
  if (!snapshot_) {
    snapshot_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!snapshot_) {
      reuse_ = false;  // this renderer cannot keep one: draw everything, every frame
      return;
    }
    // Without blending the copy replaces every pixel, so no clear is needed beneath it.
    SDL_SetTextureBlendMode(snapshot_, SDL_BLENDMODE_NONE);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(snapshot_, nullptr, &pixels, &pitch) != 0) {
    dropSnapshot();
    return;
  }
  const bool read = SDL_RenderReadPixels(renderer_, nullptr, format, pixels, pitch) == 0;
  SDL_UnlockTexture(snapshot_);
  if (!read) {
    dropSnapshot();
    return;
  }
  // The number of calls, the key of the last one and the textures used identify what the picture
  // shows. The one key is enough, as it includes all calls before it.
  snapshotCalls_ = static_cast<int>(keys_.size());
  snapshotKey_ = keys_.back();
  snapshotTextures_ = callTextures_;
  tookSnapshot_ = true;
}

void SdlRenderer::endFrame() {
  if (holding_) drawHeldBack();  // the frame ended inside the kept calls
  // A frame without a single call still has to be cleared.
  clearIfOwed();
  flush();
  if (reuse_) {
    // The next frames start from the longest run of calls this frame began with as the
    // last one did: the kept picture stays while it is that run, else it is taken anew.
    size_t same = 0;
    while (same < keys_.size() && same < lastKeys_.size() && keys_[same] == lastKeys_[same]) ++same;
    const bool holds = reusedCalls_ > 0 || tookSnapshot_;
    // A picture this frame used or took stays unless the common run has grown past it: one of 2
    // calls gives way when 3 calls match. 0 in takeAt_ means that none is due, as calls count from
    // 1.
    if (holds && static_cast<int>(same) <= snapshotCalls_) {
      takeAt_ = 0;
    } else {
      if (snapshot_) {
        SDL_DestroyTexture(snapshot_);
        snapshot_ = nullptr;
      }
      snapshotCalls_ = 0;
      snapshotTextures_.clear();
      takeAt_ = static_cast<int>(same);
    }
    // The old keys land in keys_, which beginFrame() empties, so both arrays keep their memory.
    lastKeys_.swap(keys_);
  }
  if (!pendingShot_.empty()) {
    std::string path;
    // Path and callback are moved out before the callback runs, so it can request another
    // screenshot without that being wiped.
    path.swap(pendingShot_);
    auto done = std::move(pendingShotDone_);
    pendingShotDone_ = nullptr;
    // Read before presenting, because the contents of a window's back buffer are undefined
    // afterwards.
    SDL_Surface* shot = readPixels();
    bool ok = shot && writePng(shot, path);
    if (shot) SDL_FreeSurface(shot);
    if (ok) SPROUT_LOGI("render", "screenshot written to %s", path.c_str());
    if (done) done(ok);
  }
  inFrame_ = false;
  SDL_RenderPresent(renderer_);
}

// Holds one request until endFrame(); a later one replaces it along with its callback. An empty
// path counts as no request. The callback also runs on failure, with false.
void SdlRenderer::requestScreenshot(const std::string& path, std::function<void(bool)> done) {
  pendingShot_ = path;
  pendingShotDone_ = std::move(done);
}

// Draws everything still pending first, so the result shows all calls made so far. The caller owns
// the surface and frees it; null means failure.
SDL_Surface* SdlRenderer::readPixels() {
  if (holding_) drawHeldBack();
  clearIfOwed();
  flush();
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
    SPROUT_LOGE("render", "cannot read the frame back: %s", SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
  // An off-screen surface keeps its pixels between frames, a window does not.
  if (!inFrame_ && !target_) {
    SPROUT_LOGW("render",
                "screenshot %s: a shown window frame cannot be read back; "
                "request it before the frame ends",
                path.c_str());
    return false;
  }
  SDL_Surface* shot = readPixels();
  bool ok = shot && writePng(shot, path);
  if (shot) SDL_FreeSurface(shot);
  return ok;
}

// Everything waiting that uses the texture is drawn before its SDL texture is destroyed. Held
// calls come first because drawing them may put the texture into the batch, which is flushed next.
void SdlRenderer::releaseTexture(Texture2D* texture) {
  if (!texture) return;
  if (holding_) {
    for (const HeldCall& c : held_)
      if (c.texture == texture) {
        drawHeldBack();
        break;
      }
  }
  if (texture == batchTexture_) flush();
  for (Texture2D* t : snapshotTextures_)
    if (t == texture) {
      // Another picture may come to live at the same address: the kept one must not be
      // mistaken for it.
      dropSnapshot();
      break;
    }
  if (texture->backendOwner() == this && texture->backendHandle())
    SDL_DestroyTexture(static_cast<SDL_Texture*>(texture->backendHandle()));
  texture->setBackendHandle(nullptr, nullptr);
  uploaded_.erase(texture);
}

// Uploads on first use and returns the stored handle from then on. Null means there are no pixels
// to show, and draw() then skips the call.
SDL_Texture* SdlRenderer::gpuTexture(Texture2D* texture) {
  if (texture->backendOwner() == this && texture->backendHandle())
    return static_cast<SDL_Texture*>(texture->backendHandle());
  SDL_Surface* pixels = texture->surface();
  SDL_Surface* decoded = nullptr;
  if (!pixels && !texture->fullPath().empty()) {
    // Loaded while nothing showed pixels: decode again now that something does.
    decoded = decodeImageFile(texture->fullPath());
    pixels = decoded;
  }
  if (!pixels) return nullptr;
  SDL_Texture* gpu = SDL_CreateTextureFromSurface(renderer_, pixels);
  // SDL has copied the pixels into its own texture, so the temporary surface can go.
  if (decoded) SDL_FreeSurface(decoded);
  if (!gpu) {
    SPROUT_LOGE("render", "cannot upload %s: %s", texture->name().c_str(), SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureScaleMode(gpu, texture->smooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  texture->setBackendHandle(gpu, this);
  uploaded_.insert(texture);
  // Pictures from files can be decoded again; generated ones keep their pixels.
  if (!texture->fullPath().empty()) texture->dropPixels();
  return gpu;
}

// Each key is built on the one before it, so equal keys at call n stand for equal calls 1 to n,
// drawn with the same colour and viewport.
void SdlRenderer::submit(Texture2D* texture, const Vertex* v, int vertexCount,
                         const uint16_t* indices, int indexCount, BlendMode blend) {
  if (!reuse_) {
    draw(texture, v, vertexCount, indices, indexCount, blend);
    return;
  }
  uint64_t key = mix(frameKey_, reinterpret_cast<uintptr_t>(texture));
  if (texture) {
    key = mix(key, (static_cast<uint64_t>(texture->width()) << 32) | texture->height());
    key = mix(key, texture->smooth());
  }
  key = mix(mix(key, static_cast<uint32_t>(blend)), static_cast<uint32_t>(vertexCount));
  key = mixBytes(key, v, sizeof(Vertex) * vertexCount);
  key = mixBytes(key, indices, sizeof(uint16_t) * indexCount);
  frameKey_ = key;
  keys_.push_back(key);
  callTextures_.push_back(texture);
  // Counted from 1, so this call's key is at index call - 1.
  const int call = static_cast<int>(keys_.size());
  if (holding_) {
    if (call < snapshotCalls_) {
      // Still the kept picture's calls: held back until it is clear whether it holds.
      held_.push_back({texture, blend, heldVerts_.size(), static_cast<size_t>(vertexCount),
                       heldIndices_.size(), static_cast<size_t>(indexCount)});
      // Copied because the caller's arrays may be gone once this returns, like the local quad in
      // fillRect().
      heldVerts_.insert(heldVerts_.end(), v, v + vertexCount);
      heldIndices_.insert(heldIndices_.end(), indices, indices + indexCount);
      return;
    }
    // With a picture of 5 calls, calls 1 to 4 are held and the fifth decides: its key also vouches
    // for the four before it.
    if (call == snapshotCalls_ && key == snapshotKey_) {
      holding_ = false;
      // The copy covers the whole output, so the owed clear is cancelled together with the held
      // calls.
      clearOwed_ = false;
      held_.clear();
      heldVerts_.clear();
      heldIndices_.clear();
      // Goes to SDL directly, past the batch, which is empty as long as calls are held.
      SDL_RenderCopy(renderer_, snapshot_, nullptr, nullptr);
      ++stats_.batches;
      reusedCalls_ = call;
      return;
    }
    drawHeldBack();  // this frame went its own way
  }
  draw(texture, v, vertexCount, indices, indexCount, blend);
  // Taken right here, before later calls add anything that changes from frame to frame.
  if (call == takeAt_) {
    takeAt_ = 0;
    // The run must match the last frame once more. The size check comes first because the last
    // frame may have had fewer calls, or dropSnapshot() may have emptied its keys.
    if (call <= static_cast<int>(lastKeys_.size()) && key == lastKeys_[call - 1]) takeSnapshot();
  }
}

void SdlRenderer::draw(Texture2D* texture, const Vertex* v, int vertexCount,
                       const uint16_t* indices, int indexCount, BlendMode blend) {
  SDL_Texture* gpu = nullptr;
  if (texture) {
    gpu = gpuTexture(texture);
    if (!gpu) return;  // nothing to show for it (the sprite draws its own placeholder)
  }
  // A batch has one texture and one blend mode, and is sent before it would pass 60000 corners:
  // 59998 waiting and 4 more cause a flush. This must precede the assignments below, since flush()
  // uses the old values.
  if (texture != batchTexture_ || blend != batchBlend_ || batchVerts_.size() + vertexCount > 60000)
    flush();
  batchTexture_ = texture;
  batchGpu_ = gpu;
  batchBlend_ = blend;
  // Indices count from the call's own first corner and are shifted to its place in the batch: a
  // second quad's 0, 1, 2 become 4, 5, 6.
  const int base = static_cast<int>(batchVerts_.size());
  const float sx = pixW_ / visW_;
  const float sy = pixH_ / visH_;
  for (int i = 0; i < vertexCount; ++i) {
    SDL_Vertex out;
    out.position.x = (v[i].x - visX_) * sx;
    // World y points up and SDL's down, hence the subtraction. With 800×1280 units shown from the
    // origin on 400×640 pixels, the point (200, 320) lands at (100, 480).
    out.position.y = pixH_ - (v[i].y - visY_) * sy;
    out.color = SDL_Color{v[i].r, v[i].g, v[i].b, v[i].a};
    out.tex_coord.x = v[i].u;
    out.tex_coord.y = v[i].v;
    batchVerts_.push_back(out);
  }
  for (int i = 0; i < indexCount; ++i) batchIndices_.push_back(base + indices[i]);
}

void SdlRenderer::flush() {
  if (batchIndices_.empty()) {
    batchVerts_.clear();
    return;
  }
  // SDL_RenderGeometry takes the blend mode from the texture, or from the renderer's draw state
  // when there is none.
  if (batchGpu_) {
    SDL_SetTextureBlendMode(batchGpu_, toSdl(batchBlend_));
  } else {
    SDL_SetRenderDrawBlendMode(renderer_, toSdl(batchBlend_));
  }
  if (SDL_RenderGeometry(renderer_, batchGpu_, batchVerts_.data(),
                         static_cast<int>(batchVerts_.size()), batchIndices_.data(),
                         static_cast<int>(batchIndices_.size())) != 0) {
    // Logged once per run, since a failure would probably repeat with every batch. The batch is
    // discarded and counted either way.
    static bool reported = false;
    if (!reported) SPROUT_LOGE("render", "SDL_RenderGeometry failed: %s", SDL_GetError());
    reported = true;
  }
  ++stats_.batches;
  batchVerts_.clear();
  batchIndices_.clear();
}

}  // namespace engine
