/*
 * Fills in frames that tie a texture to one of its regions. Both create overloads end in init,
 * which settles the untrimmed size; createWithFile loads through the texture cache and names the
 * frame after the file.
 */
#include "engine/scene/sprite_frame.h"

#include "engine/scene/texture_cache.h"

namespace engine {

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
  texture_ = texture;
  rect_ = rect;
  rotated_ = rotated;
  offset_ = offset;
  // If either side is zero or negative the whole size falls back to the trimmed one, so (0, 50) is
  // not half used.
  originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
  return true;
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
  return makeAutoreleased<SpriteFrame>(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
  return makeAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithFile(const std::string& file) {
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  if (!t) return nullptr;
  SpriteFrame* f = create(t, Rect(Vec2(), t->getContentSize()));
  if (f) f->setName(file);
  return f;
}

}  // namespace engine
