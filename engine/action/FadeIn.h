#pragma once
// Fades a node to full opacity, from its opacity when the action starts (set 0 first to fade in
// from nothing).

#include "engine/action/FadeTo.h"

namespace engine {

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // a FadeOut
};

}  // namespace engine
