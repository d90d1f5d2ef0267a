/*
 * Defines the shared constants and the larger operations of the value types: interpolation, colour
 * conversion, bounding boxes and affine transforms. Each operation returns a new value and leaves
 * its operands untouched. Transforms are built by the make functions, chained with concat, undone
 * with invert, and applied to points or to whole rectangles.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace engine {

// Constexpr constructors with constant arguments mean these are set before any dynamic initialiser
// runs, so statics in other files may read them.
const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ONE{1, 1};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::GRAY{166, 166, 166};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const Color4B Color4B::TRANSPARENT_BLACK{0, 0, 0, 0};
const Color4F Color4F::WHITE{1, 1, 1, 1};
const Color4F Color4F::BLACK{0, 0, 0, 1};
const AffineTransform AffineTransform::IDENTITY{1, 0, 0, 1, 0, 0};

namespace {
uint8_t toByte(float f) {
  // Adding 0.5 turns truncation into rounding: 0.5 gives 127.5, then 128. Clamping first keeps the
  // result within 0..255.
  float v = clampValue(f, 0.f, 1.f) * 255.f + 0.5f;
  return static_cast<uint8_t>(v);
}
}  // namespace

Vec2 Vec2::getNormalized() const {
  float len = length();
  // Avoids dividing by zero.
  if (len == 0) return *this;
  return {x / len, y / len};
}

Vec2 Vec2::lerp(const Vec2& to, float t) const {
  // Ends are returned as they are, since x + (to.x - x) may miss to.x by rounding. It also means t
  // outside 0..1 does not extrapolate.
  if (t >= 1) return to;
  if (t <= 0) return *this;
  return {x + (to.x - x) * t, y + (to.y - y) * t};
}

Rect Rect::unionWithRect(const Rect& r) const {
  float minX = std::min(getMinX(), r.getMinX());
  float minY = std::min(getMinY(), r.getMinY());
  float maxX = std::max(getMaxX(), r.getMaxX());
  float maxY = std::max(getMaxY(), r.getMaxY());
  return {minX, minY, maxX - minX, maxY - minY};
}

Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}
Color4B::Color4B(const Color4F& c)
    : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

Rect AffineTransform::apply(const Rect& rect) const {
  // A rotation can make any corner the extreme one, so all four are mapped. Turning the 2 by 1
  // rectangle at the origin by 90 degrees gives the box at (0, -2), 1 wide and 2 high.
  Vec2 p[4] = {
      apply(Vec2(rect.getMinX(), rect.getMinY())), apply(Vec2(rect.getMaxX(), rect.getMinY())),
      apply(Vec2(rect.getMinX(), rect.getMaxY())), apply(Vec2(rect.getMaxX(), rect.getMaxY()))};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Vec2& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// Order matters: scaling by 2 and then moving by 10 takes x = 1 to 12, while moving first takes it
// to 22.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
  // this first, then t: t(this(p)).
  return {t.a * a + t.c * b, t.b * a + t.d * b,          t.a * c + t.c * d,
          t.b * c + t.d * d, t.a * tx + t.c * ty + t.tx, t.b * tx + t.d * ty + t.ty};
}

AffineTransform AffineTransform::invert() const {
  // Computed in double: a node far from the origin with a small scale keeps its precision.
  double det = double(a) * d - double(b) * c;
  // Only an exact zero counts as singular; a tiny scale is still inverted.
  if (det == 0) return IDENTITY;
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // Chosen so that (tx, ty) maps back to the origin. With scale 2 and tx 10, ia is 0.5 and itx is
  // -5, so 12 returns to 1.
  double itx = -(ia * tx + ic * ty);
  double ity = -(ib * tx + id * ty);
  return {float(ia), float(ib), float(ic), float(id), float(itx), float(ity)};
}

// At 90 degrees the up vector (0, 1) turns to (1, 0), apart from rounding.
AffineTransform AffineTransform::makeRotate(float degrees) {
  double rad = double(degrees) * kPiD / 180.0;
  float cs = float(std::cos(rad)), sn = float(std::sin(rad));
  // Clockwise in a y-up space: (x, y) → (x cos + y sin, −x sin + y cos).
  return {cs, -sn, sn, cs, 0, 0};
}

}  // namespace engine
