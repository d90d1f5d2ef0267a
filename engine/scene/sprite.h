#pragma once
// A node that shows a picture: a whole image file or a frame of an atlas. Anchor (0.5, 0.5);
// content size = the picture's untrimmed size.
//
// A picture that cannot be had (file not found or undecodable, frame unknown) never fails
// the creation: the sprite shows a placeholder box (a magenta frame with the missing name
// in small text) of kPlaceholderSize, and the name is logged once for the whole run. A frame
// name that is not in the frame cache is tried as a file of that name before that.
#include <string>

#include "engine/render/quad.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite_frame.h"
#include "engine/scene/texture.h"

namespace engine {

class Sprite : public Node {
 public:
  static constexpr float kPlaceholderSize = 80;

  // An empty sprite (draws nothing until given a picture).
  static Sprite* create();
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithSpriteFrameName(const std::string& frameName);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

  bool init() override;
  virtual bool initWithFile(const std::string& file);
  virtual bool initWithSpriteFrameName(const std::string& frameName);
  virtual bool initWithSpriteFrame(SpriteFrame* frame);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

  // Whole picture file (placeholder when missing).
  void setTexture(const std::string& file);
  void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
  // A frame by name (falls back like createWithSpriteFrameName) or a frame object.
  void setSpriteFrame(const std::string& frameName);
  void setSpriteFrame(SpriteFrame* frame);
  SpriteFrame* getSpriteFrame() const { return frame_.get(); }
  // Shows another region of the current texture; the content size becomes the region's.
  void setTextureRect(const Rect& rect, bool rotated = false);
  void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  const Rect& getTextureRect() const;

  // The file or frame name the sprite shows ("" for an empty sprite); for a placeholder,
  // the name that was missing.
  const std::string& getTextureName() const { return textureName_; }
  bool isPlaceholder() const { return placeholder_; }

  void setFlippedX(bool flipped) { flippedX_ = flipped; }
  void setFlippedY(bool flipped) { flippedY_ = flipped; }
  bool isFlippedX() const { return flippedX_; }
  bool isFlippedY() const { return flippedY_; }

  void setBlendMode(BlendMode mode) { blend_ = mode; }
  BlendMode getBlendMode() const { return blend_; }

  // The rectangle the picture covers in the sprite's own space and its texture
  // coordinates (trim, offset, flips applied); false when there is nothing to draw.
  bool getQuad(Rect& local, QuadUV& uv) const;

  void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;
  std::string describe() const override;
  std::string getShownPicture() const override { return textureName_; }

  // Draws the placeholder box with a caption over `local` (shared with labels and others
  // that stand in for a missing asset).
  static void drawPlaceholder(Renderer& renderer, const AffineTransform& world, const Rect& local,
                              const std::string& caption, uint8_t opacity);
  // The caption broken into lines of at most `lineChars` characters, after a '/', '_', '-',
  // '.' or space where it can, so a long file name stays readable inside the small box.
  static std::string placeholderCaption(const std::string& name, size_t lineChars = 9);

 protected:
  Sprite();
  // Becomes the placeholder for `name` (the name was already reported by the loader).
  void becomePlaceholder(const std::string& name);
  // Draws the current frame's quad with this colour (subclasses reuse it).
  void drawFrame(Renderer& renderer, const AffineTransform& world, const Color4B& color);

 private:
  Ptr<SpriteFrame> frame_;
  std::string textureName_;
  bool placeholder_ = false;
  bool flippedX_ = false;
  bool flippedY_ = false;
  BlendMode blend_ = BlendMode::Normal;
};

}  // namespace engine
