// The records browser with a year of writings at 2048 x 1536: 3,660 records (ten a day for 366
// days), their pictures copies of a writing saved by the lesson itself (64 files, in turn), the
// store filled before the browser opens, as a family's tablet has it after a year.
//   BM_RecordsBrowserYear   open_ms: from the request to the browser's first frame drawn (the
//                           scene made, the days and the first day's records read, its pictures
//                           asked for); settled_ms: until the shown pictures are in (frames run,
//                           the decoding workers given real time); frame_ms: the settled
//                           browser's frame (median of 120), menu_ms: the main menu's frame in the
//                           same run, ratio = frame_ms / menu_ms; presented as in the frame
//                           benchmarks. Warm (the process wrote one lesson before).
//                           Goals: open within 0.2 s, ratio <= 1.5.
//   build/bench/bench_records

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/common/DateUtil.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/ZiHistoryViewController.h"
#include "bench/harness/BenchApp.h"
#include "bench/harness/FrameTimer.h"
#include "bench/harness/LessonWriting.h"
#include "bench/harness/Stopwatch.h"
#include "engine/base/Array.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;
using lianzi::bench::BenchApp;
using lianzi::bench::Clock;
using lianzi::bench::FrameTimer;
using lianzi::bench::msSince;

namespace {

constexpr int kDays = 366, kPerDay = 10, kPictures = 64;

void steps(int n) {
    for (int i = 0; i < n; ++i) Director::getInstance()->step(FrameTimer::kFrame);
}

// A year of records in the store, from the one the lesson saved; false when there is none.
bool fillAYear() {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    Array* days = store->getAllDate();
    if (!days || days->count() == 0) return false;
    Array* saved = store->getAllItemByDate(days->at<PicInfo>(0)->date);
    if (!saved || saved->count() == 0) return false;
    PicInfo* first = saved->at<PicInfo>(0);
    const std::filesystem::path picture = first->ziHistory;
    std::vector<std::string> pictures;
    for (int i = 0; i < kPictures; ++i) {
        const std::filesystem::path copy =
            picture.parent_path() /
            (picture.stem().string() + "-" + std::to_string(i) + picture.extension().string());
        std::error_code ec;
        std::filesystem::copy_file(picture, copy, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return false;
        pictures.push_back(copy.string());
    }
    DateParts today{};
    getLocalDate(&today);
    const auto daysFrom = [](int y, int m, int d) {  // days since a fixed day, for counting back
        const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
        return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    };
    const int todayNumber = daysFrom(today.year, today.month, today.day);
    DBUtil* db = store->getDBUtil();
    db->insertData("begin");
    int n = 0;
    for (int back = 1; back <= kDays; ++back) {
        // The civil date of day number todayNumber - back.
        const int jd = todayNumber - back;
        const int a = jd + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
        const int d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
        const int day = e - (153 * m + 2) / 5 + 1, month = m + 3 - 12 * (m / 10),
                  year = 100 * b + d - 4800 + m / 10;
        for (int k = 0; k < kPerDay; ++k, ++n) {
            PicInfo* word = gameState().arrayWords->at<PicInfo>(size_t(n) % gameState().arrayWords->count());
            PicInfo* record = PicInfo::create();
            record->title = word->title;
            record->keyZi = word->keyZi;
            record->thumb = word->thumb;
            record->ziHistory = pictures[size_t(n) % pictures.size()];
            DBZihistory::PendingRow row = store->prepareRow(record);
            row.values[3] = DBZihistory::dateText(year, month, day);
            if (!db->insertData(row.insertStatement, row.values)) return false;
        }
    }
    db->insertData("commit");
    return true;
}

bool browserShows() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return false;
    for (Node* child : scene->getChildren())
        if (dynamic_cast<ZiHistoryViewController*>(child)) return true;
    return false;
}

void BM_RecordsBrowserYear(benchmark::State& state) {
    FrameTimer timer(2048, 1536);
    BenchApp app;
    timer.run(createMainMenuScene(), 2);
    if (!lianzi::bench::writeAndSave(0) || !fillAYear()) {
        state.SkipWithError("no saved writing to fill the year from");
        return;
    }
    timer.run(createMainMenuScene(), 120);
    const double menu = timer.medianFrameMs(120);
    double open = 0, settled = 0, frame = 0;
    double presented = 0;
    for (auto _ : state) {
        timer.run(createMainMenuScene(), 30);
        const auto start = Clock::now();
        gotoScreen(AppScreen::ZiHistory);
        Director::getInstance()->step(FrameTimer::kFrame);
        for (int i = 0; i < 10 && !browserShows(); ++i) Director::getInstance()->step(FrameTimer::kFrame);
        open = msSince(start);
        for (int i = 0; i < 600 && AsyncImageLoader::runningWorkerCount() > 0; ++i) {
            Director::getInstance()->step(FrameTimer::kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        steps(60);
        settled = msSince(start);
        const unsigned long drawn = Director::getInstance()->getDrawnFrames();
        frame = timer.medianFrameMs(120);
        presented = FrameTimer::presentedShare(drawn, 120);
        state.SetIterationTime(frame / 1000.0);
    }
    state.counters["records"] = double(kDays * kPerDay);
    state.counters["open_ms"] = open;
    state.counters["settled_ms"] = settled;
    state.counters["frame_ms"] = frame;
    state.counters["menu_ms"] = menu;
    state.counters["ratio"] = menu > 0 ? frame / menu : 0;
    state.counters["presented"] = presented;
}

}  // namespace

BENCHMARK(BM_RecordsBrowserYear)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
