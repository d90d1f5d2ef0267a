#pragma once
// Touches and keys.
//
// Input is queued by the back ends (in design units) and delivered at the start of the next
// frame, in the order it arrived.
//
// Touch listeners are ordered by the scene graph: the node drawn topmost (last) hears first.
// A touch begins at the first listener whose onTouchBegan returns true (it claims the touch);
// a claiming listener that swallows hides the touch from everyone below; one that does not
// swallow lets the next listeners try as well. Moved, ended and cancelled go only to the
// listeners that claimed the touch. Listeners whose node is not in the running scene, is
// invisible (itself or an ancestor) or paused hear nothing; a listener dies with its node.
//
// Key listeners all hear every key, in the same order (visibility does not matter for keys).
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Node;

class Touch : public Ref {
 public:
  int getId() const { return id_; }
  // Positions in world (design) units.
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }

  static Touch* create(int id, const Vec2& location);
  void moveTo(const Vec2& location) {
    previous_ = location_;
    location_ = location;
  }

 private:
  Touch() = default;
  friend class EventDispatcher;
  template <class T, class... A>
  friend T* makeAutoreleased(A&&...);
  bool init(int id, const Vec2& location);

  int id_ = 0;
  Vec2 location_, previous_, start_;
};

// What a callback is told besides its touch or key.
class Event {
 public:
  // The node of the listener being called.
  Node* getCurrentTarget() const { return currentTarget_; }
  // Touch began: no listener below this one hears the touch (as if swallowed).
  // Keys: no listener after this one hears the key.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }

 private:
  friend class EventDispatcher;
  Node* currentTarget_ = nullptr;
  bool stopped_ = false;
};

class EventListener : public Ref {
 public:
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  Node* getOwner() const { return owner_; }
  bool isRegistered() const { return registered_; }

 protected:
  EventListener() = default;

 private:
  friend class EventDispatcher;
  Node* owner_ = nullptr;
  bool enabled_ = true;
  bool registered_ = false;
  unsigned long order_ = 0;  // registration order, breaks ties between listeners of one node
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  bool init() { return true; }

  std::function<bool(Touch*, Event*)> onTouchBegan;  // true: this listener claims the touch
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;
  // Optional: whether onTouchBegan would claim a touch beginning at this world point, for
  // tools that look before they touch (nothing is called on a real touch). Unset: the
  // listener may take a touch anywhere.
  std::function<bool(const Vec2& worldPoint)> claimsAt;

  void setSwallowTouches(bool on) { swallow_ = on; }
  bool isSwallowTouches() const { return swallow_; }

 private:
  EventListenerTouchOneByOne() = default;
  template <class T, class... A>
  friend T* makeAutoreleased(A&&...);
  friend class EventDispatcher;
  bool swallow_ = false;
};

enum class KeyCode {
  None,
  Back,  // the phone's Back key; Escape and Backspace on the desktop
  Menu,
  Enter,
  Space,
  Left,
  Right,
  Up,
  Down,
  Other,
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  bool init() { return true; }

  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;

 private:
  EventListenerKeyboard() = default;
  template <class T, class... A>
  friend T* makeAutoreleased(A&&...);
};

class EventDispatcher {
 public:
  EventDispatcher() = default;
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Registers the listener for the node (scene-graph priority). The listener is retained
  // until removed or until its node is destroyed. A listener can be registered once.
  void addListener(EventListener* listener, Node* owner);
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* owner) {
    addListener(listener, owner);
  }
  void removeListener(EventListener* listener);
  void removeListenersForNode(Node* owner);
  void removeAllListeners();
  // Switches all delivery off or on (queued input is dropped while off).
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  size_t getListenerCount() const;

  // Input from the back ends, in design units; delivered by dispatchQueued().
  void queueTouchBegan(int id, const Vec2& designPoint);
  void queueTouchMoved(int id, const Vec2& designPoint);
  void queueTouchEnded(int id, const Vec2& designPoint);
  void queueTouchCancelled(int id);
  void queueKey(KeyCode key, bool pressed);
  bool hasQueuedInput() const { return !queue_.empty(); }

  // Called by the Director at the start of a frame. With `deliver` false (during a scene
  // transition) the queue is emptied and touches in progress are cancelled.
  void dispatchQueued(bool deliver = true);
  // Tells every claimer of a touch in progress that it was cancelled and forgets the touch.
  void cancelAllTouches();
  size_t getActiveTouchCount() const { return touches_.size(); }

  // For tools and tests that report what a touch reached. The observer is told of every
  // listener offered a touch that begins, right after its onTouchBegan ran, with whether it
  // claimed the touch.
  using TouchObserver =
      std::function<void(const EventListenerTouchOneByOne& listener, const Vec2& p, bool claimed)>;
  void setTouchObserver(TouchObserver observer) { observer_ = std::move(observer); }
  // The listeners a touch beginning at p would be offered to and that would take it (their
  // claimsAt says so, or they have none), topmost first, up to the first that swallows it.
  // Asks only claimsAt; no handler runs.
  std::vector<EventListenerTouchOneByOne*> touchReceiversAt(const Vec2& p) const;
  // True when the node has an enabled single-touch listener of its own.
  bool hasTouchListener(const Node* owner) const;

 private:
  enum class Kind { Began, Moved, Ended, Cancelled, KeyDown, KeyUp };
  struct Queued {
    Kind kind;
    int id;
    Vec2 point;
    KeyCode key;
  };
  struct ActiveTouch {
    Ptr<Touch> touch;
    std::vector<Ptr<EventListenerTouchOneByOne>> claimers;
  };

  void touchBegan(int id, const Vec2& p);
  void touchMovedEndedCancelled(Kind kind, int id, const Vec2& p);
  void key(KeyCode key, bool pressed);
  // Listeners of the running scene in priority order (topmost node first).
  std::vector<Ptr<EventListener>> orderedListeners(bool touch) const;
  static int listenerCountOf(const Node* n);
  // Draw-order index of every node that has listeners, for the running scene. Invisible
  // subtrees are skipped when `skipInvisible` (they cannot be touched).
  static void numberNodes(const Node* n, bool skipInvisible, int& counter,
                          std::unordered_map<const Node*, int>& out);
  bool canHear(const EventListener* l, bool needVisible) const;
  void detach(EventListener* l);

  std::vector<Ptr<EventListener>> listeners_;
  std::vector<Queued> queue_;
  std::map<int, ActiveTouch> touches_;
  TouchObserver observer_;
  unsigned long nextOrder_ = 0;
  bool enabled_ = true;
};

}  // namespace engine
