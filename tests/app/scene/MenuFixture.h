#pragma once
// The main menu on the headless engine: open it, find its buttons and dialogs, wait for answers.

#include <functional>
#include <string>
#include <vector>

#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/MenuViewController.h"
#include "engine/render/Label.h"
#include "engine/ui/ControlButton.h"
#include "tests/app/scene/NavFixture.h"

namespace lianzi::test {

// The main menu on the headless engine, with the navigation fixture's clean state.
class MenuTest : public NavTest {
protected:
    MenuViewController* openMenu() {
        show(MenuViewController::scene());
        return running<MenuViewController>();
    }
    static std::vector<std::string> titlesOf(MenuViewController* menu) {
        std::vector<std::string> titles;
        for (engine::Ref* b : *menu->getButtons())
            titles.push_back(static_cast<engine::ControlButton*>(b)->getTitleLabel()->getString());
        return titles;
    }
    static engine::ControlButton* button(MenuViewController* menu, const std::string& title) {
        for (engine::Ref* b : *menu->getButtons()) {
            auto* button = static_cast<engine::ControlButton*>(b);
            if (button->getTitleLabel()->getString() == title) return button;
        }
        return nullptr;
    }
    // Dialogs on the running scene with this tag, bottom first.
    std::vector<UIViewAlert*> alerts(int tag) const {
        std::vector<UIViewAlert*> found;
        for (engine::Node* child : runningScene()->getChildren())
            if (auto* alert = dynamic_cast<UIViewAlert*>(child))
                if (alert->getTag() == tag) found.push_back(alert);
        return found;
    }
    // Frames in real time until `done` or 10 s (answers from the local server).
    bool pumpUntil(const std::function<bool()>& done) { return headless().pumpUntil(done, 10.0); }
};

}  // namespace lianzi::test
