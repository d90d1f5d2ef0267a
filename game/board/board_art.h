#pragma once
// Small helpers for the board's pictures and effects, shared by every board rule set.
//
// Board art comes from atlas frames (the vegetables, effects) and from picture files (the
// frame pieces, panels); makeSprite takes an atlas frame when the frame cache knows the
// name and the file of that name otherwise (the engine shows a placeholder when neither
// exists).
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

// A particle effect from its plist placed on `parent`; removed when it has finished when
// autoRemove is set. Returns the node (null when the effect could not be made).
engine::Node* addParticle(engine::Node* parent, const std::string& plist,
                          const engine::Vec2& position, float scale, int z, bool autoRemove);

}  // namespace board_art
