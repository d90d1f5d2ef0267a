#pragma once
// Runs every started action, once per frame, in the order the actions were started.
//
// An action started during a frame starts at that frame's time and takes its first step
// (of zero length) in the same frame's action pass; one started between frames starts at the
// time of the last frame. Actions of a node that is not running, or paused, do not advance.
// The manager does not own the nodes: a node that is destroyed removes its actions.
//
// Each action runs on the running time of its node since it started (RunningTime), handed to
// it whole through Action::stepTo, so the state it reaches in a frame does not depend on how
// many frames before it were stepped: the fast clock relies on that.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/runtime/running_time.h"

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager() = default;
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Starts the action on the node (startWithTarget is called now). An action that is
  // already running, or a null action or node, is refused with a log line.
  void addAction(Action* action, Node* target);
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  // The oldest action of the node with the tag / every one of them.
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  void removeAllActions();
  // The node is being destroyed: its actions are dropped without touching it again.
  void forgetTarget(Node* target);

  Action* getActionByTag(int tag, const Node* target) const;
  int getNumberOfRunningActionsInTarget(const Node* target) const;
  size_t getNumberOfRunningActions() const;

  // The Director sets the frame's time before the frame's input and timers run, and calls
  // update once per frame with that time.
  void setCurrentTime(double now) { now_ = now; }
  double getCurrentTime() const { return now_; }
  void update(double now);

  // --- Fast clock (engine/runtime/README.md) -------------------------------------------
  // A frame time before which no running action does anything others can see (a call, a
  // removal, its own end): every frame earlier than it may be skipped. kNoEvent when no
  // action ever will; −infinity for the next frame, also whenever two running actions of one
  // node set the same property.
  // `why`, when given, is set to what the time is for.
  double nextEventTime(std::string* why = nullptr) const;
  // True while an action that will end is running (RepeatForever never ends).
  bool hasPendingWork() const;
  // The last frame the fast clock skips: every action is brought to its state at that frame
  // (as update would, but nothing in it is due, so nothing is called).
  void skipTo(double now);

 private:
  struct Entry {
    Ptr<Action> action;
    Node* target = nullptr;
    RunningTime clock;  // the node's running time since the action started
    bool alive = true;
    // The frame time of its next event as last worked out (nextEventTime), while it is the
    // only action of its node. An action's future only comes nearer as it runs, so the figure
    // holds until that time has come or someone changes the action's future.
    mutable double nextAt = 0;
    mutable bool knowsNext = false;
    mutable unsigned generation = 0;
  };
  void kill(Entry& e);
  void compact();
  void pass(double now, bool skipped);

  std::vector<Entry> entries_;
  std::vector<Ptr<Action>> finished_;  // compact's room for the finished actions it lets go
  // What the running actions of each node with several set (nextEventTime's scratch).
  struct Channels {
    const Node* node = nullptr;
    unsigned seen = 0;
    unsigned shared = 0;
    unsigned adds = 0;
  };
  mutable std::vector<Channels> channels_;
  double now_ = 0;
  int updating_ = 0;
  size_t dead_ = 0;
};

}  // namespace engine
