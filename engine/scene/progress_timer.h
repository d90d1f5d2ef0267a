#pragma once
// A sprite shown in part: a radial sweep (a clock hand from twelve o'clock, clockwise, or
// counter-clockwise when reversed) or a bar that grows from its midpoint. Anchor (0.5, 0.5);
// content size = the sprite's.
//
// Bar: the midpoint is where the bar grows from ((0, y): from the left edge, (1, y): from the
// right), the change rate which axes grow ((1, 0): only the width; (0, 1): only the height).
#include "engine/action/action.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace engine {

class ProgressTimer : public Node {
 public:
  enum class Type { RADIAL, BAR };

  static ProgressTimer* create(Sprite* sprite);
  bool initWithSprite(Sprite* sprite);

  void setType(Type type) { type_ = type; }
  Type getType() const { return type_; }
  // Clamped to 0..100.
  void setPercentage(float percent);
  float getPercentage() const { return percentage_; }
  void setReverseDirection(bool reverse) { reverse_ = reverse; }
  void setReverseProgress(bool reverse) { reverse_ = reverse; }
  bool isReverseDirection() const { return reverse_; }
  // Radial: the centre of the sweep; bar: where it grows from (fractions of the size).
  void setMidpoint(const Vec2& midpoint);
  const Vec2& getMidpoint() const { return midpoint_; }
  void setBarChangeRate(const Vec2& rate);
  const Vec2& getBarChangeRate() const { return barChangeRate_; }

  Sprite* getSprite() const { return sprite_.get(); }
  void setSprite(Sprite* sprite);

  // The drawn shape as triangles in the timer's own space (three points each); tests and
  // hit checks read it.
  std::vector<Vec2> shape() const;

  void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;
  std::string describe() const override;
  std::string getShownPicture() const override;

 protected:
  ProgressTimer();

 private:
  Ptr<Sprite> sprite_;
  Type type_ = Type::RADIAL;
  float percentage_ = 0;
  bool reverse_ = false;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 barChangeRate_{1, 1};
};

// Runs a progress timer's percentage to a value (from its current one, or from a given one).
class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(float duration, float percent);
  bool init(float duration, float percent);
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  float to_ = 0;
  float from_ = 0;
};

class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
  bool init(float duration, float fromPercent, float toPercent);
  void update(double t) override;

 private:
  float from_ = 0;
  float to_ = 0;
};

}  // namespace engine
