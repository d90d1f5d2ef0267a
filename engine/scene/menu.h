#pragma once
// Menus of image items.
//
// A Menu is a full-screen layer placed by default at the centre of the visible area, so an
// item at (0, 0) sits in the middle of the screen. It listens to single touches: a touch that
// begins on one of its enabled, visible items is claimed and swallowed (nothing below hears
// it); the item shows its selected look while the finger is on it and its callback runs when
// the touch ends on it. Touches that miss every item pass through.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/scene/layer.h"
#include "engine/scene/node.h"

namespace engine {

class Label;
class EventListenerTouchOneByOne;
class Touch;

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
 public:
  static MenuItem* create(MenuCallback callback = nullptr);
  bool initWithCallback(MenuCallback callback);

  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  // Runs the callback (when enabled).
  virtual void activate();
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  void setCallback(MenuCallback callback) { callback_ = std::move(callback); }
  // The box a touch must hit, in the parent's space.
  Rect rect() const { return getBoundingBox(); }

 protected:
  MenuItem();
  MenuCallback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

// Shows one of three nodes: normal, selected (while pressed), disabled. A missing selected or
// disabled node shows the normal one.
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normal, Node* selected, MenuCallback callback = nullptr);
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                MenuCallback callback = nullptr);
  bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, MenuCallback callback);

  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);
  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selected_node_; }
  Node* getDisabledImage() const { return disabled_; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;
  std::string getShownPicture() const override;

 protected:
  MenuItemSprite() = default;
  void updateLook();
  void replace(Node*& slot, Node* image);
  Node* normal_ = nullptr;
  Node* selected_node_ = nullptr;
  Node* disabled_ = nullptr;
};

// The same with picture files (or atlas frames, tried first) by name; "" for none.
class MenuItemImage : public MenuItemSprite {
 public:
  static MenuItemImage* create(const std::string& normal, const std::string& selected,
                               MenuCallback callback = nullptr);
  static MenuItemImage* create(const std::string& normal, const std::string& selected,
                               const std::string& disabled, MenuCallback callback = nullptr);
  bool initWithNormalImage(const std::string& normal, const std::string& selected,
                           const std::string& disabled, MenuCallback callback);
  using MenuItemSprite::setDisabledImage;
  using MenuItemSprite::setNormalImage;
  using MenuItemSprite::setSelectedImage;
  void setNormalImage(const std::string& file);
  void setSelectedImage(const std::string& file);
  void setDisabledImage(const std::string& file);

 protected:
  MenuItemImage() = default;
};

// A label as an item; it grows a little while pressed.
class MenuItemLabel : public MenuItem {
 public:
  static MenuItemLabel* create(Label* label, MenuCallback callback = nullptr);
  bool initWithLabel(Label* label, MenuCallback callback);
  Label* getLabel() const { return label_; }
  void selected() override;
  void unselected() override;

 protected:
  MenuItemLabel() = default;
  Label* label_ = nullptr;
  float baseScale_ = 1;
};

class Menu : public Layer {
 public:
  static Menu* create();
  static Menu* create(std::initializer_list<MenuItem*> items);
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  bool init() override;
  bool initWithArray(const std::vector<MenuItem*>& items);

  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  // Lays the items out in a row or a column, centred on (0, 0).
  void alignItemsHorizontallyWithPadding(float padding);
  void alignItemsVerticallyWithPadding(float padding);
  void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
  void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }

  // The enabled, visible item under a world point, topmost first; null when none.
  MenuItem* itemAt(const Vec2& worldPoint) const;
  void onExit() override;

 protected:
  Menu() = default;

 private:
  bool onTouchBegan(Touch* touch);
  void onTouchMoved(Touch* touch);
  void onTouchEnded(Touch* touch);
  void onTouchCancelled();

  bool enabled_ = true;
  Ptr<MenuItem> active_;  // the item being pressed
  bool tracking_ = false;
};

}  // namespace engine
