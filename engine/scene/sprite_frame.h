#pragma once
// A named piece of a texture: the rectangle it occupies, whether it is stored turned, and
// where the trimmed picture sits inside the untrimmed one.
//
// `rect` is in texture pixels with (0,0) at the top-left of the image. Its size is the
// trimmed picture's own size (unturned). A rotated frame is stored turned 90° clockwise in
// the atlas and covers rect.size.height × rect.size.width pixels there.
// `offset` is the trimmed centre minus the untrimmed centre, in pixels with y up;
// `originalSize` is the untrimmed size (what a sprite showing the frame measures).
#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/texture.h"

namespace engine {

class SpriteFrame : public Ref {
 public:
  static SpriteFrame* create(Texture2D* texture, const Rect& rect);
  static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                             const Size& originalSize);
  // The whole of a picture file through the texture cache; null when it is missing.
  static SpriteFrame* createWithFile(const std::string& file);

  Texture2D* getTexture() const { return texture_.get(); }
  void setTexture(Texture2D* texture) { texture_ = texture; }
  const Rect& getRect() const { return rect_; }
  void setRect(const Rect& rect) { rect_ = rect; }
  bool isRotated() const { return rotated_; }
  const Vec2& getOffset() const { return offset_; }
  const Size& getOriginalSize() const { return originalSize_; }

  // The name it is known by (the frame name, or the file of a whole picture).
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }

  bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
            const Size& originalSize);

 protected:
  SpriteFrame() = default;
  template <class T, class... A>
  friend T* makeAutoreleased(A&&...);

 private:
  Ptr<Texture2D> texture_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
  std::string name_;
};

}  // namespace engine
