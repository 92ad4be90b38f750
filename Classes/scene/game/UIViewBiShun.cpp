/*
 * Puts a sheet picture, a chart picture centred on it and a close button into one layer that
 * blocks touches while it is visible. The factory fills in the frame, word and level first,
 * because init() lays everything out from them. A touch listener then asks coversTouch() about
 * each new touch. Closing only hides the layer, and that same visibility check lets later touches
 * through.
 */
#include "Classes/scene/game/UIViewBiShun.h"

#include "Classes/common/AppFont.h"
#include "Classes/common/ButtonFactory.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/model/PicInfo.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

UIViewBiShun* UIViewBiShun::createWithFrame(const Rect& frame, const LessonContext* lesson) {
    UIViewBiShun* panel = new UIViewBiShun();
    const Rect whole = placeAtWholeFrame(panel, frame);
    panel->m_frame = whole;
    panel->m_word = lesson ? lesson->word() : nullptr;
    panel->m_level = lesson ? lesson->level : 0;
    // A failed init() is deleted directly, since the panel joins the autorelease pool only after
    // success.
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool UIViewBiShun::init() {
    if (!Layer::init()) return false;
    const float s = getArtworkScale();
    const int m = static_cast<int>(getLayoutUnit() * 20);
    setContentSize(m_frame.size);

    if (Sprite* sheet = Sprite::create(kSheetPicture)) {
        sheet->setScale(s);
        sheet->setAnchorPoint(Point(0, 0));
        sheet->setPosition(Point(0, 0));
        addChild(sheet);
    }
    // The pointer is used once and dropped, so the panel never reads a PicInfo it does not own
    // after init().
    PicInfo* word = m_word;
    m_word = nullptr;
    // A missing word or picture leaves this null, and init() still succeeds with the sheet and
    // close button.
    m_strokePicture = word ? Sprite::create(word->picStroke) : nullptr;
    if (m_strokePicture) {
        m_strokePicture->setScale(s);
        m_strokePicture->setAnchorPoint(Point(0.5f, 0.5f));
        m_strokePicture->setPosition(Point(m_frame.size.width * 0.5f, m_frame.size.height * 0.5f));
        addChild(m_strokePicture);
    } else {
        log("UIViewBiShun: no stroke-order picture for level %d", m_level);
    }

    int fontSize = static_cast<int>(getLayoutUnit() * 120);
    // Rounds down to an even size: 75 becomes 74, 74 stays.
    fontSize -= fontSize % 2;
    m_btnClose = createBtnNotScale(
        "data/qiaolumen/common/practiceCloseBtn@2x~ipad.png",
        "data/qiaolumen/common/practiceCloseBtn_d@2x~ipad.png", " ", kAppFont, fontSize,
        [this](Ref*, ControlEvent) { onClose(); }, Color3B(255, 255, 255), Color3B(39, 203, 148));
    if (m_btnClose) {
        m_btnClose->setScale(getLayoutUnit());
        const Size size = m_btnClose->getBoundingBox().size;
        const int w = static_cast<int>(size.width) / 2, h = static_cast<int>(size.height) / 2;
        m_btnClose->setAnchorPoint(Point(0, 0));
        m_btnClose->setPosition(Point(m_frame.size.width - w - m, m_frame.size.height - h - m));
        addChild(m_btnClose, 20000);
    }

    // Behind the close button (a child, asked first), in front of the pad.
    m_listener = EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [this](Touch* t) { return coversTouch(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener, this);
    return true;
}

UIViewBiShun::~UIViewBiShun() {
    // The listener's callback captures this panel, so it must not outlive it. It is null if init()
    // stopped early.
    if (m_listener) Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
}

bool UIViewBiShun::coversTouch(Touch* touch) const {
    // A hidden ancestor hides the panel too, though the panel's own flag stays set.
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    const Point p = convertToNodeSpace(touch->getLocation());
    // The point is in the panel's own space, so the rectangle starts at 0, 0 and not at the
    // frame's origin.
    return Rect(0, 0, m_frame.size.width, m_frame.size.height).containsPoint(p);
}

void UIViewBiShun::onClose() {
    AudioEngine::getInstance()->playEffect(kButtonSound);
    setVisible(false);
}
