#pragma once
// Frame animations: a list of sprite frames shown one after another on a sprite.
//
// Frames are atlas frames or picture files (a name is looked up in the frame cache first and
// then as a file; a missing one shows the placeholder). Each frame lasts delayUnits ×
// delayPerUnit seconds; the whole list plays `loops` times. With restoreOriginalFrame the
// sprite gets its earlier picture back when the Animate action ends or is stopped.
#include <string>
#include <vector>

#include "engine/action/action.h"
#include "engine/core/ref.h"
#include "engine/scene/sprite_frame.h"

namespace engine {

class Sprite;

class AnimationFrame : public Ref {
 public:
  static AnimationFrame* create(SpriteFrame* frame, float delayUnits);
  bool init(SpriteFrame* frame, float delayUnits);
  SpriteFrame* getSpriteFrame() const { return frame_.get(); }
  float getDelayUnits() const { return delayUnits_; }
  void setDelayUnits(float units) { delayUnits_ = units < 0 ? 0 : units; }

 private:
  Ptr<SpriteFrame> frame_;
  float delayUnits_ = 1;
};

class Animation : public Ref {
 public:
  static Animation* create();
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                           float delayPerUnit = 0, unsigned loops = 1);
  // Frame names (atlas frames or files), one delay unit each.
  static Animation* createWithFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                         unsigned loops = 1);
  bool init() { return true; }

  void addSpriteFrame(SpriteFrame* frame);
  // A picture file as a frame (the placeholder when missing).
  void addSpriteFrameWithFile(const std::string& file);
  // An atlas frame by name, else a file of that name.
  void addSpriteFrameWithName(const std::string& name);

  const std::vector<Ptr<AnimationFrame>>& getFrames() const { return frames_; }
  void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds < 0 ? 0 : seconds; }
  float getDelayPerUnit() const { return delayPerUnit_; }
  float getTotalDelayUnits() const;
  // One pass over the frames, in seconds.
  float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
  void setLoops(unsigned loops) { loops_ = loops; }
  unsigned getLoops() const { return loops_; }
  void setRestoreOriginalFrame(bool on) { restoreOriginalFrame_ = on; }
  bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

 private:
  std::vector<Ptr<AnimationFrame>> frames_;
  float delayPerUnit_ = 0;
  unsigned loops_ = 1;
  bool restoreOriginalFrame_ = false;
};

// Named animations for the whole run.
class AnimationCache {
 public:
  static AnimationCache* getInstance();
  void addAnimation(Animation* animation, const std::string& name);
  Animation* getAnimation(const std::string& name) const;
  void removeAnimation(const std::string& name);

 private:
  AnimationCache() = default;
  std::vector<std::pair<std::string, Ptr<Animation>>> animations_;
};

// Plays an animation on a sprite: duration = one pass × loops. Ends on the last frame (or
// the original one, with restoreOriginalFrame). On a node that is not a sprite it only
// takes its time.
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  bool init(Animation* animation);

  Animation* getAnimation() const { return animation_.get(); }
  // The frame shown now (index into the animation's frames), −1 before the first.
  int getCurrentFrameIndex() const { return current_; }

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(double t) override;

 private:
  Ptr<Animation> animation_;
  std::vector<double> splits_;  // start of each frame as a fraction of one pass
  bool splitsInOrder_ = true;   // no frame starts before the one ahead of it
  Ptr<SpriteFrame> original_;
  Sprite* sprite_ = nullptr;  // the target when it is a sprite, while running
  int current_ = -1;
};

}  // namespace engine
