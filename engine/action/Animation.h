#pragma once
// The frames of a frame animation: sprite frames shown delayPerUnit seconds each, loops times.

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                             unsigned int loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    // The whole picture as a frame; a missing file is logged and skipped.
    void addSpriteFrameWithFile(const std::string& filename);
    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }

    void setDelayPerUnit(float seconds) { m_delayPerUnit = seconds; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setLoops(unsigned int loops) { m_loops = loops; }
    unsigned int getLoops() const { return m_loops; }
    // Put the sprite's frame from before the animation back when it ends or is stopped.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    // Seconds for all loops.
    float getDuration() const { return m_delayPerUnit * float(m_frames.size()) * float(m_loops); }

    Animation* clone() const;
    ~Animation() override;

private:
    Animation() = default;
    std::vector<SpriteFrame*> m_frames;  // retained
    float m_delayPerUnit = 0;
    unsigned int m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

}  // namespace engine
