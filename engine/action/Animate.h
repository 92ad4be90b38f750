#pragma once
// Shows the frames of an Animation on a sprite over the animation's duration. Any other target is
// left alone. With restore-original-frame, the frame from before comes back when the action ends
// or is stopped (so a repeated Animate starts from it every time).

#include "engine/action/Action.h"

namespace engine {

class Animation;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);
    Animation* getAnimation() const { return m_animation; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    Animate* reverse() const override;

    ~Animate() override;

private:
    Animate() = default;
    Animation* m_animation = nullptr;        // retained
    SpriteFrame* m_originalFrame = nullptr;  // retained while running
    int m_shown = -1;
};

}  // namespace engine
