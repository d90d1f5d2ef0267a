#include "engine/core/ref.h"

#include <cassert>

#include "engine/core/assert.h"

namespace engine {
namespace {
std::vector<Ref*>& poolObjects() {
  static std::vector<Ref*> objects;
  return objects;
}
// The batch being released: kept between drains, so that a frame's pool costs no allocation.
std::vector<Ref*>& drainBatch() {
  static std::vector<Ref*> batch;
  return batch;
}
int drainDepth = 0;
}  // namespace

Ref::~Ref() {
  if (alive_) *alive_ = false;
}

void Ref::release() {
  assert(refCount_ > 0);
  if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::add(this);
  return this;
}

std::shared_ptr<bool> Ref::aliveFlag() {
  if (!alive_) alive_ = std::make_shared<bool>(true);
  return alive_;
}

void AutoreleasePool::add(Ref* ref) {
  // One pool, drained by the main thread's frames: another thread's objects would race it.
  SPROUT_ASSERT_MAIN_THREAD("autoreleasing an object");
  poolObjects().push_back(ref);
}

void AutoreleasePool::drain() {
  // Objects released now may autorelease others (and, in a destructor, even drain): those wait
  // for the next drain. A drain inside a drain works on a batch of its own.
  std::vector<Ref*> own;
  std::vector<Ref*>& batch = drainDepth == 0 ? drainBatch() : own;
  ++drainDepth;
  batch.swap(poolObjects());
  for (Ref* r : batch) r->release();
  batch.clear();
  --drainDepth;
}

size_t AutoreleasePool::pending() { return poolObjects().size(); }

AutoreleasePool::Scope::~Scope() {
  // Releasing one object can autorelease others (what its destructor let go of).
  while (pending() > 0) drain();
}

}  // namespace engine
