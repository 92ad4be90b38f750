// What the browser test asks the running app: which screen shows and where, in canvas pixels from
// the top left, the things a child would touch are. The test then touches them with real touch
// events through the browser; nothing here presses anything. Also the frame statistics.
#include <emscripten.h>
#include <sys/stat.h>

#include <functional>
#include <sstream>
#include <string>

#include "Classes/GameState.h"
#include "Classes/common/ParentalGateViewController.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/common/UIViewPlayTitleBar.h"
#include "Classes/common/UIViewSegment.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/MoreAppViewController.h"
#include "Classes/scene/SettingViewController.h"
#include "Classes/scene/UIViewAppItem.h"
#include "Classes/scene/UIViewCellMoreApp.h"
#include "Classes/scene/UIViewCellSetting.h"
#include "Classes/scene/ZiHistoryViewController.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "Classes/scene/game/UIViewWorld.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "Classes/scene/game/WriteEndViewController.h"
#include "Classes/scene/game/WriteFinishViewController.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/FindNode.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/TableView.h"
#include "web/FrameStats.h"

using namespace engine;

namespace {

// The lookup returns null when the running scene holds no T, so a call can serve directly as the
// condition of a branch in lianzi_probe().
template <typename T>
T* findInScene() {
    return findInRunningScene<T>();
}

// Makes a JSON string: a quote or backslash gets a backslash before it, and control characters
// below 0x20 are dropped, not escaped, so a line break in a title vanishes and the words around it
// join. The loop variable must be unsigned: as a signed char, each byte of a Chinese character
// would be negative, fall below 0x20 and be dropped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < 0x20) continue;
        out += char(c);
    }
    return out + "\"";
}

// Builds one JSON object in order of the calls. field() writes the comma and the key, and the
// caller must follow it with exactly one value. A nested object is a second JsonOut whose str()
// goes into raw(); text() would turn it into a quoted string.
class JsonOut {
public:
    void number(const char* key, double value) { field(key) << value; }
    void text(const char* key, const std::string& value) { field(key) << quoted(value); }
    // A point of the engine (y up) as canvas pixels from the top left.
    void point(const char* key, const Vec2& p) {
        // The engine counts y from the bottom and the canvas from the top: with an output 960
        // high, a point at y 900 is written as 60. A renderer must be set before this is called.
        const float h = Director::getInstance()->getRenderer()->getOutputSize().height;
        field(key) << "[" << p.x << "," << (h - p.y) << "]";
    }
    // The bounding box is in the parent's coordinates, so the parent converts its middle to world
    // space; a node without a parent has its middle taken as it stands. A null node writes no key
    // at all, so the reader must expect the key to be missing.
    void node(const char* key, const Node* node) {
        if (!node) return;
        const Rect box = node->getBoundingBox();
        const Vec2 mid(box.getMidX(), box.getMidY());
        point(key, node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid);
    }
    // The middle of a node's own rectangle, as a finger would aim at it.
    void centre(const char* key, Node* node) {
        // Here the middle is in the node's own coordinates, so the node itself converts it, unlike
        // in node(). Null again leaves the key out.
        if (!node) return;
        const Size s = node->getContentSize();
        point(key, node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    }
    // The stream is the object's own: the value has to be complete before another field is added,
    // or the next key would land inside it.
    std::ostringstream& raw(const char* key) { return field(key); }
    std::string str() const { return "{" + m_out.str() + "}"; }

private:
    std::ostringstream& field(const char* key) {
        if (m_any) m_out << ",";
        m_any = true;
        m_out << quoted(key) << ":";
        return m_out;
    }
    std::ostringstream m_out;
    // Set by the first field, so that only later ones are preceded by a comma.
    bool m_any = false;
};

// Owns the text whose pointer is handed to JavaScript, which must outlive the call. The probe, the
// records and the frame statistics all write here, so a pointer from one is good only until the
// next of them is called; the page has to copy the string first.
std::string s_answer;

}  // namespace

extern "C" {

// Goes through the screens in a fixed order and describes the first one found, then adds what may
// lie over any screen: alerts and the parental gate. The order matters when several are in the
// scene at once: with both a WriteFinishViewController and a lesson view present, the answer is
// "sheet".
EMSCRIPTEN_KEEPALIVE const char* lianzi_probe() {
    JsonOut out;
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    // Stays "loading" while there is no running scene, and also when a scene runs but no branch
    // below knows it.
    std::string screen = "loading";
    if (scene) {
        if (auto* browser = findInScene<ZiHistoryViewController>()) {
            screen = "records";
            out.node("back", browser->getBackButton());
            out.node("byCharacter", browser->getSegment()->getItem(1));
            out.number("sortType", browser->getSortType());
            out.number("bubbles", double(browser->getBubbles()->count()));
            out.number("pictures", double(browser->getRecordList()->count()));
        } else if (auto* sheet = findInScene<WriteFinishViewController>()) {
            screen = "sheet";
            out.node("history", sheet->getButton(WriteFinishViewController::kTagHistory));
            out.number("writingShown", sheet->getWritingSprite()->hasTexture() ? 1 : 0);
        } else if (findInScene<WriteEndViewController>()) {
            screen = "reward";
        } else if (auto* lesson = findInScene<UIViewXuehanzi>();
                   lesson && findInScene<GameViewController>()) {
            // Reached only when the writing view and GameViewController are both in the scene; the
            // view alone does not count as a lesson.
            screen = "lesson";
            out.node("demo", lesson->getButton(UIViewXuehanzi::kBtnDemo));
            out.node("mode1", lesson->getButton(UIViewXuehanzi::kBtnMode1));
            out.number("demoRunning", lesson->getPad()->isDemoRunning() ? 1 : 0);
            out.number("mode", lesson->getMode());
            // Without a word, "character" and "strokes" are left out, not written as empty or
            // zero.
            if (PicInfo* word = lesson->getWord()) {
                out.text("character", word->keyZi);
                out.number("strokes", double(word->strokeCount()));
            }
            UIViewWorld* guide = lesson->getGuideView();
            out.number("stroke", guide->getCurrent());
            // The array is written by hand because point() would put a key before each pair; the
            // flip of y is the same. With a height of 960, markers at (100,700) and (200,600) give
            // [[100,260],[200,360]].
            std::ostringstream& markers = out.raw("markers");
            const float h = director->getRenderer()->getOutputSize().height;
            markers << "[";
            bool first = true;
            for (const StrokeChecker::Marker& m : guide->currentMarkers()) {
                markers << (first ? "" : ",") << "[" << m.centre.x << "," << (h - m.centre.y) << "]";
                first = false;
            }
            markers << "]";
        } else if (scene->findDescendantByName("guankaItem_0") || findInScene<GuankaViewController>()) {
            screen = "grid";
            // The controller alone is enough for "grid", so "first" is missing as long as no node
            // named guankaItem_0 exists.
            out.node("first", scene->findDescendantByName("guankaItem_0"));
        } else if (auto* settings = findInScene<SettingViewController>()) {
            screen = "settings";
            out.node("close", settings->getTitleBar()->getBackButton());
            out.number("entries", settings->getEntries() ? double(settings->getEntries()->count()) : 0);
            // The rows on screen, top down: each one's title and middle.
            std::ostringstream& rows = out.raw("rows");
            rows << "[";
            const ssize_t count = settings->getEntries() ? ssize_t(settings->getEntries()->count()) : 0;
            bool first = true;
            for (ssize_t i = 0; i < count; ++i) {
                // A row without a cell, or whose cell holds no UIViewCellSetting under kRowTag, is
                // skipped. "rows" can therefore be shorter than "entries", and a place in it is
                // not the table's index: find a row by its title.
                TableViewCell* cell = settings->getTable()->cellAtIndex(i);
                auto* row = cell ? dynamic_cast<UIViewCellSetting*>(
                                       cell->getChildByTag(SettingViewController::kRowTag))
                                 : nullptr;
                if (!row) continue;
                // Each row needs its own JsonOut, with its own comma state, while "first" handles
                // the commas between rows.
                JsonOut one;
                one.text("title", row->getTitleLabel()->getString());
                one.centre("at", row);
                rows << (first ? "" : ",") << one.str();
                first = false;
            }
            rows << "]";
        } else if (auto* center = findInScene<MoreAppViewController>()) {
            screen = "appCenter";
            // A list that is still null counts as 0 here and for the banners, so 0 does not tell
            // an empty list from one not there yet.
            out.node("close", center->getTitleBar()->getBackButton());
            out.number("apps", center->getAppEntries() ? double(center->getAppEntries()->count()) : 0);
            out.number("banner",
                       center->getBannerEntries() ? double(center->getBannerEntries()->count()) : 0);
            // The first app of the list's first row.
            if (TableViewCell* cell = center->getTable()->cellAtIndex(0))
                if (auto* row =
                        dynamic_cast<UIViewCellMoreApp*>(cell->getChildByTag(MoreAppViewController::kRowTag)))
                    if (row->getItems() && !row->getItems()->empty())
                        out.centre("app", row->getItems()->at<UIViewAppItem>(0));
        } else if (auto* menu = findInScene<MenuViewController>()) {
            screen = "menu";
            // Buttons are recognised by tag and cast unchecked, so whatever getButtons() holds
            // must be a Node.
            for (Ref* b : *menu->getButtons()) {
                const int tag = static_cast<Node*>(b)->getTag();
                if (tag == MenuViewController::kTagCourse) out.node("course", static_cast<Node*>(b));
                if (tag == MenuViewController::kTagSettings) out.node("settings", static_cast<Node*>(b));
                if (tag == MenuViewController::kTagMoreApps) out.node("moreApps", static_cast<Node*>(b));
            }
            // The update alert gets a key for its child tagged 1; the general alert keys further
            // down are written for it as well, with the child tagged 0.
            for (Node* child : scene->getChildren())
                if (auto* alert = dynamic_cast<UIViewAlert*>(child))
                    if (alert->getTag() == MenuViewController::kUpdateAlertTag)
                        out.node("updateCancel", alert->getChildByTag(1));
        }
    }
    // Any dialog over the screen: its title and its first button.
    if (scene) {
        // Only direct children of the scene are looked at. Two alerts at once would write both
        // keys twice, and JSON.parse keeps the last.
        for (Node* child : scene->getChildren())
            if (auto* alert = dynamic_cast<UIViewAlert*>(child)) {
                out.text("alert", alert->getTitleLabel() ? alert->getTitleLabel()->getString() : "");
                out.node("alertButton", alert->getChildByTag(0));
            }
    }
    // The parental gate over any screen: its question as it reads (the test works out the answer
    // from the words, as a parent would), what is typed so far, and the middle of each key.
    if (ParentalGateViewController* gate = ParentalGateViewController::current()) {
        JsonOut g;
        g.text("question", gate->getQuestionLabel()->getString());
        g.text("entry", gate->getEntryLabel()->getString());
        // The keys are named "0" to "9", which relies on the ten digit tags following one another
        // from kTagDigit. The temporary string lives until centre() returns, and its text has been
        // copied by then.
        for (int d = 0; d <= 9; ++d)
            g.centre(std::to_string(d).c_str(), gate->getKey(ParentalGateViewController::kTagDigit + d));
        g.centre("delete", gate->getKey(ParentalGateViewController::kTagDelete));
        g.centre("confirm", gate->getKey(ParentalGateViewController::kTagConfirm));
        g.centre("close", gate->getKey(ParentalGateViewController::kTagClose));
        out.raw("gate") << g.str();
    }
    // Written only now because the branches above settle the name; readers go by key, so its place
    // in the object does not matter.
    out.text("screen", screen);
    const Size size = director->getRenderer() ? director->getRenderer()->getOutputSize() : Size();
    out.raw("size") << "[" << size.width << "," << size.height << "]";
    out.number("transfers", HttpTransport::runningWorkerCount());
    s_answer = out.str();
    return s_answer.c_str();
}

// The records of the most recent day, as the records browser reads them, and whether each saved
// picture is in the persistent folder.
EMSCRIPTEN_KEEPALIVE const char* lianzi_records() {
    // The answer is an array, "[]" when there are no days or the first day has no items. The day
    // is the first entry of getAllDate(), so the result rests on that list being newest first.
    std::ostringstream out;
    out << "[";
    Array* days = DBZihistory::sharedDBZihistory()->getAllDate();
    if (days && !days->empty()) {
        Array* items = DBZihistory::sharedDBZihistory()->getAllItemByDate(days->at<PicInfo>(0)->date);
        bool first = true;
        for (size_t i = 0; items && i < items->count(); ++i) {
            PicInfo* record = items->at<PicInfo>(i);
            struct stat st {};
            // The mode is read only after stat() succeeded, and a folder at that path does not
            // count as a picture. "bytes" is then -1 for a missing picture, while 0 means a file
            // that exists but is empty.
            const bool present = stat(record->ziHistory.c_str(), &st) == 0 && S_ISREG(st.st_mode);
            out << (first ? "" : ",") << "{\"character\":" << quoted(record->keyZi)
                << ",\"date\":" << quoted(record->date) << ",\"picture\":" << quoted(record->ziHistory)
                << ",\"bytes\":" << (present ? long(st.st_size) : -1) << "}";
            first = false;
        }
    }
    out << "]";
    s_answer = out.str();
    return s_answer.c_str();
}

// The mean is the total over the frame count, 10 ms over 4 frames giving 2.5. With no frames it is
// written as 0, since 0/0 would print as nan, which JSON cannot hold. "firstFrameAtMs" starts as
// -1, meaning no first frame has been noted.
EMSCRIPTEN_KEEPALIVE const char* lianzi_frame_stats() {
    using lianzi::web::FrameStats;
    std::ostringstream out;
    out << "{\"frames\":" << FrameStats::frames
        << ",\"meanMs\":" << (FrameStats::frames ? FrameStats::totalMs / double(FrameStats::frames) : 0.0)
        << ",\"medianMs\":" << FrameStats::medianMs() << ",\"worstMs\":" << FrameStats::worstMs
        << ",\"firstFrameAtMs\":" << FrameStats::firstFrameAtMs << "}";
    s_answer = out.str();
    return s_answer.c_str();
}

// To be called just before the stretch to be measured, so that earlier frames, such as those of
// loading, stay out of its figures.
EMSCRIPTEN_KEEPALIVE void lianzi_reset_frame_stats() {
    lianzi::web::FrameStats::reset();
}

}  // extern "C"
