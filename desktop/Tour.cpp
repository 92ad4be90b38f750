/*
 * Plays through the app with scripted finger touches, taking a screenshot and a layout entry on
 * the way, and gives an exit status. The stops run in one fixed order, each starting on the screen
 * the one before left open, and the first failure ends the chain. Touches go straight to the event
 * dispatcher, and screens advance as the tour steps the director by its fixed interval. Work on
 * worker threads is waited for by the real clock instead. The lesson view and the saved writing's
 * path, found along the way, serve the later stops.
 */
#include "desktop/Tour.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
#include "Classes/scene/ZiHistoryViewController.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "Classes/scene/game/UIViewWorld.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "Classes/scene/game/WriteEndViewController.h"
#include "Classes/scene/game/WriteFinishViewController.h"
#include "desktop/DesktopApp.h"
#include "desktop/LayoutReport.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/FindNode.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

using namespace engine;
namespace fs = std::filesystem;

namespace lianzi::desktop {

namespace {

// Seconds of simulated time a screen may take to appear.
constexpr float kScreenTimeout = 10.0f;
// Real seconds the saving of the third writing may take.
constexpr double kSaveTimeout = 30.0;
// Finger travel per frame while tracing, in window points (a child's quick stroke).
constexpr float kTraceStep = 8.0f;

template <typename T>
T* findInScene() {
    return findInRunningScene<T>();
}

// The bounding box is in the parent's coordinates, so the parent converts its middle to the world
// coordinates that touches use. A node without a parent has no such step to make.
Vec2 centreOf(const Node* node) {
    const Rect box = node->getBoundingBox();
    const Vec2 mid(box.getMidX(), box.getMidY());
    return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
}

class Tour {
public:
    explicit Tour(std::string dir) : m_dir(std::move(dir)) {}

    // Returns 0 when every stop passed and 1 otherwise.
    int run() {
        std::error_code ec;
        fs::create_directories(m_dir, ec);
        // The folder itself is tested rather than the error code, so one that is already there
        // from an earlier run will do.
        if (!fs::is_directory(m_dir, ec)) return fail("start", "cannot make the tour folder " + m_dir);
        // The && chain keeps the order and stops at the first stop that returns false. The order
        // matters: lesson() sets m_lesson, which the writing stops use, and sheet() sets
        // m_savedPath, which records() compares with.
        const bool done = menu() && grid() && lesson() && demonstration() && writings() && sheet() &&
                          records() && backToMenu() && settings() && appCenter();
        if (!done) return 1;
        // Reached only when every stop passed, so a failed run leaves its screenshots and
        // layout.json but writes no tour.txt.
        writeSummary();
        finish();
        log("tour: the whole road completed; %d screenshots in %s", m_shots, m_dir.c_str());
        return 0;
    }

private:
    bool menu() {
        m_step = "menu";
        if (!waitFor([] { return findInScene<MenuViewController>() != nullptr; }))
            return fail("the main menu did not show");
        settle(1.0f);
        return shot("01-menu.png");
    }

    bool grid() {
        m_step = "grid";
        // The offer can lie over the menu and would take the tap meant for the button, so it is
        // answered first.
        dismissUpdateOffer();
        MenuViewController* menu = findInScene<MenuViewController>();
        ControlButton* course = nullptr;
        // The button is found by its tag, not its title or place, so a new wording or layout of
        // the menu does not break this stop.
        for (Ref* b : *menu->getButtons())
            if (static_cast<Node*>(b)->getTag() == MenuViewController::kTagCourse)
                course = static_cast<ControlButton*>(b);
        if (!course) return fail("the menu has no \"字库\" button");
        tap(centreOf(course));
        if (!waitFor([] { return findInScene<GuankaViewController>() != nullptr; }))
            return fail("\"字库\" did not open the character grid");
        settle(0.5f);
        return shot("02-grid.png");
    }

    bool lesson() {
        m_step = "lesson";
        Scene* scene = Director::getInstance()->getRunningScene();
        Node* first = scene->findDescendantByName("guankaItem_0");
        if (!first) return fail("the grid shows no first character");
        // The grid opens where the last lesson was: drag the first character into sight if needed.
        const Size win = Director::getInstance()->getWinSize();
        // Leaves a margin of 40 on each side: in a canvas 800 wide, the centre must have x between
        // 40 and 760. A character at the very edge is dragged in rather than tapped there.
        const Rect inSight(40, 40, win.width - 80, win.height - 80);
        if (!inSight.containsPoint(centreOf(first))) {
            const Vec2 from(win.width * 0.5f, win.height * 0.5f);
            // The drag is as long as the way from the character to the middle of the canvas, so a
            // surface that follows the finger brings it there. With the middle at (400, 300) and
            // the character at (200, -300), the finger moves by (200, 600).
            dragBy(from, from - centreOf(first));
            settle(1.0f);
            // The surface may stop at its limits before the character reaches the middle, so only
            // being in sight is asked for.
            if (!inSight.containsPoint(centreOf(first)))
                return fail("the first character could not be dragged into sight");
        }
        tap(centreOf(first));
        if (!waitFor([] { return findInScene<GameViewController>() && findInScene<UIViewXuehanzi>(); }))
            return fail("a tap on the first character did not open its lesson");
        // Kept for the stops up to the summary; none of them looks the lesson up again.
        m_lesson = findInScene<UIViewXuehanzi>();
        // writings() counts on at least one stroke: with none it would trace nothing and then wait
        // for a reward that no stroke brings on.
        if (!m_lesson->getWord() || m_lesson->getWord()->strokeCount() == 0)
            return fail("the first character has no strokes to write");
        log("tour: writing %s (%zu strokes)", m_lesson->getWord()->keyZi.c_str(),
            m_lesson->getWord()->strokeCount());
        settle(1.0f);
        return shot("03-lesson.png");
    }

    bool demonstration() {
        m_step = "demonstration";
        tap(centreOf(m_lesson->getButton(UIViewXuehanzi::kBtnDemo)));
        UIViewWordWrite* pad = m_lesson->getPad();
        // Start and end are two separate waits. Waiting only for the end would pass at once if the
        // demonstration had not begun yet.
        if (!waitFor([pad] { return pad->isDemoRunning(); }, 2.0f))
            return fail("\"演\" started no demonstration");
        // The demonstration's ink stays on the sheet after its end, until a mode is picked.
        if (!waitFor([pad] { return !pad->isDemoRunning(); }, 60.0f))
            return fail("the demonstration did not end within a minute");
        settle(0.3f);
        if (!shot("04-demonstration.png")) return false;
        // The child picks the first writing.
        tap(centreOf(m_lesson->getButton(UIViewXuehanzi::kBtnMode1)));
        settle(0.3f);
        // writings() needs the lesson in this mode before its first stroke, so a missed tap is
        // reported here, where it happened.
        if (m_lesson->getMode() != kModeTrace)
            return fail("the first mode button did not start the first writing");
        return true;
    }

    bool writings() {
        // Each writing takes two numbers, one for its last stroke and one for its reward: 05 and
        // 06, 07 and 08, 09 and 10. That is why sheet() goes on with 11; another shot in this loop
        // would shift the names.
        int shotNumber = 5;
        for (int w = 0; w < 3; ++w) {
            m_step = "writing " + std::to_string(w + 1);
            // The tour taps no mode button between writings, so this also checks that the lesson
            // moved on to the next mode by itself after the reward.
            if (m_lesson->getMode() != kLessonOrder[w])
                return fail("the lesson is in mode " + std::to_string(m_lesson->getMode()) + ", not " +
                            std::to_string(kLessonOrder[w]));
            const int strokes = int(m_lesson->getWord()->strokeCount());
            for (int k = 0; k < strokes; ++k) {
                const bool last = k == strokes - 1;
                const std::string picture = pad2(shotNumber) + "-writing" + std::to_string(w + 1) + ".png";
                // An empty name means no picture: only the last stroke of each writing is
                // photographed, when the strokes before it are on the sheet too.
                if (!traceStroke(k, last ? picture : std::string())) return false;
            }
            ++shotNumber;
            m_step = "reward " + std::to_string(w + 1);
            if (!waitFor([] { return findInScene<WriteEndViewController>() != nullptr; }, 2.0f))
                return fail("no reward animation after the last stroke");
            // Lets the animation get well under way before the shot; the wait for its end comes
            // after.
            settle(1.6f);
            if (!shot(pad2(shotNumber++) + "-reward" + std::to_string(w + 1) + ".png")) return false;
            // The third reward is not waited out here, since the writing sheet follows it and
            // sheet() waits for that.
            if (w < 2) {
                if (!waitFor([] { return findInScene<WriteEndViewController>() == nullptr; }, 5.0f))
                    return fail("the reward animation did not end");
                settle(0.3f);
            }
        }
        return true;
    }

    // Traces stroke k through its guide markers' centres. With `picture`, the screenshot is taken
    // with the finger still down near the end of the stroke (ink and markers both in sight).
    bool traceStroke(int k, const std::string& picture) {
        UIViewWorld* guide = m_lesson->getGuideView();
        // Markers belong to the guide's current stroke. If it stood at another one, the finger
        // would follow the wrong path and the failure would look like a rejected stroke.
        if (guide->getCurrent() != k)
            return fail("stroke " + std::to_string(k + 1) + " is not the one guided (" +
                        std::to_string(guide->getCurrent() + 1) + " is)");
        const std::vector<StrokeChecker::Marker> markers = guide->currentMarkers();
        if (markers.empty()) return fail("stroke " + std::to_string(k + 1) + " shows no guide markers");
        std::vector<Vec2> path;
        for (size_t i = 0; i + 1 < markers.size(); ++i) {
            const Vec2 a = markers[i].centre, b = markers[i + 1].centre;
            // The count is rounded down, so the real step can be longer than kTraceStep: markers
            // 30 apart give 3 steps of 10. At least one step is made, even between markers that
            // nearly coincide.
            const int n = std::max(1, int(a.distance(b) / kTraceStep));
            // Each stretch leaves out its end point, which is the next stretch's start; the last
            // marker is added after the loop. No point is sent twice where two stretches meet.
            for (int s = 0; s < n; ++s) path.push_back(a + (b - a) * (float(s) / n));
        }
        path.push_back(markers.back().centre);
        // A single marker would give a touch with no movement, so a second point one unit to the
        // right makes it a tiny stroke.
        if (path.size() == 1) path.push_back(path.front() + Vec2(1, 0));

        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        // One frame runs after each touch event, so the pad and the guide see the finger travel
        // over time, not in one jump.
        events->dispatchTouchBegan(0, path.front());
        frames(1);
        // Four fifths of the way along: a path of 20 points is photographed at index 16, and the
        // shortest one, of 2 points, at index 1.
        const size_t shootAt = path.size() * 4 / 5;
        for (size_t i = 1; i < path.size(); ++i) {
            events->dispatchTouchMoved(0, path[i]);
            frames(1);
            if (!picture.empty() && i == shootAt && !shot(picture)) return false;
        }
        if (!picture.empty() && shootAt == 0 && !shot(picture)) return false;
        events->dispatchTouchEnded(0, path.back());
        frames(2);
        // Either sign will do: the guide has moved past this stroke, or the reward is already up,
        // as can happen after the last stroke.
        const bool accepted = guide->getCurrent() > k || findInScene<WriteEndViewController>() != nullptr;
        if (!accepted)
            return fail("stroke " + std::to_string(k + 1) + " traced along its markers was rejected");
        settle(0.2f);
        return true;
    }

    bool sheet() {
        m_step = "writing sheet";
        // The third writing is encoded and recorded on a worker: wait for it in real time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSaveTimeout);
        // Frames run here as well as real time passing, so that the app can bring up the next
        // screen once the worker is done. The short sleep keeps the loop from spinning while the
        // worker needs the processor.
        while (!findInScene<WriteFinishViewController>()) {
            if (std::chrono::steady_clock::now() > end)
                return fail("the writing sheet did not follow the third writing");
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        settle(1.0f);
        WriteFinishViewController* sheet = findInScene<WriteFinishViewController>();
        if (!sheet->getWritingSprite()->hasTexture()) return fail("the writing sheet shows no saved writing");
        // The writing just saved is the lesson's own: its picture and the record naming it, not
        // whichever record a day's list puts first (a clock set back puts it elsewhere).
        PicInfo* word = UIViewXuehanzi::sharedUIViewXuehanzi()->getWord();
        if (!word || word->ziHistory.empty()) return fail("the lesson kept no saved writing");
        // Copied, because records() compares it with the browser's first record later on.
        m_savedPath = word->ziHistory;
        DBZihistory* store = DBZihistory::sharedDBZihistory();
        PicInfo* record = nullptr;
        // A character can have many records, so the path picks out the one made by this run.
        for (Ref* r : *store->getAllItemByZi(word->keyZi))
            if (static_cast<PicInfo*>(r)->ziHistory == m_savedPath) record = static_cast<PicInfo*>(r);
        if (!record) return fail("no writing record names the saved writing " + m_savedPath);
        // Counted for the day stored in the record, not for the clock's present day, so a run over
        // midnight still counts the right day.
        m_records = int(store->getAllItemByDate(record->date)->count());
        std::error_code ec;
        if (!fs::is_regular_file(m_savedPath, ec))
            return fail("the saved writing " + m_savedPath + " is missing");
        // Overwrites the copy of an earlier tour, so the same folder can be used again.
        fs::copy_file(m_savedPath, m_dir + "/writing.png", fs::copy_options::overwrite_existing, ec);
        if (ec) return fail("cannot copy the saved writing: " + ec.message());
        return shot("11-sheet.png");
    }

    bool records() {
        m_step = "records by date";
        WriteFinishViewController* sheet = findInScene<WriteFinishViewController>();
        tap(centreOf(sheet->getButton(WriteFinishViewController::kTagHistory)));
        if (!waitFor([] { return findInScene<ZiHistoryViewController>() != nullptr; }))
            return fail("the records button did not open the records browser");
        ZiHistoryViewController* browser = findInScene<ZiHistoryViewController>();
        if (!waitForRows(browser)) return fail("the records browser's rows did not come");
        settle(1.0f);
        m_gridPictures = int(browser->getRecordList()->count());
        // Bubbles, records and table rows are checked apart, because data can have arrived while
        // the table still shows nothing.
        if (browser->getBubbles()->empty() || m_gridPictures < 1 || browser->getTable()->numberOfCells() < 1)
            return fail("the records browser shows no writing");
        if (browser->getRecordList()->at<PicInfo>(0)->ziHistory != m_savedPath)
            return fail("the records browser does not open on the writing just saved");
        if (!shot("12-records-by-date.png")) return false;

        m_step = "records by character";
        // Item 1 is the second tab, and the sort type checked below is 1 as well.
        tap(centreOf(browser->getSegment()->getItem(1)));
        // Gives the browser a frame to begin loading: waitForRows() passes at once while
        // isLoading() is still false.
        frames(1);
        if (!waitForRows(browser)) return fail("the records browser's rows did not come");
        settle(1.0f);
        if (browser->getSortType() != 1 || browser->getBubbles()->empty())
            return fail("\"按汉字\" did not group the records by character");
        m_characterBubbles = int(browser->getBubbles()->count());
        return shot("13-records-by-character.png");
    }

    bool backToMenu() {
        m_step = "back to the menu";
        ZiHistoryViewController* browser = findInScene<ZiHistoryViewController>();
        tap(centreOf(browser->getBackButton()));
        if (!waitFor([] { return findInScene<MenuViewController>() != nullptr; }))
            return fail("the back button did not return to the menu");
        settle(1.0f);
        return shot("14-menu.png");
    }

    // The settings panel from the menu's "设置", and the parental gate its stroke-direction row asks
    // first (closed unanswered: the setting stays as it was); closed by its title bar's back button.
    bool settings() {
        m_step = "settings";
        dismissUpdateOffer();
        ControlButton* button = menuButton(MenuViewController::kTagSettings);
        if (!button) return fail("the menu has no \"设置\" button");
        tap(centreOf(button));
        SettingViewController* panel = nullptr;
        // The test also stores the panel it finds, so `panel` is set whenever the wait succeeds.
        if (!waitFor([&panel] { return (panel = findInScene<SettingViewController>()) != nullptr; }, 2.0f))
            return fail("\"设置\" did not open the settings panel");
        settle(0.5f);
        if (!shot("15-settings.png")) return false;
        Node* direction = nullptr;
        // Entry i describes table row i, so the entry's tag tells which cell holds the wanted row.
        // Indices without a cell are passed over.
        for (ssize_t i = 0; i < panel->numberOfCellsInTableView(panel->getTable()); ++i)
            if (TableViewCell* cell = panel->getTable()->cellAtIndex(i))
                if (panel->getEntries()->at<VideoInfo>(size_t(i))->getTag() ==
                    SettingViewController::kTagStrokeDirection)
                    direction = cell->getChildByTag(SettingViewController::kRowTag);
        if (!direction) return fail("the settings panel has no stroke-direction row");
        tap(centreOf(direction));
        if (!waitFor([] { return ParentalGateViewController::current() != nullptr; }, 2.0f))
            return fail("the stroke-direction row asked no parental gate");
        settle(0.3f);
        if (!shot("16-gate.png")) return false;
        tap(centreOf(ParentalGateViewController::current()->getKey(ParentalGateViewController::kTagClose)));
        // No further wait: the gate has to be gone within the three frames that tap() itself runs.
        if (ParentalGateViewController::current()) return fail("关闭 left the parental gate up");
        tap(centreOf(panel->getTitleBar()->getBackButton()));
        if (!waitFor([] { return findInScene<SettingViewController>() == nullptr; }, 2.0f))
            return fail("the settings panel's back button did not close it");
        return true;
    }

    // The app center from the menu's "更多" (shown once the version check has ended); without a
    // server its lists fail and it shows the retry control.
    bool appCenter() {
        m_step = "app center";
        dismissUpdateOffer();
        ControlButton* button = menuButton(MenuViewController::kTagMoreApps);
        if (button) {
            tap(centreOf(button));
        } else {
            log("tour: the menu shows no \"更多\" (the version check has not ended); opening the app center");
            MoreAppViewController::sharedMoreAppViewController()->show();
        }
        MoreAppViewController* panel = MoreAppViewController::sharedMoreAppViewController();
        // The panel is one shared object that exists whether shown or not, so having a parent is
        // what tells that it is open.
        if (!waitFor([panel] { return panel->getParent() != nullptr; }, 2.0f))
            return fail("\"更多\" did not open the app center");
        // Its lists are asked for at once; an answer (or a failure) comes within the timeout,
        // handed to the panel without running frames (see waitForRows).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Running out of time is no failure here: the shot is then taken of whatever the panel
        // shows.
        while (HttpTransport::runningWorkerCount() > 0 && std::chrono::steady_clock::now() < end) {
            Director::getInstance()->getScheduler()->runMainThreadQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        settle(1.0f);
        if (!shot("17-app-center.png")) return false;
        tap(centreOf(panel->getTitleBar()->getBackButton()));
        if (!waitFor([panel] { return panel->getParent() == nullptr; }, 2.0f))
            return fail("the app center's back button did not close it");
        return true;
    }

    ControlButton* menuButton(int tag) {
        MenuViewController* menu = findInScene<MenuViewController>();
        if (!menu) return nullptr;
        // The tag is read through Node first, and only the matching entry is treated as a button.
        for (Ref* b : *menu->getButtons())
            if (static_cast<Node*>(b)->getTag() == tag) return static_cast<ControlButton*>(b);
        return nullptr;
    }

    // One "label value" pair a line. The count of screenshots is final here, because finish()
    // takes none: a whole tour gives 17.
    void writeSummary() {
        std::ofstream out(m_dir + "/tour.txt");
        out << "character " << m_lesson->getWord()->keyZi << "\n"
            << "records today " << m_records << "\n"
            << "saved writing " << m_savedPath << "\n"
            << "browser pictures " << m_gridPictures << "\n"
            << "browser characters " << m_characterBubbles << "\n"
            << "screenshots " << m_shots << "\n";
    }

    // Lets transfers still under way (the version check) end, then ends the run.
    void finish() {
        // Transfers get ten real seconds at most, so a server that never answers cannot hold up
        // the end of the run.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (HttpTransport::runningWorkerCount() > 0 && std::chrono::steady_clock::now() < end) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more frame after the last worker has gone, before the director is ended.
        frames(1);
        Director::getInstance()->end();
    }

    // Simulated frames of the director's interval; the seconds they took.
    float frames(int count) {
        Director* director = Director::getInstance();
        const float dt = float(director->getAnimationInterval());
        for (int i = 0; i < count; ++i) director->step(dt);
        return dt * count;
    }
    // Rounded to whole frames, never fewer than one: at 60 frames a second, 0.3 seconds are 18
    // frames and 1.6 seconds are 96.
    void settle(float seconds) {
        frames(std::max(1, int(std::lround(seconds / Director::getInstance()->getAnimationInterval()))));
    }
    // The browser's rows come from the records worker: wait for them in real time, handing its
    // answer to the screen without running frames, so that how long the worker took never moves
    // the screen's sparkles in the shot.
    bool waitForRows(ZiHistoryViewController* browser) {
        // One deadline covers both waits: rows that took 20 of the 30 seconds leave 10 for the
        // pictures.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSaveTimeout);
        while (browser->isLoading()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // The worker's answer comes through this queue; without draining it, isLoading() could
            // stay true until the deadline, as no frames run here.
            Director::getInstance()->getScheduler()->runMainThreadQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Their pictures are decoded on workers: waited for without running frames, so that the
        // screen's sparkles stand where they always do when the shot is taken.
        while (AsyncImageLoader::runningWorkerCount() > 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Counts simulated seconds, so it suits animations and screen changes but not work on other
    // threads, which may need more real time than these frames take.
    bool waitFor(const std::function<bool()>& done, float seconds = kScreenTimeout) {
        // Tests before the first frame, so a condition already met costs no time, and once more
        // after the last. With an interval of 0.5 and a limit of 2, it runs 5 frames and tests 6
        // times.
        for (float t = 0; t <= seconds; t += frames(1))
            if (done()) return true;
        return done();
    }
    // A finger drag from `from` by `delta`, a few points per frame.
    void dragBy(const Vec2& from, const Vec2& delta) {
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        // Steps of 20 points or a little more: a drag of 632 is cut into 31. At least two moves
        // are sent, however short the drag.
        const int n = std::max(2, int(delta.length() / 20.0f));
        events->dispatchTouchBegan(0, from);
        frames(1);
        for (int i = 1; i <= n; ++i) {
            events->dispatchTouchMoved(0, from + delta * (float(i) / n));
            frames(1);
        }
        // Held still before lifting, so the surface does not glide on.
        for (int i = 0; i < 10; ++i) {
            events->dispatchTouchMoved(0, from + delta);
            frames(1);
        }
        events->dispatchTouchEnded(0, from + delta);
        frames(1);
    }
    // A dialog the run did not ask for (the update offer) is answered "取消".
    void dismissUpdateOffer() {
        // Only an alert with the update offer's tag is answered, so another dialog stays up and is
        // seen in the shots.
        for (Node* child : Director::getInstance()->getRunningScene()->getChildren())
            if (auto* alert = dynamic_cast<UIViewAlert*>(child))
                if (alert->getTag() == MenuViewController::kUpdateAlertTag)
                    if (Node* cancel = alert->getChildByTag(1)) {
                        log("tour: the update offer showed; answering it \"取消\"");
                        tap(centreOf(cancel));
                        // Leaves at once, because the tap runs frames that may change the list of
                        // children being walked.
                        return;
                    }
    }
    // Two frames with the finger down and one after it lifts, so a button goes through its pressed
    // state; callers can count on three frames having passed.
    void tap(const Vec2& point) {
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        events->dispatchTouchBegan(0, point);
        frames(2);
        events->dispatchTouchEnded(0, point);
        frames(1);
    }
    bool shot(const std::string& name) {
        Renderer* renderer = Director::getInstance()->getRenderer();
        Image* image = renderer ? renderer->readWindowPixels() : nullptr;
        const std::string path = m_dir + "/" + name;
        // A missing renderer, an unreadable window and a failed save all end the tour the same
        // way.
        if (!image || !image->saveToFile(path)) return fail("cannot write the screenshot " + path);
        // Written after every screen, so a tour that fails later still leaves what it saw.
        m_layout.addScreen(fs::path(name).stem().string(), sheetOnScreen());
        // The whole report is rewritten each time, holding every screen so far under its picture's
        // name without the extension: "01-menu.png" is screen "01-menu".
        if (!m_layout.write(m_dir + "/layout.json")) return fail("cannot write " + m_dir + "/layout.json");
        // Counted only once both the picture and the layout are written.
        ++m_shots;
        log("tour: %s", name.c_str());
        return true;
    }
    // The writing sheet of the lesson or of the writing-sheet screen, on the canvas; empty elsewhere.
    Rect sheetOnScreen() const {
        // The lesson is asked first, so its sheet is the one reported if both views are in the
        // scene.
        if (auto* lesson = findInScene<UIViewXuehanzi>()) return lesson->getSheetRect();
        if (auto* sheet = findInScene<WriteFinishViewController>())
            if (Sprite* writing = sheet->getWritingSprite())
                return rectApplyTransform(Rect(Vec2(), writing->getContentSize()),
                                          writing->getNodeToWorldTransform());
        return Rect();
    }
    // For the stops: logs with the current m_step and gives false, so that `return fail(...)`
    // breaks the chain in run(). Each stop must therefore set m_step before anything can fail.
    bool fail(const std::string& message) {
        fail(m_step, message);
        return false;
    }
    // The form with an explicit step gives the exit status 1, for use in run() before any stop has
    // set m_step.
    int fail(const std::string& step, const std::string& message) {
        log("tour: FAILED at step \"%s\": %s", step.c_str(), message.c_str());
        return 1;
    }
    // Two digits keep the pictures in tour order when sorted by name: 5 gives "05" and 10 stays
    // "10".
    static std::string pad2(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

    std::string m_dir;
    std::string m_step;
    UIViewXuehanzi* m_lesson = nullptr;  // the app's lesson view (the app outlives the tour)
    int m_shots = 0;
    int m_records = 0;
    int m_gridPictures = 0;
    int m_characterBubbles = 0;
    std::string m_savedPath;
    LayoutReport m_layout;
};

}  // namespace

// The app only supplies the folder; everything else is reached through the director, which must
// already be set up. The result is the exit status of run().
int runTour(DesktopApp& app) {
    return Tour(app.options().tour).run();
}

}  // namespace lianzi::desktop
