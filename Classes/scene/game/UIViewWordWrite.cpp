#include "Classes/scene/game/UIViewWordWrite.h"

#include <algorithm>

#include "Classes/common/ObjPoint.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/DrawLineNode.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

constexpr const char* kFailTimer = "word_write_fail";
constexpr const char* kDemoTimer = "word_write_demo";
constexpr const char* kHintTimer = "word_write_hint";
constexpr const char* kHintWipeTimer = "word_write_hint_wipe";
constexpr float kFailInterval = 0.005f;  // at most once a frame
// A retraction removes at least this many points a step, and more for long strokes so that it
// never takes more than kFailMaxSteps steps (one second at 60 frames a second): touches are
// ignored while it runs.
constexpr int kFailPointsPerStep = 3;
constexpr int kFailMaxSteps = 60;
// The eraser is this much wider than the ink (pad units, both sides together), so the edge pixels
// of the ink go with it.
constexpr float kEraserExtraWidth = 4.0f;
constexpr int kEraserMinSegments = 4;
constexpr float kDemoInterval = 0.1f;

Renderer* currentRenderer() {
    return Director::getInstance()->getRenderer();
}

// The target the pens draw into: `target` while the app has a renderer. In logic-only runs there is
// none (and so no textures): nullptr.
RenderTexture* drawableTarget(RenderTexture* target) {
    return currentRenderer() ? target : nullptr;
}

// What the pens draw with into `target` (from drawableTarget): the app's renderer, or, without a
// target, a renderer that draws nothing, so that the pens consume their points exactly as a draw
// does.
Renderer& penRenderer(RenderTexture* target) {
    static const std::unique_ptr<Renderer> logicOnly =
        createRenderer(RendererKind::Null, 1024, 768);  // main thread only
    return target ? *currentRenderer() : *logicOnly;
}

}  // namespace

UIViewWordWrite* UIViewWordWrite::createWithFrame(const Rect& frame, std::shared_ptr<LessonContext> context) {
    UIViewWordWrite* pad = new UIViewWordWrite();
    const Rect whole = placeAtWholeFrame(pad, frame);
    pad->m_frame = whole;
    pad->m_context = context ? std::move(context) : std::make_shared<LessonContext>();
    if (!pad->init()) {
        delete pad;
        return nullptr;
    }
    pad->autorelease();
    return pad;
}

bool UIViewWordWrite::init() {
    if (!Layer::init()) return false;
    setContentSize(m_frame.size);
    m_failing = false;
    m_touchPoints = Array::create();
    m_strokePoints = Array::create();
    m_erasePoints = Array::create();
    const Size win = Director::getInstance()->getVisibleSize();
    m_lineWidth = getLayoutUnit() * 80;

    m_listener = EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    m_listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    m_listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    m_listener->onTouchCancelled = [this](Touch* t) { onTouchEnded(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener, this);

    // Texture pixel (x, y) shows at pad coordinate (x, y). Without a renderer (logic-only runs)
    // there are no textures and the pens only consume their points.
    if (currentRenderer()) {
        m_committedLayer = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
        m_committedLayer->setPosition(Point(0, 0));
        // Only the pad's part of the window-sized texture is shown.
        m_committedLayer->setContentSize(m_frame.size);
        m_committedLayer->clear(0, 0, 0, 0);
        addChild(m_committedLayer);
    }
    m_eraser = DrawLineNode::create();
    m_eraser->setAnchorPoint(Point(0.5f, 0.5f));
    m_eraser->setPosition(Point(m_frame.size.width / 2, m_frame.size.height / 2));
    m_eraser->setContentSize(m_frame.size);
    m_eraser->setColor(Color4F(0, 0, 0, 0));
    // Wider than the ink by kEraserExtraWidth, so a coarser curve still covers it.
    m_eraser->setMinSegments(kEraserMinSegments);
    // It wipes a retracting stroke's tail from a square start, so the ink kept before the cut
    // stays as it is.
    m_eraser->setStartCaps(false);
    // The eraser draws only into the canvas, from draw(); on screen it shows nothing.
    m_eraser->setVisible(false);
    addChild(m_eraser);
    if (currentRenderer()) {
        m_canvas = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
        m_canvas->setPosition(Point(0, 0));
        m_canvas->setContentSize(m_frame.size);
        m_canvas->clear(0, 0, 0, 0);
        addChild(m_canvas);
    }
    m_pen = DrawLineNode::create();
    return true;
}

UIViewWordWrite::~UIViewWordWrite() {
    if (m_listener) Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
}

void UIViewWordWrite::setWordMode(WordWriteMode mode) {
    m_wordMode = mode;
    erase();
    if (mode == kModeDemo) showDemoQiaolumen();
}

void UIViewWordWrite::erase() {
    endStrokeHint();
    endTimeFail();
    m_touchPoints->removeAllObjects();
    erasePoint();
    clearCanvas();
    // Clearing a window-sized texture costs about a full-window copy: only when ink was put there.
    if (m_committedLayer && m_committedInked) m_committedLayer->clear(0, 0, 0, 0);
    m_committedInked = false;
}

void UIViewWordWrite::clearCanvas() {
    if (m_canvas && m_canvasInked) m_canvas->clear(0, 0, 0, 0);
    m_canvasInked = false;
}

void UIViewWordWrite::erasePoint() {
    m_pen->removePoints();
    m_eraser->removePoints();
}

void UIViewWordWrite::addPoint(const Point& p, float width) {
    m_pen->addPoint(p, width);
}
void UIViewWordWrite::startNewLineFrom(const Point& p, float width) {
    m_pen->startNewLineFrom(p, width);
}
void UIViewWordWrite::endLineAt(const Point& p, float width) {
    m_pen->endLineAt(p, width);
}

Point UIViewWordWrite::toPad(Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

bool UIViewWordWrite::isInsidePad(const Point& p) const {
    const Size& size = getBoundingBox().size;
    return Rect(0, 0, size.width, size.height).containsPoint(p);
}

bool UIViewWordWrite::isIgnoredTouch(int id) const {
    return std::find(m_ignoredTouches.begin(), m_ignoredTouches.end(), id) != m_ignoredTouches.end();
}

void UIViewWordWrite::forgetIgnoredTouch(int id) {
    m_ignoredTouches.erase(std::remove(m_ignoredTouches.begin(), m_ignoredTouches.end(), id),
                           m_ignoredTouches.end());
}

bool UIViewWordWrite::onTouchBegan(Touch* touch) {
    const Point p = toPad(touch);
    if (!isInsidePad(p)) return false;
    forgetIgnoredTouch(touch->getId());
    if (m_failing) {
        // Taken and ignored whole: its moves and its end would otherwise draw from the rejected
        // stroke's start once the retraction is over.
        m_ignoredTouches.push_back(touch->getId());
        return true;
    }
    if (m_writeRect.containsPoint(p)) {
        // The child writes again: the hint goes.
        if (m_wordMode != kModeDemo) endStrokeHint();
        m_touchPoints->removeAllObjects();
        m_touchPoints->addObject(ObjPoint::createWithCCPoint(p));
        if (m_wordMode != kModeDemo) {
            erasePoint();
            m_pen->addPoint(p, m_lineWidth);
            m_strokePoints->removeAllObjects();
            m_strokePoints->addObject(ObjPoint::createWithCCPoint(p));
        }
    }
    return true;
}

void UIViewWordWrite::onTouchMoved(Touch* touch) {
    if (isIgnoredTouch(touch->getId())) return;
    const Point p = toPad(touch);
    if (!isInsidePad(p) || m_failing || !m_writeRect.containsPoint(p) || m_wordMode == kModeDemo) return;
    m_touchPoints->addObject(ObjPoint::createWithCCPoint(p));
    m_pen->addPoint(p, m_lineWidth);
    m_strokePoints->addObject(ObjPoint::createWithCCPoint(p));
    if (m_delegate) m_delegate->viewWordWriteDidTouch(this, m_touchPoints, false);
}

void UIViewWordWrite::onTouchEnded(Touch* touch) {
    if (isIgnoredTouch(touch->getId())) {
        forgetIgnoredTouch(touch->getId());
        return;
    }
    if (m_failing) return;
    const Point p = toPad(touch);  // taken wherever it lies
    m_touchPoints->addObject(ObjPoint::createWithCCPoint(p));
    if (m_wordMode == kModeDemo) return;
    m_pen->endLineAt(p, m_lineWidth);
    m_strokePoints->addObject(ObjPoint::createWithCCPoint(p));
    // Keep the pad alive while the delegate decides: acceptance or rejection may rebuild screens.
    RefPtr<UIViewWordWrite> self(this);
    if (m_delegate) m_delegate->viewWordWriteDidTouch(this, m_touchPoints, true);
}

void UIViewWordWrite::drawPensIntoCanvas() {
    RenderTexture* canvas = drawableTarget(m_canvas);
    Renderer& renderer = penRenderer(canvas);
    if (canvas) {
        if (m_pen->getPointCount() > 0 || (m_failing && m_eraser->getPointCount() > 0)) m_canvasInked = true;
        canvas->begin();
    }
    if (m_failing) {
        m_eraser->setBlendFunc(BlendFunc::DISABLE);
        m_eraser->draw(renderer, AffineTransform::IDENTITY, 255);
    }
    m_pen->draw(renderer, AffineTransform::IDENTITY, 255);
    if (canvas) canvas->end();
}

void UIViewWordWrite::draw(Renderer& /*renderer*/, const AffineTransform& /*transform*/,
                           uint8_t /*opacity*/) {
    // Drawn before the children, so the canvas shows this frame's ink.
    drawPensIntoCanvas();
}

void UIViewWordWrite::viewWordWriteFinish() {
    RenderTexture* layer = drawableTarget(m_committedLayer);
    erasePoint();
    m_pen->setDrawLineStart();
    for (Ref* object : *m_strokePoints)
        m_pen->addPoint(static_cast<ObjPoint*>(object)->getPoint(), m_lineWidth);
    if (layer) {
        m_committedInked = true;
        layer->begin();
    }
    m_pen->draw(penRenderer(layer), AffineTransform::IDENTITY, 255);
    if (layer) layer->end();
}

void UIViewWordWrite::viewWordWriteFail() {
    m_failing = true;
    m_eraseStart = true;
    m_failCount = static_cast<int>(m_strokePoints->count());
    const int steps = (m_failCount + kFailPointsPerStep - 1) / kFailPointsPerStep;
    m_failPointsPerStep =
        steps > kFailMaxSteps ? (m_failCount + kFailMaxSteps - 1) / kFailMaxSteps : kFailPointsPerStep;
    m_erasePoints->removeAllObjects();
    schedule([this](float dt) { failStep(dt); }, kFailInterval, kFailTimer);
}

Point UIViewWordWrite::pointAt(int index) const {
    return m_strokePoints->at<ObjPoint>(static_cast<size_t>(index))->getPoint();
}

void UIViewWordWrite::failStep(float /*dt*/) {
    if (m_eraseStart) {
        erasePoint();
        m_eraseStart = false;
    }
    const int shown = std::min(m_failCount, static_cast<int>(m_strokePoints->count()));
    const int kept = std::max(0, shown - m_failPointsPerStep);
    m_failCount = kept;
    m_eraser->removePoints();
    m_pen->removePoints();
    m_erasePoints->removeAllObjects();
    if (kept == 0) {
        // Nothing of the stroke is left: clear the canvas outright. Accepted strokes stay, since
        // the committed layer under it holds them.
        clearCanvas();
        endTimeFail();
        if (m_hintWaiting) startStrokeHint();
        return;
    }
    // Wipe only the tail that goes, along the stroke's own points (two before the cut, so the
    // smoothed curve is the one that was inked), starting square at the cut so the kept ink stays
    // as it is. Each step costs the same however long the stroke is. The eraser also runs half its
    // width and a little on into what the last step wiped: the seam where the last step started
    // can miss a pixel.
    const float eraserWidth = m_lineWidth + kEraserExtraWidth;
    const int count = static_cast<int>(m_strokePoints->count());
    int eraseEnd = shown;
    for (float ahead = 0; eraseEnd < count && ahead < eraserWidth / 2 + kEraserExtraWidth; ++eraseEnd)
        ahead += pointAt(eraseEnd).distance(pointAt(eraseEnd - 1));
    for (int i = std::max(0, kept - 2); i < eraseEnd; ++i) {
        ObjPoint* point = m_strokePoints->at<ObjPoint>(static_cast<size_t>(i));
        m_erasePoints->addObject(point);
        m_eraser->addPoint(point->getPoint(), eraserWidth);
    }
}

void UIViewWordWrite::endTimeFail() {
    m_failing = false;
    m_eraser->removePoints();
    unschedule(kFailTimer);
}

void UIViewWordWrite::showDemoQiaolumen() {
    endTimeFail();
    endDemo();
    schedule([this](float dt) { demoTick(dt); }, kDemoInterval, kDemoTimer);
}

void UIViewWordWrite::endDemo() {
    m_demoStroke = 0;
    m_demoPoint = 0;
    erase();
    unschedule(kDemoTimer);
}

bool UIViewWordWrite::isDemoRunning() const {
    return isScheduled(kDemoTimer);
}

void UIViewWordWrite::demoTick(float /*dt*/) {
    PicInfo* word = m_context->word();
    // Held for the tick: the lesson may let the character's strokes go meanwhile.
    const std::shared_ptr<const CharacterStrokes> strokes = word ? word->getStrokes() : nullptr;
    const size_t strokeCount = strokes ? strokes->demo.size() : 0;
    if (static_cast<size_t>(m_demoStroke) >= strokeCount) {
        unschedule(kDemoTimer);
        if (m_delegate) m_delegate->viewWordWriteDemoDidEnd(this);
        return;
    }
    const std::vector<DemoPoint>& stroke = strokes->demo[static_cast<size_t>(m_demoStroke)];
    const size_t recordCount = stroke.size();
    if (m_demoPoint == 0) {
        erasePoint();  // a new line
        m_demoHasPoint = false;
    }
    if (static_cast<size_t>(m_demoPoint) < recordCount)
        drawDemoPoint(stroke[static_cast<size_t>(m_demoPoint)]);
    m_demoPoint += 1;
    if (static_cast<size_t>(m_demoPoint) >= recordCount) {
        m_demoPoint = 0;
        if (m_demoHasPoint) m_pen->endLineAt(m_demoLastPoint, m_lineWidth);
        m_demoStroke += 1;
        if (static_cast<size_t>(m_demoStroke) >= strokeCount) {
            unschedule(kDemoTimer);
            if (m_delegate) m_delegate->viewWordWriteDemoDidEnd(this);
        }
    }
}

void UIViewWordWrite::drawDemoPoint(const DemoPoint& record) {
    if (record.type <= 0) return;
    // Picture space (y down from the picture's top) into pad coordinates.
    // (Landscape: the sheet is centred in the data's height, so the pad's own height and
    // its distance from the bottom make up that height.)
    const int wordOffsetx = m_context->wordOffsetx, wordOffsety = m_context->wordOffsety;
    const float y = isPortrait() ? wordOffsety + getArtworkHeight() - record.y - m_padY
                                 : m_frame.size.height - record.y + m_padY + wordOffsety;
    m_demoLastPoint = Point(record.x + wordOffsetx - m_padX, y);
    m_demoHasPoint = true;
    m_pen->addPoint(m_demoLastPoint, m_lineWidth);
}

std::shared_ptr<const CharacterStrokes> UIViewWordWrite::strokesWithDemo(int stroke) const {
    PicInfo* word = m_context->word();
    std::shared_ptr<const CharacterStrokes> strokes = word ? word->getStrokes() : nullptr;
    if (!strokes || stroke < 0 || static_cast<size_t>(stroke) >= strokes->demo.size() ||
        strokes->demo[static_cast<size_t>(stroke)].empty())
        return nullptr;
    return strokes;
}

void UIViewWordWrite::showStrokeHint(int stroke) {
    endStrokeHint();
    if (!isWritingMode(m_wordMode) || !strokesWithDemo(stroke)) return;
    m_hintStroke = stroke;
    m_hintPoint = 0;
    // The rejected stroke shrinks back first; the hint follows on a clean pad.
    m_hintWaiting = m_failing;
    if (!m_hintWaiting) startStrokeHint();
}

void UIViewWordWrite::startStrokeHint() {
    m_hintWaiting = false;
    erasePoint();
    clearCanvas();
    m_demoHasPoint = false;
    m_hintDrawn = true;
    schedule([this](float dt) { hintTick(dt); }, kDemoInterval, kHintTimer);
}

void UIViewWordWrite::hintTick(float /*dt*/) {
    // Held for the tick: the lesson may let the character's strokes go meanwhile.
    const std::shared_ptr<const CharacterStrokes> strokes = strokesWithDemo(m_hintStroke);
    const size_t count = strokes ? strokes->demo[static_cast<size_t>(m_hintStroke)].size() : 0;
    if (static_cast<size_t>(m_hintPoint) < count)
        drawDemoPoint(strokes->demo[static_cast<size_t>(m_hintStroke)][static_cast<size_t>(m_hintPoint)]);
    m_hintPoint += 1;
    if (static_cast<size_t>(m_hintPoint) < count) return;
    unschedule(kHintTimer);
    if (m_demoHasPoint) m_pen->endLineAt(m_demoLastPoint, m_lineWidth);
    scheduleOnce([this](float) { endStrokeHint(); }, kHintHold, kHintWipeTimer);
}

void UIViewWordWrite::endStrokeHint() {
    unschedule(kHintTimer);
    unschedule(kHintWipeTimer);
    const bool drawn = m_hintDrawn;
    m_hintStroke = -1;
    m_hintPoint = 0;
    m_hintWaiting = false;
    m_hintDrawn = false;
    if (!drawn) return;
    // Only the canvas held the hint; the accepted strokes stay in the committed layer.
    erasePoint();
    clearCanvas();
}
