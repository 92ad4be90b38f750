#include "Classes/scene/MapLayer.h"

#include <cstdio>

#include "Classes/AppDelegate.h"
#include "Classes/GameKeys.h"
#include "Classes/GameState.h"
#include "Classes/common/DateUtil.h"
#include "Classes/common/ObjString.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

constexpr const char* kRatingTimer = "rating_prompt";

bool adsOn() {
    return !gameState().app_is_no_ad;
}

std::string today() {
    DateParts now{};
    if (getLocalDate(&now) != 0) return "";
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", now.year, now.month, now.day);
    return day;
}

}  // namespace

MapLayer* MapLayer::sharedMapLayer() {
    return runningApp().getHub();
}

MapLayer::MapLayer() = default;

MapLayer::~MapLayer() {
    // The banner outlives the hub: it must not report to a hub that is gone.
    if (m_banner && m_banner->getDelegate() == this) m_banner->setDelegate(nullptr);
    if (m_lessonView) m_lessonView->removeFromParentAndCleanup(true);
}

UIViewXuehanzi* MapLayer::getLessonView() {
    if (!m_lessonView) m_lessonView = createAndInit<UIViewXuehanzi>();
    return m_lessonView;
}

std::string MapLayer::currentGameName() {
    if (!gameState().arrayGameName) return "";
    ObjString* name = gameState().arrayGameName->at<ObjString>(size_t(gameState().place_level));
    return name ? name->getString() : "";
}

Node* MapLayer::currentGameView() {
    if (currentGameName() == kGameNameWriting) return getLessonView();
    return nullptr;
}

void MapLayer::parserGuanka() {
    setTotalLevel(currentGameName() == kGameNameWriting ? getLessonView()->parserGuanka() : 0);
}

bool MapLayer::initWithLevel(int level) {
    const Size win = Director::getInstance()->getWinSize();
    if (!initWithColor(Color4B(0, 0, 0, 0), win.width, win.height)) return false;
    // Transparent itself, but its opacity must not fade the hosted view.
    setCascadeOpacityEnabled(false);
    Node* view = currentGameView();
    if (!view) {
        log("MapLayer: no view for the game \"%s\"", currentGameName().c_str());
    } else {
        // The view is shared by every hub scene; it must leave the one before.
        if (view->getParent()) view->removeFromParentAndCleanup(false);
        getLessonView()->initWithLevel(level);
        addChild(view);
    }
    initAd();
    return true;
}

void MapLayer::initAd() {
    if (!adsOn()) return;
    // initAd is called for every level; the null tests make each ad object get its key only once
    // per hub. If ads were off at first, the set-up happens at the first level opened after they
    // are on.
    if (!m_insert) {
        m_insert = AdInsert::sharedAdInsert();
        m_insert->setAppIdOrKey(LIANZI_AD_APP_KEY, " ");
    }
    if (!m_banner) {
        m_banner = AdBanner::sharedAdBanner();
        m_banner->setDelegate(this);
        m_banner->addAd(LIANZI_AD_APP_KEY, " ");
    }
}

void MapLayer::onEnter() {
    if (adsOn() && m_banner) m_banner->show(true, 0);
    // Interstitials only while the review flag is set (it is, from launch on).
    if (adsOn() && m_insert && gameState().app_check_has_finished) m_insert->show();
    scheduleOnce([this](float) { showRatingPrompt(); }, kRatingDelay, kRatingTimer);
    LayerColor::onEnter();
}

void MapLayer::onExit() {
    // Does not ask adsOn(), so a banner already showing is hidden even if ads were switched off in
    // the meantime.
    if (m_banner) m_banner->show(false, 0);
    // The lesson view leaves with the hub scene; the next hub takes it up again.
    removeAllChildrenWithCleanup(true);
    LayerColor::onExit();
}

void MapLayer::showRatingPrompt() {
    if (m_ratingAsked) return;
    if (gameState().game_level < kFirstRatedLevel) return;
    if (UserDefault::getInstance()->getBoolForKey(kKeyComment)) return;
    if (UserDefault::getInstance()->getStringForKey(kKeyCommentLaterDay) == today()) return;
    Array* buttons = Array::create();
    buttons->addObject(ObjString::create("赞!"));
    buttons->addObject(ObjString::create("下次!"));
    UIViewAlert* alert = UIViewAlert::create("用户评论!", "玩爽！赞一个!", buttons);
    if (!alert) return;
    alert->setTag(kRatingTag);
    alert->setDelegate(this);
    alert->show();
}

void MapLayer::viewAlertClick(UIViewAlert* alert, int buttonIndex) {
    if (!alert || alert->getTag() != kRatingTag) return;
    m_ratingAsked = true;
    if (buttonIndex != 0) {
        putOffRating();
        return;
    }
    // The reward follows the store page once the gate lets it open. Without a page to open
    // (no version check has found one) nothing leaves the app and the answer counts at once.
    const bool opening =
        AppCheckVersion::sharedAppCheckVersion()->gotoUpdate([] { acceptRating(); }, [] { putOffRating(); });
    if (!opening) acceptRating();
}

void MapLayer::acceptRating() {
    UserDefault* store = UserDefault::getInstance();
    store->setBoolForKey(kKeyComment, true);
    gameState().gold += kRatingReward;
    store->setIntegerForKey(kKeyGold, gameState().gold);
}

void MapLayer::putOffRating() {
    UserDefault::getInstance()->setStringForKey(kKeyCommentLaterDay, today());
}

void MapLayer::adBannerDidReceiveAd(int width, int height) {
    if (currentGameName() != kGameNameWriting) return;
    UIViewXuehanzi* view = getLessonView();
    if (view->isRunning()) view->adBannerDidReceiveAd(width, height);
}
