/*
 * Shows one of three child sprites according to the button's state, and turns a touch into touch
 * and click callbacks. Loading a picture or changing state ends in updateLook, which picks the
 * sprite to show. The listener set up in init feeds the four touch handlers, and tracking_ marks
 * the one touch being followed, from a claimed begin to its end or cancel. Disabling the button,
 * turning touch off or leaving the scene goes through the cancel handler, so a press does not stay
 * stuck.
 */
#include "engine/scene/button.h"

#include "engine/io/file_utils.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"

namespace engine {

Button::Button() { setAnchorPointInternal(Vec2(0.5f, 0.5f)); }

Button* Button::create() { return create("", "", ""); }

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
  return finishCreate(new Button(), [&](Button* b) { return b->init(normal, pressed, disabled); });
}

bool Button::init() { return init("", "", ""); }

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled) {
  if (!Node::init()) return false;
  loadTextures(normal, pressed, disabled);
  listener_ = EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(true);
  listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
  listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
  listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
  listener_->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
  // Answers whether a touch here would be claimed, without changing state. The conditions mirror
  // those of onTouchBegan, so change both together.
  listener_->claimsAt = [this](const Vec2& p) {
    return enabled_ && touchEnabled_ && !tracking_ && isVisibleInTree() && hitTest(p);
  };
  Director::getInstance()->getEventDispatcher()->addListener(listener_, this);
  return true;
}

namespace {
Sprite* pictureOf(const std::string& name) {
  return name.empty() ? nullptr : Sprite::createWithSpriteFrameName(name);
}
}  // namespace

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
  loadTextureNormal(normal);
  loadTexturePressed(pressed);
  loadTextureDisabled(disabled);
}

void Button::setPicture(Ptr<Sprite>& slot, const std::string& file) {
  // The old sprite leaves the tree before the slot is overwritten, or it would stay behind as a
  // child nobody hides. An empty name leaves the slot null.
  if (slot) removeChild(slot.get());
  slot = pictureOf(file);
  if (slot) {
    slot->setAnchorPoint(Vec2::ZERO);
    slot->setPosition(Vec2::ZERO);
    addChild(slot.get(), -1);  // below the title
  }
}

void Button::loadTextureNormal(const std::string& file) {
  setPicture(normal_, file);
  normalFile_ = file;
  // Only the normal picture sets the size, and with it the box that hitTest uses. An empty name
  // keeps the old size.
  if (normal_) setContentSize(normal_->getContentSize());
  if (title_) title_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
  updateLook();
}

void Button::loadTexturePressed(const std::string& file) {
  setPicture(pressedSprite_, file);
  updateLook();
}

void Button::loadTextureDisabled(const std::string& file) {
  setPicture(disabled_, file);
  updateLook();
}

// A disabled picture wins over a pressed one, also when the button is merely not bright. If the
// chosen picture is null, the sprites that do exist are all hidden.
void Button::updateLook() {
  // Only the picture for the state shows; a missing one leaves the normal picture.
  Sprite* show = normal_.get();
  if ((!enabled_ || !bright_) && disabled_)
    show = disabled_.get();
  else if (enabled_ && pressed_ && pressedSprite_)
    show = pressedSprite_.get();
  for (Sprite* s : {normal_.get(), pressedSprite_.get(), disabled_.get()})
    if (s) s->setVisible(s == show);
}

void Button::setTouchEnabled(bool enabled) {
  touchEnabled_ = enabled;
  if (!enabled) onTouchCancelled();
}

void Button::setEnabled(bool enabled) {
  enabled_ = enabled;
  // enabled_ is already false here, so a CANCELED callback sees the new state. The updateLook
  // below is still needed, because the cancel handler returns early when no touch is tracked.
  if (!enabled) onTouchCancelled();
  updateLook();
}

void Button::setSwallowTouches(bool swallow) {
  if (listener_) listener_->setSwallowTouches(swallow);
}

// Font and size are fixed when the label is made, so changing them means a new label. Empty text
// leaves title_ null.
void Button::rebuildTitle() {
  if (title_) {
    removeChild(title_.get());
    title_ = nullptr;
  }
  if (titleText_.empty()) return;
  bool ttf = !titleFont_.empty() && FileUtils::getInstance().isFileExist(titleFont_);
  Label* l = ttf ? Label::createWithTTF(titleText_, titleFont_, titleSize_)
                 : Label::createWithSystemFont(titleText_, titleFont_, titleSize_);
  if (!l) return;
  l->setColor(titleColor_);
  l->setPosition(getContentSize().width / 2, getContentSize().height / 2);
  addChild(l, 1);
  title_ = l;
}

void Button::setTitleText(const std::string& text) {
  titleText_ = text;
  // A living label is reused for new text; empty text takes the rebuild path, which removes it.
  if (title_ && !text.empty())
    title_->setString(text);
  else
    rebuildTitle();
}

std::string Button::getTitleText() const { return titleText_; }

void Button::setTitleFontName(const std::string& font) {
  titleFont_ = font;
  rebuildTitle();
}

void Button::setTitleFontSize(float size) {
  if (size <= 0) return;
  titleSize_ = size;
  rebuildTitle();
}

void Button::setTitleColor(const Color3B& color) {
  titleColor_ = color;
  if (title_) title_->setColor(color);
}

std::string Button::getShownPicture() const {
  for (const Ptr<Sprite>& s : {normal_, pressedSprite_, disabled_})
    if (s && s->isVisible()) return s->getShownPicture();
  return "";
}

// The point is converted to the button's own space, so the box follows its position and scale,
// including the growth while pressed.
bool Button::hitTest(const Vec2& worldPoint) const {
  Vec2 p = convertToNodeSpace(worldPoint);
  return Rect(Vec2::ZERO, getContentSize()).containsPoint(p);
}

bool Button::onTouchBegan(Touch* touch) {
  if (!enabled_ || !touchEnabled_ || tracking_ || !isVisibleInTree()) return false;
  if (!hitTest(touch->getLocation())) return false;
  // From here a second finger is refused until this touch ends or is cancelled.
  tracking_ = true;
  pressed_ = true;
  if (zoomOnPress_) {
    // The scale is read at each press, so the release can restore it exactly: a scale of 1 with
    // zoomScale_ 0.1 shows as 1.1 and returns to 1.
    baseScaleX_ = getScaleX();
    baseScaleY_ = getScaleY();
    setScale(baseScaleX_ * (1 + zoomScale_), baseScaleY_ * (1 + zoomScale_));
  }
  updateLook();
  Ptr<Button> keep(this);
  if (touch_) touch_(this, TouchEventType::BEGAN);
  return true;
}

void Button::onTouchMoved(Touch* touch) {
  if (!tracking_) return;
  bool inside = hitTest(touch->getLocation());
  // Sliding off releases the look but keeps tracking, so sliding back presses the button again.
  if (inside != pressed_) {
    pressed_ = inside;
    updateLook();
  }
  Ptr<Button> keep(this);
  if (touch_) touch_(this, TouchEventType::MOVED);
}

void Button::onTouchEnded(Touch* touch) {
  if (!tracking_) return;
  tracking_ = false;
  // pressed_ must be read before it is cleared below. All press state is reset before the
  // callbacks run, so they see a button at rest.
  bool inside = pressed_ && hitTest(touch->getLocation());
  pressed_ = false;
  if (zoomOnPress_) setScale(baseScaleX_, baseScaleY_);
  updateLook();
  Ptr<Button> keep(this);  // a callback may remove the button
  if (inside) {
    if (touch_) touch_(this, TouchEventType::ENDED);
    // The ENDED callback may have disabled the button, so enabled_ is tested again.
    if (click_ && enabled_) {
      // Runs a copy, since the callback may install another click listener and so destroy the
      // function being executed.
      ClickCallback cb = click_;
      cb(this);
    }
  } else if (touch_) {
    touch_(this, TouchEventType::CANCELED);
  }
}

void Button::onTouchCancelled() {
  // tracking_ is cleared before the callback, so a callback that disables the button comes back
  // here and returns at once instead of reporting CANCELED twice.
  if (!tracking_) return;
  tracking_ = false;
  pressed_ = false;
  if (zoomOnPress_) setScale(baseScaleX_, baseScaleY_);
  updateLook();
  Ptr<Button> keep(this);
  if (touch_) touch_(this, TouchEventType::CANCELED);
}

void Button::onExit() {
  onTouchCancelled();
  Node::onExit();
}

std::string Button::describe() const {
  return Node::describe() + " button=\"" + normalFile_ + "\"" + (enabled_ ? "" : " (disabled)");
}

}  // namespace engine
