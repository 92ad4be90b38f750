/*
 * Checks reference counting from the outside: a probe that bumps a counter in its destructor, and
 * the global count of live objects, show exactly when objects die. The pool is a singleton shared
 * by the tests, so each one clears it first; leftovers would otherwise die in the middle and upset
 * the counts. What create() returns is owned by the pool until the next clear, so a test retains
 * whatever must outlive that.
 */
#include <gtest/gtest.h>

#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

class Probe : public Ref {
public:
    // The counter is borrowed and must outlive the probe, because the destructor writes through
    // it.
    explicit Probe(int* destroyed) : m_destroyed(destroyed) {}
    ~Probe() override { ++*m_destroyed; }
    static Probe* create(int* destroyed) {
        auto* p = new Probe(destroyed);
        p->autorelease();
        return p;
    }

private:
    int* m_destroyed;
};

TEST(AutoreleasePool, DrainDestroysUnownedObjectsAndKeepsRetainedOnes) {
    AutoreleasePool::getInstance().clear();
    int destroyed = 0;
    Probe* loose = Probe::create(&destroyed);
    Probe* kept = Probe::create(&destroyed);
    kept->retain();
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(loose));
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 2u);

    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
    kept->release();
    EXPECT_EQ(destroyed, 2);
}

TEST(AutoreleasePool, ObjectsAutoreleasedWhileDrainingAreDrainedToo) {
    AutoreleasePool::getInstance().clear();
    long before = Ref::liveObjectCount();
    // The array is the last owner of a node that is itself in the pool: draining releases both.
    Array* array = Array::create();
    Node* node = Node::create();
    array->addObject(node);
    // One reference belongs to the pool, the other to the array.
    EXPECT_EQ(node->getReferenceCount(), 2u);
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST(Array, RetainsMembersAndReleasesThemOnRemovalAndDestruction) {
    AutoreleasePool::getInstance().clear();
    int destroyed = 0;
    Array* array = Array::create();
    array->retain();
    Probe* a = Probe::create(&destroyed);
    Probe* b = Probe::create(&destroyed);
    Probe* c = Probe::create(&destroyed);
    array->addObject(a);
    array->addObject(b);
    // Inserting at 0 makes the order c, a, b, which is why b is found at index 2 below.
    array->insertObject(c, 0);
    AutoreleasePool::getInstance().clear();
    ASSERT_EQ(destroyed, 0);
    ASSERT_EQ(array->count(), 3u);
    EXPECT_EQ(array->objectAtIndex(0), c);
    EXPECT_EQ(array->indexOfObject(b), 2);
    EXPECT_EQ(array->objectAtIndex(7), nullptr);

    // The cleared pool left the array as the only owner, so removal destroys c at once and leaves
    // a, b.
    array->removeObject(c);
    EXPECT_EQ(destroyed, 1);
    array->replaceObjectAtIndex(0, b);  // a out, b twice
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(array->indexOfObject(a), -1);
    array->removeLastObject();
    EXPECT_EQ(destroyed, 2);  // b still held once
    // Gives up the test's own retain, the last one: the array dies and takes b with it.
    array->release();
    EXPECT_EQ(destroyed, 3);
}

TEST(RefPtr, HoldsOneReferenceWhileSet) {
    AutoreleasePool::getInstance().clear();
    int destroyed = 0;
    RefPtr<Probe> held = Probe::create(&destroyed);
    {
        RefPtr<Probe> copy = held;
        EXPECT_EQ(held->getReferenceCount(), 3u);  // pool + two holders
    }
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(destroyed, 0);
    // The copy is out of scope and the pool has let go, so this drops the last reference.
    held = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(Ref, LiveObjectCountFollowsCreationAndDestruction) {
    AutoreleasePool::getInstance().clear();
    long before = Ref::liveObjectCount();
    Array::create();
    Array::create();
    EXPECT_EQ(Ref::liveObjectCount(), before + 2);
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

}  // namespace
}  // namespace engine
