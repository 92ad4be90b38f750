#include "Classes/scene/GuankaViewController.h"

#include <algorithm>

#include "Classes/GameState.h"
#include "Classes/common/AppFont.h"
#include "Classes/common/ButtonFactory.h"
#include "Classes/common/ObjPoint.h"
#include "Classes/common/ScreenPreamble.h"
#include "Classes/common/ScreenScene.h"
#include "Classes/common/SharedAssets.h"
#include "Classes/common/SizeClass.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/MenuViewController.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

namespace {
constexpr const char* kTapSound = "sound/btn.mp3";
constexpr int kBackButtonZ = 20000;
}  // namespace

Scene* GuankaViewController::scene() {
    return sceneWithScreen<GuankaViewController>();
}

GuankaViewController* GuankaViewController::create() {
    return createAndInit<GuankaViewController>();
}

bool GuankaViewController::init() {
    if (!LayerEx::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float u = getLayoutUnit();
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();

    m_keyListener = listenForBackKey(this, [this] { goBack(); });

    // Every touch starts clean; a scroll of the surface during it marks it as a drag.
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [this](Touch*) {
        m_scrolled = false;
        return true;
    };
    m_touchListener = touches;
    events->addEventListenerWithSceneGraphPriority(touches, this);

    addCoverBackground(this, kScreenBackground);
    addCentredSparkles(this, kScreenSparkles);

    // The path picture at the window's scale: a whole page of 25 characters in view.
    m_pageSize = UIViewGuankaPage::pageSize();
    buildPages();

    const int fontSize = evenFloor(u * 120.0);
    m_backButton = createBtnNotScale(
        kBackButtonPicture, kBackButtonPressedPicture, " ", kAppFont, fontSize,
        [this](Ref*, ControlEvent) { goBack(); }, Color3B(255, 255, 255), Color3B(39, 203, 148));
    // As large as the page's own pictures (a wide window scales the page by its height), never below
    // a finger's target.
    const float pageUnit = UIViewGuankaPage::pageScale() * UIViewGuankaPage::pictureUnit();
    m_backButton->setScale(1.0f);
    const Size backSize = m_backButton->getContentSize();
    const float smallest = std::min(backSize.width, backSize.height);
    m_backButton->setScale(
        std::max(std::min(u, pageUnit), smallest > 0 ? minimumTargetSize() / smallest : 0.0f));
    m_backButton->setName("guankaBack");
    const int bar = static_cast<int>(gameState().navibar_height * 1.3);
    const float bh = m_backButton->getBoundingBox().size.height;
    m_backButton->setPosition(
        Vec2(static_cast<int>(u * 40), win.height - bar + static_cast<int>((bar - bh) / 2)));
    addChild(m_backButton, kBackButtonZ);

    setInitialOffset();
    return true;
}

void GuankaViewController::buildPages() {
    const Size win = Director::getInstance()->getWinSize();
    const float pw = m_pageSize.width, ph = m_pageSize.height;
    const int perPage = UIViewGuankaPage::kPageTotalMax;
    const int n = std::max(0, MapLayer::sharedMapLayer()->getTotalLevel());
    const int pages = (n + perPage - 1) / perPage;
    const int onLastPage = n - perPage * pages + perPage;

    // In portrait the pages lie one under the other, the first on top, centred in the width: the
    // road runs on down the screen from page to page.
    const bool portrait = isPortrait();
    const float columnX = portrait ? std::max(0.0f, static_cast<int>((win.width - pw) / 2) * 1.0f) : 0;
    m_pages = Array::create();
    Layer* container = Layer::create();
    for (int i = 0; i < pages; ++i) {
        const Rect frame = portrait ? Rect(columnX, (pages - 1 - i) * ph, pw, ph) : Rect(i * pw, 0, pw, ph);
        UIViewGuankaPage* page = UIViewGuankaPage::createWithFrame(frame, UIViewGuankaItem::kTypeLevel);
        page->setNumOfItem(pages == 1 ? n : (i == pages - 1 ? onLastPage : perPage));
        page->setPageTotalMax(perPage);
        page->setIndex(i);
        page->updateItemGuanka();
        page->setAnchorPoint(Vec2(0, 0));
        page->setDelegate(this);
        container->addChild(page);
        m_pages->addObject(page);
    }
    container->setAnchorPoint(Vec2(0, 0));
    container->setPosition(Vec2(0, 0));
    container->setContentSize(portrait ? Size(std::max(pw, win.width), pages * ph) : Size(pages * pw, ph));

    m_scrollView =
        ScrollView::create(Size(win.width, win.height - UIViewGuankaPage::topBarShare()), container);
    m_scrollView->setAnchorPoint(Vec2(0, 0));
    m_scrollView->setPosition(Vec2(0, 0));
    m_scrollView->setContentOffset(Vec2(0, 0));
    m_scrollView->setDelegate(this);
    m_scrollView->setDirection(portrait ? ScrollView::Direction::Vertical : ScrollView::Direction::Both);
    addChild(m_scrollView);
}

void GuankaViewController::setInitialOffset() {
    gameState().game_ok_level = gameState().arrayGameOkLevel[gameState().place_level];
    const int pageCount = static_cast<int>(m_pages->count());
    if (pageCount == 0) return;
    // The grid opens on the page that holds the next character to write (the one after the last
    // opened, or the last of the course), then places that page as the station rule says. A page
    // is often exactly the window's size, so the station alone would never leave page one.
    const int perPage = UIViewGuankaPage::kPageTotalMax;
    const int levels = std::max(1, MapLayer::sharedMapLayer()->getTotalLevel());
    const int next = std::min(std::max(0, gameState().game_ok_level + 1), levels - 1);
    const int pageIndex = std::min(next / perPage, pageCount - 1);
    auto* page = m_pages->at<UIViewGuankaPage>(static_cast<size_t>(pageIndex));
    Array* stations = page ? page->getPointsArray() : nullptr;
    if (!stations || stations->empty()) return;
    size_t k = static_cast<size_t>(next % perPage);
    if (k >= stations->count()) k = stations->count() - 1;
    const Vec2 station = stations->at<ObjPoint>(k)->getPoint();

    Sprite* stage =
        Sprite::create(isIpadNew() ? "ui/ipad/GK_stage_playing.png" : "ui/iphone/GK_stage_playing.png");
    const int sw =
        stage ? static_cast<int>(stage->getContentSize().width * UIViewGuankaPage::pageScale()) : 0;
    const Size view = m_scrollView->getViewSize();
    if (isPortrait()) {
        // The page's top at the top of the window (the scroll view keeps the offset in range).
        m_scrollView->setContentOffset(Vec2(0, view.height - (pageCount - pageIndex) * m_pageSize.height),
                                       false);
        return;
    }
    Vec2 offset(-pageIndex * m_pageSize.width, 0);
    if (station.x + sw / 2 > view.width) offset.x += view.width - m_pageSize.width;
    if (static_cast<int>(m_pageSize.height - station.y) > view.height)
        offset.y = view.height - m_pageSize.height;
    m_scrollView->setContentOffset(offset, false);
}

void GuankaViewController::scrollViewDidScroll(ScrollView*) {
    m_scrolled = true;
}

void GuankaViewController::viewGuankaPageItemClick(UIViewGuankaPage*, UIViewGuankaItem*, int index) {
    // Stored before the drag test, so getSelectedLevel also reports a thumbnail whose click was
    // dropped. gotoGame passes the index on unchanged as the level.
    m_selectedLevel = index;
    if (m_scrolled) {
        // The touch dragged the surface: not a choice.
        m_scrolled = false;
        return;
    }
    AudioEngine::getInstance()->playEffect(kTapSound);
    gotoGame();
}

void GuankaViewController::gotoGame() {
    Director::getInstance()->replaceScene(GameViewController::sceneWithLevel(m_selectedLevel));
}

void GuankaViewController::goBack() {
    Director::getInstance()->replaceScene(MenuViewController::scene());
}
