#pragma once
// The writing pad: a layer over the writing sheet that turns touches into ink, reports every touch
// point to its delegate, keeps an accepted stroke (commit) or shrinks a rejected one back to its
// start (retraction), and plays the stroke demonstration of the current character. Ink lives in
// two render textures that keep their pixels, so each frame draws only what is new.

#include <memory>
#include <string>
#include <vector>

#include "Classes/scene/game/LessonContext.h"
#include "Classes/scene/game/WordWriteMode.h"
#include "engine/base/Array.h"
#include "engine/base/Types.h"
#include "engine/scene/Layer.h"

namespace engine {
class RenderTexture;
class Touch;
class EventListenerTouchOneByOne;
class Renderer;
}  // namespace engine
class DrawLineNode;
class PicInfo;
struct CharacterStrokes;
struct DemoPoint;
class UIViewWordWrite;

class UIViewWordWriteDelegate {
public:
    virtual ~UIViewWordWriteDelegate() = default;
    // Every moved point (ended = false) and the end point (ended = true); `points` are ObjPoints in
    // pad coordinates, the whole touch so far.
    virtual void viewWordWriteDidTouch(UIViewWordWrite* /*pad*/, engine::Array* /*points*/, bool /*ended*/) {}
    virtual void viewWordWriteDemoDidEnd(UIViewWordWrite* /*pad*/) {}
};

class UIViewWordWrite : public engine::Layer {
public:
    // A pad for the lesson `context` tells: the demonstration and the hints draw its character where
    // its picture stands. Without a context the pad has no character to show.
    static UIViewWordWrite* createWithFrame(const engine::Rect& frame,
                                            std::shared_ptr<LessonContext> context = nullptr);
    const std::shared_ptr<LessonContext>& getLessonContext() const { return m_context; }
    bool init() override;

    UIViewWordWriteDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(UIViewWordWriteDelegate* delegate) { m_delegate = delegate; }  // not owned
    int getIndex() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    const engine::Rect& getFrame() const { return m_frame; }
    void setFrame(const engine::Rect& frame) { m_frame = frame; }
    const engine::Rect& getWriteRect() const { return m_writeRect; }
    void setWriteRect(const engine::Rect& rect) { m_writeRect = rect; }
    void setLineWidth(int width) { m_lineWidth = static_cast<float>(width); }
    float getLineWidth() const { return m_lineWidth; }
    // The pad's position in the lesson screen, for the demonstration.
    void setPadX(int x) { m_padX = x; }
    void setPadY(int y) { m_padY = y; }

    // Sets the lesson mode and erases everything; kModeDemo starts the demonstration.
    void setWordMode(WordWriteMode mode);
    void setWordMode(int mode) { setWordMode(wordWriteModeOf(mode)); }
    WordWriteMode getWordMode() const { return m_wordMode; }
    // Stops a retraction, forgets the touch and both pens, clears the canvas and the committed layer.
    void erase();
    void erasePoint();
    // Keeps the current stroke: draws it into the committed layer.
    void viewWordWriteFinish();
    // Starts the retraction of the current stroke.
    void viewWordWriteFail();
    void endTimeFail();

    void showDemoQiaolumen();
    void endDemo();
    bool isDemoRunning() const;

    // The hint after repeated misses: stroke `stroke`'s demonstration drawn once on the pad (after
    // a running retraction), held a moment, then wiped. It draws only on the canvas, never into the
    // committed ink, and reports nothing to the delegate; a touch on the pad wipes it at once and
    // writes as usual. Nothing outside the writing modes, or for a stroke the character lacks.
    void showStrokeHint(int stroke);
    void endStrokeHint();
    bool isHintShowing() const { return m_hintStroke >= 0; }
    // Seconds the drawn hint stays before it is wiped.
    static constexpr float kHintHold = 0.8f;

    void addPoint(const engine::Point& p, float width);
    void startNewLineFrom(const engine::Point& p, float width);
    void endLineAt(const engine::Point& p, float width);

    // State for tools and tests.
    bool isFailing() const { return m_failing; }
    int getFailCount() const { return m_failCount; }
    engine::Array* getTouchPoints() const { return m_touchPoints; }
    engine::Array* getStrokePoints() const { return m_strokePoints; }
    // The stroke points the last retraction step wiped (the tail that went, from two points before it).
    engine::Array* getErasePoints() const { return m_erasePoints; }
    DrawLineNode* getPen() const { return m_pen; }
    DrawLineNode* getEraser() const { return m_eraser; }
    engine::RenderTexture* getCanvas() const { return m_canvas; }
    engine::RenderTexture* getCommittedLayer() const { return m_committedLayer; }

    // Touch handlers, in pad-space locations converted from window coordinates.
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform, uint8_t opacity) override;

    ~UIViewWordWrite() override;

protected:
    UIViewWordWrite() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    void failStep(float dt);
    void demoTick(float dt);
    void hintTick(float dt);
    void startStrokeHint();
    // The current character's strokes when stroke `stroke` has demonstration points, else nullptr.
    std::shared_ptr<const CharacterStrokes> strokesWithDemo(int stroke) const;
    // Adds one demonstration point to the pen (a point of type 0 draws nothing).
    void drawDemoPoint(const DemoPoint& point);
    bool isInsidePad(const engine::Point& p) const;
    bool isIgnoredTouch(int id) const;
    engine::Point pointAt(int index) const;  // of strokePoints
    void forgetIgnoredTouch(int id);
    engine::Point toPad(engine::Touch* touch) const;
    // Draws the pens into the canvas now (the frame's drawing), or consumes them without a renderer.
    void drawPensIntoCanvas();
    // Clears the canvas when anything was drawn into it since the last clear.
    void clearCanvas();

    engine::Rect m_frame;
    engine::Rect m_writeRect;
    UIViewWordWriteDelegate* m_delegate = nullptr;
    int m_index = 0;
    engine::RefPtr<engine::Array> m_touchPoints, m_strokePoints, m_erasePoints;
    int m_demoStroke = 0, m_demoPoint = 0;
    engine::Point m_demoLastPoint;
    bool m_demoHasPoint = false;
    int m_hintStroke = -1;  // the stroke being hinted, -1 none
    int m_hintPoint = 0;
    bool m_hintWaiting = false;  // for the retraction to end
    bool m_hintDrawn = false;
    WordWriteMode m_wordMode = kModeTrace;
    float m_lineWidth = 0;
    engine::RefPtr<engine::RenderTexture> m_canvas, m_committedLayer;
    bool m_canvasInked = false, m_committedInked = false;  // drawn into since the last clear
    bool m_eraseStart = false;
    engine::RefPtr<DrawLineNode> m_pen;
    DrawLineNode* m_eraser = nullptr;  // a child
    int m_padX = 0, m_padY = 0;
    std::shared_ptr<LessonContext> m_context;  // never null
    bool m_failing = false;
    int m_failCount = 0;
    int m_failPointsPerStep = 3;
    std::vector<int> m_ignoredTouches;  // ids of touches that began during a retraction
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
};
