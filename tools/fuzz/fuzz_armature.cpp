// ci-runs: 15000
//
// Armature descriptions (".ExportJson", the characters' animations): whatever the bytes, the
// reader gives a description or a refusal with a reason; a description it accepts can be
// registered, built and played movement by movement for a few frames (its sheets and frames
// need not exist: missing ones show as placeholders).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/io/file_utils.h"
#include "engine/scene/armature.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    fuzz::harness();
    const std::string d = fuzz::scratch() + "/armature";
    engine::FileUtils::getInstance().addResourceRootFront(d);
    return d;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::ArmatureData parsed;
  std::string error;
  if (!engine::parseArmatureJson(text, parsed, &error)) {
    if (error.empty()) std::abort();  // a refusal says why
    return 0;
  }
  fuzz::Stage stage;
  const std::string file = "fuzz.ExportJson";
  fuzz::writeFile(dir + "/" + file, text);
  auto* manager = engine::ArmatureDataManager::getInstance();
  if (manager->addArmatureFileInfo(file)) {
    if (engine::Armature* a = engine::Armature::create(parsed.name)) {
      stage.add(a);
      const int movements = static_cast<int>(parsed.movements.size());
      for (int i = -1; i <= movements && i < 8; ++i) {
        a->getAnimation()->playWithIndex(i);
        stage.frames(2);
      }
      if (movements > 0) a->getAnimation()->play(parsed.movements[0].name, 1);
      stage.frames(2);
    }
  }
  manager->removeArmatureFileInfo(file);
  return 0;
}
