#pragma once
// The engine array: an ordered list of Ref objects that retains its members.

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Array : public Ref {
public:
    static Array* create();
    static Array* createWithCapacity(size_t capacity);

    size_t count() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    Ref* objectAtIndex(size_t index) const;  // nullptr when out of range
    template <typename T>
    T* at(size_t index) const {
        return dynamic_cast<T*>(objectAtIndex(index));
    }
    Ref* lastObject() const { return m_items.empty() ? nullptr : m_items.back(); }
    bool containsObject(Ref* object) const;
    long indexOfObject(Ref* object) const;  // -1 when absent

    void addObject(Ref* object);
    void insertObject(Ref* object, size_t index);
    void removeObject(Ref* object);  // first occurrence
    void removeObjectAtIndex(size_t index);
    void removeLastObject();
    void removeAllObjects();
    void replaceObjectAtIndex(size_t index, Ref* object);

    std::vector<Ref*>::const_iterator begin() const { return m_items.begin(); }
    std::vector<Ref*>::const_iterator end() const { return m_items.end(); }

    ~Array() override;

private:
    std::vector<Ref*> m_items;
};

}  // namespace engine
