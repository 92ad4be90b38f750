/*
 * Turns the elapsed fraction into an index in the Animation's frame list and sets that frame on
 * the sprite only when the index changes. startWithTarget() resets the index and, if asked, saves
 * the sprite's current frame for stop() to put back. Frames and loops are read on each update, but
 * the duration is fixed at init.
 */
#include "engine/action/Animate.h"

#include <algorithm>
#include <vector>

#include "engine/action/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    auto* action = new Animate();
    action->initWithAnimation(animation);
    action->autorelease();
    return action;
}

bool Animate::initWithAnimation(Animation* animation) {
    // Retained before the old one is released, so passing the Animation already held cannot free
    // it.
    if (animation) animation->retain();
    if (m_animation) m_animation->release();
    m_animation = animation;
    return ActionInterval::initWithDuration(animation ? animation->getDuration() : 0);
}

Animate::~Animate() {
    if (m_originalFrame) m_originalFrame->release();
    if (m_animation) m_animation->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Matches no index, so the first update sets a frame even when that is frame 0.
    m_shown = -1;
    if (m_originalFrame) m_originalFrame->release();
    m_originalFrame = nullptr;
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite && m_animation && m_animation->getRestoreOriginalFrame()) {
        m_originalFrame = sprite->getSpriteFrame();
        if (m_originalFrame) m_originalFrame->retain();
    }
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(m_target); sprite && m_originalFrame)
        sprite->setSpriteFrame(m_originalFrame);
    if (m_originalFrame) m_originalFrame->release();
    m_originalFrame = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    if (!sprite || !m_animation || m_animation->getFrames().empty()) return;
    const auto& frames = m_animation->getFrames();
    const int count = int(frames.size());
    const int units = count * int(std::max(1u, m_animation->getLoops()));
    int index;
    // At the end the modulo would wrap to frame 0 (4 frames, 2 loops: 8 % 4), so the last frame is
    // picked directly. Earlier, t = 0.6 gives int(4.8) % 4 = 0, the first frame of the second
    // loop.
    if (t >= 1.0f) {
        index = count - 1;
    } else {
        index = int(t * float(units)) % count;
    }
    if (index == m_shown) return;
    m_shown = index;
    sprite->setSpriteFrame(frames[index]);
}

Animate* Animate::clone() const {
    return create(m_animation ? m_animation->clone() : nullptr);
}

Animate* Animate::reverse() const {
    if (!m_animation) return create(nullptr);
    std::vector<SpriteFrame*> frames(m_animation->getFrames().rbegin(), m_animation->getFrames().rend());
    Animation* reversed =
        Animation::createWithSpriteFrames(frames, m_animation->getDelayPerUnit(), m_animation->getLoops());
    reversed->setRestoreOriginalFrame(m_animation->getRestoreOriginalFrame());
    return create(reversed);
}

}  // namespace engine
