// ci-runs: 50000
//
// Tile maps: any bytes must give a map or a refusal with a reason, never a crash; a map
// that is accepted must hold consistent layers (one gid per cell, every gid in a tileset).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/tmx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool setup = [] {
    engine::setLogLevel(engine::LogLevel::Error);
    engine::FileUtils::getInstance().setResourceRoots({});  // external tilesets: not found
    return true;
  }();
  (void)setup;
  std::string text(reinterpret_cast<const char*>(data), size);
  engine::TmxMap map;
  std::string error;
  if (!engine::parseTmx(text, "maps", map, &error)) {
    if (error.empty() || map.width != 0 || !map.layers.empty()) std::abort();
    return 0;
  }
  if (map.width < 1 || map.height < 1 || map.width > engine::kTmxMaxTiles ||
      map.height > engine::kTmxMaxTiles)
    std::abort();
  for (const auto& layer : map.layers) {
    if (layer.gids.size() != static_cast<size_t>(layer.width) * layer.height) std::abort();
    if (layer.flips.size() != layer.gids.size()) std::abort();
    for (uint32_t gid : layer.gids)
      if ((gid & engine::kTmxFlipMask) || (gid && !map.tilesetForGid(gid))) std::abort();
  }
  return 0;
}
