#include "engine/action/action_instant.h"

#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace engine {
namespace {
template <class T, class F>
T* make(F&& initFn) {
  T* a = new T();
  if (!initFn(a)) {
    a->release();
    return nullptr;
  }
  a->autorelease();
  return a;
}
template <class T>
T* makePlain() {
  return make<T>([](T* a) { return a->init(); });
}
}  // namespace

CallFunc* CallFunc::create(std::function<void()> fn) {
  return make<CallFunc>([&](CallFunc* a) { return a->init(std::move(fn)); });
}
bool CallFunc::init(std::function<void()> fn) {
  fn_ = std::move(fn);
  return true;
}
CallFunc* CallFunc::clone() const { return create(fn_); }
CallFunc* CallFunc::reverse() const { return clone(); }
void CallFunc::update(double t) {
  if (!fn_) return;
  // Keep the function alive through the call: it may stop the action that holds it.
  Ptr<CallFunc> keep(this);
  auto fn = fn_;
  fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  return make<CallFuncN>([&](CallFuncN* a) { return a->init(std::move(fn)); });
}
bool CallFuncN::init(std::function<void(Node*)> fn) {
  fn_ = std::move(fn);
  return true;
}
CallFuncN* CallFuncN::clone() const { return create(fn_); }
CallFuncN* CallFuncN::reverse() const { return clone(); }
void CallFuncN::update(double t) {
  if (!fn_ || !target_) return;
  Ptr<CallFuncN> keep(this);
  auto fn = fn_;
  fn(target_);
}

Show* Show::create() { return makePlain<Show>(); }
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(double t) {
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return makePlain<Hide>(); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(double t) {
  if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return makePlain<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }
void ToggleVisibility::update(double t) {
  if (target_) target_->setVisible(!target_->isVisible());
}

RemoveSelf* RemoveSelf::create() { return makePlain<RemoveSelf>(); }
RemoveSelf* RemoveSelf::clone() const { return create(); }
RemoveSelf* RemoveSelf::reverse() const {
  Action::reverse();
  return nullptr;
}
void RemoveSelf::update(double t) {
  if (target_) target_->removeFromParent();
}

Place* Place::create(const Vec2& position) {
  return make<Place>([&](Place* a) { return a->init(position); });
}
bool Place::init(const Vec2& position) {
  position_ = position;
  return true;
}
Place* Place::clone() const { return create(position_); }
Place* Place::reverse() const { return clone(); }
void Place::update(double t) {
  if (target_) target_->setPosition(position_);
}

}  // namespace engine
