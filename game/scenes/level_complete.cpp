/*
 * Stacks the banner's pictures on a modal layer and ends it with one timed sequence, which runs
 * even if a picture could not be created.
 */
#include "game/scenes/level_complete.h"

#include "engine/action/actions.h"
#include "engine/scene/sprite.h"
#include "game/app/game_scene.h"
#include "game/platform/audio_system.h"
#include "game/scenes/level_end_parts.h"

LevelComplete* LevelComplete::create() { return engine::makeAutoreleased<LevelComplete>(); }

bool LevelComplete::init() {
  if (!engine::Layer::init() || !level_end::initModal(this)) return false;
  // initModal has moved the layer to the visible origin, so the screen centre is brought into
  // layer space: origin (0, 40) turns (400, 640) into (400, 600).
  const engine::Vec2 centre = level_end::visibleCentre() - getPosition();
  const float turns[2] = {360.f, -360.f};
  for (float turn : turns) {
    if (engine::Sprite* rays = engine::Sprite::create("win/rewardTimeBG.png")) {
      rays->setPosition(centre);
      rays->runAction(engine::RepeatForever::create(engine::RotateBy::create(12.0f, turn)));
      addChild(rays, 0);
    }
  }
  if (engine::Sprite* words = engine::Sprite::create("win/rewardTimeWord.png")) {
    words->setPosition(centre);
    addChild(words, 1);
  }
  AudioSystem::PlaySound_LevelComplete();
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(kShowSeconds), engine::CallFunc::create([this]() {
         // The layer may be destroyed here, so nothing after this call may use this; MasjingAction
         // is static.
         removeFromParent();
         GameScene::MasjingAction();
       })}));
  return true;
}
