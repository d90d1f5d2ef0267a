#include "engine/scene/texture_cache.h"

#include <SDL.h>


#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/render/image_loader.h"
#include "engine/render/renderer.h"
#include "engine/runtime/director.h"
#include "engine/runtime/scheduler.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
  static TextureCache instance;
  return &instance;
}

TextureCache::Request::~Request() {
  if (surface) SDL_FreeSurface(surface);
}

void TextureCache::cancelPending() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workQueue_.clear();  // a decode in progress finishes into a request nobody holds
  }
  requests_.clear();
}

TextureCache::~TextureCache() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  requests_.clear();
  // Textures are left to the process exit: the renderer that owns their copies may
  // already be gone, and the pool is not drained at static destruction.
  for (auto& kv : textures_) kv.second.reset();
}

bool TextureCache::reportMissing(const std::string& name, const std::string& reason) {
  if (!missing_.insert(name).second) return false;
  SPROUT_LOGW("texture", "missing image %s (%s)", name.c_str(), reason.c_str());
  return true;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
  if (!texture || key.empty()) return;
  textures_[key] = texture;
}

Texture2D* TextureCache::sizeOnly(const std::string& fullPath, const std::string& name) {
  // A picture file gives its size from its header; its pixels are decoded when it is first
  // drawn (a renderer that shows pixels decodes it then), so pictures asked for ahead and not
  // shown yet cost no memory.
  int w = 0, h = 0;
  if (!readImageSize(fullPath, &w, &h)) return nullptr;
  return Texture2D::createWithSize(w, h, name);
}

Texture2D* TextureCache::addImage(const std::string& name) {
  if (name.empty()) return nullptr;
  if (Texture2D* t = getTextureForKey(name)) return t;
  // Known missing: no new lookups on disk (the game may ask every frame).
  if (missing_.count(name)) return nullptr;
  std::string full = FileUtils::getInstance().fullPathForFilename(name);
  if (full.empty()) {
    reportMissing(name, "not found");
    return nullptr;
  }
  Texture2D* t = sizeOnly(full, name);
  if (!t) {
    std::string error;
    SDL_Surface* s = decodeImageFile(full, &error);
    if (!s) {
      reportMissing(name, "cannot decode: " + error);
      return nullptr;
    }
    t = Texture2D::createWithSurface(s, name);
  }
  if (!t) {
    reportMissing(name, "empty picture");
    return nullptr;
  }
  t->setFullPath(full);
  textures_[name] = t;
  return t;
}

void TextureCache::removeTextureForKey(const std::string& name) { textures_.erase(name); }

void TextureCache::removeUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second->referenceCount() <= 1)
      it = textures_.erase(it);
    else
      ++it;
  }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::setUseWorkerThread(bool worker) { workerMode_ = worker ? 1 : 0; }

bool TextureCache::usesWorkerThread() const {
  if (workerMode_ >= 0) return workerMode_ == 1;
  return Renderer::currentShowsPixels();
}

void TextureCache::startWorker() {
  if (worker_.joinable()) return;
  initImageCodecs();  // before any decoding on the worker
  worker_ = std::thread([this] { workerLoop(); });
}

void TextureCache::workerLoop() {
  for (;;) {
    std::shared_ptr<Request> r;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !workQueue_.empty(); });
      if (stop_) return;
      r = workQueue_.front();
      workQueue_.pop_front();
    }
    std::string error;
    SDL_Surface* s = decodeImageFile(r->fullPath, &error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      r->surface = s;
      r->error = error;
      r->decoded = true;
    }
    doneCv_.notify_all();
  }
}

void TextureCache::addImageAsync(const std::string& name,
                                 std::function<void(Texture2D*)> callback) {
  auto r = std::make_shared<Request>();
  r->name = name;
  r->callback = std::move(callback);
  if (Texture2D* t = name.empty() ? nullptr : getTextureForKey(name)) {
    r->cached = t;
  } else if (!name.empty()) {
    r->fullPath = FileUtils::getInstance().fullPathForFilename(name);
  }
  if (!r->cached && !r->fullPath.empty() && usesWorkerThread()) {
    r->onWorker = true;
    startWorker();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      workQueue_.push_back(r);
    }
    wake_.notify_one();
  }
  requests_.push_back(std::move(r));
  ensurePump();
}

std::vector<std::string> TextureCache::pendingNames() const {
  std::vector<std::string> names;
  names.reserve(requests_.size());
  for (const auto& r : requests_) names.push_back(r->name);
  return names;
}

void TextureCache::ensurePump() {
  // Completions go out from the frame step: a per-frame update of the cache that ends
  // itself when nothing is left to deliver.
  Scheduler* s = Director::getInstance()->getScheduler();
  if (!s || s->isUpdateScheduled(this)) return;
  s->scheduleUpdate(
      [this, s](float) {
        deliverCompleted();
        if (requests_.empty()) s->unscheduleUpdate(this);
      },
      static_cast<const void*>(this), false);
}

Texture2D* TextureCache::finish(Request& r) {
  if (r.name.empty()) {
    reportMissing("(empty name)", "no file name given");
    return nullptr;
  }
  if (r.cached) return r.cached.get();
  if (Texture2D* t = getTextureForKey(r.name)) {
    // Loaded meanwhile (or twice requested): the cached one wins, the decode is dropped.
    if (r.surface) SDL_FreeSurface(r.surface);
    r.surface = nullptr;
    return t;
  }
  if (r.fullPath.empty()) {
    reportMissing(r.name, "not found");
    return nullptr;
  }
  if (!r.onWorker && !r.surface) {
    if (Texture2D* t = sizeOnly(r.fullPath, r.name)) {
      t->setFullPath(r.fullPath);
      textures_[r.name] = t;
      return t;
    }
  }
  if (!r.onWorker) r.surface = decodeImageFile(r.fullPath, &r.error);
  if (!r.surface) {
    reportMissing(r.name, "cannot decode: " + r.error);
    return nullptr;
  }
  Texture2D* t = Texture2D::createWithSurface(r.surface, r.name);
  r.surface = nullptr;
  if (!t) {
    reportMissing(r.name, "empty picture");
    return nullptr;
  }
  t->setFullPath(r.fullPath);
  textures_[r.name] = t;
  return t;
}

int TextureCache::deliverCompleted() {
  int delivered = 0;
  // Requests made by the callbacks themselves wait for the next frame step.
  size_t budget = requests_.size();
  while (budget > 0 && !requests_.empty()) {
    std::shared_ptr<Request> r = requests_.front();
    if (r->onWorker) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!r->decoded) break;
    }
    requests_.pop_front();
    --budget;
    Texture2D* t = finish(*r);
    ++delivered;
    if (r->callback) {
      Ptr<Texture2D> keep(t);  // the callback may clear the cache
      r->callback(t);
    }
  }
  return delivered;
}

void TextureCache::waitAndDeliverAll() {
  while (!requests_.empty()) {
    std::shared_ptr<Request> r = requests_.front();
    if (r->onWorker) {
      std::unique_lock<std::mutex> lock(mutex_);
      doneCv_.wait(lock, [&] { return r->decoded; });
    }
    deliverCompleted();
  }
}

}  // namespace engine
