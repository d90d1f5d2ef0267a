/*
 * Plays the win celebration and then passes the result on to the next dialog. init starts separate
 * animations for the panel, the strip and the words, and beside them a timer on the layer itself
 * that calls handOver. handOver reads m_level, m_score and m_stars, so setLevel must be called
 * before the timer runs out; it opens the next dialog on the parent and then removes the layer.
 */
#include "game/scenes/you_are_so_cool.h"

#include "engine/action/actions.h"
#include "engine/core/log.h"
#include "engine/scene/sprite.h"
#include "game/board/board_art.h"
#include "game/platform/audio_system.h"
#include "game/progress/settings_keys.h"
#include "game/scenes/flow.h"
#include "game/scenes/level_end_parts.h"

namespace {
const char* kTag = "celebration";
}  // namespace

YouAreSoCool* YouAreSoCool::create() { return engine::makeAutoreleased<YouAreSoCool>(); }

// Levels 10 and 15 ask, 5 is too low and 12 is no multiple of 5; once kComment is true no level
// asks.
bool YouAreSoCool::asksForRating(int level) {
  return level >= 10 && level % 5 == 0 && !settings::read(settings::kComment);
}

void YouAreSoCool::setLevel(int level, int score, int stars) {
  m_level = level;
  m_score = score;
  m_stars = stars;
}

bool YouAreSoCool::init() {
  if (!engine::Layer::init() || !level_end::initModal(this)) return false;
  const engine::Size vs = level_end::visibleSize();
  const engine::Vec2 centre(vs.width / 2, vs.height / 2);

  // 1. the panel rises, stays and sinks again; the strip slides across it
  if (engine::Sprite* panel = engine::Sprite::create("TARGET_bg.png")) {
    const engine::Size ps = panel->getContentSize();
    // Half its height under the lower edge, so the panel starts just out of sight: a height of 400
    // gives y -200.
    const engine::Vec2 below(centre.x, -ps.height / 2);
    panel->setPosition(below);
    addChild(panel, 0);
    if (engine::Sprite* header = engine::Sprite::create("level complete-BG.png")) {
      header->setPosition(ps.width / 2, ps.height - 20.f);
      panel->addChild(header, 1);
      const engine::Size hs = header->getContentSize();
      if (engine::Sprite* target = engine::Sprite::create("TARGET.png")) {
        target->setPosition(hs.width / 2, hs.height / 2);
        header->addChild(target, 1);
      }
    }
    if (engine::Sprite* strip = engine::Sprite::create("btn/bgTarget.png")) {
      const engine::Size ss = strip->getContentSize();
      // The strip lives in the panel's space and rises with it; it starts one full visible width
      // to the right of its resting place.
      strip->setPosition(ps.width / 2 + vs.width, 80.f);
      panel->addChild(strip, 1);
      if (engine::Sprite* complete = engine::Sprite::create("level complete.png")) {
        complete->setScale(0.7f);
        complete->setPosition(ss.width / 2, ss.height * 0.72f);
        strip->addChild(complete, 1);
      }
      if (engine::Sprite* cool = engine::Sprite::create("you are so cool.png")) {
        cool->setScale(0.7f);
        cool->setPosition(ss.width / 2, ss.height * 0.28f);
        strip->addChild(cool, 1);
      }
      strip->runAction(engine::EaseOut::create(
          engine::MoveTo::create(0.5f, engine::Vec2(ps.width / 2, 80.f)), 2.0f));
    }
    panel->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.5f, centre), engine::DelayTime::create(1.5f),
         engine::EaseElasticIn::create(engine::MoveTo::create(0.5f, below))}));
  }
  // the words drop in, and the rainbow plays behind them once they are there
  if (engine::Sprite* words = engine::Sprite::create("win/endGameWord.png")) {
    words->setPosition(centre.x, vs.height + 200.f);
    addChild(words, 2);
    engine::Sprite* rainbow = board_art::makeSprite("win/caihong01.png");
    if (rainbow) {
      rainbow->setPosition(centre + engine::Vec2(0, 150.f));
      rainbow->setVisible(false);
      addChild(rainbow, 1);
    }
    // The callback holds a weak reference, so it does nothing when the rainbow is gone or could
    // not be made.
    engine::WeakPtr<engine::Node> rainbowRef(rainbow);
    words->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.5f, centre), engine::CallFunc::create([rainbowRef]() {
           engine::Node* r = rainbowRef.get();
           if (!r) return;
           r->setVisible(true);
           r->runAction(board_art::frameAnimation("win/caihong%02d.png", 1, 5, 0.1f, 1));
         })}));
  }
  AudioSystem::PlaySound_AreYouSoCool();

  // 2. the hand-over
  runAction(engine::Sequence::create({engine::DelayTime::create(kHandOverSeconds),
                                      engine::CallFunc::create([this]() { handOver(); })}));
  return true;
}

void YouAreSoCool::handOver() {
  AudioSystem::StopPlayMusic();
  engine::Node* board = getParent();
  if (!board) {
    SPROUT_LOGW(kTag, "level %d: the celebration is on nothing; no dialog follows", m_level);
    removeFromParent();
    return;
  }
  if (asksForRating(m_level)) {
    // The rate dialog gets the whole result because it opens the won dialog itself afterwards, and
    // the victory sound is left to it as well.
    flow::openRateDialog(board, m_level, m_score, m_stars, flow::place::kRateDialog);
  } else {
    // Here stars come before score, the reverse of the order openRateDialog and setLevel take.
    flow::openLevelWon(board, m_level, m_stars, m_score, flow::place::kLevelWon);
    AudioSystem::PlaySound_Victory();
  }
  removeFromParent();
}
