// Opening the records browser on a year of writings (10,000 records on 365 days) at 2048 x 1536:
// the longest frame from the browser's first frame until its rows are shown, the time until then,
// and the log lines written, by date (as it opens) and by character. Goal: no frame much longer
// than an idle one, and a few log lines a query.
//   build/bench/bench_records_browser   (counters: longest_ms, loaded_ms, log_lines; pictures:0 leaves
//   out the decoding of the pictures in view)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "Classes/GameState.h"
#include "Classes/common/UIViewSegment.h"
#include "Classes/model/DBUtil.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/ZiHistoryViewController.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "bench/harness/BenchApp.h"
#include "bench/harness/FrameTimer.h"
#include "bench/harness/Stopwatch.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;
using lianzi::bench::Clock;
using lianzi::bench::msSince;

namespace {

constexpr int kRecords = 10000, kDays = 365;

// A year of writings: the course's characters in turn, about 27 a day, oldest first. Without
// pictures, every record names a file that is not there: the frames then hold the browser's own
// work without the decoding of the pictures in view.
void addYearOfRecords(bool withPictures) {
    DBUtil db;
    db.openDBWithPath(DBZihistory::sharedDBZihistory()->getDBUtil()->getPath());
    db.beginTransaction();
    const size_t words = gameState().arrayWords->count();
    for (int i = 0; i < kRecords; ++i) {
        const int day = i * kDays / kRecords;
        const int month = 1 + day / 31 % 12, date = 1 + day % 28;
        PicInfo* w = gameState().arrayWords->at<PicInfo>(size_t(i) % words);
        char addtime[32];
        std::snprintf(addtime, sizeof addtime, "2026-%02d-%02d 10-%02d-%02d", month, date, i / 60 % 60,
                      i % 60);
        db.executeOn(
            "insert into table_zi (title, keyZi, ziHistory, date, thumb, addtime, dispX, dispY, dispW, "
            "dispH) values (?, ?, ?, ?, ?, ?, '', '', '', '')",
            {w->title, w->keyZi, withPictures ? w->picLetter : "/nowhere.png",
             DBZihistory::dateText(2026, month, date), w->thumb, addtime},
            "insert: %d %s\n");
    }
    db.comitTransaction(0);
    db.closeDB();
}

std::atomic<long> s_lines{0};

// Frames until the browser's rows and their pictures are shown (the pictures are decoded on
// workers); the longest of them, the time, the log lines.
void framesUntilLoaded(lianzi::bench::FrameTimer& timer, ZiHistoryViewController* browser, double& longest,
                       double& loaded) {
    const auto start = Clock::now();
    longest = 0;
    do {
        longest = std::max(longest, timer.frameTimesMs(1).front());
    } while ((browser->isLoading() || browser->picturesLoading()) && msSince(start) < 60000);
    loaded = msSince(start);
}

void BM_OpenBrowserOnAYear(benchmark::State& state) {
    lianzi::bench::FrameTimer timer(2048, 1536);
    lianzi::bench::BenchApp app;
    recoverWordSaves();
    addYearOfRecords(state.range(1) == 1);
    setLogSink([](const std::string&) { ++s_lines; });
    const bool byCharacter = state.range(0) == 1;
    for (auto _ : state) {
        timer.run(ZiHistoryViewController::scene(), 0);
        auto* browser = dynamic_cast<ZiHistoryViewController*>(
            Director::getInstance()->getRunningScene()->getChildren().front());
        double longest = 0, loaded = 0;
        framesUntilLoaded(timer, browser, longest, loaded);
        s_lines = 0;
        if (byCharacter) {
            browser->viewSegmenDidClick(browser->getSegment(), browser->getSegment()->getItem(1));
            framesUntilLoaded(timer, browser, longest, loaded);
        } else {
            // Again from the start, the log counted this time.
            timer.run(ZiHistoryViewController::scene(), 0);
            browser = dynamic_cast<ZiHistoryViewController*>(
                Director::getInstance()->getRunningScene()->getChildren().front());
            framesUntilLoaded(timer, browser, longest, loaded);
        }
        state.SetIterationTime(loaded / 1000);
        state.counters["longest_ms"] = longest;
        state.counters["loaded_ms"] = loaded;
        state.counters["log_lines"] = double(s_lines);
        state.counters["bubbles"] = double(browser->getDateList()->count());
        state.counters["pictures"] = double(browser->getRecordList()->count());
    }
    setLogSink(nullptr);
    ::detail::resetSharedDBZihistory();
}
BENCHMARK(BM_OpenBrowserOnAYear)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->ArgNames({"by_character", "pictures"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
