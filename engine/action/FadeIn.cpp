/*
 * Fixes the inherited fade's target at 255; the reverse fades to 0, not back to the opacity it
 * started from.
 */
#include "engine/action/FadeIn.h"

#include "engine/action/FadeOut.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration, 255);
    a->autorelease();
    return a;
}

FadeIn* FadeIn::clone() const {
    return create(m_duration);
}

FadeTo* FadeIn::reverse() const {
    return FadeOut::create(m_duration);
}

}  // namespace engine
