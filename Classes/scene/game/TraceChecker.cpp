/*
 * Replays recorded finger traces through the real writing views and decides for each whether its
 * stroke is accepted. A streaming reader cuts the entries of the "traces" array out of a JSON
 * document one at a time, and each becomes a trace. The judging code then sends its points as
 * touch events to a lesson scene. There the pad reports the touch to the lesson, the lesson passes
 * it to the guide view, and the guide's answer comes back as an event that decides the verdict.
 * Characters come from the course list in the shared game state, so the course is parsed before a
 * trace is looked up. Result lines are held back until the document has been read to its end, so a
 * broken file prints none.
 */
#include "Classes/scene/game/TraceChecker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

#include "Classes/GameState.h"
#include "Classes/common/JsonReader.h"
#include "Classes/common/SharedAssets.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/GuankaParser.h"
#include "Classes/scene/game/TraceReadAhead.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kTouchId = 1;
constexpr float kSheetArtworkSize = 1200;  // used when the sheet picture is missing
// At kFrame per frame this is a wait of two seconds at most, so a pad that kept failing could not
// hang a run.
constexpr int kMaxRetractionFrames = 120;  // a retraction takes at most 60

}  // namespace

// Builds the scene from back to front: sheet, model holder, pad, guide holder. The character's
// views come last, because showCharacter needs the holders and the sheet rectangle.
TraceLesson::TraceLesson(int brushWidth, Array* course, int level)
    : m_context(LessonContext::make(course, level)) {
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    // Sizes here are given for a window 1536 high. In one 768 high the scale is 0.5, and the
    // fallback sheet of 1200 becomes 600 wide.
    const float s = win.height / 1536;
    m_scene = Scene::create();

    Sprite* sheet = Sprite::create(kWritingSheetPicture);
    Size sheetSize = Size(kSheetArtworkSize, kSheetArtworkSize) * s;
    if (sheet) {
        sheet->setScale(s);
        sheet->setAnchorPoint(Point(0, 0));
        sheetSize = sheet->getBoundingBox().size;
    }
    // Everything is truncated to whole units. With a 2048 x 1536 window and a sheet of 1200, the
    // margin is 72, the left edge 2048 - 1200 - 72 = 776 and the bottom edge (1536 - 1200) / 2 =
    // 168.
    const int sheetW = static_cast<int>(sheetSize.width), sheetH = static_cast<int>(sheetSize.height);
    const int sheetMargin = static_cast<int>(s * 72);
    const int sx = static_cast<int>(win.width - sheetW - sheetMargin);
    const int sy = static_cast<int>((win.height - sheetH) * 0.5f);
    m_sheetRect = Rect(sx, sy, sheetW, sheetH);
    if (sheet) {
        sheet->setPosition(Point(sx, sy));
        m_scene->addChild(sheet);
    }

    // The character's views sit in holders below and above the pad, so that another character
    // can replace them while the pad and its textures stay.
    m_modelHolder = Node::create();
    m_pad = UIViewWordWrite::createWithFrame(m_sheetRect, m_context);
    m_pad->setLineWidth(brushWidth);
    m_pad->setWriteRect(Rect(0, 0, sheetW, sheetH));
    m_guideHolder = Node::create();
    for (Node* node : {m_modelHolder, static_cast<Node*>(m_pad), m_guideHolder}) {
        node->setAnchorPoint(Point(0, 0));
        m_scene->addChild(node);
    }
    m_pad->setDelegate(this);
    m_pad->setPosition(Point(sx, sy));
    m_pad->setPadX(sx);
    m_pad->setPadY(sy);
    showCharacter(level);

    // The first lesson of a run has no scene to replace and must start one; later lessons take the
    // place of the scene before them.
    if (director->getRunningScene())
        director->replaceScene(m_scene);
    else
        director->runWithScene(m_scene);
    // Enter the scene with a frame that draws nothing of it (the frame lets the renderer let go of
    // the last lesson's textures); tools that look at the pixels draw their own frames.
    m_scene->setVisible(false);
    director->step(0);
    m_scene->setVisible(true);
}

// Puts another character into the existing lesson by replacing its two views. The level goes into
// the shared context first, because the new views are created from that context.
void TraceLesson::showCharacter(int level) {
    m_context->level = level;
    const Size win = Director::getInstance()->getWinSize();
    for (UIViewWorld* view : {m_modelView, m_guideView}) {
        if (!view) continue;
        // Cleared before the removal, so that a view something else still holds cannot call back
        // into this lesson.
        view->setDelegate(nullptr);
        view->removeFromParentAndCleanup(true);
    }
    const Rect whole(0, 0, win.width, win.height);
    m_modelView = UIViewWorld::createWithFrame(whole, UIViewWorld::kModel, m_context);
    m_guideView = UIViewWorld::createWithFrame(whole, UIViewWorld::kGuide, m_context);
    m_modelHolder->addChild(m_modelView);
    m_guideHolder->addChild(m_guideView);
    for (UIViewWorld* view : {m_modelView, m_guideView}) {
        view->setAnchorPoint(Point(0, 0));
        view->setPosition(Point(0, 0));
        view->setDelegate(this);
        // The views cover the whole window, unlike the pad, so they are told separately where the
        // sheet's corner lies.
        view->setOffsetX(static_cast<int>(m_sheetRect.origin.x));
        view->setOffsetY(static_cast<int>(m_sheetRect.origin.y));
    }
    // What the previous character's views reported must not count for the new one.
    events.clear();
}

// The scene may outlive this object while the director runs it, so the views must lose their
// pointers to the lesson here.
TraceLesson::~TraceLesson() {
    m_pad->setDelegate(nullptr);
    m_modelView->setDelegate(nullptr);
    m_guideView->setDelegate(nullptr);
}

// The mode is held by the context, the pad and both views; changing it in only some of them would
// leave them judging and showing different writings.
void TraceLesson::setMode(WordWriteMode mode) {
    m_context->mode = mode;
    m_pad->setWordMode(mode);
    m_modelView->setWordMode(mode);
    m_guideView->setWordMode(mode);
}

// Data y runs downwards and screen y upwards, hence the subtraction. Both axes are scaled by the
// window's height, which keeps the character's proportions. With no offset, a data y that scales
// to 100 in a window 1536 high lands at 1436.
Point TraceLesson::dataToScreen(const Point& data) const {
    const float height = Director::getInstance()->getWinSize().height;
    return Point(m_context->wordOffsetx + GuankaParser::scaleToScreen(data.x, height),
                 m_context->wordOffsety + height - GuankaParser::scaleToScreen(data.y, height));
}

void TraceLesson::frame(bool drawFrames) {
    Director* director = Director::getInstance();
    if (drawFrames) {
        director->step(kFrame);
    } else {
        // Without drawing, only the timers and actions move on. The autorelease pool is emptied by
        // hand, as otherwise the temporary objects of thousands of traces would pile up.
        director->getScheduler()->update(kFrame);
        AutoreleasePool::getInstance().clear();
    }
}

// Runs whole frames, and at least one for a positive time: advance(kFrame) runs exactly one,
// because the second test compares kFrame with itself.
void TraceLesson::advance(float seconds, bool drawFrames) {
    for (float t = 0; t < seconds; t += kFrame) frame(drawFrames);
}

// Plays one finger from touch to lift with a frame after each event, so the views see the points
// as separate reports. Three points give a begin at the first, moves to the second and third, and
// an end at the third. A single point gives a begin and an end without a move, which is a tap.
void TraceLesson::touch(const std::vector<Point>& screenPoints, bool drawFrames) {
    if (screenPoints.empty()) return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchTouchBegan(kTouchId, screenPoints.front());
    frame(drawFrames);
    for (size_t i = 1; i + 1 < screenPoints.size(); ++i) {
        dispatcher->dispatchTouchMoved(kTouchId, screenPoints[i]);
        frame(drawFrames);
    }
    // The last point is reported as a move and then as the end, as a finger lifting there.
    if (screenPoints.size() > 1) {
        dispatcher->dispatchTouchMoved(kTouchId, screenPoints.back());
        frame(drawFrames);
    }
    dispatcher->dispatchTouchEnded(kTouchId, screenPoints.back());
    frame(drawFrames);
}

// The pad only collects ink; the guide view holds the markers and judges. Its answer arrives
// through the three callbacks below.
void TraceLesson::viewWordWriteDidTouch(UIViewWordWrite* /*pad*/, Array* points, bool ended) {
    m_guideView->viewWordWriteDidTouch(points, ended);
}

// The pad has to hear of the failure to take its ink back; until it has done so it reports
// isFailing, which judge waits for.
void TraceLesson::viewWordWriteFail(UIViewWorld* /*view*/) {
    events.push_back("fail");
    m_pad->viewWordWriteFail();
}

// The event is recorded whether or not the ink is committed, so a verdict never depends on
// commitInk.
void TraceLesson::viewWordWriteFinish(UIViewWorld* /*view*/) {
    events.push_back("finish");
    if (commitInk) m_pad->viewWordWriteFinish();
}

void TraceLesson::viewWordWriteLastBihuaOk(UIViewWorld* /*view*/) {
    events.push_back("last");
}

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// Bounds how many parsed traces wait in memory in run. Each group builds a lesson of its own, so a
// much smaller number would repeat that set-up more often.
constexpr size_t kJudgedTogether = 8192;  // traces judged in one writing set-up

// One entry of the "traces" array, as far as it can be read.
TraceChecker::Trace traceFrom(const JsonValue& item) {
    TraceChecker::Trace trace;
    // An entry that is no object still yields a trace, so it keeps its place in the list and gets
    // a line in the result.
    if (!item.isObject()) return trace;
    const JsonValue& id = item["id"];
    // An id that is not a string is taken as its JSON text, so 17 becomes "17", and null becomes
    // empty. The styled text may end in a newline, which would break the one-line-per-trace
    // output, so trailing newlines and spaces are cut off.
    trace.id = id.isString() ? id.asString() : (id.isNull() ? std::string() : id.toStyledString());
    while (!trace.id.empty() && (trace.id.back() == '\n' || trace.id.back() == ' ')) trace.id.pop_back();
    if (item["key"].isString()) trace.key = item["key"].asString();
    // A missing stroke number becomes -1, which judge refuses, rather than 0, which would name the
    // first stroke.
    trace.stroke = item["stroke"].isInt() ? item["stroke"].asInt() : -1;
    auto readPoints = [](const JsonValue& list, std::vector<Point>& points) {
        if (!list.isArray()) return;
        points.reserve(list.size());  // kept as read while some thousands wait to be judged
        for (const JsonValue& p : list) {
            // A malformed point is left out and the rest of the list kept: [3] is dropped, while
            // [3, 4, 5] is read as (3, 4).
            if (p.isArray() && p.size() >= 2 && p[0].isNumeric() && p[1].isNumeric())
                points.emplace_back(p[0].asFloat(), p[1].asFloat());
        }
    };
    readPoints(item["points"], trace.points);
    // Each attempt gets an entry even when it holds no readable points; touch later ignores an
    // empty one.
    if (item["attempts"].isArray()) {
        for (const JsonValue& attempt : item["attempts"]) {
            trace.attempts.emplace_back();
            readPoints(attempt, trace.attempts.back());
        }
    }
    return trace;
}

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// The stream is kept by reference and must outlive the reader.
TraceChecker::Reader::Reader(std::istream& in, bool logFaults)
    : m_in(in), m_logFaults(logFaults), m_buffer(kReadChunk) {}

// Gives the next byte without consuming it, or -1 at the end of the input. A refill overwrites the
// buffer, so pointers into it are good only until the next call.
int TraceChecker::Reader::peek() {
    if (m_at == m_end) {
        // A short last read already sets the stream's fail flag, yet its bytes are counted and
        // served first; the flag ends the reading at the refill after that.
        if (!m_in) return -1;
        m_in.read(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_end = static_cast<size_t>(m_in.gcount());
        m_at = 0;
        if (m_end == 0) return -1;
    }
    // Without the unsigned cast, a byte of 0x80 or more, as in UTF-8 text, could come out negative
    // and pass for the end of the input.
    return static_cast<unsigned char>(m_buffer[m_at]);
}

int TraceChecker::Reader::get() {
    const int c = peek();
    if (c >= 0) ++m_at;
    return c;
}

// Ends the reading for good: nextText does not go on from the Failed state. It returns false so
// that callers can report and leave in one statement. Assigning a new string, unlike clear, lets
// go of the old text's memory.
bool TraceChecker::Reader::fail(const std::string& why) {
    m_state = State::Failed;
    m_error = why;
    m_raw = std::string();
    return false;
}

// Skips white space and both kinds of comment, and returns true at the next token or at the end of
// the input. It returns false for a slash that starts no comment and for a block comment left
// open.
bool TraceChecker::Reader::skipSpace() {
    for (;;) {
        int c = peek();
        while (isSpace(c)) {
            get();
            c = peek();
        }
        if (c != '/') return true;
        get();
        const int kind = get();
        if (kind == '/') {
            for (c = get(); c >= 0 && c != '\n'; c = get()) {
            }
        } else if (kind == '*') {
            int last = 0;
            for (c = get(); c >= 0 && !(last == '*' && c == '/'); c = get()) last = c;
            if (c < 0) return false;
        } else {
            return false;
        }
    }
}

// Copies a string as written, with its quotes and escapes, and leaves the decoding to the JSON
// reader. The next byte must be the opening quote.
bool TraceChecker::Reader::readString(std::string& raw) {
    raw.push_back(static_cast<char>(get()));  // the opening quote
    for (;;) {
        if (peek() < 0) return false;
        // The plain run up to the next quote or escape, copied at once from the buffer.
        const char* from = m_buffer.data() + m_at;
        const char* end = m_buffer.data() + m_end;
        const char* stop = from;
        while (stop != end && *stop != '"' && *stop != '\\') ++stop;
        raw.append(from, stop);
        m_at += static_cast<size_t>(stop - from);
        // The buffer ran out inside the string; the next turn refills it and goes on, so a string
        // may be longer than one chunk.
        if (stop == end) continue;
        const int c = get();
        raw.push_back(static_cast<char>(c));
        if (c == '"') return true;
        // The byte after a backslash is copied unseen, so an escaped quote does not end the
        // string. Of a longer escape only the first letter is taken here; its digits follow as
        // plain text.
        const int escaped = get();
        if (escaped < 0) return false;
        raw.push_back(static_cast<char>(escaped));
    }
}

// Cuts out the text of one value by counting brackets, without building a tree. False means that
// the input ended early, a comment was malformed or no value stood there.
bool TraceChecker::Reader::readValue(std::string& raw) {
    raw.clear();
    int c = peek();
    if (c == '"') return readString(raw);
    if (c != '{' && c != '[') {
        // A number or a word: up to the next separator; the JSON reader judges it.
        while (c >= 0 && !isSpace(c) && c != ',' && c != ']' && c != '}' && c != '/') {
            raw.push_back(static_cast<char>(get()));
            c = peek();
        }
        return !raw.empty();
    }
    // For {"a":[1,2]} the depth goes to 1 at the brace and 2 at the bracket, back to 1 after the
    // 2, and to 0 at the last brace, where the copying stops. Strings are read apart, so brackets
    // inside them do not count.
    int depth = 0;
    do {
        // What separated two tokens stays a separation ("[1 2]" must not read as [12]).
        c = peek();
        if (isSpace(c) || c == '/') {
            if (!skipSpace()) return false;
            raw.push_back(' ');
        }
        c = peek();
        if (c < 0) return false;
        if (c == '"') {
            if (!readString(raw)) return false;
            continue;
        }
        // A run of tokens without strings, separations or comments, copied at once while the
        // brackets are counted; it stops where the value closes.
        const char* from = m_buffer.data() + m_at;
        const char* end = m_buffer.data() + m_end;
        const char* stop = from;
        while (stop != end && depth >= 0) {
            const char t = *stop;
            if (t == '"' || t == '/' || isSpace(t)) break;
            ++stop;
            if (t == '{' || t == '[') ++depth;
            // The kinds of bracket are not compared, so "[1}" also ends here; whether the text is
            // valid is left to the JSON reader.
            if (t == '}' || t == ']') {
                if (--depth == 0) break;
            }
        }
        raw.append(from, stop);
        m_at += static_cast<size_t>(stop - from);
    } while (depth > 0);
    return true;
}

// Only checks that the text is JSON and throws the tree away. When faults are not logged, it notes
// that one went by without a log line.
bool TraceChecker::Reader::read(const std::string& raw, std::string& why) {
    JsonValue tree;
    if (m_logFaults ? readJson(raw, tree, &why) : readJsonQuietly(raw.data(), raw.size(), tree, &why))
        return true;
    m_faultUnlogged = !m_logFaults;
    return false;
}

// Uses none of the reader's state, so a text cut by nextText can be parsed apart from the cutting.
// The trace is written only on success.
bool TraceChecker::Reader::readTrace(const std::string& text, Trace& trace, std::string& why, bool logFault) {
    JsonValue tree;
    if (!(logFault ? readJson(text, tree, &why) : readJsonQuietly(text.data(), text.size(), tree, &why)))
        return false;
    trace = traceFrom(tree);
    return true;
}

bool TraceChecker::Reader::next(Trace& trace) {
    if (!nextText(m_raw)) return false;
    std::string why;
    if (!readTrace(m_raw, trace, why, m_logFaults)) {
        m_faultUnlogged = !m_logFaults;
        return fail("not JSON: " + why);
    }
    return true;
}

// Walks the document as a state machine, one token or item per turn: Start, then InObject, with
// InTraces for as long as a "traces" array is open, and Done at the closing brace. It returns true
// only with the text of one array entry, and the state lets the next call go on from there.
// m_afterItem says that a separator or a closing bracket is due.
bool TraceChecker::Reader::nextText(std::string& text) {
    std::string why;
    while (m_state != State::Done && m_state != State::Failed) {
        if (!skipSpace()) return fail("not JSON: a comment does not end");
        const int c = peek();
        switch (m_state) {
            case State::Start:
                if (c < 0) return fail("not JSON: the document is empty");
                if (c != '{') {
                    // Not an object: whatever it is, it holds no traces; the reader says if it is JSON.
                    if (!readValue(m_raw) || !read(m_raw, why))
                        return fail("not JSON: " + (why.empty() ? std::string("unreadable") : why));
                    return fail("no \"traces\" array");
                }
                get();
                m_state = State::InObject;
                m_afterItem = false;
                break;
            case State::InObject: {
                if (c == '}') {
                    get();
                    // The flag follows the last "traces" member seen, so a document without one,
                    // or with one that is no array, fails here.
                    if (!m_tracesIsArray) return fail("no \"traces\" array");
                    m_state = State::Done;
                    return false;
                }
                if (m_afterItem) {
                    if (c != ',') return fail("not JSON: a ',' or '}' is missing in the document");
                    get();
                    m_afterItem = false;
                    break;
                }
                if (c != '"') return fail("not JSON: a member's name is missing in the document");
                std::string name;
                if (!readString(name)) return fail("not JSON: a name does not end");
                if (!skipSpace() || get() != ':') return fail("not JSON: a ':' is missing in the document");
                if (!skipSpace()) return fail("not JSON: a comment does not end");
                m_afterItem = true;
                // The name still carries its quotes, as readString keeps them. The array is
                // entered rather than read whole, so its entries can be handed out one by one.
                if (name == "\"traces\"" && peek() == '[') {
                    get();
                    // The count lets callers notice an entry from a later "traces" array and drop
                    // those of an earlier one.
                    ++m_arrays;
                    m_tracesIsArray = true;
                    m_state = State::InTraces;
                    m_afterItem = false;
                    break;
                }
                // The other members are of no use here but are still parsed, so that a fault in
                // them fails the document.
                if (!readValue(m_raw) || !read(m_raw, why))
                    return fail("not JSON: " + (why.empty() ? std::string("a value ends early") : why));
                if (name == "\"traces\"") m_tracesIsArray = false;
                break;
            }
            case State::InTraces:
                if (c == ']') {
                    get();
                    m_state = State::InObject;
                    m_afterItem = true;
                    break;
                }
                if (m_afterItem) {
                    if (c != ',') return fail("not JSON: a ',' or ']' is missing in \"traces\"");
                    get();
                    m_afterItem = false;
                    break;
                }
                if (c < 0 || !readValue(m_raw)) return fail("not JSON: the document ends inside \"traces\"");
                m_afterItem = true;
                // Swapping hands the text over without a copy. When next is the caller, the text
                // is m_raw itself and already in place.
                if (&text != &m_raw) text.swap(m_raw);
                return true;
            case State::Done:
            case State::Failed:
                break;
        }
    }
    return false;
}

// Collects into a list of its own and appends it only after the whole document was read, so on
// failure the caller's traces stay as they were and only the error is set.
bool TraceChecker::parseTraces(const std::string& json, std::vector<Trace>& traces, std::string& error) {
    std::istringstream in(json);
    Reader reader(in);
    std::vector<Trace> read;
    int array = 0;
    Trace trace;
    while (reader.next(trace)) {
        // An entry with a new array number belongs to a repeated "traces" member and replaces what
        // was gathered before. The first array has number 1, so its first entry clears an empty
        // list.
        if (reader.arrayNumber() != array) read.clear();
        array = reader.arrayNumber();
        read.push_back(std::move(trace));
    }
    if (!reader.ok()) {
        error = reader.error();
        return false;
    }
    for (Trace& t : read) traces.push_back(std::move(t));
    return true;
}

// Reads only the first 24 bytes: the signature, the length and name of the IHDR chunk, then width
// and height at bytes 16 and 20. The outputs are set only on success.
bool TraceChecker::pngSize(const std::string& path, int& width, int& height) {
    std::ifstream file(FileUtils::getInstance()->fullPathForFilename(path), std::ios::binary);
    unsigned char head[24] = {};
    if (!file.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [](const unsigned char* p) {
        // PNG stores numbers with the highest byte first: 00 00 04 B0 is 4 x 256 + 176 = 1200.
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    const uint32_t w = be32(head + 16), h = be32(head + 20);
    // Checked while still unsigned, so a huge value cannot turn negative in the conversion to int,
    // nor ask for a huge blank picture.
    if (w == 0 || h == 0 || w > uint32_t(Image::kMaxSide) || h > uint32_t(Image::kMaxSide)) return false;
    width = int(w);
    height = int(h);
    return true;
}

namespace {

// Puts a transparent picture of the file's size in the texture cache under its name; false (and
// nothing cached) when the size cannot be read, so the picture is decoded as usual. One texture
// stands in for every picture of a size.
bool standInPicture(const std::string& path, std::map<std::pair<int, int>, RefPtr<Texture2D>>& blanks) {
    int w = 0, h = 0;
    // A picture already in the cache is left as it is.
    if (path.empty() || TextureCache::getInstance()->getTextureForKey(path) ||
        !TraceChecker::pngSize(path, w, h))
        return false;
    // A reference to the map's own slot, so the texture made below is kept for the next picture of
    // this size. If making it fails, the slot stays empty and the next call tries again.
    RefPtr<Texture2D>& blank = blanks[{w, h}];
    if (!blank) {
        RefPtr<Image> image = Image::create();
        ImageData data;
        data.width = w;
        data.height = h;
        data.rgba.assign(size_t(w) * size_t(h) * 4, 0);
        if (!image->initWithImageData(std::move(data))) return false;
        blank = Texture2D::createWithImage(image);
        if (!blank) return false;
    }
    // Under the full path, as the cache keeps a picture loaded by name.
    TextureCache::getInstance()->addTexture(blank, FileUtils::getInstance()->fullPathForFilename(path));
    return true;
}

}  // namespace

std::vector<bool> TraceChecker::judge(const std::vector<Trace>& traces, GuankaParser& parser,
                                      float pathLengthFactor, bool pictureStandIns, bool strictDirection) {
    // The verdicts stand at the same index as their traces and start as rejected, so a trace
    // skipped below counts as rejected.
    std::vector<bool> verdicts(traces.size(), false);
    const int courseSize = parser.parserGuanka();
    std::unique_ptr<TraceLesson> lesson;
    int lessonLevel = -1;
    std::map<std::pair<int, int>, RefPtr<Texture2D>> blanks;  // stand-in pictures by size
    for (size_t i = 0; i < traces.size(); ++i) {
        const Trace& trace = traces[i];
        const int level = parser.getLevelOfKeyZi(trace.key);
        PicInfo* word =
            courseSize > 0 ? gameState().arrayWords->at<PicInfo>(static_cast<size_t>(level)) : nullptr;
        // The level found for a key is not taken as proof of a match; the word at that level must
        // carry the key itself.
        if (!word || word->keyZi != trace.key) {
            log("check-traces: %s: no character with key \"%s\"", trace.id.c_str(), trace.key.c_str());
            continue;
        }
        const size_t strokes = word->strokeCount();
        const std::vector<std::vector<Point>> single = {trace.points};
        // Recorded attempts take precedence over the plain points, which otherwise count as a
        // single attempt.
        const std::vector<std::vector<Point>>& attempts = trace.attempts.empty() ? single : trace.attempts;
        const bool anyPoints = std::any_of(attempts.begin(), attempts.end(),
                                           [](const std::vector<Point>& a) { return !a.empty(); });
        // The negative test comes first, because -1 converted to size_t would be a huge number.
        if (trace.stroke < 0 || static_cast<size_t>(trace.stroke) >= strokes || !anyPoints) {
            log("check-traces: %s: no stroke %d or no points", trace.id.c_str(), trace.stroke);
            continue;
        }
        // Views are rebuilt only when the character changes, so a file that keeps the traces of a
        // character together is judged faster.
        if (level != lessonLevel) {
            // One writing set-up for the run; each character brings its own views. A run may go
            // through the whole course: the last character's picture leaves the texture cache.
            if (lessonLevel >= 0) {
                if (PicInfo* last = gameState().arrayWords->at<PicInfo>(static_cast<size_t>(lessonLevel))) {
                    TextureCache::getInstance()->removeTextureForKey(last->picLetter);
                    last->dropStrokes();  // its views go at showCharacter; they hold what they use
                }
            }
            // Has to come before the views are made, so that they find the blank picture in the
            // cache instead of decoding the real one.
            if (pictureStandIns) standInPicture(word->picLetter, blanks);
            if (lesson) {
                lesson->showCharacter(level);
            } else {
                lesson = std::make_unique<TraceLesson>(parser.getBrushWidth(), gameState().arrayWords, level);
                lesson->commitInk = false;  // no frame shows it, and no verdict depends on it
            }
            // Set for each character, since showCharacter makes a new guide view that knows
            // nothing of the last one's settings. A factor of zero or less leaves the guide's own
            // value.
            if (pathLengthFactor > 0) lesson->getGuideView()->setPathLengthFactor(pathLengthFactor);
            lesson->getGuideView()->setStrictDirection(strictDirection);
            lessonLevel = level;
        }
        // A fresh attempt: the first writing, the given stroke current, no marks.
        lesson->setMode(kModeTrace);
        lesson->getGuideView()->showTishi(trace.stroke);
        // A "finish" left from the previous trace would otherwise accept this one.
        lesson->events.clear();
        std::vector<Point> screen;
        for (const std::vector<Point>& attempt : attempts) {
            // A child waits for a rejected stroke to retract: touches during it are ignored.
            for (int frame = 0; frame < kMaxRetractionFrames && lesson->getPad()->isFailing(); ++frame)
                lesson->advance(kFrame, false);
            screen.clear();
            for (const Point& p : attempt) screen.push_back(lesson->dataToScreen(p));
            lesson->touch(screen, false);
            // One finished attempt accepts the trace, and the attempts after it are not played. A
            // failed attempt does not end it: the next one follows on the same stroke without a
            // reset here.
            if (std::find(lesson->events.begin(), lesson->events.end(), "finish") != lesson->events.end()) {
                verdicts[i] = true;
                break;
            }
        }
    }
    return verdicts;
}

// Returns 0 when the file was read whole, whatever the verdicts, and 1 when it could not be read.
// Faults go to the log, so the output stream carries only result lines.
int TraceChecker::run(const std::string& file, GuankaParser& parser, std::ostream& out,
                      float pathLengthFactor, bool strictDirection) {
    std::ifstream in(FileUtils::getInstance()->fullPathForFilename(file), std::ios::binary);
    if (!in) {
        log("check-traces: cannot read %s: empty or missing", file.c_str());
        return 1;
    }
    // The file is cut and read as JSON on workers while this thread judges, in the file's order.
    TraceReadAhead reader(in, TraceReadAhead::workersFor(std::thread::hardware_concurrency()));
    std::string lines;  // some 20 bytes a trace, printed once the file has proved whole
    std::vector<Trace> batch;
    auto judgeBatch = [&] {
        const std::vector<bool> verdicts = judge(batch, parser, pathLengthFactor, true, strictDirection);
        for (size_t i = 0; i < batch.size(); ++i)
            lines.append(batch[i].id).append(verdicts[i] ? " accepted\n" : " rejected\n");
        batch.clear();
    };
    int array = 0;
    Trace trace;
    while (reader.next(trace)) {
        // Drops the lines already judged as well as the waiting traces, as both came from an
        // earlier "traces" array.
        if (reader.arrayNumber() != array) {
            lines.clear();
            batch.clear();
            array = reader.arrayNumber();
        }
        batch.push_back(std::move(trace));
        // With 10000 traces, 8192 are judged here and the other 1808 after the loop.
        if (batch.size() == kJudgedTogether) judgeBatch();
    }
    // A fault may show up only after many traces were judged; their lines are then discarded with
    // the return.
    if (!reader.ok()) {
        log("check-traces: cannot read %s: %s", file.c_str(), reader.error().c_str());
        return 1;
    }
    // Judges what is left of the last group. It may be empty, which adds no lines.
    judgeBatch();
    out << lines;
    out.flush();
    return 0;
}
