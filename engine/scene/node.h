#pragma once
// The scene tree.
//
// A Node owns its children (they are held by Ptr) and is owned by its parent. Children are kept
// in draw order: by local z-order, and by insertion order among equal z-orders. The node
// with the highest z (or the latest among equals) is drawn last, i.e. on top.
//
// Lifecycle: a node is "running" while it is part of the running scene's tree. Entering that
// tree calls onEnter() (and resumes the node's actions, timers and listeners); leaving it calls
// onExit() (and pauses them). A node that is destroyed takes its actions, timers and listeners
// with it. Subclasses that override onEnter/onExit must call the Node versions.
//
// Geometry: position is where the anchor point sits in the parent's space; the anchor point is
// a fraction of the content size (default (0, 0) for a plain node). Scale and rotation
// (degrees, clockwise) turn around the anchor point.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/runtime/scheduler.h"
#include "engine/runtime/update_kind.h"

namespace engine {

class Action;
class Renderer;
class Touch;

class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  static Node* create();
  virtual bool init();

  // --- Tree -----------------------------------------------------------------------------
  // Adding a node that already has a parent, a null node, the node itself or one of its
  // ancestors is refused with a log line.
  virtual void addChild(Node* child, int localZOrder = 0, int tag = INVALID_TAG);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  void removeFromParent();
  virtual void removeChild(Node* child);
  void removeChildByTag(int tag);
  void removeChildByName(const std::string& name);
  virtual void removeAllChildren();

  // First child in draw order with the tag / name; null when none.
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // Depth-first search of the whole subtree below this node (the node itself excluded):
  // each child is checked, then its own subtree, before the next sibling.
  Node* findChildByName(const std::string& name) const;
  template <class T>
  T* getChildByTag(int tag) const {
    return dynamic_cast<T*>(getChildByTag(tag));
  }
  template <class T>
  T* getChildByName(const std::string& name) const {
    return dynamic_cast<T*>(getChildByName(name));
  }

  const std::vector<Ptr<Node>>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  // The topmost ancestor (the node itself when it has no parent).
  Node* getRoot();

  // Changing the z-order of a child moves it in its parent's draw order; among equal
  // z-orders it then counts as the most recently inserted.
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder_; }
  void setTag(int tag) {
    if (parent_ && (tag_ != INVALID_TAG || tag != INVALID_TAG)) parent_->taggedChildrenChanged();
    tag_ = tag;
  }
  int getTag() const { return tag_; }
  void setName(const std::string& name) { name_ = name; }
  // A stamp that changes whenever a child with a tag is added, removed or moved in the order,
  // or a child's tag changes: what was found among the children by tag before is still so
  // while the stamp stays the same (children without a tag come and go freely). Stamps are
  // never given twice in a run.
  unsigned long getTaggedChildrenStamp() const { return taggedChildrenStamp_; }
  const std::string& getName() const { return name_; }

  // --- Geometry -------------------------------------------------------------------------
  virtual void setPosition(const Vec2& p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return anchorPoint_; }
  // The anchor point in the node's own units (anchor × content size).
  Vec2 getAnchorPointInPoints() const;

  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return contentSize_; }

  virtual void setScale(float s);
  void setScale(float sx, float sy);
  void setScaleX(float sx);
  void setScaleY(float sy);
  // getScale() is the x scale (the two agree unless set apart).
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }

  virtual void setRotation(float degrees);
  float getRotation() const { return rotation_; }

  virtual void setVisible(bool visible) { visible_ = visible; }
  bool isVisible() const { return visible_; }
  // True when the node and all its ancestors are visible.
  bool isVisibleInTree() const;

  // --- Colour and opacity ---------------------------------------------------------------
  // Opacity always cascades: the displayed opacity is the product of the opacities from the
  // root down to the node (each as a fraction of 255).
  virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t getOpacity() const { return opacity_; }
  uint8_t getDisplayedOpacity() const;
  // The tint multiplies the node's own drawing. It reaches the children only through a
  // parent that has colour cascading switched on (off by default).
  virtual void setColor(const Color3B& color) { color_ = color; }
  const Color3B& getColor() const { return color_; }
  Color3B getDisplayedColor() const;
  void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }

  // --- Transforms -----------------------------------------------------------------------
  // The box (0, 0, content size) as it lands in the parent's space (axis aligned).
  Rect getBoundingBox() const;
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const;
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // Like the two above but relative to the anchor point instead of the content's corner.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;

  // --- Actions --------------------------------------------------------------------------
  // Starts the action on this node now and returns it (null in, null out). Actions of a node
  // that is not running wait until it enters the running tree.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  // stopActionByTag stops the first (oldest) running action with the tag, the "All" form
  // every one of them.
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  int getNumberOfRunningActions() const;

  // --- Time -----------------------------------------------------------------------------
  // Calls update(dt) every frame while the node is running. `kind` tells the headless fast
  // clock what the update does (engine/runtime/update_kind.h); the default is always safe.
  void scheduleUpdate(UpdateKind kind = UpdateKind::Simulation, NextEventFn nextEvent = nullptr,
                      CatchUpFn catchUp = nullptr);
  void unscheduleUpdate();
  virtual void update(float dt) {}
  // Calls fn every `interval` seconds (0 = every frame) of running time, measured from now,
  // until unscheduled. Scheduling an existing key again replaces it and restarts its count
  // from now.
  static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;
  void schedule(std::function<void(float)> fn, float interval, const std::string& key);
  // The same with a count of calls, a first delay or a kind (Scheduler::TimerOptions); the
  // timer is paused while the node is, whatever options.paused says.
  void schedule(std::function<void(float)> fn, float interval, const std::string& key,
                const Scheduler::TimerOptions& options);
  // A per-frame timer (interval 0) of the given kind, e.g. a refresh that only mirrors state.
  void schedule(std::function<void(float)> fn, float interval, const std::string& key,
                UpdateKind kind);
  void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  // Removes every timer of the node, the per-frame update included.
  void unscheduleAllCallbacks();

  // --- Lifecycle ------------------------------------------------------------------------
  virtual void onEnter();
  virtual void onExit();
  // Called after onEnter once a scene transition that brought the node in has finished (at
  // once when there was no transition), and before onExit when one takes it out.
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  bool isRunning() const { return running_; }
  // Holds the node's actions, timers and listeners while it stays in the tree (children are
  // not affected).
  void pause();
  void resume();
  bool isPaused() const { return paused_; }

  // --- User data ------------------------------------------------------------------------
  void setUserData(void* data) { userData_ = data; }
  void* getUserData() const { return userData_; }
  // The object is retained for as long as it is set.
  void setUserObject(Ref* object) { userObject_ = object; }
  Ref* getUserObject() const { return userObject_.get(); }

  // --- Drawing --------------------------------------------------------------------------
  // Draws the node itself (not its children). `world` maps the node's own space to the
  // screen's design space; `opacity` is the displayed opacity. A plain node draws nothing.
  virtual void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {}
  // Walks the subtree in draw order: nothing if invisible; otherwise the children with
  // z < 0, then the node itself, then the other children.
  virtual void visit(Renderer& renderer, const AffineTransform& parentWorld, uint8_t parentOpacity);

  // A readable one-line description for logs and test failures.
  virtual std::string describe() const;
  // The picture file or atlas frame name the node shows now ("" for none), for tools and
  // tests that look for what is on screen: a sprite's picture, the picture of the state a
  // button or an image item shows, an armature's current frame.
  virtual std::string getShownPicture() const { return ""; }

 protected:
  Node();
  ~Node() override;

  // Set by subclasses that keep a different default anchor.
  void setAnchorPointInternal(const Vec2& anchor) { anchorPoint_ = anchor; }

 private:
  friend class ActionManager;
  friend class EventDispatcher;

  void taggedChildrenChanged();
  void insertChild(Node* child, int z);
  std::vector<Ptr<Node>>::iterator findChild(const Node* child);
  void detachChild(size_t index);
  void sortChild(Node* child);
  bool isAncestorOf(const Node* n) const;
  static Node* findByNameRecursive(const Node* from, const std::string& name);

  Node* parent_ = nullptr;
  std::vector<Ptr<Node>> children_;
  static unsigned long newStamp();
  unsigned long taggedChildrenStamp_ = newStamp();
  int localZOrder_ = 0;
  unsigned orderOfArrival_ = 0;
  int tag_ = INVALID_TAG;
  std::string name_;

  Vec2 position_;
  Vec2 anchorPoint_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_;
  bool cascadeColor_ = false;

  bool running_ = false;
  bool paused_ = false;
  int actionCount_ = 0;    // kept by the ActionManager so idle nodes cost nothing
  int listenerCount_ = 0;  // kept by the EventDispatcher

  void* userData_ = nullptr;
  Ptr<Ref> userObject_;
};

}  // namespace engine
