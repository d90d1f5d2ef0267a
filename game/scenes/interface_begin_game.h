#pragma once
// InterFaceBeginGame: the level start dialog, for now a plain stand-in that closes the loop
// map -> level -> map. It is a modal layer (a SwallowLayer backdrop) with the level's number,
// a "play_01X.png" button that remembers the level in "carlevel" and starts it, and a button
// that closes it. The real dialog (target, boosters, lives) replaces this file.
#include "engine/scene/layer.h"

namespace engine {
class Button;
}

class InterFaceBeginGame : public engine::Layer {
 public:
  static InterFaceBeginGame* create(int level);
  bool init(int level);

  void menuPlayCallback();
  void menuCloseCallback();

  int m_level = 1;
  engine::Button* m_playButton = nullptr;

  InterFaceBeginGame() = default;

 private:
  bool m_starting = false;  // play was tapped: one start, however often it is tapped
};
