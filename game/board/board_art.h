#pragma once
// Small helpers for the board's pictures and effects, shared by every board rule set.
//
// Board art comes from atlas frames (the vegetables, effects) and from picture files (the
// frame pieces, panels); makeSprite takes an atlas frame when the frame cache knows the
// name and the file of that name otherwise (the engine shows a placeholder when neither
// exists).
#include <functional>
#include <string>

#include "engine/action/actions.h"
#include "engine/core/math.h"
#include "engine/scene/sprite.h"

namespace board_art {

engine::Sprite* makeSprite(const std::string& name);

// "pepper%d.png"-style names.
std::string format(const char* pattern, int n);
std::string format(const char* pattern, int a, int b);

// A frame animation over the names pattern(first..last), `delay` seconds per frame, played
// `loops` times (0: for ever). The frames are atlas frames or picture files as above.
engine::ActionInterval* frameAnimation(const char* pattern, int first, int last, float delay,
                                       unsigned loops);

// How addParticle places an effect.
struct ParticleOptions {
  float scale = 1.0f;
  int z = 0;               // its z-order on the parent
  bool autoRemove = true;  // taken off the parent once it has finished
};

// A particle effect from its plist placed on `parent` at `position`. Returns the node (null
// when the effect could not be made).
engine::Node* addParticle(engine::Node* parent, const std::string& plist,
                          const engine::Vec2& position,
                          const ParticleOptions& options = ParticleOptions());

// The guide-cell highlight on a piece (a vegetable or an obstacle): the "xuanzhong.png" ring
// over its centre (z 40, the given tag) with the sparkles "particle/xiaochuxingxing2.plist".
void addCellHighlight(engine::Sprite* piece, int tag);

// The rotation of a meteor (a "Moteor%d.png" sprite anchored at the middle of its bottom
// edge) flying from `from` to `to` with its tail pointing back where it came from; `notBelow`
// when the target's row is at or above the source's.
float meteorRotation(const engine::Vec2& from, const engine::Vec2& to, bool notBelow);

// Runs fn on `node` after `seconds`, through an action, so it is dropped when the node goes;
// with 0 seconds it still waits for the node's next action step.
void after(engine::Node* node, float seconds, std::function<void()> fn);

}  // namespace board_art
