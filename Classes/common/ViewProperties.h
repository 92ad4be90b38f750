#pragma once
// What every view made from a frame carries for its owner: the delegate it tells, its index among
// its owner's views and the frame it was made with.

#include "engine/base/Types.h"

template <typename Delegate>
class ViewProperties {
public:
    virtual ~ViewProperties() = default;

    virtual Delegate* getDelegate() const { return m_delegate; }
    virtual void setDelegate(Delegate* delegate) { m_delegate = delegate; }  // not owned
    virtual int getIndex() const { return m_index; }
    virtual void setIndex(int index) { m_index = index; }
    virtual const engine::Rect& getFrame() const { return m_frame; }
    virtual void setFrame(const engine::Rect& frame) { m_frame = frame; }

protected:
    Delegate* m_delegate = nullptr;
    int m_index = 0;
    engine::Rect m_frame;
};
