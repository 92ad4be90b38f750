/*
 * Builds the character picture and the stroke markers, then turns reported touch points into
 * verdicts for the delegate. The same class serves as model or guide by m_type, and both kinds
 * position themselves through the offsets in the shared LessonContext. Control starts at
 * setWordMode, which clears old state and shows stroke 0; a timer later adds that stroke's
 * remaining markers. Each touch report then goes through currentMarkers and beginAttemptIfNew to
 * StrokeChecker, and an accepted stroke advances m_current and shows the next one. The per-marker
 * vectors are indexed by tested marker of the current stroke, so they must be reset whenever the
 * stroke changes.
 */
#include "Classes/scene/game/UIViewWorld.h"

#include "Classes/common/ObjPoint.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/model/PicInfo.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/FadeIn.h"
#include "engine/action/FadeOut.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

constexpr const char* kHintTimer = "tishi_animate";
// Indexed by guide type, like kMarkerExtraScale and m_markerSizes, so the tables must keep the
// same order and length.
const char* const kMarkerPictures[4] = {
    "data/qiaolumen/common/writing_guide_point_start@2x~ipad.png",
    "data/qiaolumen/common/writing_guide_point_middle@2x~ipad.png",
    "data/qiaolumen/common/writing_guide_point_end@2x~ipad.png",
    "data/qiaolumen/common/writing_guide_point_animating@2x~ipad.png",
};
const float kMarkerExtraScale[4] = {1, 1, 1, 1.5f};
constexpr float kMarkerArtworkSize = 80;  // the markers' picture size, used when a picture is missing

// The height the course's stroke data is laid out in (the window's in landscape).
float winHeight() {
    return getArtworkHeight();
}
float winWidth() {
    return Director::getInstance()->getWinSize().width;
}

}  // namespace

// Frame, type and context are set before init(), which reads all three. The view is returned
// autoreleased, so the caller has to add it to a parent or retain it.
UIViewWorld* UIViewWorld::createWithFrame(const Rect& frame, int type,
                                          std::shared_ptr<LessonContext> context) {
    UIViewWorld* view = new UIViewWorld();
    const Rect whole = placeAtWholeFrame(view, frame);
    view->m_frame = whole;
    view->m_type = type;
    // An empty context stands in for a missing one, so the other methods use m_context without a
    // null check.
    view->m_context = context ? std::move(context) : std::make_shared<LessonContext>();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool UIViewWorld::init() {
    if (!Layer::init()) return false;
    setContentSize(m_frame.size);
    m_current = 0;
    m_tishiSprites = Array::create();
    m_word = m_context->word();
    if (m_word) m_strokes = m_word->getStrokes();
    const float scale = winHeight() / 1536;

    for (int type = 0; type < 4; ++type) {
        Sprite* marker = getTishiSprite(type);
        // Measured once here because the hit test needs the sizes at every reported point. Without
        // a picture the size is computed: at an artwork height of 768 the scale is 0.5, so type 3
        // gets 80 * 0.5 * 1.5 = 60 units.
        m_markerSizes[type] =
            marker ? marker->getBoundingBox().size
                   : Size(kMarkerArtworkSize, kMarkerArtworkSize) * (scale * kMarkerExtraScale[type]);
    }

    m_letterSprite = m_word ? Sprite::create(m_word->picLetter) : nullptr;
    int bw = 0, bh = 0;
    if (m_letterSprite) {
        addChild(m_letterSprite);
        m_letterSprite->setScale(scale);
        bw = static_cast<int>(m_letterSprite->getContentSize().width * scale);
        bh = static_cast<int>(m_letterSprite->getContentSize().height * scale);
    } else {
        log("UIViewWorld: no character picture for level %d", m_context->level);
    }
    // The character stands against the frame's right edge, centred in its height. A 1536 x 1536
    // picture at scale 0.5 in a 1024 x 768 frame gives offsets 256 and 0. Without a picture bw and
    // bh are 0, so x becomes the full frame width.
    m_context->wordOffsetx = static_cast<int>(m_frame.size.width - bw);
    m_context->wordOffsety = static_cast<int>((m_frame.size.height - bh) * 0.5f);
    if (m_letterSprite) {
        m_letterSprite->setAnchorPoint(Point(0, 0));
        m_letterSprite->setPosition(Point(m_context->wordOffsetx, m_context->wordOffsety));
        // Hidden but kept: placeLetter reads this sprite's position to learn how far the markers
        // have to move.
        if (m_type == kGuide) m_letterSprite->setVisible(false);
    }
    return true;
}

float UIViewWorld::winHeightOfData() {
    return winHeight();
}

bool UIViewWorld::isPortraitData() {
    return isPortrait();
}

void UIViewWorld::placeLetter(int x, int y) {
    // Markers already shown move with the character (each view's own character tells where they
    // were placed: both views share the offsets).
    const Point from = m_letterSprite ? m_letterSprite->getPosition()
                                      : Point(float(m_context->wordOffsetx), float(m_context->wordOffsety));
    // Taken before the offsets and the sprite are overwritten below. Moving from (256, 0) to (20,
    // 100) shifts each shown marker by (-236, 100).
    const Point shift(float(x) - from.x, float(y) - from.y);
    if (m_tishiSprites)
        for (Ref* ref : *m_tishiSprites)
            if (auto* marker = dynamic_cast<Node*>(ref)) marker->setPosition(marker->getPosition() + shift);
    m_context->wordOffsetx = x;
    m_context->wordOffsety = y;
    if (m_letterSprite) m_letterSprite->setPosition(Point(x, y));
}

Sprite* UIViewWorld::getTishiSprite(int type) const {
    if (type < 0 || type > 3) return nullptr;
    Sprite* marker = Sprite::create(kMarkerPictures[type]);
    if (marker) marker->setScale(winHeight() / 1536 * kMarkerExtraScale[type]);
    return marker;
}

Size UIViewWorld::markerSize(int type) const {
    return type >= 0 && type <= 3 ? m_markerSizes[type] : Size(0, 0);
}

size_t UIViewWorld::groupCount() const {
    return m_strokes ? m_strokes->guides.size() : 0;
}

const std::vector<GuidePoint>* UIViewWorld::currentGroup() const {
    // After the last stroke m_current equals groupCount(), which lands here as "no group". The
    // negative test comes first because the cast would turn -1 into a huge index.
    if (m_current < 0 || static_cast<size_t>(m_current) >= groupCount()) return nullptr;
    return &m_strokes->guides[static_cast<size_t>(m_current)];
}

void UIViewWorld::playEffect(const char* path) const {
    AudioEngine::getInstance()->playEffect(path);
}

// On the model view cleanTishi and showTishi return at once, so only the picture's visibility
// changes there.
void UIViewWorld::setWordMode(WordWriteMode mode) {
    m_wordMode = mode;
    cleanTishi();
    switch (mode) {
        case kModeTrace:
        case kModeTraceAgain:
            showTishi(0);
            if (m_letterSprite) m_letterSprite->setVisible(true);
            break;
        case kModeWithoutModel:
            showTishi(0);
            if (m_letterSprite) m_letterSprite->setVisible(false);
            break;
        case kModeDemo:
            if (m_letterSprite) m_letterSprite->setVisible(true);
            break;
    }
    // Overrides the switch above, which may just have made the guide's own copy visible.
    if (m_type == kGuide && m_letterSprite) m_letterSprite->setVisible(false);
}

void UIViewWorld::cleanTishi() {
    if (m_type != kGuide) return;
    // A pending hint timer belongs to the markers being cleared: left running it would show the
    // next stroke's markers without its start marker, or markers during the demonstration.
    unschedule(kHintTimer);
    for (Ref* object : *m_tishiSprites) static_cast<Node*>(object)->removeFromParentAndCleanup(true);
    m_tishiSprites->removeAllObjects();
    // resetAttemptMarks leaves m_hits alone, so it is emptied separately.
    m_hits.clear();
    resetAttemptMarks();
}

// Forgetting the first point makes the next report count as a new touch, and forgetting the lift
// keeps that touch from continuing an attempt at another stroke.
void UIViewWorld::resetAttemptMarks() {
    m_marksBeforeAttempt.clear();
    m_ordersBeforeAttempt.clear();
    m_hitOrders.clear();
    m_touchHitOrders.clear();
    m_reportCount = 0;
    m_attemptFirstPoint = nullptr;
    m_hasLastLift = false;
}

void UIViewWorld::placeMarker(const GuidePoint& guide) {
    Sprite* marker = getTishiSprite(guide.type);
    if (!marker) return;
    // Read before the rotation is set, since a rotated sprite's bounding box is larger and would
    // displace the centre.
    const Size size = marker->getBoundingBox().size;
    marker->setAnchorPoint(Point(0.5f, 0.5f));
    // A guide gives the marker's top left corner, with y running down from markerTop(); half the
    // size leads to the centre. With offset 256, guide x 100 and width 40, x is 376; with top 768,
    // guide y 50 and height 40, y is 698.
    marker->setPosition(Point(static_cast<int>(m_context->wordOffsetx + guide.x + size.width * 0.5f),
                              static_cast<int>(markerTop() - guide.y - size.height * 0.5f)));
    marker->setRotation(static_cast<float>(guide.angle));
    addChild(marker);
    m_tishiSprites->addObject(marker);
}

void UIViewWorld::showTishi(int stroke) {
    if (m_type != kGuide) return;
    cleanTishi();
    m_current = stroke;
    resetAttemptMarks();
    const std::vector<GuidePoint>* group = currentGroup();
    if (!group) return;
    for (const GuidePoint& guide : *group) {
        if (guide.type != StrokeChecker::kStart) continue;
        placeMarker(guide);
        // Scheduled only on finding a start marker, so a stroke without one gets no further
        // markers either.
        scheduleOnce([this](float) { showTishiAnimate(); }, kHintDelay, kHintTimer);
    }
}

void UIViewWorld::showTishiAnimate() {
    if (m_type != kGuide) return;
    const std::vector<GuidePoint>* group = currentGroup();
    if (!group) return;
    int hintIndex = 0;
    for (const GuidePoint& guide : *group) {
        // The start marker is left out because showTishi has already placed it.
        if (guide.type < StrokeChecker::kMiddle || guide.type > StrokeChecker::kHint) continue;
        const size_t before = m_tishiSprites->count();
        placeMarker(guide);
        // An unchanged count means placeMarker had no picture to add; lastObject() would then be
        // an earlier marker, which must not be hidden and animated.
        if (guide.type != StrokeChecker::kHint || m_tishiSprites->count() == before) continue;
        // Hints light up one a second along the stroke, then blink for ever.
        Node* marker = static_cast<Node*>(m_tishiSprites->lastObject());
        marker->setVisible(false);
        // The delay counts placed hints only: the first waits 0 seconds, the second 1, the third
        // 2.
        marker->runAction(Sequence::create(DelayTime::create(static_cast<float>(hintIndex)),
                                           CallFunc::create([this, marker] { delayEnd(marker); }), nullptr));
        ++hintIndex;
    }
}

// One blink lasts two seconds, so a hint starting one second after its neighbour fades in while
// the other fades out.
void UIViewWorld::delayEnd(Node* marker) {
    if (!marker) return;
    marker->setVisible(true);
    marker->runAction(
        RepeatForever::create(Sequence::create(FadeIn::create(1), FadeOut::create(1), nullptr)));
}

std::vector<StrokeChecker::Marker> UIViewWorld::currentMarkers() const {
    std::vector<StrokeChecker::Marker> markers;
    const std::vector<GuidePoint>* group = currentGroup();
    if (!group) return markers;
    markers.reserve(group->size());  // asked for at every reported point
    for (const GuidePoint& guide : *group) {
        // Skipped guides take no index: if the second of three is untested, the third becomes
        // marker 1. Code that pairs m_hits with markers relies on this numbering.
        if (!StrokeChecker::isTestedType(guide.type)) continue;
        const Size size = markerSize(guide.type);
        StrokeChecker::Marker marker;
        marker.type = guide.type;
        // Uses the same offsets and top as placeMarker, so the tested areas follow the drawn
        // markers when placeLetter moves them.
        marker.hitRect =
            StrokeChecker::hitRect(guide.pos(), size, m_context->wordOffsetx, markerTop(), winWidth());
        marker.centre = StrokeChecker::markerCentre(guide.pos(), size, m_context->wordOffsetx, markerTop());
        marker.width = size.width;
        // markers.size() is the index this marker is about to get. The bound covers m_hits being
        // empty after cleanTishi.
        marker.hit = markers.size() < m_hits.size() && m_hits[markers.size()];
        markers.push_back(marker);
    }
    return markers;
}

void UIViewWorld::beginAttemptIfNew(Array* points, size_t testedCount, float markerWidth) {
    Ref* first = points->at<Ref>(0);
    // A touch is recognised by the identity of its first point object. Holding a reference to it
    // keeps a later touch's point from reusing the same address and passing for the same touch.
    if (m_attemptFirstPoint.get() == first) return;
    m_attemptFirstPoint = first;
    // A new touch. The marks of earlier attempts count only when it picks up where the last one
    // lifted; a touch that begins elsewhere is an attempt of its own.
    const Point start = static_cast<ObjPoint*>(first)->getPoint();
    // Both points are in pad coordinates, without the screen offset; the tolerance grows with the
    // marker width.
    const bool continues = m_hasLastLift && start.distance(m_lastLift) <=
                                                StrokeChecker::kContinueDistanceInMarkerWidths * markerWidth;
    if (!continues) {
        m_marksBeforeAttempt.clear();
        m_ordersBeforeAttempt.clear();
    }
    m_hits.assign(testedCount, false);
    m_hitOrders.assign(testedCount, -1);
    // Stays -1 even for marks carried over, because it records what this touch alone has met.
    m_touchHitOrders.assign(testedCount, -1);
    for (size_t i = 0; i < testedCount; ++i) {
        m_hits[i] = i < m_marksBeforeAttempt.size() && m_marksBeforeAttempt[i];
        if (m_hits[i] && i < m_ordersBeforeAttempt.size()) m_hitOrders[i] = m_ordersBeforeAttempt[i];
    }
}

// Tests only the newest point of each report, so the caller has to report points as they arrive.
// Marks gather report by report, and the verdict falls when `ended` is true.
void UIViewWorld::viewWordWriteDidTouch(Array* points, bool ended) {
    if (!points || points->count() == 0) return;
    ObjPoint* last = dynamic_cast<ObjPoint*>(points->lastObject());
    if (!last || !dynamic_cast<ObjPoint*>(points->at<Ref>(0))) return;
    // Hit areas are in screen units: pad point (100, 50) with offset (600, 40) is tested at (700,
    // 90).
    const Point p = last->getPoint() + Point(m_offsetX, m_offsetY);

    std::vector<StrokeChecker::Marker> markers = currentMarkers();
    beginAttemptIfNew(points, markers.size(), StrokeChecker::markerWidth(markers));
    m_hits.resize(markers.size(), false);
    m_hitOrders.resize(markers.size(), -1);
    m_touchHitOrders.resize(markers.size(), -1);
    for (size_t i = 0; i < markers.size(); ++i) {
        markers[i].hit = m_hits[i];
        markers[i].hitOrder = m_hitOrders[i];
        markers[i].touchHitOrder = m_touchHitOrders[i];
    }
    // The rising report number serves as the time of a hit. It runs on across touches at one
    // stroke, so marks carried over keep lower numbers than new ones.
    StrokeChecker::markHits(markers, p, ++m_reportCount);
    for (size_t i = 0; i < markers.size(); ++i) {
        m_hits[i] = markers[i].hit;
        m_hitOrders[i] = markers[i].hitOrder;
        m_touchHitOrders[i] = markers[i].touchHitOrder;
    }
    if (!ended) return;

    std::vector<Point> path;
    path.reserve(points->count());
    for (Ref* object : *points) path.push_back(static_cast<ObjPoint*>(object)->getPoint());
    // The path stays in pad coordinates, as adding the same offset to every point would not change
    // its length.
    m_lastVerdict =
        StrokeChecker::judge(markers, StrokeChecker::pathLength(path), m_pathLengthFactor, m_strictDirection);
    // The next report starts a new attempt, whatever the verdict.
    m_attemptFirstPoint = nullptr;

    if (m_lastVerdict != StrokeChecker::Verdict::Accepted) {
        if (m_lastVerdict == StrokeChecker::Verdict::MissedMarker) {
            // The marks made so far count for an attempt that goes on from where this one lifted.
            m_marksBeforeAttempt = m_hits;
            // Kept with the marks so that a continued stroke still knows which marker was met
            // first.
            m_ordersBeforeAttempt = m_hitOrders;
            m_lastLift = path.back();
            m_hasLastLift = true;
        } else if (m_lastVerdict == StrokeChecker::Verdict::WrongDirection) {
            // Backwards, with whatever earlier attempts it finished: none of those marks may help
            // the next attempt, which starts the stroke afresh from its start.
            m_hits.assign(m_hits.size(), false);
            m_marksBeforeAttempt.clear();
            m_ordersBeforeAttempt.clear();
            m_hitOrders.clear();
            m_touchHitOrders.clear();
            m_hasLastLift = false;
        } else {
            // A scribble or a tap was no attempt at the stroke: its marks do not count.
            for (size_t i = 0; i < m_hits.size(); ++i)
                m_hits[i] = i < m_marksBeforeAttempt.size() && m_marksBeforeAttempt[i];
        }
        if (!m_delegate) return;
        playEffect(kSoundWrong);
        m_delegate->viewWordWriteFail(this);
        return;
    }
    // Advanced before the callbacks, so getCurrent() already names the next stroke inside them.
    m_current += 1;
    // The delegate may rebuild the lesson; keep this view alive until the end of the call.
    RefPtr<UIViewWorld> self(this);
    if (m_delegate) m_delegate->viewWordWriteFinish(this);
    // With three strokes, accepting the third raises m_current from 2 to 3, the test fails and the
    // delegate hears that the character is complete. Otherwise showTishi clears the old marks and
    // shows the next stroke.
    if (static_cast<size_t>(m_current) < groupCount()) {
        playEffect(kSoundCorrectStroke);
        showTishi(m_current);
    } else if (m_delegate) {
        m_delegate->viewWordWriteLastBihuaOk(this);
    }
}
