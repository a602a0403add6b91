#pragma once
// Intrusive reference counting.
//
// Ownership rules:
//  - A new Ref starts with one reference, owned by whoever called `new`.
//  - `create()` functions hand that reference to the autorelease pool, so the
//    object dies at the end of the tick unless something retained it
//    (a parent node, an Array, a RefPtr).
//  - `release()` deletes the object when the count reaches zero.
//  - WeakRef<T> observes a Ref without owning it and reads null once it died.
//
//   auto* n = Node::create();      // autoreleased
//   parent->addChild(n);           // parent now owns it
//   RefPtr<Node> keep(n);          // and so do we, until `keep` goes away
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
// Shared by a Ref and its WeakRefs; outlives the Ref while any WeakRef holds it.
struct WeakFlag {
    unsigned refs = 1;
    bool alive = true;
};
void releaseWeakFlag(WeakFlag* f);
}  // namespace detail

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refs_; }
    void release();
    // Hands one reference to the pool; it is released at the next drain.
    Ref* autorelease();
    unsigned refCount() const { return refs_; }

    // How many Ref objects are alive right now (leak checks in tests).
    static long liveCount();

protected:
    Ref();

private:
    friend class WeakRefBase;
    detail::WeakFlag* weakFlag();

    unsigned refs_ = 1;
    detail::WeakFlag* weak_ = nullptr;
};

// The pool of autoreleased objects. The scene manager drains it once per tick.
class AutoreleasePool {
public:
    static void add(Ref* r);
    // Releases everything added so far, including what is added while draining.
    static void drain();
    static std::size_t pending();
};

// A retaining pointer: retains what it holds, releases it when it lets go.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose, like a raw pointer
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset(T* p = nullptr) { *this = RefPtr(p); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

class WeakRefBase {
protected:
    static detail::WeakFlag* flagOf(Ref* r) { return r ? r->weakFlag() : nullptr; }
    static bool alive(const detail::WeakFlag* f) { return f && f->alive; }
    static void retainFlag(detail::WeakFlag* f) {
        if (f) ++f->refs;
    }
    static void releaseFlag(detail::WeakFlag* f) { detail::releaseWeakFlag(f); }
};

// Observes a Ref without keeping it alive.
template <class T>
class WeakRef : WeakRefBase {
public:
    WeakRef() = default;
    explicit WeakRef(T* p) : p_(p), flag_(flagOf(p)) { retainFlag(flag_); }
    WeakRef(const WeakRef& o) : p_(o.p_), flag_(o.flag_) { retainFlag(flag_); }
    WeakRef& operator=(const WeakRef& o) {
        if (this != &o) {
            retainFlag(o.flag_);
            releaseFlag(flag_);
            p_ = o.p_;
            flag_ = o.flag_;
        }
        return *this;
    }
    ~WeakRef() { releaseFlag(flag_); }
    T* get() const { return alive(flag_) ? p_ : nullptr; }
    bool expired() const { return !alive(flag_); }

private:
    T* p_ = nullptr;
    detail::WeakFlag* flag_ = nullptr;
};

}  // namespace eng
