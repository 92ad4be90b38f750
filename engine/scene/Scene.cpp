/*
 * Sizes the root node to the window at init and works out, from child order and visibility, which
 * children a later window-covering one paints over.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() {
    Scene* s = new Scene();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

size_t Scene::firstChildShown() const {
    // Testing k before decrementing it lets an empty list fall through to 0, which is also the
    // answer when no child covers the window.
    for (size_t k = m_children.size(); k-- > 0;)
        if (m_children[k]->isVisible() && m_children[k]->coversWindow()) return k;
    return 0;
}

bool Scene::hidesChild(const Node* child) const {
    for (const Node* c : m_children)
        if (c != child && c->isVisible() && c->coversWindow() && drawnBefore(child, c)) return true;
    return false;
}

}  // namespace engine
