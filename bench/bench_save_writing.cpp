// Saving the third writing at 2048 x 1536: the frame in which the last stroke is accepted (the
// sheet, the model and the ink drawn into a picture and its pixels read back) and every frame
// after it until the record is in the store (the PNG is encoded and written on a worker meanwhile).
// The goal is that no frame of them takes longer than 50 ms. BM_EncodePngOnMainThread shows what
// the frame would cost if the PNG were written in it.
//   build/bench/bench_save_writing   (counters: max_frame_ms, frames, save_ms)

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/ObjString.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/StrokeChecker.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "bench/harness/FrameTimer.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
constexpr float kFrame = 1.0f / 60;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The app around the lesson: a temporary download folder and settings store, the writing game.
struct App {
    std::string dir;
    App() {
        char pattern[] = "/tmp/lianzi-bench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "/tmp";
        std::filesystem::create_directories(dir + "/sd");
        UserDefault::setStorePath(dir + "/UserDefault.xml");
        UserDefault::getInstance()->setBoolForKey("key_comment", true);
        auto host = std::make_unique<RecordingHost>();
        host->setString("getDownloadPath", dir + "/sd");
        host->setString("getPackege", "org.bench");
        Host::setInstance(std::move(host));
        ::detail::resetDownloadPathAttempt();  // this run's folder is made at the first use
        g_app_is_no_ad = true;
        arrayGameName = Array::create();
        arrayGameName->retain();
        arrayGameName->addObject(ObjString::create(kGameNameWriting));
        MapLayer::sharedMapLayer()->parserGuanka();
    }
    ~App() {
        ::detail::dropWordSaves();
        ::detail::resetSharedMapLayer();
        ::detail::resetSharedUIViewXuehanzi();
        ::detail::resetSharedDBZihistory();
        Host::setInstance(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

std::vector<Vec2> strokePath(UIViewXuehanzi* lesson) {
    const std::vector<StrokeChecker::Marker> markers = lesson->getGuideView()->currentMarkers();
    std::vector<Vec2> path;
    for (size_t i = 0; i + 1 < markers.size(); ++i) {
        const Vec2 a = markers[i].centre, b = markers[i + 1].centre;
        const int n = std::max(1, int(a.distance(b) / 8));
        for (int k = 0; k < n; ++k) path.push_back(a + (b - a) * (float(k) / n));
    }
    if (!markers.empty()) path.push_back(markers.back().centre);
    return path;
}

void BM_SaveThirdWriting(benchmark::State& state) {
    lianzi::bench::FrameTimer timer(kWidth, kHeight);
    App app;
    Director* director = Director::getInstance();
    EventDispatcher* input = director->getEventDispatcher();
    UIViewXuehanzi* lesson = UIViewXuehanzi::sharedUIViewXuehanzi();
    const int level = lesson->getLevelOfKeyZi("ri4_cn");
    double worst = 0, frames = 0, saveMs = 0;
    for (auto _ : state) {
        // Untimed: the lesson in mode 1 with every stroke but the last written.
        timer.run(GameViewController::sceneWithLevel(level));
        lesson->setMode(int(state.range(0)));
        const int strokes = int(lesson->getWord()->guides->count());
        std::vector<Vec2> path;
        for (int k = 0; k < strokes; ++k) {
            path = strokePath(lesson);
            input->dispatchTouchBegan(0, path.front());
            director->step(kFrame);
            for (size_t i = 1; i < path.size(); ++i) {
                input->dispatchTouchMoved(0, path[i]);
                director->step(kFrame);
            }
            if (k + 1 < strokes) {
                input->dispatchTouchEnded(0, path.back());
                director->step(kFrame);
            }
        }
        // Timed: the frame that accepts the last stroke, then each frame until the record is in.
        const size_t before = DBZihistory::sharedDBZihistory()->getAllItemByZi("ri4_cn")->count();
        AutoreleasePool::getInstance().clear();
        const auto saveStart = Clock::now();
        auto frameStart = Clock::now();
        input->dispatchTouchEnded(0, path.back());
        director->step(kFrame);
        double longest = msSince(frameStart);
        if (std::getenv("LIANZI_BENCH_VERBOSE")) std::fprintf(stderr, "FRAME 0 %.1f\n", longest);
        int count = 1;
        // Mode 0 saves nothing: the frames of the reward alone, for comparison.
        int extra = state.range(0) == 1 ? 0 : 12;
        while (pendingWordSaves() > 0 || extra-- > 0) {
            frameStart = Clock::now();
            director->step(kFrame);
            const double ms = msSince(frameStart);
            if (std::getenv("LIANZI_BENCH_VERBOSE")) std::fprintf(stderr, "FRAME %d %.1f\n", count, ms);
            longest = std::max(longest, ms);
            ++count;
        }
        saveMs = msSince(saveStart);
        state.SetIterationTime(longest / 1000.0);
        worst = std::max(worst, longest);
        frames = count;
        const bool recorded =
            state.range(0) != 1 ||
            DBZihistory::sharedDBZihistory()->getAllItemByZi("ri4_cn")->count() == before + 1;
        AutoreleasePool::getInstance().clear();
        if (!recorded) {
            state.SkipWithError("no record was added");
            break;
        }
    }
    state.counters["max_frame_ms"] = worst;
    state.counters["frames"] = frames;
    state.counters["save_ms"] = saveMs;
}

// The main-thread part of recording: one row added to the records database (its own transaction,
// committed to disk) with the display rectangle unchanged.
void BM_AddRecord(benchmark::State& state) {
    lianzi::bench::FrameTimer timer(kWidth, kHeight);
    App app;
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    store->setDispRect(Rect(776, 168, 1200, 1200));
    RefPtr<PicInfo> word = PicInfo::create();
    word->keyZi = "ri4_cn";
    word->title = "letter_ri4";
    word->ziHistory = app.dir + "/history.png";
    store->addItem(word);
    for (auto _ : state) store->addItem(word);
    if (store->getAllItemByZi("ri4_cn")->count() != size_t(state.iterations()) + 1)
        state.SkipWithError("the records did not reach the database");
}

// What writing the PNG in the frame itself would cost.
void BM_EncodePngOnMainThread(benchmark::State& state) {
    ImageData picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.rgba.assign(size_t(kWidth) * kHeight * 4, 0);
    // Mostly transparent with a sheet-sized paper area, as the saved writing is.
    for (int y = 168; y < 1368; ++y)
        for (int x = 776; x < 1976; ++x) {
            uint8_t* p = &picture.rgba[(size_t(y) * kWidth + x) * 4];
            p[0] = 250, p[1] = 244, p[2] = 230, p[3] = 255;
            if ((x / 40 + y / 40) % 7 == 0) p[0] = 220, p[1] = 20, p[2] = 20;
        }
    const std::string path = "/tmp/lianzi-bench-encode.png";
    for (auto _ : state) benchmark::DoNotOptimize(Image::savePng(picture, path));
    std::remove(path.c_str());
}

}  // namespace

// Arg: the lesson mode of the writing; 1 saves it, 0 is the same character's reward without a save.
BENCHMARK(BM_SaveThirdWriting)->Arg(1)->Arg(0)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRecord)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePngOnMainThread)->Iterations(3)->Unit(benchmark::kMillisecond);
