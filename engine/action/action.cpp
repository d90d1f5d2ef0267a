#include "engine/action/action.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace engine {

double decimalSeconds(float seconds) {
  // The shortest decimal that reads back as the same float is what the caller wrote.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, seconds);
  if (res.ec != std::errc()) return double(seconds);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

// --- Action -------------------------------------------------------------------------------

Action* Action::reverse() const {
  SPROUT_LOGW("action", "%s cannot be reversed", describe().c_str());
  return nullptr;
}

void Action::startWithTarget(Node* target) {
  target_ = target;
  originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

std::string Action::describe() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "action(tag %d)", tag_);
  return buf;
}

FiniteTimeAction* FiniteTimeAction::reverse() const {
  Action::reverse();
  return nullptr;
}

// --- ActionInterval -----------------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
  return initWithDurationExact(decimalSeconds(duration));
}

bool ActionInterval::initWithDurationExact(double duration) {
  setDuration(duration);
  elapsed_ = 0;
  return true;
}

bool ActionInterval::isDone() const { return elapsed_ >= duration_ - kTimeEpsilon; }

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
}

void ActionInterval::step(double dt) {
  elapsed_ += dt;
  if (elapsed_ >= duration_ - kTimeEpsilon) {
    update(1.0);
  } else {
    double t = elapsed_ / duration_;
    update(t < 0 ? 0 : t);
  }
}

ActionInterval* ActionInterval::reverse() const {
  Action::reverse();
  return nullptr;
}

// --- ActionInstant ------------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(double dt) {
  done_ = true;
  update(1.0);
}

ActionInstant* ActionInstant::reverse() const {
  Action::reverse();
  return nullptr;
}

// --- Speed --------------------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) {
  Speed* s = new Speed();
  if (!s->init(action, speed)) {
    s->release();
    return nullptr;
  }
  s->autorelease();
  return s;
}

bool Speed::init(ActionInterval* action, float speed) {
  if (!action) {
    SPROUT_LOGE("action", "Speed: null action");
    return false;
  }
  inner_ = action;
  setSpeed(speed);
  return true;
}

Speed* Speed::clone() const { return Speed::create(inner_->clone(), speed_); }

Speed* Speed::reverse() const {
  ActionInterval* r = inner_->reverse();
  return r ? Speed::create(r, speed_) : nullptr;
}

void Speed::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
}

void Speed::stop() {
  inner_->stop();
  Action::stop();
}

void Speed::step(double dt) { inner_->step(dt * speed_); }

bool Speed::isDone() const { return inner_->isDone(); }

}  // namespace engine
