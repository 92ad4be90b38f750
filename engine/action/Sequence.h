#pragma once
// Runs actions one after another. Each starts when the one before ends (in the same frame, with
// the time left over), so instant actions and zero durations run in order without losing frames;
// every action gets its final update(1). nullptr entries are skipped, so the list may end in
// nullptr.

#include <vector>

#include "engine/action/Action.h"

namespace engine {

class Sequence : public ActionInterval {
public:
    template <typename... Actions>
    static Sequence* create(Actions... actions) {
        return createWithVector({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;  // nullptr when a member has no reverse
    ~Sequence() override;

protected:
    std::vector<FiniteTimeAction*> m_actions;  // retained
    std::vector<float> m_ends;                 // end time of each member
    size_t m_current = 0;
    bool m_currentStarted = false;
};

}  // namespace engine
