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

void Scene::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!m_visible) return;
    sortChildrenIfNeeded();
    size_t cover = m_children.size();
    for (size_t k = m_children.size(); k-- > 0;)
        if (m_children[k]->isVisible() && m_children[k]->coversWindow()) {
            cover = k;
            break;
        }
    if (cover == m_children.size()) {
        Node::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    const AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    const auto displayed =
        static_cast<uint8_t>((static_cast<unsigned>(parentOpacity) * m_opacity + 127) / 255);
    const uint8_t childOpacity = m_cascadeOpacity ? displayed : 255;
    const size_t n = m_children.size();
    for (size_t k = cover; k < n; ++k) m_children[k]->visit(renderer, world, childOpacity);
}

}  // namespace engine
