#pragma once
// What the fuzz targets share: a scratch folder of the run's own (in memory when /dev/shm is
// there, removed at exit), one headless harness for the whole run, and a stage on which an
// input's nodes live and are let go of before the next input, so one input never sees
// another's objects.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/testing/harness.h"

namespace fuzz {

// Refusals are logged at warning level; only errors reach the (closed) output.
inline void quiet() { engine::setLogLevel(engine::LogLevel::Error); }

// The run's scratch folder, made on first use and removed when the process ends. CI names it
// (SPROUT_FUZZ_SCRATCH, a fixed path) so that every run sees the same paths; otherwise it is
// a fresh folder under /dev/shm (or /tmp).
inline const std::string& scratch() {
  static std::string dir;
  if (dir.empty()) {
    std::error_code ec;
    if (const char* given = std::getenv("SPROUT_FUZZ_SCRATCH")) {
      if (*given && std::filesystem::create_directories(given, ec) && !ec) {
        dir = given;
        std::atexit([] {
          std::error_code e;
          std::filesystem::remove_all(scratch(), e);
        });
        return dir;
      }
      std::fprintf(stderr, "fuzz: SPROUT_FUZZ_SCRATCH=%s must name a folder that does not exist\n",
                   given);
      std::abort();
    }
    std::string pattern = std::string(std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                                                    : "/tmp") +
                          "/sprout-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("fuzz: mkdtemp");
      std::abort();
    }
    dir = pattern;
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(scratch(), e);
    });
  }
  return dir;
}

inline void writeFile(const std::string& path, const void* data, size_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void writeFile(const std::string& path, const std::string& text) {
  writeFile(path, text.data(), text.size());
}

// One headless Director, audio recorder and fake clock for the whole run, made on first use
// with logging quieted first.
inline engine::Harness& harness() {
  static std::unique_ptr<engine::Harness> h = [] {
    quiet();
    return std::make_unique<engine::Harness>();
  }();
  return *h;
}

// A fresh scene for one input; when it goes, the scene is replaced, every action and timer of
// the input ends with its nodes, and the autorelease pool is drained.
class Stage {
 public:
  Stage() {
    harness().clearAudioLog();
    scene_ = engine::Scene::create();
    harness().runScene(scene_);
  }
  ~Stage() {
    harness().runScene(engine::Scene::create());
    harness().step(2);
    while (engine::AutoreleasePool::pending() > 0) engine::AutoreleasePool::drain();
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  engine::Scene* scene() const { return scene_; }
  void add(engine::Node* node) { scene_->addChild(node); }
  void frames(int n) { harness().step(n); }

 private:
  engine::Scene* scene_ = nullptr;
};

}  // namespace fuzz
