/*
 * Builds lists of sprite frames with their durations, keeps some of them under a name for the
 * whole run, and plays a list on a sprite. Animate::init turns the frames' delay units into start
 * points, as fractions of one pass, and sets the action's duration from them. While the action
 * runs, update maps its progress to a frame index through those start points and touches the
 * sprite only when the index changes. The start points are computed once, so the animation's
 * frames and delays must not change once an Animate has been made from it.
 */
#include "engine/scene/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/scene/texture_cache.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
  return makeAutoreleased<AnimationFrame>(frame, delayUnits);
}

bool AnimationFrame::init(SpriteFrame* frame, float delayUnits) {
  frame_ = frame;
  setDelayUnits(delayUnits);
  return true;
}

Animation* Animation::create() { return makeAutoreleased<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops) {
  Animation* a = create();
  for (SpriteFrame* f : frames) a->addSpriteFrame(f);
  a->setDelayPerUnit(delayPerUnit);
  a->setLoops(loops);
  return a;
}

Animation* Animation::createWithFrameNames(const std::vector<std::string>& names,
                                           float delayPerUnit, unsigned loops) {
  Animation* a = create();
  for (auto& n : names) a->addSpriteFrameWithName(n);
  a->setDelayPerUnit(delayPerUnit);
  a->setLoops(loops);
  return a;
}

// A null frame is dropped without a message, so later frames move up one index.
void Animation::addSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  frames_.emplace_back(AnimationFrame::create(frame, 1));
}

namespace {
// A frame for a picture that cannot be had: it shows the placeholder under its name.
SpriteFrame* missingFrame(const std::string& name) {
  SpriteFrame* f =
      SpriteFrame::create(nullptr, Rect(0, 0, Sprite::kPlaceholderSize, Sprite::kPlaceholderSize));
  f->setName(name);
  return f;
}
}  // namespace

void Animation::addSpriteFrameWithFile(const std::string& file) {
  SpriteFrame* f = SpriteFrame::createWithFile(file);
  addSpriteFrame(f ? f : missingFrame(file));
}

void Animation::addSpriteFrameWithName(const std::string& name) {
  if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
    addSpriteFrame(f);
    return;
  }
  addSpriteFrameWithFile(name);
}

float Animation::getTotalDelayUnits() const {
  float units = 0;
  for (auto& f : frames_) units += f->getDelayUnits();
  return units;
}

AnimationCache* AnimationCache::getInstance() {
  static AnimationCache cache;
  return &cache;
}

// A name already present gets the new animation in its old place. An Animate made from the earlier
// one keeps it through its own reference.
void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
  if (!animation) return;
  for (auto& e : animations_) {
    if (e.first == name) {
      e.second = animation;
      return;
    }
  }
  animations_.emplace_back(name, animation);
}

// The cache keeps its reference: a caller that needs the animation after removeAnimation must hold
// one of its own.
Animation* AnimationCache::getAnimation(const std::string& name) const {
  for (auto& e : animations_)
    if (e.first == name) return e.second.get();
  return nullptr;
}

void AnimationCache::removeAnimation(const std::string& name) {
  for (auto it = animations_.begin(); it != animations_.end(); ++it) {
    if (it->first == name) {
      animations_.erase(it);
      return;
    }
  }
}

Animate* Animate::create(Animation* animation) {
  if (!animation) {
    SPROUT_LOGW("animate", "no animation given");
    return nullptr;
  }
  return makeAutoreleased<Animate>(animation);
}

// With 0.1 s per unit and frames of 1, 2 and 1 units, one pass takes 0.4 s and the splits are 0,
// 0.25 and 0.75; two loops make the duration 0.8 s.
bool Animate::init(Animation* animation) {
  animation_ = animation;
  const double unit = decimalSeconds(animation->getDelayPerUnit());
  const double pass = unit * animation->getTotalDelayUnits();
  initWithDurationExact(pass * animation->getLoops());
  splits_.clear();
  splits_.reserve(animation->getFrames().size());
  double acc = 0;
  for (auto& f : animation->getFrames()) {
    // A pass of no length puts every start at 0 instead of dividing by zero; update then picks the
    // last frame.
    splits_.push_back(pass > 0 ? acc / pass : 0);
    acc += unit * f->getDelayUnits();
  }
  splitsInOrder_ = std::is_sorted(splits_.begin(), splits_.end());
  return true;
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No index equals -1, so the first update sets a picture even when it is frame 0.
  current_ = -1;
  original_ = nullptr;
  sprite_ = dynamic_cast<Sprite*>(target);
  if (sprite_) original_ = sprite_->getSpriteFrame();
}

void Animate::stop() {
  // The restore needs sprite_, so it comes before the pointer is cleared. A sprite that had no
  // frame at the start keeps the animation's last picture.
  if (animation_ && animation_->getRestoreOriginalFrame() && target_ && sprite_) {
    if (original_) sprite_->setSpriteFrame(original_.get());
  }
  sprite_ = nullptr;
  ActionInterval::stop();
}

void Animate::update(double t) {
  Sprite* sprite = target_ ? sprite_ : nullptr;
  const auto& frames = animation_->getFrames();
  if (!sprite || frames.empty()) return;
  // At t = 1 the fraction below would wrap to 0 and show the first frame, so the end is handled
  // apart.
  int index = static_cast<int>(frames.size()) - 1;
  if (t < 1.0) {
    double loops = animation_->getLoops() > 0 ? animation_->getLoops() : 1;
    double pos = t * loops;
    // With splits 0, 0.25 and 0.75 and two loops, t = 0.7 gives pos 1.4 and frac 0.4: frame 1 of
    // the second pass.
    double frac = pos - std::floor(pos);
    // The small addition lets a frame start on time when rounding leaves frac just below its
    // split.
    const double at = frac + 1e-9;
    index = 0;
    const size_t shown = static_cast<size_t>(current_);
    if (splitsInOrder_ && current_ >= 0 && shown < splits_.size() && splits_[shown] <= at &&
        (shown + 1 == splits_.size() || splits_[shown + 1] > at)) {
      // Most frames of the game fall within the picture already shown: it is still the last
      // one that has started.
      index = current_;
    } else {
      // The scan runs to the end because the last match wins: a frame of zero units shares its
      // start with the next one and is passed over.
      for (size_t i = 0; i < splits_.size(); ++i)
        if (splits_[i] <= at) index = static_cast<int>(i);
    }
  }
  if (index != current_) {
    current_ = index;
    sprite->setSpriteFrame(frames[index]->getSpriteFrame());
  }
}

}  // namespace engine
