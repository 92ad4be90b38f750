/*
 * Loads a banner picture in two asynchronous steps and shows it over a background and a
 * placeholder. updateItem starts a request; its finish hands the cache file to the texture loader,
 * whose callback scales, places and perhaps flips the picture. m_offStage makes that callback drop
 * its texture while the item is away, and m_pictureFileReady with m_pictureShown lets onEnter load
 * it again. Both steps call back into this item, so the destructor cancels them.
 */
#include "Classes/scene/UIViewHomeItemTop.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "Classes/common/NodeUtil.h"
#include "Classes/common/PictureRequest.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/TextureAsycLoad.h"
#include "Classes/common/UIViewLoadingAnimate.h"
#include "Classes/common/ViewTouch.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"

using namespace engine;

namespace {

// Which way a card turns: a coin toss per picture.
bool flipAboutVerticalAxis() {
    // Static, so all items draw from one running sequence; a generator made anew per call would
    // give the same side each time. The fixed seed repeats the sequence in every run.
    static std::minstd_rand coin(20240202u);
    return coin() % 2 == 1;
}

}  // namespace

UIViewHomeItemTop* UIViewHomeItemTop::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewHomeItemTop>(rect);
}

UIViewHomeItemTop::~UIViewHomeItemTop() {
    // Either pointer may still be null: the request before the first picture is asked for, the
    // loader if init failed early.
    if (m_pictureRequest) m_pictureRequest->cancel();
    if (m_textureLoader) m_textureLoader->cancel();
}

bool UIViewHomeItemTop::initWithFrame(const Rect& rect) {
    if (!Layer::init()) return false;
    m_frame = placeAtWholeFrame(this, rect);
    // Initialisation resets the margin, so an owner must write its own value after creating the
    // item.
    sideMargin = 0;
    const float w = m_frame.size.width, h = m_frame.size.height;
    const float F = getLayoutUnit();

    m_listener = makeViewTouchListener(
        [this](Touch* t) { return onTouchBegan(t); }, [this](Touch* t) { onTouchMoved(t); },
        [this](Touch* t) { onTouchEnded(t); }, [this](Touch*) { m_tap.cancelled(); });
    listenOnStage(this, m_listener.get());

    m_textureLoader = TextureAsycLoad::create();

    LayerColor* background = LayerColor::create(Color4B(40, 41, 43, 255), w, h);
    background->setAnchorPoint(Vec2(0, 0));
    background->setPosition(0, 0);
    addChild(background);

    m_placeholder = Sprite::create(kPlaceholder);
    m_placeholder->setScale(F);
    m_placeholder->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_placeholder->setPosition(w * 0.5f, h * 0.5f);
    addChild(m_placeholder);

    m_picture = Sprite::create();
    addChild(m_picture);

    // The spinner's square is centred and its origin cut to whole points: with F = 1 in a 1024 by
    // 300 item it is 160 wide and starts at (432, 70).
    const int s = int(160 * F);
    m_loadingView = UIViewLoadingAnimate::createWithFrame(
        Rect(float(int((w - s) * 0.5f)), float(int((h - s) * 0.5f)), float(s), float(s)));
    m_loadingView->setAnchorPoint(Vec2(0, 0));
    addChild(m_loadingView);
    return true;
}

void UIViewHomeItemTop::onEnter() {
    listenOnStage(this, m_listener.get());
    // Cleared before any load below, or the callback would discard the texture.
    m_offStage = false;
    Layer::onEnter();
    // Taken off with clean-up, the spinner stopped where it was: it turns again while it waits.
    m_loadingView->resumeAnimating();
    // A picture that arrived while the item was away is read again from its cache file.
    if (m_pictureFileReady && !m_pictureShown && m_pictureRequest && !m_textureLoader->isLoading()) {
        // A decode still running from before is left alone; its callback now finds the item on
        // stage and can show the picture.
        fitLoaderToItem();
        m_textureLoader->load(m_pictureRequest->getFilePath(), &UIViewHomeItemTop::textureAsycLoadCallback,
                              this);
    }
}

void UIViewHomeItemTop::onExit() {
    // The flag is set first, so a decode that ends later changes nothing. finish then straightens
    // a picture whose flip was cut short.
    m_offStage = true;
    finish();
    Layer::onExit();
}

void UIViewHomeItemTop::updateItem(VideoInfo* info) {
    if (!info) return;
    startParserPic(info->getPic().c_str());
    setVideoInfo(info);
}

void UIViewHomeItemTop::startParserPic(const char* url) {
    // A null address becomes an empty one, since a std::string must not be built from null.
    const std::string address = url ? url : "";
    log("%s", clippedForLog(address).c_str());
    // Cleared before the request, so a finish delivered from within requestPicture is not
    // overwritten.
    m_pictureFileReady = false;
    // Keeps the item alive through the call, as the spinner is still touched afterwards.
    RefPtr<UIViewHomeItemTop> self(this);
    if (requestPicture(this, m_pictureRequest, address)) m_loadingView->startAnimating();
}

void UIViewHomeItemTop::mcRequestFinish(MCHttpRequest* request, char* /*data*/, long /*length*/) {
    // An answer from a request that has since been replaced is ignored.
    if (request != m_pictureRequest.get()) return;
    // The body is in the request's cache file now (or was read from there): decode that off the
    // main thread.
    m_pictureFileReady = true;
    fitLoaderToItem();
    m_textureLoader->load(request->getFilePath(), &UIViewHomeItemTop::textureAsycLoadCallback, this);
}

// An item 1024 wide with margins of 10 asks for 1004. Fractions round up so the decoded picture is
// not narrower than shown, and the lower bound of 1 holds when the margins use up the width. Call
// it before each load, as the margin may have changed.
void UIViewHomeItemTop::fitLoaderToItem() {
    // The picture is shown as wide as the item less its margins (its height follows): decoded no
    // wider than that.
    m_textureLoader->setFit(std::max(1, int(std::ceil(m_frame.size.width - 2.0f * float(sideMargin)))), 0);
    m_textureLoader->setKeepIn(&downloadedPictures());
}

void UIViewHomeItemTop::mcRequestFailed(MCHttpRequest* request) {
    if (request != m_pictureRequest.get()) return;
    log("UIViewHomeItemTop::mcRequestFailed::%s",
        clippedForLog(m_videoInfo ? m_videoInfo->getPic() : request->getUrl()).c_str());
    // m_pictureFileReady is still false here, so returning to the stage does not retry; that takes
    // another startParserPic.
    m_loadingView->stopAnimating();
}

void UIViewHomeItemTop::textureAsycLoadCallback(TextureAsycLoad* /*loader*/, Texture2D* texture) {
    loadTextureCallback(texture);
}

void UIViewHomeItemTop::loadTextureCallback(Texture2D* texture) {
    // Off stage nothing is touched, so a first picture stays marked as not shown and onEnter can
    // load it again.
    if (m_offStage || !texture) return;
    m_loadingView->stopAnimating();
    m_picture->setTexture(texture);
    const Size size = texture->getContentSize();
    m_picture->setTextureRect(Rect(0, 0, size.width, size.height));
    m_pictureShown = true;

    const float w = m_frame.size.width, h = m_frame.size.height;
    const int cw = int(m_picture->getContentSize().width);
    if (cw <= 0) return;
    // An item 1000 by 400 with margins of 20 scales a 480 by 300 picture by 2, to 960 by 600. Its
    // centre then sits at y = 200 + 100 = 300, which puts its lower edge at 0.
    const float scale = (w - 2.0f * float(sideMargin)) / float(cw);
    m_picture->setScale(scale);
    const float scaledHeight = m_picture->getContentSize().height * scale;
    // Full width less the margins, standing on the bottom edge; a tall picture reaches past the top.
    m_picture->setPosition(float(int(w * 0.5f)), float(int(h * 0.5f + (scaledHeight - h) * 0.5f)));
    m_picture->setAnchorPoint(Vec2(0.5f, 0.5f));

    // Pictures read from the cache appear at once, without a flip. When a flip ends, finish clears
    // what it left on the sprite.
    if (m_pictureRequest && !m_pictureRequest->getIsReadFromCache())
        runActionFlip(m_picture, kFlipSeconds, flipAboutVerticalAxis(), [this] { finish(); });
}

void UIViewHomeItemTop::finish() {
    settleFlip(m_picture);
}

bool UIViewHomeItemTop::onTouchBegan(Touch* touch) {
    return m_tap.began(this, touch);
}

void UIViewHomeItemTop::onTouchMoved(Touch* touch) {
    const float length = m_tap.moved(this, touch);
    if (length >= 0) log("UIViewHomeItemTop::onTouchMoved length=%f", length);
}

void UIViewHomeItemTop::onTouchEnded(Touch* touch) {
    if (m_tap.ended(this, touch) && m_delegate) {
        // The delegate may drop the last reference to this item while handling the tap; this one
        // holds it until the call returns.
        RefPtr<UIViewHomeItemTop> self(this);
        m_delegate->viewHomeItemTopDidClick(this);
    }
}
