/*
 * Runs menus of tappable items: a touch selects the item under it, sliding moves the selection,
 * and release activates the item still selected. The menu registers one swallowing touch listener
 * and keeps the gesture in two fields, tracking_ for a touch in progress and active_ for the
 * selected item, which may be null while tracking. Items supply the look: sprite items show one of
 * up to three child images according to their enabled and selected state, and label items grow
 * while selected. Whatever ends a gesture goes through unselected(), so that an item does not keep
 * its pressed look.
 */
#include "engine/scene/menu.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"

namespace engine {

// --- MenuItem ------------------------------------------------------------------------------

MenuItem::MenuItem() { setAnchorPointInternal(Vec2(0.5f, 0.5f)); }

MenuItem* MenuItem::create(MenuCallback callback) {
  return finishCreate(new MenuItem(),
                      [&](MenuItem* m) { return m->initWithCallback(std::move(callback)); });
}

bool MenuItem::initWithCallback(MenuCallback callback) {
  if (!Node::init()) return false;
  callback_ = std::move(callback);
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  Ptr<MenuItem> keep(this);  // the callback may remove the menu
  // Calls a copy, so the callback can be replaced or cleared while it is running.
  MenuCallback cb = callback_;
  cb(this);
}

// --- MenuItemSprite ------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, MenuCallback callback) {
  return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       MenuCallback callback) {
  return finishCreate(new MenuItemSprite(), [&](MenuItemSprite* m) {
    return m->initWithNormalSprite(normal, selected, disabled, std::move(callback));
  });
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          MenuCallback callback) {
  if (!initWithCallback(std::move(callback))) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

// Swaps the child held in a slot; null just empties it. An image that already has a parent is
// refused and the old one stays, so the same node cannot fill two slots: passed as both normal and
// selected, it is kept only as normal.
void MenuItemSprite::replace(Node*& slot, Node* image) {
  if (image == slot) return;
  if (image && image->getParent()) {
    SPROUT_LOGW("menu", "an item image already has a parent; ignored");
    return;
  }
  if (slot) removeChild(slot);
  slot = image;
  if (image) {
    // With anchor and position both zero, the image's lower left corner sits on the item's origin
    // and the picture fills the item's own rectangle.
    image->setAnchorPoint(Vec2::ZERO);
    image->setPosition(Vec2::ZERO);
    addChild(image);
  }
}

void MenuItemSprite::setNormalImage(Node* image) {
  replace(normal_, image);
  // The normal image alone sets the item's size, and so its touch area; larger selected or
  // disabled images do not widen it.
  if (normal_) setContentSize(normal_->getContentSize());
  updateLook();
}

void MenuItemSprite::setSelectedImage(Node* image) {
  replace(selected_node_, image);
  updateLook();
}

void MenuItemSprite::setDisabledImage(Node* image) {
  replace(disabled_, image);
  updateLook();
}

std::string MenuItemSprite::getShownPicture() const {
  for (Node* n : {normal_, selected_node_, disabled_})
    if (n && n->isVisible()) return n->getShownPicture();
  return "";
}

// Shows exactly one image, or none if the chosen slot is empty. Disabled takes precedence over
// selected, and a state without its own image falls back to the normal one. Must run after every
// change of state or image.
void MenuItemSprite::updateLook() {
  Node* show = normal_;
  if (!enabled_ && disabled_)
    show = disabled_;
  else if (enabled_ && selected_ && selected_node_)
    show = selected_node_;
  for (Node* n : {normal_, selected_node_, disabled_})
    if (n) n->setVisible(n == show);
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  updateLook();
}
void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateLook();
}
void MenuItemSprite::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateLook();
}

// --- MenuItemImage -------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     MenuCallback callback) {
  return create(normal, selected, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, MenuCallback callback) {
  return finishCreate(new MenuItemImage(), [&](MenuItemImage* m) {
    return m->initWithNormalImage(normal, selected, disabled, std::move(callback));
  });
}

namespace {
// An empty name gives null, which leaves the slot empty and lets updateLook() fall back to the
// normal image.
Node* imageNode(const std::string& name) {
  return name.empty() ? nullptr : Sprite::createWithSpriteFrameName(name);
}
}  // namespace

bool MenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, MenuCallback callback) {
  return initWithNormalSprite(imageNode(normal), imageNode(selected), imageNode(disabled),
                              std::move(callback));
}

void MenuItemImage::setNormalImage(const std::string& file) { setNormalImage(imageNode(file)); }
void MenuItemImage::setSelectedImage(const std::string& file) { setSelectedImage(imageNode(file)); }
void MenuItemImage::setDisabledImage(const std::string& file) { setDisabledImage(imageNode(file)); }

// --- MenuItemLabel -------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Label* label, MenuCallback callback) {
  return finishCreate(new MenuItemLabel(), [&](MenuItemLabel* m) {
    return m->initWithLabel(label, std::move(callback));
  });
}

bool MenuItemLabel::initWithLabel(Label* label, MenuCallback callback) {
  if (!initWithCallback(std::move(callback))) return false;
  label_ = label;
  if (label) {
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2::ZERO);
    addChild(label);
    setContentSize(label->getContentSize());
  }
  return true;
}

void MenuItemLabel::selected() {
  // The scale is saved only on the first of repeated calls, before the base class records the
  // selection. From 1.0 a second call gives 1.2 again, not 1.44.
  if (!selected_) baseScale_ = getScale();
  MenuItem::selected();
  if (enabled_) setScale(baseScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
  // Restores only after a selection; otherwise a stale saved scale would overwrite the current
  // one.
  if (selected_) setScale(baseScale_);
  MenuItem::unselected();
}

// --- Menu ----------------------------------------------------------------------------------

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
  return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  return finishCreate(new Menu(), [&](Menu* m) { return m->initWithArray(items); });
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
  if (!Layer::init()) return false;
  Size vis = Director::getInstance()->getVisibleSize();
  setPosition(vis.width / 2, vis.height / 2);
  int z = 0;
  // Null entries are skipped and use up no z value, so the remaining items get 0, 1, 2 in list
  // order.
  for (MenuItem* item : items)
    if (item) addChild(item, z++);
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
  listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
  listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
  listener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
  // Must accept the same touches as onTouchBegan, but without changing any state.
  listener->claimsAt = [this](const Vec2& p) {
    return enabled_ && !tracking_ && isVisibleInTree() && itemAt(p) != nullptr;
  };
  Director::getInstance()->getEventDispatcher()->addListener(listener, this);
  return true;
}

void Menu::setEnabled(bool enabled) {
  enabled_ = enabled;
  // Drops a gesture in progress, so releasing the finger later activates nothing.
  if (!enabled) onTouchCancelled();
}

MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
  const Vec2 p = convertToNodeSpace(worldPoint);
  const auto& kids = getChildren();
  // Goes from the last child to the first, so of two overlapping items the later one wins. Hidden
  // and disabled items are passed over and let an item beneath them take the touch.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(it->get());
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    if (item->rect().containsPoint(p)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
  // One touch at a time: while tracking_ is set, a second finger is turned away.
  if (!enabled_ || tracking_ || !isVisibleInTree()) return false;
  MenuItem* item = itemAt(touch->getLocation());
  if (!item) return false;
  active_ = item;
  tracking_ = true;
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (!tracking_) return;
  MenuItem* item = itemAt(touch->getLocation());
  if (item == active_.get()) return;
  if (active_) active_->unselected();
  // May become null when the finger leaves all items. Tracking goes on, so sliding back onto an
  // item selects it again.
  active_ = item;
  if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch) {
  if (!tracking_) return;
  // The gesture state is cleared before the item is activated, so a callback that disables or
  // leaves the menu finds no touch in progress. The local Ptr keeps the item alive meanwhile.
  tracking_ = false;
  Ptr<MenuItem> item = active_;
  active_ = nullptr;
  if (!item) return;
  item->unselected();
  // Released on the item it is over now (the finger may have slid onto another one).
  if (enabled_ && item->isEnabled() && item->getParent() == this) item->activate();
}

// Also serves setEnabled(false) and onExit, and does no harm when no touch is in progress.
void Menu::onTouchCancelled() {
  tracking_ = false;
  if (active_) active_->unselected();
  active_ = nullptr;
}

void Menu::onExit() {
  // Without this, tracking_ could stay set after the menu leaves the scene, and onTouchBegan would
  // refuse touches when it returns.
  onTouchCancelled();
  Layer::onExit();
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
  float height = -padding;
  for (auto& c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
  float y = height / 2;
  for (auto& c : getChildren()) {
    float h = c->getContentSize().height * c->getScaleY();
    c->setPosition(0, y - h / 2);
    y -= h + padding;
  }
}

// The same from left to right: widths 100 and 60 with padding 20 total 180, so x starts at -90 and
// the centres land at -40 and 60.
void Menu::alignItemsHorizontallyWithPadding(float padding) {
  float width = -padding;
  for (auto& c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
  float x = -width / 2;
  for (auto& c : getChildren()) {
    float w = c->getContentSize().width * c->getScaleX();
    c->setPosition(x + w / 2, 0);
    x += w + padding;
  }
}

}  // namespace engine
