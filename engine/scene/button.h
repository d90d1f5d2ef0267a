#pragma once
// An image button for UI panels (layouts use it for their "Button" nodes): normal, pressed
// and disabled pictures, an optional title, click and touch callbacks. Anchor (0.5, 0.5).
//
// A touch that begins on an enabled, touchable button is claimed (and swallowed unless
// setSwallowTouches(false)); the pressed picture shows while the finger is on it; the click
// callback runs when the touch ends on it.
#include <functional>
#include <string>

#include "engine/scene/label.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace engine {

class Touch;

class Button : public Node {
 public:
  enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
  using ClickCallback = std::function<void(Ref* sender)>;
  using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

  static Button* create();
  // Pictures by file or atlas frame name ("" for none: the normal picture stands in).
  static Button* create(const std::string& normal, const std::string& pressed = "",
                        const std::string& disabled = "");
  bool init() override;
  bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);

  void loadTextures(const std::string& normal, const std::string& pressed,
                    const std::string& disabled = "");
  void loadTextureNormal(const std::string& file);
  void loadTexturePressed(const std::string& file);
  void loadTextureDisabled(const std::string& file);

  void addClickEventListener(ClickCallback callback) { click_ = std::move(callback); }
  void addTouchEventListener(TouchCallback callback) { touch_ = std::move(callback); }

  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setBright(bool bright) {
    bright_ = bright;
    updateLook();
  }
  bool isBright() const { return bright_; }
  bool isHighlighted() const { return pressed_; }
  void setSwallowTouches(bool swallow);
  // Grows the button a little while pressed.
  void setPressedActionEnabled(bool on) { zoomOnPress_ = on; }
  void setZoomScale(float scale) { zoomScale_ = scale; }

  void setTitleText(const std::string& text);
  std::string getTitleText() const;
  // A TrueType file (else the system font).
  void setTitleFontName(const std::string& font);
  void setTitleFontSize(float size);
  void setTitleColor(const Color3B& color);
  Label* getTitleLabel() const { return title_.get(); }

  // The box a touch must hit, in world space.
  bool hitTest(const Vec2& worldPoint) const;
  const std::string& getNormalFile() const { return normalFile_; }

  void onExit() override;
  std::string describe() const override;
  std::string getShownPicture() const override;

 protected:
  Button();

 private:
  void updateLook();
  void setPicture(Ptr<Sprite>& slot, const std::string& file);
  void rebuildTitle();
  bool onTouchBegan(Touch* touch);
  void onTouchMoved(Touch* touch);
  void onTouchEnded(Touch* touch);
  void onTouchCancelled();

  Ptr<Sprite> normal_, pressedSprite_, disabled_;
  std::string normalFile_;
  Ptr<Label> title_;
  std::string titleText_, titleFont_;
  float titleSize_ = 24;
  Color3B titleColor_ = Color3B::WHITE;
  ClickCallback click_;
  TouchCallback touch_;
  class EventListenerTouchOneByOne* listener_ = nullptr;
  bool touchEnabled_ = true;
  bool enabled_ = true;
  bool bright_ = true;
  bool pressed_ = false;
  bool tracking_ = false;
  bool zoomOnPress_ = false;
  float zoomScale_ = 0.1f;
  float baseScaleX_ = 1, baseScaleY_ = 1;
};

}  // namespace engine
