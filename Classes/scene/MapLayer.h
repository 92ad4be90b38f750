#pragma once
// The hub: hosts the view of the current game for one level, loads the game's levels, runs the
// advertising (banner shown while the hub is on the stage, an interstitial at every entry, nothing
// at all when ads are off) and, from the fourth character on, asks for a rating that earns 50 stars:
// once per run, and not again on a day it was put off. Accepting goes through the parental gate
// before the store page opens. One instance for the process (sharedMapLayer), borrowed by each hub scene.
// Main thread only.

#include <string>

#include "Classes/common/AdBanner.h"
#include "Classes/common/UIViewAlert.h"
#include "engine/scene/LayerColor.h"

namespace engine {
class Node;
}
class UIViewXuehanzi;

class MapLayer : public engine::LayerColor, public UIViewAlertDelegate, public AdBannerDelegate {
public:
    static constexpr int kRatingTag = 200;
    static constexpr int kRatingReward = 50;     // stars for accepting the rating prompt
    static constexpr float kRatingDelay = 0.1f;  // seconds after entering
    static constexpr int kFirstRatedLevel = 3;   // index of the first character that asks

    // The running app's hub (AppDelegate::getHub): made on its first use, kept for the app's run;
    // each hub scene borrows it.
    static MapLayer* sharedMapLayer();
    // The lesson view this hub hosts for the writing game, made on its first use and rebuilt by
    // every lesson.
    UIViewXuehanzi* getLessonView();
    ~MapLayer() override;

    // A full-window transparent layer hosting the current game's view, built for `level`.
    virtual bool initWithLevel(int level);
    virtual void layoutSubnodes() {}
    // The rating answer (tag 200): button 0 accepts (the store page through the parental gate; the
    // stars once it is passed), button 1 is "next time", as is a refused gate.
    void viewAlertClick(UIViewAlert* alert, int buttonIndex) override;
    // The banner's size is known: the lesson keeps its height free.
    void adBannerDidReceiveAd(int width, int height) override;
    virtual int getTotalLevel() const { return m_totalLevel; }
    virtual void setTotalLevel(int total) { m_totalLevel = total; }

    // Asks the current game for its levels and keeps their number.
    void parserGuanka();

    void onEnter() override;
    void onExit() override;

    // The name of the current game ("" when there is none), and its view (nullptr for a game the
    // hub does not know).
    static std::string currentGameName();
    engine::Node* currentGameView();

    bool getRatingAsked() const { return m_ratingAsked; }
    AdBanner* getBanner() const { return m_banner; }
    AdInsert* getInsert() const { return m_insert; }

protected:
    MapLayer();
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    void initAd();
    void showRatingPrompt();
    static void acceptRating();
    static void putOffRating();

    int m_totalLevel = 0;
    AdBanner* m_banner = nullptr;  // not owned (process-wide)
    AdInsert* m_insert = nullptr;
    bool m_ratingAsked = false;
    engine::RefPtr<UIViewXuehanzi> m_lessonView;
};
