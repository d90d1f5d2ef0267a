#include "game/board/board_art.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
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
  // The board plays the same few animations over and over (every merge, meteor and beam):
  // each is put together once and shared by every Animate that plays it (an animation is not
  // changed by playing it), for as long as the frame cache still holds the frames it found.
  using Key = std::tuple<std::string, int, int, float, unsigned>;
  static auto* made = new std::map<Key, engine::Ptr<engine::Animation>>();
  static unsigned generation = ~0u;
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  if (generation != frames->generation()) {
    made->clear();
    generation = frames->generation();
  }
  const unsigned times = loops == 0 ? 1 : loops;
  engine::Ptr<engine::Animation>& animation = (*made)[Key(pattern, first, last, delay, times)];
  if (!animation) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) names.push_back(format(pattern, i));
    animation = engine::Animation::createWithFrameNames(names, delay, times);
    // Looking for a picture file of a name the atlases lack can add frames; the animation
    // stands for what the names give now.
    generation = frames->generation();
  }
  engine::Animate* animate = engine::Animate::create(animation.get());
  if (loops == 0) return engine::RepeatForever::create(animate);
  return animate;
}

engine::Node* addParticle(engine::Node* parent, const std::string& plist,
                          const engine::Vec2& position, const ParticleOptions& options) {
  if (!parent) return nullptr;
  engine::ParticleSystem* p = engine::ParticleSystem::create(plist);
  if (!p) return nullptr;
  p->setPosition(position);
  p->setScale(options.scale);
  p->setAutoRemoveOnFinish(options.autoRemove);
  parent->addChild(p, options.z);
  return p;
}

void addCellHighlight(engine::Sprite* piece, int tag) {
  engine::Sprite* ring = makeSprite("xuanzhong.png");
  if (!ring) return;
  const engine::Size size = piece->getContentSize();
  ring->setPosition(size.width / 2, size.height / 2);
  piece->addChild(ring, 40, tag);
  const engine::Size rs = ring->getContentSize();
  ParticleOptions sparkles;
  sparkles.z = 1;
  addParticle(ring, "particle/xiaochuxingxing2.plist", engine::Vec2(rs.width / 2, rs.height / 2),
              sparkles);
}

float meteorRotation(const engine::Vec2& from, const engine::Vec2& to, bool notBelow) {
  float degrees = 0;
  const float distance = from.distance(to);
  if (distance > 0) {
    const float dx = (to.x - from.x) / distance, dy = (to.y - from.y) / distance;
    degrees = dy != 0 ? engine::radiansToDegrees(std::atan(dx / dy)) : (dx > 0 ? 90.f : -90.f);
  }
  return notBelow ? degrees + 180.f : degrees;
}

void after(engine::Node* node, float seconds, std::function<void()> fn) {
  node->runAction(engine::Sequence::create(
      {engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))}));
}

}  // namespace board_art
