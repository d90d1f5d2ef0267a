#include "engine/action/action_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/action/action.h"
#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/runtime/scheduler.h"
#include "engine/scene/node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target) {
  SPROUT_ASSERT_MAIN_THREAD("starting an action");
  if (!action || !target) {
    SPROUT_LOGE("action", "addAction: null %s ignored", action ? "node" : "action");
    return;
  }
  if (action->getTarget()) {
    SPROUT_LOGE("action",
                "addAction: %s is already running; ignored (make another to run it twice)",
                action->describe().c_str());
    return;
  }
  Ptr<Action> keep(action);
  action->startWithTarget(target);
  Entry e;
  e.action = action;
  e.target = target;
  e.clock.start(now_);
  entries_.push_back(std::move(e));
  ++target->actionCount_;
}

void ActionManager::kill(Entry& e) {
  if (!e.alive) return;
  e.alive = false;
  --e.target->actionCount_;
  ++dead_;
}

void ActionManager::compact() {
  if (updating_ > 0 || dead_ == 0) return;
  // A finished action can hold the last reference to a node (a callback that keeps its own
  // node alive), whose destructor calls back into forgetTarget. The actions are let go only
  // once entries_ is whole again.
  // (The list of them is kept from one frame to the next, empty, with its room.)
  std::vector<Ptr<Action>> finished;
  finished.swap(finished_);
  finished.reserve(dead_);
  for (auto& e : entries_)
    if (!e.alive) finished.push_back(std::move(e.action));
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.alive; }),
      entries_.end());
  dead_ = 0;
  finished.clear();  // may destroy nodes, which may call back here
  if (finished_.capacity() < finished.capacity()) finished_.swap(finished);
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  for (auto& e : entries_) {
    if (e.alive && e.action == action) {
      kill(e);
      Ptr<Action> keep = e.action;
      keep->stop();
      return;
    }
  }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  if (!target || target->actionCount_ == 0) return;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].alive && entries_[i].target == target) {
      kill(entries_[i]);
      Ptr<Action> keep = entries_[i].action;
      keep->stop();
    }
  }
}

void ActionManager::forgetTarget(Node* target) {
  if (!target || target->actionCount_ == 0) return;
  for (auto& e : entries_) {
    if (e.alive && e.target == target) {
      kill(e);
      e.action->target_ = nullptr;
    }
  }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  if (!target || target->actionCount_ == 0) return;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.alive && e.target == target && e.action->getTag() == tag) {
      kill(e);
      Ptr<Action> keep = e.action;
      keep->stop();
      return;
    }
  }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  if (!target || target->actionCount_ == 0) return;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].alive && entries_[i].target == target && entries_[i].action->getTag() == tag) {
      kill(entries_[i]);
      Ptr<Action> keep = entries_[i].action;
      keep->stop();
    }
  }
}

void ActionManager::removeAllActions() {
  // Dropped without being stopped: this is teardown. Destroying an action can destroy
  // nodes (callbacks hold them), which call back here, so the list is emptied first.
  std::vector<Entry> old;
  old.swap(entries_);
  for (auto& e : old) {
    if (e.alive) {
      --e.target->actionCount_;
      e.action->target_ = nullptr;
    }
  }
  dead_ = 0;
  old.clear();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  if (!target || target->actionCount_ == 0) return nullptr;
  for (const auto& e : entries_)
    if (e.alive && e.target == target && e.action->getTag() == tag) return e.action.get();
  return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  return target ? target->actionCount_ : 0;
}

size_t ActionManager::getNumberOfRunningActions() const { return entries_.size() - dead_; }

void ActionManager::update(double now) { pass(now, false); }

void ActionManager::skipTo(double now) { pass(now, true); }

void ActionManager::pass(double now, bool skipped) {
  now_ = now;
  ++updating_;
  // Entries added while this runs are visited too (with a zero-length first step).
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].alive) continue;
    Node* target = entries_[i].target;
    if (!entries_[i].clock.visit(now, !target->running_ || target->paused_)) continue;
    Ptr<Action> action = entries_[i].action;
    Ptr<Node> keepTarget(target);  // a callback may remove the node; it dies after its step
    action->stepTo(entries_[i].clock.run);
    if (entries_[i].alive && action->isDone()) {
      if (skipped)
        SPROUT_LOGE("action", "fast clock: %s ended in a skipped frame (its end was not foreseen)",
                    action->describe().c_str());
      kill(entries_[i]);
      action->stop();
    }
  }
  --updating_;
  compact();
}

double ActionManager::nextEventTime(std::string* why) const {
  constexpr double kNextFrame = -std::numeric_limits<double>::infinity();
  double best = kNoEvent;
  const Entry* chosen = nullptr;
  bool handover = false;
  // The properties that two or more running actions of one node set: until one of those
  // actions hands one over, the last of them in running order sets it each frame, so only
  // the handovers are events (Action::nextHandoverTime).
  // Few nodes run several actions at once: a short list searched from the back (a node's
  // actions tend to sit together) is all it takes.
  channels_.clear();
  auto find = [this](const Node* n) -> Channels* {
    for (auto it = channels_.rbegin(); it != channels_.rend(); ++it)
      if (it->node == n) return &*it;
    return nullptr;
  };
  for (const Entry& e : entries_) {
    if (!e.alive || e.target->actionCount_ <= 1) continue;
    if (!e.target->running_ || e.target->paused_) continue;
    Channels* c = find(e.target);
    if (!c) {
      channels_.push_back(Channels());
      c = &channels_.back();
      c->node = e.target;
    }
    const unsigned mine = e.action->channels();
    c->shared |= c->seen & mine;
    c->seen |= mine;
    c->adds |= e.action->addsTo();
  }
  for (const Entry& e : entries_) {
    if (!e.alive) continue;
    const Node* n = e.target;
    if (!n->running_ || n->paused_) continue;  // stands still until an event resumes it
    const Action* a = e.action.get();
    if (n->actionCount_ <= 1 && e.knowsNext && e.generation == actionTimelineGeneration() &&
        e.nextAt > now_) {
      if (e.nextAt < best) {
        best = e.nextAt;
        chosen = &e;
        handover = false;
      }
      continue;
    }
    double at = std::min(a->nextEventTime(), a->endTime());
    bool isHandover = false;
    if (n->actionCount_ > 1) {
      const Channels* c = find(n);
      const unsigned shared = c ? c->shared & a->channels() : 0;
      if (shared && (shared & c->adds)) {
        // One of them adds to what another sets: every frame counts.
        if (why)
          *why = "two running actions of " + describeNode(n) +
                 " set the same property, one adding to the other";
        return kNextFrame;
      }
      if (shared) {
        const double h = a->nextHandoverTime(shared);
        if (h < at || std::isnan(h)) {
          at = h;
          isHandover = true;
        }
      }
    }
    if (std::isnan(at)) at = 0;
    if (at < kNoEvent) at = e.clock.frameTimeAt(at) - kTimeEpsilon - kSkipMargin;
    if (n->actionCount_ <= 1) {
      e.nextAt = at;
      e.knowsNext = true;
      e.generation = actionTimelineGeneration();
    }
    if (at >= kNoEvent) continue;
    if (at < best) {
      best = at;
      chosen = &e;
      handover = isHandover;
    }
  }
  if (why && chosen)
    *why = handover
               ? "two running actions of " + describeNode(chosen->target) +
                     " set the same property and " + chosen->action->describe() + " hands one over"
               : chosen->action->describe() + " of " + describeNode(chosen->target) +
                     " has a step due";
  return best;
}

bool ActionManager::hasPendingWork() const {
  for (const Entry& e : entries_) {
    if (!e.alive || !e.target->running_ || e.target->paused_) continue;
    if (!(e.action->endTime() >= kNoEvent)) return true;
  }
  return false;
}

}  // namespace engine
