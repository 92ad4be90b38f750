#pragma once
// Shows the character to write and guides and checks each stroke. The model view (type 0) shows
// the character picture; the guide view (type 1) hides its copy, shows the current stroke's markers
// (the start marker at once, the others after 3 seconds, the hints blinking one after another) and
// judges the points the writing pad reports. The verdict itself comes from StrokeChecker.

#include <memory>
#include <string>
#include <vector>

#include "Classes/scene/game/LessonContext.h"
#include "Classes/scene/game/StrokeChecker.h"
#include "Classes/scene/game/WordWriteMode.h"
#include "engine/base/Array.h"
#include "engine/base/Types.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}
class PicInfo;
class UIViewWorld;
struct CharacterStrokes;
struct GuidePoint;

class UIViewWorldDelegate {
public:
    virtual ~UIViewWorldDelegate() = default;
    virtual void viewWordWriteFail(UIViewWorld* /*view*/) {}
    virtual void viewWordWriteFinish(UIViewWorld* /*view*/) {}
    virtual void viewWordWriteLastBihuaOk(UIViewWorld* /*view*/) {}
};

class UIViewWorld : public engine::Layer {
public:
    enum Type { kModel = 0, kGuide = 1 };
    static constexpr const char* kSoundWrong = "data/qiaolumen/sound/se_wrong.wav";
    static constexpr const char* kSoundCorrectStroke = "data/qiaolumen/sound/se_correct_stroke.wav";
    static constexpr float kHintDelay = 3.0f;  // seconds from the start marker to the others

    // A view of the lesson `context` tells (its character; the model view sets where the picture
    // stands). Without a context the view has no character.
    static UIViewWorld* createWithFrame(const engine::Rect& frame, int type,
                                        std::shared_ptr<LessonContext> context);
    bool init() override;

    UIViewWorldDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(UIViewWorldDelegate* delegate) { m_delegate = delegate; }  // not owned
    int getIndex() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    int getType() const { return m_type; }
    void setType(int type) { m_type = type; }
    const engine::Rect& getFrame() const { return m_frame; }
    void setFrame(const engine::Rect& frame) { m_frame = frame; }
    // The writing pad's position on screen: pad coordinates + offset = screen coordinates.
    void setOffsetX(int x) { m_offsetX = x; }
    void setOffsetY(int y) { m_offsetY = y; }
    // Moves the model character (and the origin of the guide markers, the context's wordOffsetx /
    // wordOffsety)
    // to (x, y): the portrait lesson puts the sheet under the buttons, not at the window's right.
    void placeLetter(int x, int y);

    // Clears the markers; a writing mode shows the first stroke's, the model view shows or hides
    // the picture.
    void setWordMode(WordWriteMode mode);
    void setWordMode(int mode) { setWordMode(wordWriteModeOf(mode)); }
    WordWriteMode getWordMode() const { return m_wordMode; }
    void showTishi(int stroke);
    void showTishiAnimate();
    void cleanTishi();
    // The check: the pad's points of the current touch (ObjPoints, pad coordinates).
    void viewWordWriteDidTouch(engine::Array* points, bool ended);
    // Action callback: shows a hint marker and starts its blinking.
    void delayEnd(engine::Node* marker);

    // A marker sprite of that type, scaled for the window (autoreleased; nullptr without its picture).
    engine::Sprite* getTishiSprite(int type) const;

    int getCurrent() const { return m_current; }
    const std::shared_ptr<LessonContext>& getLessonContext() const { return m_context; }
    PicInfo* getWord() const { return m_word; }
    // The strokes this view shows (held for its life); null without a character.
    const CharacterStrokes* getStrokes() const { return m_strokes.get(); }
    engine::Sprite* getLetterSprite() const { return m_letterSprite; }
    engine::Array* getTishiSprites() const { return m_tishiSprites; }
    // The tested markers of the current stroke as the checker sees them (screen units).
    std::vector<StrokeChecker::Marker> currentMarkers() const;
    // The last verdict at a touch end (for tools).
    StrokeChecker::Verdict getLastVerdict() const { return m_lastVerdict; }
    // Tools may try other path-length factors; the app keeps the default.
    void setPathLengthFactor(float factor) { m_pathLengthFactor = factor; }
    // With strict direction a stroke written backwards (its last marker met before its first) is
    // rejected like a wrong stroke; off, direction plays no part.
    void setStrictDirection(bool strict) { m_strictDirection = strict; }
    bool getStrictDirection() const { return m_strictDirection; }

protected:
    UIViewWorld() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    // Guide points of stroke `current`, nullptr past the end.
    const std::vector<GuidePoint>* currentGroup() const;
    size_t groupCount() const;
    engine::Size markerSize(int type) const;  // on-screen size of a fresh marker of that type
    void placeMarker(const GuidePoint& guide);
    // Where guide y = 0 lies: the top of the stroke data's height above wordOffsety.
    float markerTop() const {
        return m_context->wordOffsety + (isPortraitData() ? winHeightOfData() : m_frame.size.height);
    }
    static bool isPortraitData();
    static float winHeightOfData();
    void playEffect(const char* path) const;
    void resetAttemptMarks();
    // At the first report of a touch: keeps the marks of earlier attempts if it continues the last
    // one, else clears them.
    void beginAttemptIfNew(engine::Array* points, size_t testedCount, float markerWidth);

    engine::Rect m_frame;
    std::shared_ptr<LessonContext> m_context;  // never null
    UIViewWorldDelegate* m_delegate = nullptr;
    int m_index = 0;
    int m_type = kModel;
    engine::Sprite* m_letterSprite = nullptr;  // a child
    PicInfo* m_word = nullptr;                 // not owned
    std::shared_ptr<const CharacterStrokes> m_strokes;
    // Whether each tested marker of the current stroke (in the group's order) was touched during
    // the current attempt.
    std::vector<bool> m_hits;
    engine::RefPtr<engine::Array> m_tishiSprites;
    int m_current = 0;
    WordWriteMode m_wordMode = kModeTrace;
    int m_offsetX = 0, m_offsetY = 0;
    engine::Size m_markerSizes[4];
    std::vector<bool> m_marksBeforeAttempt;  // hit marks of the current stroke kept from earlier attempts
    std::vector<int> m_ordersBeforeAttempt;  // and when each was first met
    std::vector<int> m_hitOrders;            // when each tested marker was first met, -1 not yet
    std::vector<int> m_touchHitOrders;       // the same in the touch being judged
    int m_reportCount = 0;                   // point reports judged at this stroke
    bool m_strictDirection = false;
    engine::RefPtr<engine::Ref> m_attemptFirstPoint;  // first point of the touch being judged
    engine::Point m_lastLift;  // where the last attempt that kept its marks lifted (pad coordinates)
    bool m_hasLastLift = false;
    StrokeChecker::Verdict m_lastVerdict = StrokeChecker::Verdict::MissedMarker;
    float m_pathLengthFactor = StrokeChecker::kPathLengthFactor;
};
