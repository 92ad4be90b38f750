#pragma once
// Reference-counted base of every engine object. create() hands a new object to the release pool,
// which the director drains at the end of every frame; parents, arrays and retained fields keep
// objects alive beyond that.

#include <cstddef>

namespace engine {

class Ref {
public:
    void retain();
    void release();  // deletes the object when the count reaches zero
    Ref* autorelease();
    unsigned int getReferenceCount() const { return m_referenceCount; }

    // Number of live Ref objects in the process (for leak checks in tests).
    static long liveObjectCount();

protected:
    Ref();
    virtual ~Ref();

private:
    unsigned int m_referenceCount = 1;
};

// Objects handed to autorelease(); drained by the director after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    void clear();  // releases every object once
    bool contains(Ref* object) const;
    size_t size() const;

private:
    AutoreleasePool() = default;
    struct Impl;
    Impl* impl();
};

// Keeps one reference to a Ref for as long as it holds it (for retained fields).
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_ptr(p) {
        if (m_ptr) m_ptr->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_ptr) {}
    RefPtr(RefPtr&& o) noexcept : m_ptr(o.m_ptr) { o.m_ptr = nullptr; }
    ~RefPtr() {
        if (m_ptr) m_ptr->release();
    }
    RefPtr& operator=(T* p) {
        if (p) p->retain();
        if (m_ptr) m_ptr->release();
        m_ptr = p;
        return *this;
    }
    RefPtr& operator=(const RefPtr& o) { return *this = o.m_ptr; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            if (m_ptr) m_ptr->release();
            m_ptr = o.m_ptr;
            o.m_ptr = nullptr;
        }
        return *this;
    }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    operator T*() const { return m_ptr; }
    void reset() { *this = nullptr; }

private:
    T* m_ptr = nullptr;
};

// Builds a T with new, runs init(args...) and autoreleases it; nullptr when init fails.
template <typename T, typename... Args>
T* createAndInit(Args&&... args) {
    T* p = new T();
    if (p->init(static_cast<Args&&>(args)...)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

}  // namespace engine
