// ci-runs: 12000
//
// Particle effects (property lists: emitter kind, counts, lives, speeds, angles, colours,
// blend, texture): whatever the list holds, an effect is made or refused with a log line,
// and an effect that is made runs for a second of virtual time without a crash, without
// unbounded memory and with a particle count within its own maximum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/io/plist.h"
#include "engine/scene/particle_system.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::harness();
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::Value root = engine::parsePlist(text, nullptr);
  if (!root.isMap()) return 0;
  fuzz::Stage stage;
  engine::ParticleSystem* p = engine::ParticleSystem::createWithDictionary(root.asMap(), "");
  if (!p) return 0;
  stage.add(p);
  for (int i = 0; i < 6; ++i) {
    stage.frames(10);
    if (p->getParent() && p->getParticleCount() > p->getTotalParticles()) std::abort();
  }
  return 0;
}
