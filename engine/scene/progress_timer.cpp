/*
 * Cuts a sprite's picture down to the share given by a percentage and animates that share. The
 * setters keep their values in range, so shape() can turn them into triangles without checking
 * again, and draw() gives those triangles colours and texture coordinates taken from the sprite.
 * The sprite is used only as a source of picture, tint and blend mode; its own draw is not called.
 * The two actions hold no drawing state and work by calling setPercentage on their target at each
 * update.
 */
#include "engine/scene/progress_timer.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/quad.h"

namespace engine {

ProgressTimer::ProgressTimer() { setAnchorPointInternal(Vec2(0.5f, 0.5f)); }

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  return finishCreate(new ProgressTimer(),
                      [&](ProgressTimer* p) { return p->initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
  if (!Node::init()) return false;
  setSprite(sprite);
  return true;
}

// The size is copied here once, so a later resize of the sprite does not reach the timer until the
// sprite is set again. Null gives a zero size, which makes shape() return nothing.
void ProgressTimer::setSprite(Sprite* sprite) {
  sprite_ = sprite;
  setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percent) {
  // Must come before the clamp, since NaN fails ordinary comparisons. Infinity also becomes 0, not
  // 100.
  if (!std::isfinite(percent)) percent = 0;
  percentage_ = clampValue(percent, 0.f, 100.f);
}

void ProgressTimer::setMidpoint(const Vec2& m) {
  midpoint_ = Vec2(clampValue(m.x, 0.f, 1.f), clampValue(m.y, 0.f, 1.f));
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
  barChangeRate_ = Vec2(clampValue(r.x, 0.f, 1.f), clampValue(r.y, 0.f, 1.f));
}

std::vector<Vec2> ProgressTimer::shape() const {
  std::vector<Vec2> tris;
  Rect R(Vec2(), getContentSize());
  QuadUV uv;
  // getQuad replaces R with the trimmed picture's rectangle. When it returns false it leaves R
  // alone, so the shape then covers the whole content size.
  if (sprite_) sprite_->getQuad(R, uv);
  if (percentage_ <= 0 || R.size.width <= 0 || R.size.height <= 0) return tris;
  const float alpha = percentage_ / 100.f;

  if (type_ == Type::BAR) {
    // The scale runs from 1 - rate up to 1 as alpha grows. Rate 1 at 25% gives 0.25, rate 0.5
    // gives 0.625, and rate 0 keeps the axis at full size.
    float sx = 1 - barChangeRate_.x + barChangeRate_.x * alpha;
    float sy = 1 - barChangeRate_.y + barChangeRate_.y * alpha;
    // The part not shown is split around the midpoint. For a width of 80 at scale 0.25, midpoint x
    // 0 covers 0 to 20, 0.5 covers 30 to 50 and 1 covers 60 to 80.
    float x0 = R.getMinX() + R.size.width * midpoint_.x * (1 - sx);
    float y0 = R.getMinY() + R.size.height * midpoint_.y * (1 - sy);
    float x1 = x0 + R.size.width * sx, y1 = y0 + R.size.height * sy;
    tris = {{x0, y0}, {x1, y0}, {x0, y1}, {x0, y1}, {x1, y0}, {x1, y1}};
    return tris;
  }

  const Vec2 M(R.getMinX() + R.size.width * midpoint_.x, R.getMinY() + R.size.height * midpoint_.y);
  const float sign = reverse_ ? -1.f : 1.f;
  // Angle of a point seen from M, measured from twelve o'clock in the sweep's direction.
  auto angleOf = [&](const Vec2& p) {
    float a = std::atan2(sign * (p.x - M.x), p.y - M.y);
    if (a < 0) a += 2 * kPi;
    return a;
  };
  // Finds where the ray from M at angle a leaves R, as the nearest side in the ray's direction.
  // The 1e-6 limits skip sides the ray runs almost parallel to, which would divide by nearly zero.
  auto hit = [&](float a) {
    Vec2 d(sign * std::sin(a), std::cos(a));
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (R.getMaxX() - M.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (R.getMinX() - M.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (R.getMaxY() - M.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (R.getMinY() - M.y) / d.y);
    if (t > 1e29f) t = 0;
    return M + d * t;
  };
  const Vec2 TR(R.getMaxX(), R.getMaxY()), BR(R.getMaxX(), R.getMinY()),
      BL(R.getMinX(), R.getMinY()), TL(R.getMinX(), R.getMaxY());
  // Corners must come in the order the sweep meets them, because the fan below joins neighbouring
  // points.
  const Vec2 order[4] = {reverse_ ? TL : TR, reverse_ ? BL : BR, reverse_ ? BR : BL,
                         reverse_ ? TR : TL};
  const float theta = alpha * 2 * kPi;
  std::vector<Vec2> pts;
  pts.push_back(hit(0));
  for (const Vec2& c : order) {
    float a = angleOf(c);
    // A corner at angle 0 is skipped because hit(0) already gave that point, as when the midpoint
    // lies on a side edge. In an 80 by 80 box swept 25% from the centre, only the corner at 45° is
    // under 90°, giving (40,80), (80,80), (80,40) and so two triangles.
    if (a > 0 && (alpha >= 1 || a < theta)) pts.push_back(c);
  }
  // A full sweep ends on exactly its starting point, so rounding in theta cannot leave a gap.
  pts.push_back(alpha >= 1 ? hit(0) : hit(theta));
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    tris.push_back(M);
    tris.push_back(pts[i]);
    tris.push_back(pts[i + 1]);
  }
  return tris;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
  if (!sprite_) return;
  // A missing picture shows its whole box whatever the percentage is.
  if (sprite_->isPlaceholder()) {
    Sprite::drawPlaceholder(renderer, world, Rect(Vec2(), getContentSize()),
                            sprite_->getTextureName(), opacity);
    return;
  }
  Rect R;
  QuadUV uv;
  if (!sprite_->getQuad(R, uv)) return;
  std::vector<Vec2> tris = shape();
  if (tris.empty()) return;
  const Color3B a = getDisplayedColor(), b = sprite_->getColor();
  Color4B color(static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
                static_cast<uint8_t>(a.b * b.b / 255),
                static_cast<uint8_t>(opacity * sprite_->getOpacity() / 255));
  std::vector<Vertex> verts;
  std::vector<uint16_t> idx;
  verts.reserve(tris.size());
  for (const Vec2& p : tris) {
    // The divisions are defined because shape() worked from this same rectangle and returns no
    // triangles when a side is zero or less.
    float fx = (p.x - R.getMinX()) / R.size.width, fy = (p.y - R.getMinY()) / R.size.height;
    // Blends the four corner coordinates, first along x on the bottom and top edges, then along y.
    // Working from corners keeps turned and flipped regions right.
    float ub = uv.u[0] + (uv.u[1] - uv.u[0]) * fx, vb = uv.v[0] + (uv.v[1] - uv.v[0]) * fx;
    float ut = uv.u[2] + (uv.u[3] - uv.u[2]) * fx, vt = uv.v[2] + (uv.v[3] - uv.v[2]) * fx;
    Vertex v;
    Vec2 w = world.apply(p);
    v.x = w.x;
    v.y = w.y;
    v.r = color.r;
    v.g = color.g;
    v.b = color.b;
    v.a = color.a;
    v.u = ub + (ut - ub) * fy;
    v.v = vb + (vt - vb) * fy;
    idx.push_back(static_cast<uint16_t>(verts.size()));
    verts.push_back(v);
  }
  renderer.drawTriangles(sprite_->getTexture(), verts.data(), static_cast<int>(verts.size()),
                         idx.data(), static_cast<int>(idx.size()), sprite_->getBlendMode());
}

std::string ProgressTimer::getShownPicture() const {
  return sprite_ ? sprite_->getShownPicture() : "";
}

std::string ProgressTimer::describe() const {
  return Node::describe() + " progress=" + std::to_string(percentage_) +
         (type_ == Type::RADIAL ? " radial" : " bar") + (reverse_ ? " reversed" : "");
}

ProgressTo* ProgressTo::create(float duration, float percent) {
  return makeAutoreleased<ProgressTo>(duration, percent);
}
bool ProgressTo::init(float duration, float percent) {
  initWithDuration(duration);
  to_ = percent;
  return true;
}
void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  auto* p = dynamic_cast<ProgressTimer*>(target);
  // Read at start, not at creation, so the run begins from whatever the timer shows by then.
  from_ = p ? p->getPercentage() : 0;
}
// From 20 to 80, t = 0.5 sets 50. At t = 1 the end value is used directly, free of rounding.
void ProgressTo::update(double t) {
  if (auto* p = dynamic_cast<ProgressTimer*>(target_))
    p->setPercentage(t >= 1 ? to_ : static_cast<float>(from_ + (to_ - from_) * t));
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
  return makeAutoreleased<ProgressFromTo>(duration, fromPercent, toPercent);
}
bool ProgressFromTo::init(float duration, float fromPercent, float toPercent) {
  initWithDuration(duration);
  from_ = fromPercent;
  to_ = toPercent;
  return true;
}
// The start value is the one given at creation. Values outside 0..100 are cut by the setter, so a
// run from 0 to 150 is already full at two thirds of its time.
void ProgressFromTo::update(double t) {
  if (auto* p = dynamic_cast<ProgressTimer*>(target_))
    p->setPercentage(t >= 1 ? to_ : static_cast<float>(from_ + (to_ - from_) * t));
}

}  // namespace engine
