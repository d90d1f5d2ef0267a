// ci-runs: 20000
//
// Layout files, the editor's UI trees (JSON text): whatever the bytes, the loader gives a tree
// or null with a log line, never a crash; a tree it builds can be searched by name and shown
// on a scene for a few frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/layout_loader.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::harness();
  fuzz::Stage stage;
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::Node* root = engine::LayoutLoader::loadFromString(text, "fuzz");
  if (!root) return 0;
  stage.add(root);
  engine::LayoutLoader::seekByName(root, "Button_1");
  engine::LayoutLoader::seekByName(root, "");
  stage.frames(3);
  return 0;
}
