/*
 * Implements the actions that do their whole work in a single update() and ignore t. Two of them
 * call a stored function; the others change the node the action was started on, and do nothing
 * when there is no target.
 */
#include "engine/action/action_instant.h"

#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace engine {
CallFunc* CallFunc::create(std::function<void()> fn) {
  return makeAutoreleased<CallFunc>(std::move(fn));
}
// An empty function is accepted here; update() then does nothing.
bool CallFunc::init(std::function<void()> fn) {
  fn_ = std::move(fn);
  return true;
}
void CallFunc::update(double t) {
  if (!fn_) return;
  // Keep the function alive through the call: it may stop the action that holds it.
  Ptr<CallFunc> keep(this);
  // The call runs on a local copy, so replacing or clearing fn_ during the call does not destroy
  // the function being run.
  auto fn = fn_;
  fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  return makeAutoreleased<CallFuncN>(std::move(fn));
}
bool CallFuncN::init(std::function<void(Node*)> fn) {
  fn_ = std::move(fn);
  return true;
}
// Unlike CallFunc, this also needs a target, since the node is the argument.
void CallFuncN::update(double t) {
  if (!fn_ || !target_) return;
  Ptr<CallFuncN> keep(this);
  auto fn = fn_;
  fn(target_);
}

Show* Show::create() { return makeAutoreleased<Show>(); }
void Show::update(double t) {
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return makeAutoreleased<Hide>(); }
void Hide::update(double t) {
  if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return makeAutoreleased<ToggleVisibility>(); }
void ToggleVisibility::update(double t) {
  // Reads the state at the moment of the update, so a Repeat of two runs leaves the node as it
  // was.
  if (target_) target_->setVisible(!target_->isVisible());
}

RemoveSelf* RemoveSelf::create() { return makeAutoreleased<RemoveSelf>(); }
void RemoveSelf::update(double t) {
  // Nothing may follow this call that uses members, since removing the node can destroy this
  // action too.
  if (target_) target_->removeFromParent();
}

Place* Place::create(const Vec2& position) { return makeAutoreleased<Place>(position); }
bool Place::init(const Vec2& position) {
  position_ = position;
  return true;
}
void Place::update(double t) {
  // A MoveBy running on the same node sees this as an outside move and carries on from the new
  // position.
  if (target_) target_->setPosition(position_);
}

}  // namespace engine
