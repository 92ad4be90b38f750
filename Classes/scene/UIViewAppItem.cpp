/*
 * Lays out one app card and loads its icon in two asynchronous steps. updateItem sets the texts
 * and starts the request; mcRequestFinish passes the received bytes to a background decoder, and
 * showIcon puts the resulting texture on the sprite. A card can be given a new entry while either
 * step is pending, so startParserPic drops both first, and answers from any request but the held
 * one are ignored.
 */
#include "Classes/scene/UIViewAppItem.h"

#include <cmath>
#include <random>

#include "Classes/common/AppFont.h"
#include "Classes/common/NodeUtil.h"
#include "Classes/common/PictureRequest.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/TextUtil.h"
#include "Classes/common/UIViewLoadingAnimate.h"
#include "Classes/common/UIViewText.h"
#include "Classes/common/ViewTouch.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"

using namespace engine;

namespace {

// Which way a card turns: a coin toss per picture.
bool flipAboutVerticalAxis() {
    // One generator serves all cards, and its fixed seed repeats the same sequence of turns in
    // each run.
    static std::minstd_rand coin(20240101u);
    return coin() % 2 == 1;
}

}  // namespace

UIViewAppItem* UIViewAppItem::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewAppItem>(rect);
}

// A pending request must not answer a card that no longer exists.
UIViewAppItem::~UIViewAppItem() {
    if (m_iconRequest) m_iconRequest->cancel();
}

bool UIViewAppItem::initWithFrame(const Rect& rect) {
    if (!Layer::init()) return false;
    m_frame = placeAtWholeFrame(this, rect);
    const float w = m_frame.size.width, h = m_frame.size.height;
    const float F = getLayoutUnit();
    const int base = evenFloor(120 * F);

    m_listener = makeViewTouchListener(
        [this](Touch* t) { return onTouchBegan(t); }, [this](Touch* t) { onTouchMoved(t); },
        [this](Touch* t) { onTouchEnded(t); }, [this](Touch*) { m_tap.cancelled(); });
    listenOnStage(this, m_listener.get());

    // The icon gets the left quarter: a card 400 wide has a column of 100. With a base size of 60
    // the two fonts come out at 48 and 36.
    m_iconColumnWidth = int(w * 0.25f);
    m_titleSize = evenFloor(base * 0.8);
    m_detailSize = evenFloor(base * 0.6);
    const int c = m_iconColumnWidth;

    LayerColor* background = LayerColor::create(Color4B(40, 41, 43, 255), w - 16 * F, h - 16 * F);
    background->setAnchorPoint(Vec2(0, 0));
    background->setPosition(8 * F, 8 * F);
    addChild(background);

    // Has no texture yet; showIcon sets its picture, position and scale.
    m_icon = Sprite::create();
    addChild(m_icon);

    // The line height of the base size, not of the title's smaller one.
    const int lineHeight = getHeightOfFont(kAppFont, base);
    const int x0 = int(c + 8 * F);
    // The title sits 8 units below the top edge, and the description fills the rest down to 8
    // units from the bottom. With h 200, a line height of 70 and F 0.5, y0 is 126 and the
    // description runs from 4 to 122, leaving a gap of 4.
    const int y0 = int(h - lineHeight - 8 * F);

    m_titleLabel = Label::createWithTTF(" ", kAppFont, float(m_titleSize),
                                        Size(float(int(w - x0 - 8 * F)), float(lineHeight)),
                                        TextHAlignment::LEFT, TextVAlignment::CENTER);
    m_titleLabel->setAnchorPoint(Vec2(0, 0));
    m_titleLabel->setPosition(float(x0), float(y0));
    m_titleLabel->setColor(Color3B::WHITE);
    addChild(m_titleLabel);

    m_detailView = UIViewText::createWithFrame(
        Rect(float(x0), float(int(8 * F)), float(int(w - x0 - 8 * F)), float(int(y0 - 16 * F))),
        UIViewText::kTypeLabel);
    m_detailView->setAnchorPoint(Vec2(0, 0));
    m_detailView->setFontSize(m_detailSize);
    addChild(m_detailView);

    // Centred in the icon column: for a column of 100 and s of 80 the spinner starts at x 10.
    const int s = int(160 * F);
    m_loadingView = UIViewLoadingAnimate::createWithFrame(
        Rect(float(int((c - s) / 2.0f)), float(int((h - s) * 0.5f)), float(s), float(s)));
    m_loadingView->setAnchorPoint(Vec2(0, 0));
    addChild(m_loadingView);
    return true;
}

void UIViewAppItem::onEnter() {
    listenOnStage(this, m_listener.get());
    Layer::onEnter();
    // Taken off with clean-up, the spinner stopped where it was: it turns again while it waits.
    m_loadingView->resumeAnimating();
}

void UIViewAppItem::onExit() {
    // Settles the icon first, so a card taken away in the middle of a flip does not come back half
    // turned.
    finish();
    Layer::onExit();
}

void UIViewAppItem::updateItem(VideoInfo* info) {
    // Without an entry the card keeps what it shows.
    if (!info) return;
    startParserPic(info->getIcon().c_str());
    m_titleLabel->setString(
        getStringOfLength(info->getTitle(), kAppFont, m_titleLabel->getDimensions().width, m_titleSize));
    m_detailView->setText(info->getDetail());
}

void UIViewAppItem::startParserPic(const char* url) {
    stopHttpRequest();
    // The answer may arrive inside requestPicture, so the card is held until its result has been
    // dealt with.
    RefPtr<UIViewAppItem> self(this);
    // A cached icon was set during the call.
    if (requestPicture(this, m_iconRequest, url ? url : "")) {
        // Only for an answer still to come: after a cached one, hiding the icon here would leave
        // it hidden, as no second answer follows.
        m_icon->setVisible(false);
        m_loadingView->startAnimating();
    }
}

void UIViewAppItem::stopHttpRequest() {
    // Stands before the early return because a decode can outlast its download; left running, it
    // would put the old entry's icon on the new one.
    m_iconDecode.cancel();
    if (!m_iconRequest) return;
    m_iconRequest->cancel();
    m_iconRequest = nullptr;
}

void UIViewAppItem::mcRequestFinish(MCHttpRequest* request, char* data, long length) {
    if (request != m_iconRequest.get()) return;
    m_loadingView->stopAnimating();
    m_icon->setVisible(true);

    // Decoded on a worker: a large picture would hold the frame for as long as it takes.
    const std::string url = request->getUrl();
    const bool fromCache = request->getIsReadFromCache();
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    AsyncImageLoader::Options options;
    options.cacheTexture = false;
    // Shown at twice the layout unit within the icon column: no more pixels than that.
    const float iconScale = 2 * getLayoutUnit();
    // The limit is in picture pixels before scaling: a column of 101 at a layout unit of 1 is
    // drawn at scale 2, so 50.5 rounds up to 51 and the picture still fills the column.
    options.fitWidth = int(std::ceil(m_iconColumnWidth / iconScale));
    options.fitHeight = int(std::ceil(m_frame.size.height / iconScale));
    options.keepIn = &downloadedPictures();
    m_iconDecode.cancel();
    RefPtr<UIViewAppItem> self(this);
    // The worker gets its own copy of the bytes, and null or empty data becomes an empty vector.
    // The success callback holds the card until the texture is delivered; the failure callback
    // needs only the address.
    m_iconDecode = AsyncImageLoader::loadData(
        data && length > 0 ? std::vector<unsigned char>(bytes, bytes + length) : std::vector<unsigned char>(),
        url, [self, fromCache](Texture2D* texture) { self->showIcon(texture, fromCache); },
        [url] { log("UIViewAppItem: cannot show the icon %s", clippedForLog(url).c_str()); }, options);
}

void UIViewAppItem::showIcon(Texture2D* texture, bool fromCache) {
    if (!texture || !m_icon) return;
    m_icon->setTexture(texture);
    // The sprite began without a texture and may since have shown one of another size, so the
    // visible area is reset to the whole picture.
    m_icon->setTextureRect(Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())));

    const float F = getLayoutUnit();
    m_icon->setPosition(float(int(m_iconColumnWidth / 2)), float(int(m_frame.size.height * 0.5f)));
    m_icon->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_icon->setScale(2 * F);

    // Runs after the scale is set, and finish() then clears what the turn left behind.
    if (!fromCache) runActionFlip(m_icon, kFlipSeconds, flipAboutVerticalAxis(), [this] { finish(); });
}

// Only the spinner stops; an icon hidden for this request stays hidden, and the texts remain.
void UIViewAppItem::mcRequestFailed(MCHttpRequest* request) {
    if (request != m_iconRequest.get()) return;
    m_loadingView->stopAnimating();
}

void UIViewAppItem::finish() {
    settleFlip(m_icon);
}

bool UIViewAppItem::onTouchBegan(Touch* touch) {
    return m_tap.began(this, touch);
}

void UIViewAppItem::onTouchMoved(Touch* touch) {
    m_tap.moved(this, touch);
}

void UIViewAppItem::onTouchEnded(Touch* touch) {
    // The tap is ended even when no delegate is set, so m_tap sees the touch through. The card is
    // held during the call because the delegate may remove it.
    if (m_tap.ended(this, touch) && m_delegate) {
        RefPtr<UIViewAppItem> self(this);
        m_delegate->viewAppItemDidClick(this);
    }
}
