/*
 * Collects touches and keys in a queue and hands them, in arrival order, to listeners attached to
 * scene nodes. dispatchQueued drains the queue; touchBegan and key ask orderedListeners for a
 * fresh list, which numbers the running scene's nodes in draw order and sorts by that number.
 * Listeners that claim a touch are remembered in touches_ under its id, and the later events of
 * that id go to them without another walk of the scene. Callbacks may add or remove listeners and
 * nodes, so delivery works on retained copies and tests canHear again right before each call.
 */
#include "engine/runtime/events.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/runtime/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {
constexpr const char* kTag = "events";
}  // namespace

int EventDispatcher::listenerCountOf(const Node* n) { return n->listenerCount_; }

// Walks the tree in draw order: children with negative z, then the node, then the remaining
// children. Children at z -1, 0 and 2 give the indexes 0, 2 and 3, with 1 for the node itself, so
// a higher index means drawn later. The first loop stops at the first non-negative z, so it relies
// on the children being sorted by z.
void EventDispatcher::numberNodes(const Node* n, bool skipInvisible, int& counter,
                                  std::unordered_map<const Node*, int>& out) {
  if (skipInvisible && !n->isVisible()) return;
  const auto& kids = n->getChildren();
  size_t i = 0;
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
    numberNodes(kids[i].get(), skipInvisible, counter, out);
  // Every node counts for the order; only those with listeners are asked for.
  const int index = counter++;
  if (listenerCountOf(n) > 0) out[n] = index;
  for (; i < kids.size(); ++i) numberNodes(kids[i].get(), skipInvisible, counter, out);
}

// --- Touch and listeners ------------------------------------------------------------------

Touch* Touch::create(int id, const Vec2& location) { return makeAutoreleased<Touch>(id, location); }

bool Touch::init(int id, const Vec2& location) {
  id_ = id;
  location_ = previous_ = start_ = location;
  return true;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  return makeAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
  return makeAutoreleased<EventListenerKeyboard>();
}

// --- Registration -------------------------------------------------------------------------

EventDispatcher::~EventDispatcher() { removeAllListeners(); }

void EventDispatcher::addListener(EventListener* listener, Node* owner) {
  SPROUT_ASSERT_MAIN_THREAD("adding an event listener");
  if (!listener || !owner) {
    SPROUT_LOGE(kTag, "addListener: null %s; ignored", listener ? "node" : "listener");
    return;
  }
  if (listener->registered_) {
    SPROUT_LOGE(kTag, "addListener: listener already registered; ignored");
    return;
  }
  // owner_, registered_ and the owner's count change together here and are undone together in
  // detach. A removed listener can be added again and then gets a new, later order_.
  listener->owner_ = owner;
  listener->registered_ = true;
  listener->order_ = ++nextOrder_;
  ++owner->listenerCount_;
  listeners_.emplace_back(listener);
}

// Leaves listeners_ alone; callers take the entry out themselves. The owner must still be alive,
// because its count is written. A second call does nothing.
void EventDispatcher::detach(EventListener* l) {
  if (!l->registered_) return;
  l->registered_ = false;
  if (l->owner_) --l->owner_->listenerCount_;
  l->owner_ = nullptr;
}

void EventDispatcher::removeListener(EventListener* listener) {
  if (!listener || !listener->registered_) return;
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  Ptr<EventListener> keep = *it;  // may be in use by a callback right now
  detach(listener);
  listeners_.erase(it);
}

void EventDispatcher::removeListenersForNode(Node* owner) {
  if (!owner || owner->listenerCount_ == 0) return;
  // Split by hand: std::remove_if leaves moved-from (null) pointers in the tail, not the
  // removed listeners.
  std::vector<Ptr<EventListener>> removed, kept;
  kept.reserve(listeners_.size());
  for (auto& l : listeners_) (l->owner_ == owner ? removed : kept).push_back(std::move(l));
  // The list is complete again before the removed listeners are released, since releasing one can
  // destroy its callbacks and whatever they captured.
  listeners_.swap(kept);
  for (auto& l : removed) detach(l.get());
}

void EventDispatcher::removeAllListeners() {
  std::vector<Ptr<EventListener>> old;
  old.swap(listeners_);
  for (auto& l : old) detach(l.get());
  // Claimers get no cancelled call here; cancelAllTouches is the one that tells them.
  touches_.clear();
  queue_.clear();
}

size_t EventDispatcher::getListenerCount() const { return listeners_.size(); }

// --- Queue --------------------------------------------------------------------------------

void EventDispatcher::queueTouchBegan(int id, const Vec2& p) {
  queue_.push_back({Kind::Began, id, p, KeyCode::None});
}
void EventDispatcher::queueTouchMoved(int id, const Vec2& p) {
  queue_.push_back({Kind::Moved, id, p, KeyCode::None});
}
void EventDispatcher::queueTouchEnded(int id, const Vec2& p) {
  queue_.push_back({Kind::Ended, id, p, KeyCode::None});
}
void EventDispatcher::queueTouchCancelled(int id) {
  // The point is a placeholder: a cancelled touch keeps its last location.
  queue_.push_back({Kind::Cancelled, id, Vec2(), KeyCode::None});
}
void EventDispatcher::queueKey(KeyCode key, bool pressed) {
  queue_.push_back({pressed ? Kind::KeyDown : Kind::KeyUp, 0, Vec2(), key});
}

void EventDispatcher::dispatchQueued(bool deliver) {
  std::vector<Queued> batch;
  // Input queued by a callback lands in the now empty queue_ and waits for the next call.
  batch.swap(queue_);
  // enabled_ is read once per batch, so switching it off inside a callback takes effect with the
  // next batch.
  if (!deliver || !enabled_) {
    if (!deliver) cancelAllTouches();
    return;
  }
  for (const Queued& q : batch) {
    switch (q.kind) {
      case Kind::Began:
        touchBegan(q.id, q.point);
        break;
      case Kind::Moved:
      case Kind::Ended:
      case Kind::Cancelled:
        touchMovedEndedCancelled(q.kind, q.id, q.point);
        break;
      case Kind::KeyDown:
        key(q.key, true);
        break;
      case Kind::KeyUp:
        key(q.key, false);
        break;
    }
  }
}

// --- Delivery -----------------------------------------------------------------------------

bool EventDispatcher::canHear(const EventListener* l, bool needVisible) const {
  // Removal clears registered_ and owner_, so a listener removed by an earlier callback is skipped
  // even though a copied list still holds it.
  if (!l->registered_ || !l->enabled_ || !l->owner_) return false;
  const Node* n = l->owner_;
  if (!n->isRunning() || n->isPaused()) return false;
  return !needVisible || n->isVisibleInTree();
}

std::vector<Ptr<EventListener>> EventDispatcher::orderedListeners(bool touch) const {
  std::vector<Ptr<EventListener>> out;
  Director* d = Director::peekInstance();
  Scene* scene = d ? d->getRunningScene() : nullptr;
  if (!scene || listeners_.empty()) return out;
  std::unordered_map<const Node*, int> order;
  int counter = 0;
  // For touches, nodes in invisible subtrees get no index, so the lookup below drops their
  // listeners, as it does those of nodes outside the running scene.
  numberNodes(scene, touch, counter, order);
  std::vector<std::pair<Ptr<EventListener>, int>> found;
  for (const auto& l : listeners_) {
    bool isTouch = dynamic_cast<EventListenerTouchOneByOne*>(l.get()) != nullptr;
    if (isTouch != touch) continue;
    auto it = order.find(l->owner_);
    if (it == order.end()) continue;
    found.emplace_back(l, it->second);
  }
  // Topmost node first; among the listeners of one node, the first registered first.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first->order_ < b.first->order_;
  });
  for (auto& f : found) out.push_back(f.first);
  return out;
}

void EventDispatcher::touchBegan(int id, const Vec2& p) {
  if (touches_.count(id)) {
    // A begin without an end for the same finger: the old touch is over.
    touchMovedEndedCancelled(Kind::Cancelled, id, p);
  }
  Ptr<Touch> touch(Touch::create(id, p));
  ActiveTouch active;
  active.touch = touch;
  for (auto& l : orderedListeners(true)) {
    auto* tl = static_cast<EventListenerTouchOneByOne*>(l.get());
    if (!canHear(tl, true) || !tl->onTouchBegan) continue;
    Event ev;
    ev.currentTarget_ = tl->owner_;
    // The callback may remove its own node or listener; these references keep both alive until the
    // observer and the claim have been dealt with.
    Ptr<Node> keepOwner(tl->owner_);
    Ptr<EventListenerTouchOneByOne> keep(tl);
    // A copy, so that the callback can replace or clear onTouchBegan while it runs.
    auto fn = tl->onTouchBegan;
    bool claimed = fn(touch.get(), &ev);
    if (observer_) observer_(*tl, p, claimed);
    if (claimed) active.claimers.emplace_back(tl);
    // If A claims without swallowing and B below it claims and swallows, both become claimers and
    // C below B is not asked. stopPropagation ends the search even when the touch was not claimed.
    if ((claimed && tl->swallow_) || ev.stopped_) break;
  }
  if (!active.claimers.empty()) touches_[id] = std::move(active);
}

// The pointers returned are not retained, so use them before anything can remove the listeners. A
// handler's stopPropagation cannot be foreseen here; only swallow_ ends the list.
std::vector<EventListenerTouchOneByOne*> EventDispatcher::touchReceiversAt(const Vec2& p) const {
  std::vector<EventListenerTouchOneByOne*> out;
  for (auto& l : orderedListeners(true)) {
    auto* tl = static_cast<EventListenerTouchOneByOne*>(l.get());
    if (!canHear(tl, true) || !tl->onTouchBegan) continue;
    if (tl->claimsAt && !tl->claimsAt(p)) continue;
    out.push_back(tl);
    if (tl->swallow_) break;
  }
  return out;
}

// Ignores visibility, pausing and whether the node is in the running scene.
bool EventDispatcher::hasTouchListener(const Node* owner) const {
  if (!owner || owner->listenerCount_ == 0) return false;
  for (const auto& l : listeners_)
    if (l->owner_ == owner && l->enabled_ && dynamic_cast<EventListenerTouchOneByOne*>(l.get()))
      return true;
  return false;
}

void EventDispatcher::touchMovedEndedCancelled(Kind kind, int id, const Vec2& p) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;  // nobody claimed it
  ActiveTouch active;
  if (kind == Kind::Moved) {
    // A copy, because a callback may erase the map entry during the loop. The Touch itself is
    // shared, so its position carries over to the next event.
    active = it->second;
  } else {
    active = std::move(it->second);
    // Erased before any callback runs, so a cancelAllTouches from inside one cannot end this touch
    // twice.
    touches_.erase(it);
  }
  // Moved once for all claimers, so they see the same delta: from x = 5 to x = 8 it is 3 for each.
  if (kind != Kind::Cancelled) active.touch->moveTo(p);
  for (auto& tl : active.claimers) {
    if (!canHear(tl.get(), true)) continue;
    auto fn = kind == Kind::Moved   ? tl->onTouchMoved
              : kind == Kind::Ended ? tl->onTouchEnded
                                    : tl->onTouchCancelled;
    if (!fn) continue;
    Event ev;
    ev.currentTarget_ = tl->owner_;
    Ptr<Node> keepOwner(tl->owner_);
    fn(active.touch.get(), &ev);
  }
}

void EventDispatcher::cancelAllTouches() {
  // The ids are copied first because each cancel erases its entry. An id that a callback has
  // already ended is simply not found.
  std::vector<int> ids;
  for (auto& t : touches_) ids.push_back(t.first);
  for (int id : ids) touchMovedEndedCancelled(Kind::Cancelled, id, Vec2());
}

void EventDispatcher::key(KeyCode code, bool pressed) {
  for (auto& l : orderedListeners(false)) {
    // orderedListeners(false) returns every listener that is not a touch listener, hence the
    // checked cast.
    auto* kl = dynamic_cast<EventListenerKeyboard*>(l.get());
    if (!kl || !canHear(kl, false)) continue;
    auto fn = pressed ? kl->onKeyPressed : kl->onKeyReleased;
    if (!fn) continue;
    Event ev;
    ev.currentTarget_ = kl->owner_;
    Ptr<Node> keepOwner(kl->owner_);
    Ptr<EventListener> keep(kl);
    fn(code, &ev);
    if (ev.stopped_) break;
  }
}

}  // namespace engine
