#pragma once
// The base layer of every screen: an engine layer with a title and a navigation bar reference.
// It has no behaviour of its own.

#include <string>

#include "engine/scene/Layer.h"

class LayerEx : public engine::Layer {
public:
    static LayerEx* create();

    virtual const std::string& getTitle() const { return m_title; }
    virtual void setTitle(const std::string& title) { m_title = title; }
    // The screen's navigation bar, if it has one (not owned: it is one of the screen's children).
    virtual engine::Node* getNavibar() const { return m_navibar; }
    virtual void setNavibar(engine::Node* navibar) { m_navibar = navibar; }

protected:
    LayerEx() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    std::string m_title;
    engine::Node* m_navibar = nullptr;
};
