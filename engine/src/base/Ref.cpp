#include "eng/Ref.h"

namespace eng {
namespace {
long gLive = 0;

// Two lists swapped on each drain, so a steady-state tick allocates nothing.
std::vector<Ref*>& pool() {
    static std::vector<Ref*> p = [] {
        std::vector<Ref*> v;
        v.reserve(1024);
        return v;
    }();
    return p;
}
std::vector<Ref*>& draining() {
    static std::vector<Ref*> d = [] {
        std::vector<Ref*> v;
        v.reserve(1024);
        return v;
    }();
    return d;
}
}  // namespace

Ref::Ref() {
    ++gLive;
}

Ref::~Ref() {
    --gLive;
    if (weak_) {
        weak_->alive = false;
        detail::releaseWeakFlag(weak_);
    }
}

void Ref::release() {
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

long Ref::liveCount() {
    return gLive;
}

detail::WeakFlag* Ref::weakFlag() {
    if (!weak_) weak_ = new detail::WeakFlag();
    return weak_;
}

void detail::releaseWeakFlag(WeakFlag* f) {
    if (f && --f->refs == 0) delete f;
}

void AutoreleasePool::add(Ref* r) {
    if (r) pool().push_back(r);
}

void AutoreleasePool::drain() {
    // Releasing may autorelease more objects (a destructor handing back
    // children); keep going until nothing is left.
    while (!pool().empty()) {
        std::swap(pool(), draining());
        for (Ref* r : draining())
            r->release();
        draining().clear();
    }
}

std::size_t AutoreleasePool::pending() {
    return pool().size();
}

}  // namespace eng
