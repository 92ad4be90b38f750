#pragma once
// The record of one tab of a segment control: its title.

#include <string>

#include "engine/base/Ref.h"

class SegmentItemInfo : public engine::Ref {
public:
    static SegmentItemInfo* create();  // empty title, autoreleased
    virtual bool init() { return true; }

    const std::string& getTitle() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }

protected:
    SegmentItemInfo() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    std::string m_title;
};
