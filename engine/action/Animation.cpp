/*
 * Builds and copies frame lists, holding one reference per list entry from addSpriteFrame() until
 * the destructor.
 */
#include "engine/action/Animation.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->m_delayPerUnit = delayPerUnit;
    animation->m_loops = loops;
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    // Null frames are dropped, so they add nothing to the duration, which is counted from the
    // list. A frame added twice is kept and retained twice, and the destructor releases it once
    // per entry.
    if (!frame) return;
    frame->retain();
    m_frames.push_back(frame);
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    SpriteFrame* frame = SpriteFrame::create(filename);
    if (!frame) {
        log("Animation: cannot load frame %s; skipped", filename.c_str());
        return;
    }
    addSpriteFrame(frame);
}

// The copy has its own list but shares the SpriteFrame objects, so adding frames to one leaves the
// other unchanged.
Animation* Animation::clone() const {
    Animation* copy = createWithSpriteFrames(m_frames, m_delayPerUnit, m_loops);
    copy->m_restoreOriginalFrame = m_restoreOriginalFrame;
    return copy;
}

Animation::~Animation() {
    for (SpriteFrame* frame : m_frames) frame->release();
}

}  // namespace engine
