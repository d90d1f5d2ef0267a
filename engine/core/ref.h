#pragma once
// Intrusive reference counting for engine objects.
//
// A Ref starts with a count of 1 owned by whoever constructed it. The usual way in is a
// static create() that constructs, initialises and calls autorelease(): the object then
// survives until the end of the current frame, when the AutoreleasePool drops that first
// reference, so it lives on only if something retained it meanwhile (a parent node, a Ptr).
//
// Ptr<T> retains for as long as it holds the object. WeakPtr<T> observes without owning and
// reads as null once the object is gone, so late callbacks can test before they call.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  // Engine objects are made and let go of by the thousand every second of play (an action a
  // step, a sprite an effect): they come from free lists of a few sizes (see ref.cpp).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);

  void retain() { ++refCount_; }
  void release() {
    if (--refCount_ == 0) destroy();
  }
  // Hands the constructor's reference to the pool; returns this for chaining.
  Ref* autorelease();
  int referenceCount() const { return refCount_; }

  // Shared liveness flag used by WeakPtr; created on first request.
  std::shared_ptr<bool> aliveFlag();

 protected:
  Ref() = default;
  virtual ~Ref();

 private:
  void destroy();  // the last reference went
  int refCount_ = 1;
  std::shared_ptr<bool> alive_;
};

// Objects whose first reference is released when the pool drains (end of each frame).
class AutoreleasePool {
 public:
  static void add(Ref* ref);
  // Releases everything added so far (objects added while draining wait for the next drain).
  static void drain();
  static size_t pending();

  // Drains the pool until it is empty when the scope ends. For code that makes engine objects
  // outside the Director's frames (a test without a Harness, whose teardown drains it): what
  // was made is then released before the scope's end instead of being left for the exit.
  class Scope {
   public:
    Scope() = default;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
};

template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(std::nullptr_t) {}
  Ptr(T* p) : p_(p) {
    if (p_) p_->retain();
  }
  Ptr(const Ptr& o) : p_(o.p_) {
    if (p_) p_->retain();
  }
  Ptr(Ptr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  Ptr(const Ptr<U>& o) : p_(o.get()) {
    if (p_) p_->retain();
  }
  ~Ptr() {
    if (p_) p_->release();
  }

  Ptr& operator=(const Ptr& o) {
    reset(o.p_);
    return *this;
  }
  Ptr& operator=(Ptr&& o) noexcept {
    if (this != &o) {
      T* old = p_;
      p_ = o.p_;
      o.p_ = nullptr;
      if (old) old->release();
    }
    return *this;
  }
  Ptr& operator=(T* p) {
    reset(p);
    return *this;
  }
  Ptr& operator=(std::nullptr_t) {
    reset(nullptr);
    return *this;
  }

  void reset(T* p = nullptr) {
    if (p) p->retain();
    T* old = p_;
    p_ = p;
    if (old) old->release();
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  operator T*() const { return p_; }

 private:
  T* p_ = nullptr;
};

template <class T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(T* p) : p_(p), alive_(p ? p->aliveFlag() : nullptr) {}
  T* get() const { return (alive_ && *alive_) ? p_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool expired() const { return get() == nullptr; }

 private:
  T* p_ = nullptr;
  std::shared_ptr<bool> alive_;
};

// The end of a create(): runs init(obj) on the object just constructed and hands it to the
// pool; when init returns false the object is released at once and the result is null.
//   Layer* Layer::create() { return finishCreate(new Layer(), [](Layer* l) { return l->init(); }); }
template <class T, class Init>
T* finishCreate(T* obj, Init&& init) {
  if (!init(obj)) {
    obj->release();
    return nullptr;
  }
  obj->autorelease();
  return obj;
}

// Constructs a T, runs its init(args...) and autoreleases it; null when init fails.
// Game classes follow the same create() convention with their own init.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
  return finishCreate(new T(), [&](T* obj) { return obj->init(std::forward<Args>(args)...); });
}

}  // namespace engine
