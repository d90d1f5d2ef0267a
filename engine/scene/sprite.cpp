/*
 * Resolves a file, frame name, texture or frame object into one SpriteFrame and draws it as a
 * textured quad. The setters lead either to a stored frame or to the placeholder state, and both
 * also set the name and the content size, so these must change together. Names go through the
 * frame cache first, then the texture cache. Drawing branches on the placeholder flag: getQuad
 * works out the geometry for a real picture, while the placeholder draws a box with its wrapped
 * name.
 */
#include "engine/scene/sprite.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/quad.h"
#include "engine/render/ttf_fonts.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/scene/texture_cache.h"

namespace engine {

namespace {

// Captions of placeholders, drawn once per name with the system font.
Texture2D* captionTexture(const std::string& caption) {
  // Keyed by the wrapped text, so one name broken at two widths makes two textures. The map holds
  // a reference to each texture, which keeps the returned raw pointer valid.
  static std::map<std::string, Ptr<Texture2D>> captions;
  auto it = captions.find(caption);
  if (it != captions.end()) return it->second.get();
  Texture2D* t = nullptr;
  if (auto* font = TtfFonts::instance().systemFont(16)) {
    if (SDL_Surface* s = TtfFonts::render(font, caption, TextAlign::Center))
      t = Texture2D::createWithSurface(s, "(placeholder) " + caption);
  }
  // A null result is stored too, so a caption that could not be rendered is not tried again at
  // each draw.
  captions[caption] = t;
  return t;
}

}  // namespace

Sprite::Sprite() { setAnchorPointInternal(Vec2(0.5f, 0.5f)); }

Sprite* Sprite::create() {
  return finishCreate(new Sprite(), [&](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& file) {
  return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  return finishCreate(new Sprite(), [&](Sprite* s) {
    if (!s->initWithFile(file)) return false;
    // Applying the rectangle to a placeholder would replace its fixed box size with the
    // rectangle's size.
    if (!s->placeholder_) s->setTextureRect(rect);
    return true;
  });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
  return finishCreate(new Sprite(),
                      [&](Sprite* s) { return s->initWithSpriteFrameName(frameName); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return nullptr;
  return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
  if (!texture) return nullptr;
  return finishCreate(new Sprite(), [&](Sprite* s) {
    return s->initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
  });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (!texture) return nullptr;
  return finishCreate(new Sprite(),
                      [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& file) {
  if (!init()) return false;
  setTexture(file);
  return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
  if (!init()) return false;
  setSpriteFrame(frameName);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!init()) return false;
  setSpriteFrame(frame);
  return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (!init()) return false;
  setSpriteFrame(SpriteFrame::create(texture, rect, rotated, Vec2(), rect.size));
  // The frame made above has no name, and setSpriteFrame copies that empty name, so the texture's
  // name must be set after it.
  if (texture) textureName_ = texture->name();
  return true;
}

void Sprite::becomePlaceholder(const std::string& name) {
  // Dropping the frame makes getTexture() return null and getQuad() return false, so no old
  // picture remains in use.
  frame_ = nullptr;
  placeholder_ = true;
  textureName_ = name;
  setContentSize(Size(kPlaceholderSize, kPlaceholderSize));
}

void Sprite::setTexture(const std::string& file) {
  // Set again to what it shows (the game refreshes icons every frame): nothing to do.
  if (!file.empty() && file == textureName_ && !placeholder_ && frame_ &&
      frame_->getRect() == Rect(Vec2(), frame_->getTexture()->getContentSize()))
    return;
  if (file.empty()) {
    TextureCache::getInstance()->reportMissing("(empty name)", "no file name given");
    becomePlaceholder(file);
    return;
  }
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  if (!t) {
    becomePlaceholder(file);
    return;
  }
  setTexture(t);
  // Must follow setTexture, which stores the texture's own name. The early return above compares
  // with the name the caller asked for.
  textureName_ = file;
}

void Sprite::setTexture(Texture2D* texture) {
  if (!texture) {
    // The previous name is kept and becomes the placeholder's caption.
    becomePlaceholder(textureName_);
    return;
  }
  SpriteFrame* f = SpriteFrame::create(texture, Rect(Vec2(), texture->getContentSize()));
  f->setName(texture->name());
  setSpriteFrame(f);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
  // Looked up before the early return so that a different frame now cached under the same name is
  // noticed and shown.
  SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  // Already showing it (the frame of that name, or the picture file of that name).
  if (!frameName.empty() && frameName == textureName_ && !placeholder_ && frame_ &&
      (!f || f == frame_.get()))
    return;
  if (f) {
    setSpriteFrame(f);
    // Stores the requested name over the frame's own, so the next call with it can return early.
    textureName_ = frameName;
    return;
  }
  // Not an atlas frame: perhaps a picture of that name.
  setTexture(frameName);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) {
    becomePlaceholder(textureName_);
    return;
  }
  frame_ = frame;
  textureName_ = frame->getName();
  // A frame without a texture is kept, yet the sprite draws as a placeholder of the frame's
  // original size.
  placeholder_ = !frame->getTexture();
  setContentSize(frame->getOriginalSize());
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) {
  setTextureRect(rect, rotated, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  Texture2D* t = getTexture();
  std::string name = textureName_;
  // Makes a new frame instead of changing the current one, which the frame cache or other sprites
  // may also hold. The trim offset is reset to zero, and the sprite's name stays as it was.
  SpriteFrame* f = SpriteFrame::create(t, rect, rotated, Vec2(), untrimmedSize);
  f->setName(name);
  frame_ = f;
  placeholder_ = !t;
  setContentSize(f->getOriginalSize());
}

const Rect& Sprite::getTextureRect() const {
  // Static so that the returned reference stays valid when there is no frame.
  static const Rect none;
  return frame_ ? frame_->getRect() : none;
}

bool Sprite::getQuad(Rect& local, QuadUV& uv) const {
  Texture2D* t = frame_ ? frame_->getTexture() : nullptr;
  // The outputs are left untouched on failure, and ProgressTimer::shape() relies on that.
  if (!t) return false;
  const Rect& r = frame_->getRect();
  const Size& cs = getContentSize();
  const Size& orig = frame_->getOriginalSize();
  // The trimmed picture sits inside the untrimmed box, moved by the frame's offset; the box
  // itself is stretched over the content size when someone changed it.
  float sx = orig.width > 0 ? cs.width / orig.width : 1;
  float sy = orig.height > 0 ? cs.height / orig.height : 1;
  float ox = frame_->getOffset().x, oy = frame_->getOffset().y;
  // A flip mirrors the whole untrimmed box, so the trimmed picture's offset from the centre
  // changes sign as well as its texture coordinates.
  if (flippedX_) ox = -ox;
  if (flippedY_) oy = -oy;
  // With an original size of 100 by 100, a trimmed 60 by 40, an offset of (10, -5) and a content
  // size of 200 by 100, x0 is 30 and y0 is 25. The scales 2 and 1 then give a rectangle at (60,
  // 25) sized 120 by 40.
  float x0 = (orig.width - r.size.width) / 2 + ox;
  float y0 = (orig.height - r.size.height) / 2 + oy;
  local = Rect(x0 * sx, y0 * sy, r.size.width * sx, r.size.height * sy);
  uv = flipUV(regionUV(r, frame_->isRotated(), static_cast<float>(t->width()),
                       static_cast<float>(t->height())),
              flippedX_, flippedY_);
  return true;
}

void Sprite::drawFrame(Renderer& renderer, const AffineTransform& world, const Color4B& color) {
  Rect local;
  QuadUV uv;
  if (!getQuad(local, uv)) return;
  Vertex q[4];
  makeQuad(q, world, local, uv, color);
  renderer.drawQuad(frame_->getTexture(), q, blend_);
}

void Sprite::drawPlaceholder(Renderer& renderer, const AffineTransform& world, const Rect& local,
                             const std::string& caption, uint8_t opacity) {
  drawSolidRect(renderer, world, local, Color4B(255, 0, 255, static_cast<uint8_t>(opacity / 4)));
  drawRectOutline(renderer, world, local, 3, Color4B(255, 0, 255, opacity));
  // Without kept pixels the caption is not rendered at all, though the box is still sent to the
  // renderer.
  if (caption.empty() || !renderer.keepsPixels()) return;
  // About 9 units a character at the caption's size: a wider box takes longer lines.
  const size_t lineChars =
      std::max<size_t>(9, static_cast<size_t>(std::max(0.f, local.size.width - 8) / 9));
  Texture2D* text = captionTexture(placeholderCaption(caption, lineChars));
  if (!text) return;
  float tw = static_cast<float>(text->width()), th = static_cast<float>(text->height());
  // Only shrinks the text, never enlarges it, and keeps 4 units free on each side. A caption 144
  // wide in an 80 wide box is scaled by 0.5.
  float fit = std::min({1.f, (local.size.width - 8) / std::max(1.f, tw),
                        (local.size.height - 8) / std::max(1.f, th)});
  // Reached when the box is 8 units or less in either direction, which leaves no room for text.
  if (fit <= 0) return;
  Rect box(local.getMidX() - tw * fit / 2, local.getMidY() - th * fit / 2, tw * fit, th * fit);
  Vertex q[4];
  makeQuad(q, world, box, QuadUV(), Color4B(255, 255, 255, opacity));
  renderer.drawQuad(text, q);
}

// Cuts the name into pieces, then fills lines greedily. With 9 characters, "icons/hero_big.png"
// gives the pieces "icons/", "hero_", "big." and "png", and the lines "icons/", "hero_big." and
// "png".
std::string Sprite::placeholderCaption(const std::string& name, size_t lineChars) {
  if (lineChars == 0) return name;
  // Pieces that end after a separator; a piece longer than a line is cut where it must be.
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : name) {
    piece += c;
    if (c == '/' || c == '_' || c == '-' || c == '.' || c == ' ' || piece.size() == lineChars) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  std::string out, line;
  for (const std::string& p : pieces) {
    // No piece is longer than a line, so starting a new line is enough to make it fit. The empty
    // check avoids a leading line break.
    if (!line.empty() && line.size() + p.size() > lineChars) {
      out += line + "\n";
      line.clear();
    }
    line += p;
  }
  return out + line;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
  if (placeholder_) {
    // Uses the current content size, so a placeholder that was resized fills its new box.
    drawPlaceholder(renderer, world, Rect(Vec2(), getContentSize()), textureName_, opacity);
    return;
  }
  drawFrame(renderer, world, Color4B(getDisplayedColor(), opacity));
}

std::string Sprite::describe() const {
  std::string d = Node::describe();
  d += " sprite=\"" + textureName_ + "\"";
  if (placeholder_) d += " (placeholder)";
  return d;
}

}  // namespace engine
