#include "engine/core/ref.h"

#include <cassert>
#include <cstddef>
#include <mutex>
#include <new>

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

void Ref::destroy() {
  SPROUT_ASSERT(refCount_ == 0, "an object released more often than it was retained");
  delete this;
}

// ---- The free lists ------------------------------------------------------------------------
// Sizes up to kLargest bytes, in steps of kStep, each with a list of free blocks cut from
// chunks that are kept for the whole run (what was freed is used again by the next object of
// its size). Each thread has lists of its own: an object let go of on another thread than the
// one that made it simply joins that thread's list. Larger objects, and every object in a build
// with AddressSanitizer (so that it still sees a use after free), use the ordinary allocator.
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kStep = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kStep;
constexpr std::size_t kChunk = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Every chunk ever cut, so that they stay reachable (and are not taken for leaks).
std::mutex& chunkMutex() {
  static std::mutex m;
  return m;
}
std::vector<void*>& chunks() {
  static std::vector<void*>* all = new std::vector<void*>();
  return *all;
}

struct FreeLists {
  FreeBlock* head[kClasses] = {};
};
thread_local FreeLists freeLists;

std::size_t classOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

void* refill(std::size_t cls) {
  const std::size_t block = (cls + 1) * kStep;
  char* chunk = static_cast<char*>(::operator new(kChunk));
  {
    std::lock_guard<std::mutex> lock(chunkMutex());
    chunks().push_back(chunk);
  }
  const std::size_t count = kChunk / block;
  // The first block goes to the caller, the rest onto the list.
  FreeBlock*& head = freeLists.head[cls];
  for (std::size_t i = count; i-- > 1;) {
    auto* b = reinterpret_cast<FreeBlock*>(chunk + i * block);
    b->next = head;
    head = b;
  }
  return chunk;
}

}  // namespace

void* Ref::operator new(std::size_t size) {
  if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
  const std::size_t cls = classOf(size);
  FreeBlock*& head = freeLists.head[cls];
  if (FreeBlock* b = head) {
    head = b->next;
    return b;
  }
  return refill(cls);
}

void Ref::operator delete(void* p, std::size_t size) {
  if (!p) return;
  if (!kPooled || size == 0 || size > kLargest) {
    ::operator delete(p);
    return;
  }
  auto* b = static_cast<FreeBlock*>(p);
  FreeBlock*& head = freeLists.head[classOf(size)];
  b->next = head;
  head = b;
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
