#include "engine/action/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* a = new CallFunc();
    a->m_function = std::move(function);
    a->autorelease();
    return a;
}

void CallFunc::update(float /*t*/) {
    if (!m_function) return;
    // The function may stop this action (its last owner); keep it alive until the call returns.
    retain();
    m_function();
    release();
}

CallFunc* CallFunc::clone() const {
    return create(m_function);
}

}  // namespace engine
