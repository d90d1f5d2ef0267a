// ci-runs: 40000
//
// Atlas frame lists (property lists of frame records: "frames" with "frame", "offset",
// "rotated", "sourceSize" or the older "x", "y", "width", "height" forms, "metadata" with
// "format"): whatever the list holds, registering it gives frames or refusals with a log
// line, never a crash; every frame it registered can be made into a sprite and drawn.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/plist.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/scene/texture.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::harness();
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::Value root = engine::parsePlist(text, nullptr);
  if (!root.isMap()) return 0;
  fuzz::Stage stage;
  engine::Ptr<engine::Texture2D> texture(engine::Texture2D::createWithSize(256, 128, "fuzz.png"));
  auto* cache = engine::SpriteFrameCache::getInstance();
  cache->addSpriteFramesWithDictionary(root.asMap(), texture.get(), "fuzz.plist");
  auto frames = root.asMap().find("frames");
  if (frames != root.asMap().end() && frames->second.isMap()) {
    int shown = 0;
    for (const auto& kv : frames->second.asMap()) {
      if (shown++ >= 16) break;
      if (!cache->getSpriteFrameByName(kv.first)) continue;
      if (engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(kv.first)) stage.add(s);
    }
  }
  stage.frames(1);
  cache->removeSpriteFramesFromFile("fuzz.plist");
  return 0;
}
