#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {
std::atomic<long> g_liveObjects{0};
}

Ref::Ref() {
    ++g_liveObjects;
}

Ref::~Ref() {
    --g_liveObjects;
}

void Ref::retain() {
    ++m_referenceCount;
}

void Ref::release() {
    if (m_referenceCount == 0) {
        log("Ref::release: object %p released more often than retained", static_cast<void*>(this));
        return;
    }
    if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

long Ref::liveObjectCount() {
    return g_liveObjects.load();
}

// The pool is locked because worker threads may autorelease the objects they build (decoded
// images); reference counts themselves belong to the main thread.
struct AutoreleasePool::Impl {
    mutable std::mutex mutex;
    std::vector<Ref*> objects;
    std::vector<Ref*> draining;
};

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

AutoreleasePool::Impl* AutoreleasePool::impl() {
    // Never destroyed: a detached worker may still autorelease while the process exits, and objects
    // left in the pool at exit stay reachable (LeakSanitizer reports only what nothing holds).
    static Impl* instance = new Impl();
    return instance;
}

void AutoreleasePool::addObject(Ref* object) {
    if (!object) return;
    Impl* p = impl();
    std::lock_guard<std::mutex> lock(p->mutex);
    p->objects.push_back(object);
}

void AutoreleasePool::clear() {
    Impl* p = impl();
    // Releasing may destroy objects whose destructors autorelease others; those are drained too.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(p->mutex);
            if (p->objects.empty()) return;
            p->draining.swap(p->objects);
        }
        for (Ref* object : p->draining) object->release();
        p->draining.clear();
    }
}

bool AutoreleasePool::contains(Ref* object) const {
    Impl* p = const_cast<AutoreleasePool*>(this)->impl();
    std::lock_guard<std::mutex> lock(p->mutex);
    return std::find(p->objects.begin(), p->objects.end(), object) != p->objects.end();
}

size_t AutoreleasePool::size() const {
    Impl* p = const_cast<AutoreleasePool*>(this)->impl();
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->objects.size();
}

}  // namespace engine
