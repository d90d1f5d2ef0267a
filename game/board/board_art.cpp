#include "game/board/board_art.h"

#include <cstdio>
#include <vector>

#include "engine/scene/animation.h"
#include "engine/scene/particle_system.h"
#include "engine/scene/sprite_frame_cache.h"

namespace board_art {

engine::Sprite* makeSprite(const std::string& name) {
  if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
    return engine::Sprite::createWithSpriteFrameName(name);
  return engine::Sprite::create(name);
}

std::string format(const char* pattern, int n) {
  char buf[96];
  std::snprintf(buf, sizeof buf, pattern, n);
  return buf;
}

std::string format(const char* pattern, int a, int b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, pattern, a, b);
  return buf;
}

engine::ActionInterval* frameAnimation(const char* pattern, int first, int last, float delay,
                                       unsigned loops) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) names.push_back(format(pattern, i));
  engine::Animation* animation =
      engine::Animation::createWithFrameNames(names, delay, loops == 0 ? 1 : loops);
  engine::Animate* animate = engine::Animate::create(animation);
  if (loops == 0) return engine::RepeatForever::create(animate);
  return animate;
}

engine::Node* addParticle(engine::Node* parent, const std::string& plist,
                          const engine::Vec2& position, float scale, int z, bool autoRemove) {
  if (!parent) return nullptr;
  engine::ParticleSystem* p = engine::ParticleSystem::create(plist);
  if (!p) return nullptr;
  p->setPosition(position);
  p->setScale(scale);
  p->setAutoRemoveOnFinish(autoRemove);
  parent->addChild(p, z);
  return p;
}

}  // namespace board_art
