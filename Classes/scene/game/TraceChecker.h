#pragma once
// A tool for benchmarks and checks: feeds recorded stroke traces to the lesson's writing pad and
// guide view, set up as the lesson screen places them, and says which the guide view accepts.
// Input: {"traces":[{"id":..., "key": <keyZi>, "stroke": <index>, "points": [[x,y],...]}]} with
// points in the stroke data's units (half-pixels of the 1536-high artwork from the character
// picture's top-left, y down). Each trace is one touch: began, one move a frame, ended, judged
// in kModeTrace with its stroke current and no marks. A trace may give "attempts": [[[x,y],...], ...]
// instead of "points": touches made one after the other on the same stroke, each after the last
// one's retraction, as a child lifting and trying again; the verdict is whether the stroke was
// accepted by the end. Judging draws no frames.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "Classes/scene/game/LessonContext.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "Classes/scene/game/UIViewWorld.h"
#include "engine/base/Types.h"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine
class GuankaParser;

// The lesson screen's writing set-up without its buttons, for one character of a course: the
// writing sheet, the model view, the pad and the guide view at the lesson's positions, wired as the
// lesson wires them, sharing a lesson context of their own. Runs in a scene of its own.
class TraceLesson : public UIViewWordWriteDelegate, public UIViewWorldDelegate {
public:
    // For the character at `level` of `course` (PicInfo records in level order).
    TraceLesson(int brushWidth, engine::Array* course, int level);
    ~TraceLesson() override;

    // Replaces the model and guide views with new ones for the character at `level` of the
    // course; the pad stays.
    void showCharacter(int level);
    // Course, level, mode and where the character picture stands, as the views and pad see them.
    const LessonContext& getLessonContext() const { return *m_context; }
    // The lesson's mode change: pad, model view and guide view in that order.
    void setMode(WordWriteMode mode);
    void setMode(int mode) { setMode(wordWriteModeOf(mode)); }
    // Stroke-data units (half-pixels from the picture's top-left, y down) to screen units, from the
    // same origin as the guide markers.
    engine::Point dataToScreen(const engine::Point& data) const;
    // One touch along `screenPoints`: began, a move a frame, ended. With `drawFrames` every frame
    // is a full director step (drawing); otherwise only timers and actions run.
    void touch(const std::vector<engine::Point>& screenPoints, bool drawFrames);
    // Runs frames (timers, actions, and drawing when asked) for `seconds`.
    void advance(float seconds, bool drawFrames);

    engine::Scene* getScene() const { return m_scene; }
    UIViewWordWrite* getPad() const { return m_pad; }
    UIViewWorld* getModelView() const { return m_modelView; }
    UIViewWorld* getGuideView() const { return m_guideView; }
    const engine::Rect& getSheetRect() const { return m_sheetRect; }

    // What the guide view reported, in order: "fail", "finish", "last".
    std::vector<std::string> events;
    // Whether an accepted stroke is drawn into the pad's committed layer, as the lesson does.
    // Judging alone may skip it: no verdict depends on the kept ink.
    bool commitInk = true;

    void viewWordWriteDidTouch(UIViewWordWrite* pad, engine::Array* points, bool ended) override;
    void viewWordWriteFail(UIViewWorld* view) override;
    void viewWordWriteFinish(UIViewWorld* view) override;
    void viewWordWriteLastBihuaOk(UIViewWorld* view) override;

private:
    void frame(bool drawFrames);

    engine::RefPtr<engine::Scene> m_scene;
    engine::Node* m_modelHolder = nullptr;  // a child of the scene, below the pad
    engine::Node* m_guideHolder = nullptr;  // above it
    UIViewWorld* m_modelView = nullptr;
    UIViewWorld* m_guideView = nullptr;
    UIViewWordWrite* m_pad = nullptr;
    engine::Rect m_sheetRect;
    std::shared_ptr<LessonContext> m_context;
};

class TraceChecker {
public:
    struct Trace {
        std::string id;
        std::string key;
        int stroke = 0;
        std::vector<engine::Point> points;  // stroke-data units
        // Touches in sequence; when present, `points` is not used.
        std::vector<std::vector<engine::Point>> attempts;
    };

    // Reads a trace document from a stream a trace at a time: the top-level object is scanned,
    // and each entry of its "traces" array becomes one small JSON tree, read and let go before the
    // next, so memory does not grow with the file. The JSON accepted is the reader's (JsonReader):
    // comments, a trailing comma, anything after the document; a key given twice counts the last
    // time, as in a document read whole.
    class Reader {
    public:
        // With `logFaults` false a JSON fault is not logged where it is met (faultUnlogged() says
        // there was one), for a reader that runs ahead of its caller on another thread.
        explicit Reader(std::istream& in, bool logFaults = true);
        // The next trace of the document; false at its end or at a fault (ok() tells which).
        // Malformed entries are kept with what could be read, so that each still gets its line.
        bool next(Trace& trace);
        // As next(), but the entry's text as it stands, not yet read as JSON (readTrace reads it).
        bool nextText(std::string& text);
        // One entry's text read into `trace`; false (and why) when the text is no JSON.
        static bool readTrace(const std::string& text, Trace& trace, std::string& why, bool logFault = true);
        // After next() returned false: whether the whole document was a trace document.
        bool ok() const { return m_state == State::Done; }
        const std::string& error() const { return m_error; }
        // After a fault: whether it was a JSON fault left unlogged.
        bool faultUnlogged() const { return m_faultUnlogged; }
        // Which "traces" array the last trace came from, from 1; a later one replaces the traces
        // read before it.
        int arrayNumber() const { return m_arrays; }

    private:
        enum class State { Start, InObject, InTraces, Done, Failed };
        int peek();
        int get();
        bool skipSpace();                   // white space and comments; false in an unended comment
        bool readString(std::string& raw);  // a string as it stands, quotes included
        bool readValue(std::string& raw);   // one value as it stands
        bool fail(const std::string& why);
        bool read(const std::string& raw, std::string& why);  // a value that is no entry

        std::istream& m_in;
        bool m_logFaults = true;
        bool m_faultUnlogged = false;
        std::vector<char> m_buffer;
        size_t m_at = 0, m_end = 0;
        State m_state = State::Start;
        bool m_afterItem = false;      // a comma is due before the next member or entry
        bool m_tracesIsArray = false;  // the last "traces" member is an array
        int m_arrays = 0;
        std::string m_raw;  // the entry being read
        std::string m_error;
    };

    // Parses a whole trace document (through Reader); false (and a message) when it is not one.
    static bool parseTraces(const std::string& json, std::vector<Trace>& traces, std::string& error);

    // Judges every trace of `file` on the course loaded through `parser` and prints one line
    // "<id> accepted" or "<id> rejected" per trace to `out`, in the file's order. The file is read
    // ahead on worker threads (TraceReadAhead) while this thread judges, some thousands of traces
    // at a time; the lines are printed once the whole file has proved a trace document. Needs the
    // director's renderer and window size set. Returns the process exit status (0, or 1 when the
    // file is unusable; then nothing is printed).
    // With `strictDirection` strokes are judged as with the parent's direction setting on.
    static int run(const std::string& file, GuankaParser& parser, std::ostream& out,
                   float pathLengthFactor = -1, bool strictDirection = false);

    // Judges the traces in order; true for each accepted one. A trace with an unknown key, a
    // stroke out of range or no points is rejected. Attempts after the one that was accepted are
    // not made (they would fall on the next stroke).
    // With `pictureStandIns`, each character picture is stood in for by a transparent one of the
    // size its PNG header gives (judging needs where the picture lies, not its pixels), which
    // saves decoding some 8 MB a character; the verdicts are the same.
    static std::vector<bool> judge(const std::vector<Trace>& traces, GuankaParser& parser,
                                   float pathLengthFactor = -1, bool pictureStandIns = true,
                                   bool strictDirection = false);

    // Width and height from a PNG file's header, without decoding it; false when it is no PNG.
    static bool pngSize(const std::string& path, int& width, int& height);
};
