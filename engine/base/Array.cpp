/*
 * An ordered list of reference-counted objects that holds one retain per entry, so an object added
 * twice is retained twice. Adding and replacing ignore nullptr, so stored entries are never null
 * and a nullptr from objectAtIndex means the index was out of range. Removal takes the entry out
 * before releasing it, because a release may run a destructor that comes back to this array.
 */
#include "engine/base/Array.h"

#include <algorithm>

namespace engine {

Array* Array::create() {
    Array* a = new Array();
    a->autorelease();
    return a;
}

Array* Array::createWithCapacity(size_t capacity) {
    Array* a = create();
    a->m_items.reserve(capacity);
    return a;
}

Array::~Array() {
    std::vector<Ref*> items;
    items.swap(m_items);
    for (Ref* r : items) r->release();
}

Ref* Array::objectAtIndex(size_t index) const {
    return index < m_items.size() ? m_items[index] : nullptr;
}

// Compares pointers, not contents.
bool Array::containsObject(Ref* object) const {
    return std::find(m_items.begin(), m_items.end(), object) != m_items.end();
}

long Array::indexOfObject(Ref* object) const {
    auto it = std::find(m_items.begin(), m_items.end(), object);
    return it == m_items.end() ? -1 : static_cast<long>(it - m_items.begin());
}

void Array::addObject(Ref* object) {
    if (!object) return;
    object->retain();
    m_items.push_back(object);
}

void Array::insertObject(Ref* object, size_t index) {
    if (!object) return;
    object->retain();
    // An index past the end appends: index 9 in an array of 3 inserts at 3.
    m_items.insert(m_items.begin() + static_cast<long>(std::min(index, m_items.size())), object);
}

void Array::removeObject(Ref* object) {
    auto it = std::find(m_items.begin(), m_items.end(), object);
    if (it == m_items.end()) return;
    // Only the first match goes, along with its single retain; duplicates stay held.
    m_items.erase(it);
    object->release();
}

void Array::removeObjectAtIndex(size_t index) {
    if (index >= m_items.size()) return;
    Ref* object = m_items[index];
    m_items.erase(m_items.begin() + static_cast<long>(index));
    object->release();
}

void Array::removeLastObject() {
    if (m_items.empty()) return;
    Ref* object = m_items.back();
    m_items.pop_back();
    object->release();
}

void Array::removeAllObjects() {
    // Members are released after the array is empty, so a destructor that looks at the array
    // sees a consistent state.
    std::vector<Ref*> items;
    items.swap(m_items);
    for (Ref* r : items) r->release();
}

void Array::replaceObjectAtIndex(size_t index, Ref* object) {
    if (index >= m_items.size() || !object) return;
    // Retaining first matters when object is already the entry at index: releasing it first could
    // destroy it.
    object->retain();
    Ref* old = m_items[index];
    m_items[index] = object;
    old->release();
}

}  // namespace engine
