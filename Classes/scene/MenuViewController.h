#pragma once
// The main menu, the app's first screen and its home: the background with a balloon, particles
// and a floating logo, and a row of big buttons to the character grid, the writing records, the
// settings panel and (while app_check_has_finished) the app center. It plays the background
// music. Its first initialisation in a run loads the shared state and starts the version check;
// an update found is offered 2 s later. The back key asks before quitting.
// Built anew each time it is shown.

#include <functional>
#include <string>

#include "Classes/common/LayerEx.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/ui/Control.h"

namespace engine {
class ControlButton;
class ParticleSystem;
class Scene;
class Sprite;
}  // namespace engine

// A menu entry's identifier: its four-letter code, as every list entry's tag is made ("rebv").
constexpr int menuTag(const char (&code)[5]) {
    return VideoInfo::tagOf(code);
}

// The menu's panels that other screens provide: the app center ("更多") and the settings panel
// ("设置"). Each shows its panel over the running scene; they are set in MenuViewController.cpp
// (the menu names the panels, so the linker keeps them). Tests may swap them.
struct MenuPanelSeam {
    static std::function<void()> showMoreApps;
    static std::function<void()> showSettings;
};

class MenuViewController : public LayerEx, public AppCheckVersionDelegate, public UIViewAlertDelegate {
public:
    static constexpr int kTagCourse = menuTag("rebv");
    static constexpr int kTagHistory = menuTag("HIST");
    static constexpr int kTagSettings = menuTag("semv");
    static constexpr int kTagMoreApps = menuTag("mebv");
    static constexpr int kQuitAlertTag = 1000;
    static constexpr int kUpdateAlertTag = 2000;
    // Seconds between the check's report of an update and the offer.
    static constexpr float kUpdatePromptDelay = 2.0f;

    // A new scene holding a new menu.
    static engine::Scene* scene();
    static MenuViewController* create();
    bool init() override;

    // Every menu button: the button sound, then the entry's screen by the button's tag.
    void onBtnItemClick(engine::Ref* sender, engine::ControlEvent event);
    void viewAlertClick(UIViewAlert* alert, int buttonIndex) override;
    void appCheckVersionDidUpdate(AppCheckVersion* checker) override;
    void appCheckVersionNoUpdate(AppCheckVersion*) override {}
    void appCheckVersionDidEnd(AppCheckVersion*) override {}
    // The update offer (tag 2000) with the checker's note.
    void showVersionUpdate();
    // The quit question (tag 1000); each back key press shows one more.
    void showQuitAlert();

    void onExit() override;

    engine::Array* getButtons() const { return m_buttons; }  // ControlButton, left to right
    engine::Array* getItems() const { return m_items; }      // PicInfo: title, value1 = tag
    engine::Sprite* getLogo() const { return m_logo; }
    engine::Sprite* getBalloon() const { return m_balloon; }  // null when its picture is missing

    // What "确定" on the quit question does: by default it ends the director, after which the
    // host leaves its loop and the program exits with status 0.
    static std::function<void()> quitApp;

protected:
    MenuViewController() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    void menuInit();
    void addItem(const std::string& title, int tag);
    void startVersionCheck();
    // Portrait: the buttons in two rows of two.
    void layoutPortraitButtons(int n, int widest, int logoY, int margin);

    engine::RefPtr<engine::Array> m_items;
    engine::RefPtr<engine::Array> m_buttons;
    engine::Sprite* m_background = nullptr;  // children
    engine::Sprite* m_balloon = nullptr;
    engine::Sprite* m_logo = nullptr;
    engine::ParticleSystem* m_particles = nullptr;
    engine::RefPtr<AppCheckVersion> m_checker;  // the app's checker, held while the menu lives
    engine::RefPtr<engine::EventListenerKeyboard> m_keyListener;
};
