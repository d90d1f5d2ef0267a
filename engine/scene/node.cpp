/*
 * Keeps a tree of nodes in drawing order, works out their transforms, opacity and colour, and
 * passes lifecycle events and drawing down through it. Both ways into a child list, addChild and
 * sortChild, end in insertChild, whose ordering by z-order and arrival number lets findChild
 * bisect and lets visit split the children around the node's own drawing. Adding to a running
 * parent starts the child's lifecycle, and removal ends it before the parent link is cut. Actions
 * and timers are handed to the Director's managers with the node as target, and the running_ and
 * paused_ flags decide whether its timers may run.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/action/action.h"
#include "engine/action/action_manager.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/runtime/events.h"
#include "engine/runtime/scheduler.h"

namespace engine {
namespace {

constexpr const char* kTag = "node";
// Insertion order across the whole process: ties between equal z-orders go to the later one.
unsigned g_orderOfArrival = 0;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }

// (cos, sin) of a clockwise angle, exact for the quarter turns the game uses most.
void cosSin(float degrees, float& cs, float& sn) {
  // fmod keeps the sign of its input, so a negative angle is shifted up by a full turn to reach
  // the exact cases below: -90 becomes 270 and gives (0, -1).
  double r = std::fmod(double(degrees), 360.0);
  if (r < 0) r += 360.0;
  if (r == 0) {
    cs = 1;
    sn = 0;
    return;
  }
  if (r == 90) {
    cs = 0;
    sn = 1;
    return;
  }
  if (r == 180) {
    cs = -1;
    sn = 0;
    return;
  }
  if (r == 270) {
    cs = 0;
    sn = -1;
    return;
  }
  double rad = r * kPiD / 180.0;
  cs = float(std::cos(rad));
  sn = float(std::sin(rad));
}

// Adding 127 rounds to nearest instead of down, and 255 acts as exactly one: 255 and 200 give
// (51000 + 127) / 255 = 200. The largest product, 255 * 255, still yields 255, so the result fits
// the byte.
uint8_t mulOpacity(unsigned a, unsigned b) { return uint8_t((a * b + 127) / 255); }

}  // namespace

Node::Node() = default;

Node::~Node() {
  // peekInstance may return null, and then there are no managers to clear. The two counts spare
  // idle nodes a call; timers have no such count here, so the scheduler is asked regardless.
  if (Director* d = Director::peekInstance()) {
    if (actionCount_ > 0) d->getActionManager()->forgetTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    if (listenerCount_ > 0) d->getEventDispatcher()->removeListenersForNode(this);
  }
  // A child can outlive its parent if another Ptr holds it, so its raw back pointer must not be
  // left dangling.
  for (auto& c : children_) c->parent_ = nullptr;
}

Node* Node::create() {
  return finishCreate(new Node(), [&](Node* n) { return n->init(); });
}

bool Node::init() { return true; }

// --- Tree ---------------------------------------------------------------------------------

bool Node::isAncestorOf(const Node* n) const {
  // The walk starts at n itself, so a node counts as its own ancestor. That is how addChild also
  // refuses to add a node to itself.
  for (const Node* p = n; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

unsigned long Node::newStamp() {
  static unsigned long stamps = 0;
  // One counter serves all nodes, so a stamp remembered from one node cannot match another's.
  return ++stamps;
}

void Node::taggedChildrenChanged() { taggedChildrenStamp_ = newStamp(); }

void Node::insertChild(Node* child, int z) {
  if (child->tag_ != INVALID_TAG) taggedChildrenChanged();
  child->localZOrder_ = z;
  // A fresh number on each insertion, re-sorting included, keeps the list strictly ascending by
  // (z-order, arrival), which findChild's bisection depends on.
  child->orderOfArrival_ = ++g_orderOfArrival;
  // After every child with a z-order not above the new one: equal z-orders keep insertion order.
  auto it = std::upper_bound(children_.begin(), children_.end(), z,
                             [](int zz, const Ptr<Node>& c) { return zz < c->localZOrder_; });
  // With z-orders 0, 0, 1 in the list, a new child at 0 goes in at index 2, after its equals and
  // before the 1.
  children_.insert(it, Ptr<Node>(child));
  child->parent_ = this;
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child) {
    SPROUT_LOGE(kTag, "addChild: null child ignored (on %s)", describe().c_str());
    return;
  }
  if (child->parent_) {
    SPROUT_LOGE(kTag, "addChild: %s already has a parent; ignored", child->describe().c_str());
    return;
  }
  if (child->isAncestorOf(this)) {
    SPROUT_LOGE(kTag, "addChild: %s would become its own descendant; ignored",
                child->describe().c_str());
    return;
  }
  // INVALID_TAG leaves the tag the child already has. The tag must be in place before insertChild,
  // which looks at it to decide whether the stamp changes.
  if (tag != INVALID_TAG) child->tag_ = tag;
  // The child's onEnter may take it out of the tree again; this reference keeps it alive for the
  // second call below.
  Ptr<Node> keep(child);
  insertChild(child, localZOrder);
  // Under a parent that is not running the child just waits: the parent's own onEnter will enter
  // it later.
  if (running_ && !child->running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  // A child that already has a parent is about to be refused, so its name is left alone.
  if (child && !child->parent_) child->name_ = name;
  addChild(child, localZOrder, INVALID_TAG);
}

std::vector<Ptr<Node>>::iterator Node::findChild(const Node* child) {
  // The children are in order of (z-order, order of arrival), and every child's pair is its
  // own: the place is found by halving (the whole list is looked through only should a child
  // stand elsewhere).
  if (child && child->parent_ == this) {
    auto it = std::lower_bound(
        children_.begin(), children_.end(), child, [](const Ptr<Node>& c, const Node* n) {
          return c->localZOrder_ != n->localZOrder_ ? c->localZOrder_ < n->localZOrder_
                                                    : c->orderOfArrival_ < n->orderOfArrival_;
        });
    if (it != children_.end() && it->get() == child) return it;
  }
  // A null child or one of another parent also lands here and gives end(), which callers must
  // check before use.
  return std::find(children_.begin(), children_.end(), child);
}

void Node::detachChild(size_t index) {
  // The list may hold the last reference, so this one keeps the child alive through the callbacks
  // and the erase.
  Ptr<Node> child = children_[index];
  if (child->running_) {
    // The whole subtree hears this call before any node in it gets onExit, and parent_ is still
    // set during both.
    child->onExitTransitionDidStart();
    child->onExit();
  }
  // onExit may have rearranged the children: find the child again.
  auto it = findChild(child.get());
  if (it != children_.end()) children_.erase(it);
  if (child->tag_ != INVALID_TAG) taggedChildrenChanged();
  child->parent_ = nullptr;
}

void Node::removeChild(Node* child) {
  if (!child) return;
  auto it = findChild(child);
  if (it == children_.end()) return;
  // An index is passed, not the iterator, and detachChild turns it into a reference before running
  // callbacks that could change the list.
  detachChild(size_t(it - children_.begin()));
}

void Node::removeFromParent() {
  if (parent_) parent_->removeChild(this);  // may destroy this node
}

void Node::removeChildByTag(int tag) {
  if (Node* c = getChildByTag(tag)) removeChild(c);
}

void Node::removeChildByName(const std::string& name) {
  if (Node* c = getChildByName(name)) removeChild(c);
}

void Node::removeAllChildren() {
  std::vector<Ptr<Node>> old;
  // Emptying the list first means exit callbacks see no children here and cannot disturb the loop.
  // A child that calls removeFromParent from its onExit is simply not found.
  old.swap(children_);
  taggedChildrenChanged();
  for (auto& c : old) {
    if (c->running_) {
      c->onExitTransitionDidStart();
      c->onExit();
    }
    c->parent_ = nullptr;
  }
}

Node* Node::getChildByTag(int tag) const {
  // Untagged children carry INVALID_TAG themselves, so without this check the first of them would
  // match. The empty name is turned away in the name lookups for the same reason.
  if (tag == INVALID_TAG) return nullptr;
  for (const auto& c : children_)
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Node* Node::findByNameRecursive(const Node* from, const std::string& name) {
  for (const auto& c : from->children_) {
    if (c->name_ == name) return c.get();
    if (Node* n = findByNameRecursive(c.get(), name)) return n;
  }
  return nullptr;
}

Node* Node::findChildByName(const std::string& name) const {
  if (name.empty()) return nullptr;
  return findByNameRecursive(this, name);
}

Node* Node::getRoot() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

void Node::sortChild(Node* child) {
  // (Called with the child's new z-order already set: its place is looked for in the list.)
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  // Erasing could drop the last reference before the child is put back.
  Ptr<Node> keep = *it;
  children_.erase(it);
  insertChild(child, child->localZOrder_);
}

void Node::setLocalZOrder(int z) {
  // The old z-order is gone once this is set, so sortChild searches linearly: bisecting by the new
  // value would look in the wrong place. Setting an unchanged value still moves the node: with A,
  // B both at 0, A.setLocalZOrder(0) gives B, A.
  localZOrder_ = z;
  if (parent_) parent_->sortChild(this);
}

// --- Geometry -----------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& anchor) { anchorPoint_ = anchor; }
Vec2 Node::getAnchorPointInPoints() const {
  return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}
void Node::setContentSize(const Size& size) { contentSize_ = size; }
void Node::setScale(float s) { scaleX_ = scaleY_ = s; }
// This overload is not virtual, and setScaleX and setScaleY go through it, so a subclass
// overriding the one-argument setScale does not see these changes.
void Node::setScale(float sx, float sy) {
  scaleX_ = sx;
  scaleY_ = sy;
}
void Node::setScaleX(float sx) { setScale(sx, scaleY_); }
void Node::setScaleY(float sy) { setScale(scaleX_, sy); }
void Node::setRotation(float degrees) { rotation_ = degrees; }

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

uint8_t Node::getDisplayedOpacity() const {
  if (!parent_) return opacity_;
  // Rounding happens at each level from the root down, the same steps visit takes while drawing:
  // 128 under 128 gives 64.
  return mulOpacity(parent_->getDisplayedOpacity(), opacity_);
}

Color3B Node::getDisplayedColor() const {
  // The flag is read at each link, so the chain stops at the first parent without cascading, and
  // that parent's own colour is left out too.
  if (!parent_ || !parent_->cascadeColor_) return color_;
  Color3B p = parent_->getDisplayedColor();
  return {mulOpacity(p.r, color_.r), mulOpacity(p.g, color_.g), mulOpacity(p.b, color_.b)};
}

AffineTransform Node::getNodeToParentTransform() const {
  float cs, sn;
  cosSin(rotation_, cs, sn);
  // Around the anchor: move the anchor to the origin, scale, turn clockwise, move to position.
  float a = scaleX_ * cs, b = -scaleX_ * sn, c = scaleY_ * sn, d = scaleY_ * cs;
  Vec2 ap = getAnchorPointInPoints();
  // The translation is chosen so that the anchor lands on the position. For a 100 x 20 node
  // anchored at its centre, at (100, 100), unscaled and turned 90 degrees, a, b, c, d are 0, -1,
  // 1, 0 and the translation is (90, 150); the anchor (50, 10) then maps to (10 + 90, -50 + 150) =
  // (100, 100).
  return {a, b, c, d, position_.x - (a * ap.x + c * ap.y), position_.y - (b * ap.x + d * ap.y)};
}

AffineTransform Node::getParentToNodeTransform() const {
  return getNodeToParentTransform().invert();
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // The node's own transform comes first and each ancestor's after it; the order matters because
  // rotation and scale do not commute with translation. Nothing is cached, so the cost grows with
  // depth.
  for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->getNodeToParentTransform());
  return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  if (!touch) return Vec2::ZERO;
  return convertToNodeSpace(touch->getLocation());
}

// --- Actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) {
    SPROUT_LOGW(kTag, "runAction: null action on %s", describe().c_str());
    return nullptr;
  }
  actionManager()->addAction(action, this);
  return action;
}

void Node::stopAllActions() {
  // With no actions counted the manager is not even looked up. The count must therefore stay in
  // step with the manager's list, or the stop calls and getActionByTag would miss running actions.
  if (actionCount_ > 0) actionManager()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
  if (action && actionCount_ > 0) actionManager()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
  if (actionCount_ > 0) actionManager()->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
  if (actionCount_ > 0) actionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
  return actionCount_ > 0 ? actionManager()->getActionByTag(tag, this) : nullptr;
}
int Node::getNumberOfRunningActions() const { return actionCount_; }

// --- Time ---------------------------------------------------------------------------------

void Node::scheduleUpdate(UpdateKind kind, NextEventFn nextEvent, CatchUpFn catchUp) {
  // The callback captures a bare this and holds no reference; the destructor's
  // unscheduleAllForTarget is what stops it from outliving the node.
  scheduler()->scheduleUpdate([this](float dt) { update(dt); }, static_cast<Ref*>(this),
                              !running_ || paused_, kind, std::move(nextEvent), std::move(catchUp));
}
void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
  schedule(std::move(fn), interval, key, Scheduler::TimerOptions());
}
void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key,
                    const Scheduler::TimerOptions& options) {
  Scheduler::TimerOptions o = options;
  // A timer set outside the running tree starts paused, and onEnter's resumeTarget sets it going
  // unless the node itself is paused.
  o.paused = !running_ || paused_;
  scheduler()->schedule(std::move(fn), static_cast<Ref*>(this), interval, key, o);
}
void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key,
                    UpdateKind kind) {
  Scheduler::TimerOptions o;
  o.kind = kind;
  schedule(std::move(fn), interval, key, o);
}
void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
  // One call, `delay` after now; a delay of 0 fires at the next timer pass.
  Scheduler::TimerOptions once;
  once.repeat = 0;
  // A negative delay is treated as 0.
  schedule(std::move(fn), delay > 0 ? delay : 0, key, once);
}
void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

// --- Lifecycle ----------------------------------------------------------------------------

void Node::onEnter() {
  // Set before the children are entered, so a child added from one of their callbacks is entered
  // by addChild, although the copy below does not contain it.
  running_ = true;
  if (!paused_) scheduler()->resumeTarget(this);
  // Callbacks may add or remove children, so the loop runs over a copy that also keeps them alive.
  // The test skips those removed meanwhile or already entered.
  std::vector<Ptr<Node>> kids(children_);
  for (auto& c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
  // Cleared first, so a child added while the subtree is leaving is not entered.
  running_ = false;
  scheduler()->pauseTarget(this);
  std::vector<Ptr<Node>> kids(children_);
  for (auto& c : kids)
    if (c->parent_ == this && c->running_) c->onExit();
}

void Node::onEnterTransitionDidFinish() {
  std::vector<Ptr<Node>> kids(children_);
  for (auto& c : kids)
    if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  std::vector<Ptr<Node>> kids(children_);
  for (auto& c : kids)
    if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::pause() {
  // The flag outlasts leaving and re-entering the tree: onEnter does not resume the timers while
  // it is set.
  paused_ = true;
  scheduler()->pauseTarget(this);
}

void Node::resume() {
  paused_ = false;
  // Outside the tree just the flag is cleared, and the timers wait for onEnter.
  if (running_) scheduler()->resumeTarget(this);
}

// --- Drawing ------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) {
  if (!visible_) return;
  AffineTransform world = getNodeToParentTransform().concat(parentWorld);
  uint8_t opacity = mulOpacity(parentOpacity, opacity_);
  // The index carries over from the first loop to the second, which works because the children are
  // sorted. With z-orders -2, -1, 0, 3 the first loop stops at i = 2, the node draws itself, and
  // the last two follow on top.
  size_t i = 0;
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
    children_[i]->visit(renderer, world, opacity);
  draw(renderer, world, opacity);
  for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, opacity);
}

std::string Node::describe() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "Node(tag %d, z %d, pos %.1f,%.1f)", tag_, localZOrder_,
                position_.x, position_.y);
  // The name is appended outside the fixed buffer, so a long one is not cut off.
  std::string s(buf);
  if (!name_.empty()) s += " \"" + name_ + "\"";
  return s;
}

}  // namespace engine
