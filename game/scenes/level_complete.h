#pragma once
// LevelComplete: the banner shown when a level's target is met with moves to spare.
//
// Two rays "win/rewardTimeBG.png" turn in opposite directions (one turn in 12 s) behind the
// words "win/rewardTimeWord.png", with the level complete sound. The banner is transparent
// and takes every touch while it is up; after one second it removes itself and starts the
// win sequence (GameScene::MasjingAction), which turns the moves left into the bonus.
#include "engine/scene/layer.h"

class LevelComplete : public engine::Layer {
 public:
  static constexpr float kShowSeconds = 1.0f;

  static LevelComplete* create();
  bool init() override;
};
