/*
 * Plays a lesson inside the process through the Director singleton, sending made-up touches and
 * stepping frames of 1/60 s. writeAndSave is the whole road: it opens the level, lets
 * writeAllStrokes trace the strokes along strokePath, then polls sheetShows until the sheet is up.
 * Frame time is simulated while the save and picture workers run in real time, so the waits mix
 * steps with short sleeps.
 */
#include "bench/harness/LessonWriting.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/StrokeChecker.h"
#include "Classes/scene/game/UIViewWorld.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "Classes/scene/game/WriteFinishViewController.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace lianzi::bench {

std::vector<Vec2> strokePath(UIViewXuehanzi* lesson) {
    const std::vector<StrokeChecker::Marker> markers = lesson->getGuideView()->currentMarkers();
    std::vector<Vec2> path;
    for (size_t i = 0; i + 1 < markers.size(); ++i) {
        const Vec2 a = markers[i].centre, b = markers[i + 1].centre;
        // Rounded down, so a gap of 30 gives 3 points, at 0, 10 and 20. Markers on the same spot
        // still give 1, which keeps the division below from being by zero.
        const int n = std::max(1, int(a.distance(b) / 8));
        for (int k = 0; k < n; ++k) path.push_back(a + (b - a) * (float(k) / n));
    }
    // Each gap leaves out its own end, so the last marker is added here; a lone marker gives a
    // path of one point.
    if (!markers.empty()) path.push_back(markers.back().centre);
    return path;
}

bool writeAllStrokes(UIViewXuehanzi* lesson) {
    Director* director = Director::getInstance();
    EventDispatcher* input = director->getEventDispatcher();
    const int strokes = int(lesson->getWord() ? lesson->getWord()->strokeCount() : 0);
    for (int k = 0; k < strokes; ++k) {
        // Read anew for each stroke, since the markers are those of the current one.
        const std::vector<Vec2> path = strokePath(lesson);
        if (path.empty()) return false;
        input->dispatchTouchBegan(0, path.front());
        director->step(1.0f / 60);
        for (size_t i = 1; i < path.size(); ++i) {
            input->dispatchTouchMoved(0, path[i]);
            director->step(1.0f / 60);
        }
        input->dispatchTouchEnded(0, path.back());
        if (k + 1 < strokes) director->step(1.0f / 60);
    }
    return strokes > 0;
}

bool sheetShows() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return false;
    for (Node* child : scene->getChildren())
        if (dynamic_cast<WriteFinishViewController*>(child)) return true;
    return false;
}

bool writeAndSave(int level) {
    Director* director = Director::getInstance();
    director->replaceScene(GameViewController::sceneWithLevel(level));
    director->step(1.0f / 60);
    director->step(1.0f / 60);
    UIViewXuehanzi* lesson = UIViewXuehanzi::sharedUIViewXuehanzi();
    // The lesson comes from a shared getter, so the level is compared as well before anything is
    // written.
    if (!lesson || gameState().game_level != level) return false;
    lesson->setMode(kModeWithoutModel);
    director->step(1.0f / 60);
    if (!writeAllStrokes(lesson)) return false;
    // The reward's three seconds; the save's worker writes in real time meanwhile.
    for (int frame = 0; frame < 600 && !sheetShows(); ++frame) {
        director->step(1.0f / 60);
        // Stepped frames can pass much faster than real ones. The 600 frames are ten simulated
        // seconds at most, and these sleeps let the worker keep up.
        if (WordSaver::current()->pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!sheetShows()) return false;
    WordSaver::current()->drain();
    // The sheet's pictures decoded, then ten frames: a point where nothing is on its way.
    for (int i = 0; i < 500 && AsyncImageLoader::runningWorkerCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (int i = 0; i < 10; ++i) director->step(1.0f / 60);
    return true;
}

double heapInUseMb() {
    // Both fields are size_t, so a heap above 2 GB does not wrap.
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

}  // namespace lianzi::bench
