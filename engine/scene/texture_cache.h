#pragma once
// Pictures by name. addImage loads at once; addImageAsync decodes in the background and
// hands the texture to its callback on the main thread, from the Director's frame step
// (deliverCompleted), strictly in request order and exactly once per request, also when the
// file is missing or cannot be decoded (the callback then gets null). The loading scene
// pairs atlas pictures with their frame lists by that order.
//
// Where decoding runs: with a renderer that shows pixels (the window) on a worker thread,
// and a completion waits for the ones requested before it; otherwise (headless runs, tests)
// on the main thread in the next frame step, so that a run on virtual time is repeatable:
// every request made during frame n completes in frame n + 1.
//
// A name that cannot be found or decoded is logged once (one line per name for the whole
// run, however often it is asked for); sprites show a placeholder for it.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/texture.h"

namespace engine {

class TextureCache {
 public:
  static TextureCache* getInstance();

  // The texture of the named picture, loaded and kept on first use; null when missing.
  Texture2D* addImage(const std::string& name);
  // Keeps a texture made elsewhere (a label's text, an embedded particle image) under a key.
  void addTexture(const std::string& key, Texture2D* texture);
  void addImageAsync(const std::string& name, std::function<void(Texture2D*)> callback);

  Texture2D* getTextureForKey(const std::string& name) const;
  void removeTextureForKey(const std::string& name);
  // Drops every texture that nothing but the cache holds.
  void removeUnusedTextures();
  void removeAllTextures();
  size_t textureCount() const { return textures_.size(); }

  // Runs the callbacks of finished requests, oldest first, stopping at the first request
  // still being decoded. The Director calls it once per frame; returns how many ran.
  int deliverCompleted();
  // Requests not yet delivered.
  size_t pendingCount() const { return requests_.size(); }
  // Their names, oldest first (tools and tests read what a screen asked for).
  std::vector<std::string> pendingNames() const;
  // Waits for every pending request and delivers them (tests, tools).
  void waitAndDeliverAll();
  // Shutdown: forgets the requests not yet delivered; their callbacks never run.
  void cancelPending();

  // Decoding on a worker thread (true) or in the frame step (false). Default: worker only
  // when the current renderer shows pixels. Only affects requests made after the call.
  void setUseWorkerThread(bool worker);
  bool usesWorkerThread() const;

  // Logs "missing image <name> (<reason>)" the first time a name is reported; true then.
  bool reportMissing(const std::string& name, const std::string& reason);
  bool wasReportedMissing(const std::string& name) const { return missing_.count(name) != 0; }

  ~TextureCache();

 private:
  // A texture of the size in the file's header (its pixels are decoded when it is first
  // drawn), or null for a header it cannot read: the file is then decoded at once.
  static Texture2D* sizeOnly(const std::string& fullPath, const std::string& name);
  TextureCache() = default;
  struct Request {
    ~Request();
    std::string name;
    std::string fullPath;
    std::function<void(Texture2D*)> callback;
    Ptr<Texture2D> cached;  // already loaded when asked for: nothing to decode
    bool decoded = false;   // worker finished (surface may still be null)
    bool onWorker = false;
    struct SDL_Surface* surface = nullptr;
    std::string error;
  };
  Texture2D* finish(Request& r);
  void workerLoop();
  void startWorker();
  void ensurePump();

  std::map<std::string, Ptr<Texture2D>> textures_;
  std::set<std::string> missing_;

  std::deque<std::shared_ptr<Request>> requests_;  // main thread only
  int workerMode_ = -1;                            // -1 automatic, 0 off, 1 on

  // Shared with the worker.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable doneCv_;
  std::deque<std::shared_ptr<Request>> workQueue_;
  std::thread worker_;
  bool stop_ = false;
};

}  // namespace engine
