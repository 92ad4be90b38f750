#include "Classes/scene/game/SaveWordToPic.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Classes/common/DateUtil.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/SharedAssets.h"
#include "Classes/common/SizeClass.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/model/RecordsWorker.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "Classes/scene/game/UIViewWorld.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeptBackdrop.h"
#include "engine/sched/Scheduler.h"

using namespace engine;

namespace {

constexpr const char* kStepTimer = "SaveWordToPic.step";
// The picture is read back a band of rows a frame, each band about this many pixels: reading and
// converting a whole 2048 x 1536 picture at once costs about 20 ms, and even a quarter of it
// doubled a frame under the reward; 64 rows of 2048 add about a millisecond. At 2048 x 1536 that
// is 24 frames, less than half a second of the reward's three.
constexpr int kBandPixels = 1 << 17;
constexpr const char* kPartSuffix = ".part";
// The drawing stages wait this many frames: the frame of the request builds the reward, whose
// first frames draw the lesson and keep its dimmed picture (KeptBackdrop); after them a frame
// costs a copy and the panel, with room for a stage.
constexpr int kFramesBeforeDrawing = 1 + KeptBackdrop::kKeepFrames;

// How a save ended on its worker.
enum class Outcome { Saved, NotWritten, NotRecorded };
struct Ending {
    Outcome outcome = Outcome::Saved;
    std::string reason;  // for a parent, when it failed
};

// The last failed save of a character, for its writing sheet (main thread).
RefPtr<PicInfo> s_failedWord;
std::string s_failureReason;

std::string folderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Why a save failed, in words a parent understands, found by looking at the folder afterwards (the
// encoder does not say why it failed, and a full disk shows only as a picture cut short).
std::string failureReason(const std::string& path, bool pictureWritten, int sqliteResult) {
    const std::string folder = folderOfPath(path);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kSaveReasonFolderMissing;
    if (::access(folder.c_str(), W_OK) != 0) return kSaveReasonReadOnly;
    if (!pictureWritten) return kSaveReasonFull;
    constexpr int kSqliteFull = 13, kSqliteReadOnly = 8;
    if ((sqliteResult & 0xff) == kSqliteFull) return kSaveReasonFull;
    if ((sqliteResult & 0xff) == kSqliteReadOnly) return kSaveReasonRecordsReadOnly;
    return kSaveReasonRecords;
}

// One save, main thread only. The worker sees only the pixels, the path and the job's number.
struct Job {
    unsigned long id = 0;
    Renderer* renderer = nullptr;  // the renderer of the run that asked for it
    RefPtr<PicInfo> word;
    RefPtr<UIViewWordWrite> pad;
    RefPtr<RenderTexture> picture;
    std::string path;
    DBZihistory::PendingRow row;
    Rect sheetRect;
    std::function<void(bool)> done;
    ImageData pixels;
    int framesWaited = 0;  // frames since the request, up to kFramesBeforeDrawing
    bool sheetDrawn = false;
    bool drawn = false;     // the sheet and the model character
    bool padDrawn = false;  // the ink over them
    bool failed = false;
    bool writing = false;          // handed to the worker
    bool pictureKept = false;      // its target became the spare, holding the picture
    unsigned long spareTaken = 0;  // Handover::spareTaken when it did
};

// What the workers hand back, and how many are still writing. Never destroyed: a worker may finish
// while the process exits.
struct Handover {
    std::mutex mutex;
    std::condition_variable idle;
    std::vector<std::pair<unsigned long, Ending>> finished;  // guarded by mutex
    int writing = 0;                                         // guarded by mutex
    // The last picture target, kept for the next save: making a window-size one costs a frame.
    RefPtr<RenderTexture> spare;   // main thread only
    std::string spareHolds;        // the path of the saved picture the spare still holds
    unsigned long spareTaken = 0;  // times a save took the spare
};
Handover& handover() {
    static Handover* h = new Handover();
    return *h;
}

// Never destroyed either: a save pending at exit must not release nodes after the engine is gone.
std::vector<std::unique_ptr<Job>>& jobs() {
    static auto* all = new std::vector<std::unique_ptr<Job>>();
    return *all;
}
unsigned long s_lastJobId = 0;

Job* findJob(unsigned long id) {
    for (const auto& j : jobs())
        if (j->id == id) return j.get();
    return nullptr;
}
int s_timerTarget;  // the scheduler target of the step timer

// Main thread. `notify`: the lesson hears of it (not while the program is closing).
void finish(Job* job, const Ending& ending, bool notify = true) {
    PicInfo* word = job->word;
    const Outcome outcome = ending.outcome;
    const bool ok = outcome == Outcome::Saved;
    if (ok) {
        if (s_failedWord == word) s_failedWord.reset();
        // Unless a later save took the target to draw into meanwhile.
        if (job->pictureKept && handover().spareTaken == job->spareTaken) handover().spareHolds = job->path;
        // A later save of the same character may have taken the field meanwhile.
        word->ziHistory = job->path;
        word->rect = job->sheetRect;
        DBZihistory* store = DBZihistory::sharedDBZihistory();
        store->setDispRect(job->sheetRect);
        store->storeDispRect();
    } else {
        if (outcome == Outcome::NotRecorded)
            log("saveWordToPic: could not record %s; its picture was removed", job->path.c_str());
        else
            log("saveWordToPic: could not write %s; no record added", job->path.c_str());
        if (word->ziHistory == job->path) word->ziHistory.clear();
        s_failedWord = word;
        s_failureReason = ending.reason;
        log("saveWordToPic: told the child: %s", s_failureReason.c_str());
    }
    if (notify && job->done) job->done(ok);
}

// A window-size picture to draw into (making one costs about 10 ms at 2048 x 1536).
void createPicture(Job* job) {
    const Size win = Director::getInstance()->getWinSize();
    RefPtr<RenderTexture>& spare = handover().spare;
    if (spare && spare->getTexture()->isValid() && spare->getPixelsWide() == int(win.width) &&
        spare->getPixelsHigh() == int(win.height)) {
        job->picture = spare;
        spare.reset();
        ++handover().spareTaken;
        handover().spareHolds.clear();
        // It still holds the last writing.
        job->picture->clear(0, 0, 0, 0);
        return;
    }
    spare.reset();
    handover().spareHolds.clear();
    RenderTexture* picture = RenderTexture::create(int(win.width), int(win.height), PixelFormat::RGBA8888);
    if (!picture) {
        job->failed = true;
        return;
    }
    job->picture = picture;
}

// The sheet, as wide as the writing sheet, where the pad lies, into the (cleared) picture.
void drawSheet(Job* job) {
    job->sheetDrawn = true;
    RenderTexture* picture = job->picture;
    Sprite* sheet = Sprite::create(kWritingSheetPicture);
    if (!sheet->hasTexture() || sheet->getContentSize().width <= 0) return;
    sheet->setScale(job->sheetRect.size.width / sheet->getContentSize().width);
    sheet->setAnchorPoint(Vec2(0, 0));
    sheet->setPosition(job->pad->getPosition());
    picture->begin();
    picture->drawNode(sheet);
    picture->end();
}

// The model character where the model view shows it, although it was hidden while writing.
void draw(Job* job) {
    job->drawn = true;
    const Size win = Director::getInstance()->getWinSize();
    RenderTexture* picture = job->picture;
    Sprite* letter = Sprite::create(job->word->picLetter);
    if (!letter->hasTexture()) return;
    const float scale = getArtworkScale();
    letter->setScale(scale);
    letter->setAnchorPoint(Vec2(0, 0));
    const int pw = int(letter->getContentSize().width * scale);
    const int ph = int(letter->getContentSize().height * scale);
    // Where the model view shows it: at the window's right in landscape, over the sheet in portrait.
    const LessonContext& lesson = *job->pad->getLessonContext();
    letter->setPosition(isPortrait() ? Vec2(lesson.wordOffsetx, lesson.wordOffsety)
                                     : Vec2(int(win.width - pw), int((win.height - ph) * 0.5f)));
    picture->begin();
    picture->drawNode(letter);
    picture->end();
}

// The accepted strokes and the live ink, over them.
void drawPad(Job* job) {
    job->padDrawn = true;
    RenderTexture* picture = job->picture;
    picture->begin();
    picture->drawNode(job->pad);
    picture->end();
    job->pixels.width = picture->getPixelsWide();
    job->pixels.height = picture->getPixelsHigh();
    job->pixels.rgba.clear();
}

// Reads the next band of rows (top first); false when the renderer cannot.
bool readBand(Job* job) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    ImageData& px = job->pixels;
    const int rowsPerBand = std::max(1, kBandPixels / std::max(1, px.width));
    const int y0 = int(px.rgba.size() / (size_t(px.width) * 4));
    const int rows = std::min(rowsPerBand, px.height - y0);
    if (!renderer || rows <= 0) return false;
    if (px.rgba.capacity() == 0) px.rgba.reserve(size_t(px.width) * px.height * 4);
    renderer->pushTarget(job->picture->getTexture());
    Image* band = renderer->readPixels(Rect(0, float(y0), float(px.width), float(rows)));
    renderer->popTarget();
    if (!band || band->getWidth() != px.width || band->getHeight() != rows) return false;
    px.rgba.insert(px.rgba.end(), band->getData(), band->getData() + band->getDataLen());
    return true;
}

// Worker: the picture under a temporary name, synced; the record; only then the picture under its
// own name. A kill at any moment leaves either a record whose picture is whole (perhaps still under
// the temporary name, which the next start completes) or no record and at most a temporary file
// (which the next start removes): never a record without its picture, never a picture without one.
// A record kept for later (the records file held by another program) counts as recorded: it is on
// disk and is added when the file is free, or at the next start.
Ending writeAndRecord(const ImageData& pixels, const std::string& path, const DBZihistory::PendingRow& row) {
    const std::string part = path + kPartSuffix;
    // Something that a picture cannot replace (a folder) stands in the way.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return {Outcome::NotWritten, kSaveReasonRecords};
    if (!writePngFile(pixels, part)) return {Outcome::NotWritten, failureReason(path, false, 0)};
    int sqliteResult = 0;
    const PendingRecords::Result recorded = DBZihistory::insertRow(row, &sqliteResult);
    if (recorded == PendingRecords::Result::Failed) {
        std::remove(part.c_str());
        syncFolderOf(part);
        return {Outcome::NotRecorded, failureReason(path, true, sqliteResult)};
    }
    const bool kept = recorded == PendingRecords::Result::Kept;
    log(kept ? "saveWordToPic: recorded %s (kept until the records file is free)"
             : "saveWordToPic: recorded %s",
        path.c_str());
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        // Rare (the folder changed under us): take the record back rather than leave it pointing
        // at nothing; if even that fails, or the row is still kept, the next start completes the
        // rename.
        if (!kept && DBZihistory::deleteRowsOf(row, path)) {
            std::remove(part.c_str());
            syncFolderOf(part);
            return {Outcome::NotWritten, failureReason(path, false, 0)};
        }
        log("saveWordToPic: %s stays as %s until the next start", path.c_str(), part.c_str());
    }
    syncFolderOf(path);
    return {Outcome::Saved, ""};
}

void startWriting(Job* job) {
    job->writing = true;
    // The target waits for the next save.
    Handover& h = handover();
    h.spare = job->picture;
    h.spareHolds.clear();
    job->pictureKept = true;
    job->spareTaken = h.spareTaken;
    job->picture.reset();
    // The row as the record store would add it now (date and moment of the save).
    job->word->ziHistory = job->path;
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    const Rect previous = store->getDispRect();
    store->setDispRect(job->sheetRect);
    job->row = store->prepareRow(job->word);
    store->setDispRect(previous);
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        ++h.writing;
    }
    std::thread([id = job->id, pixels = std::move(job->pixels), path = job->path, row = job->row]() {
        // Below the main thread, whose frames must not wait for a core (Linux: this thread only).
        setpriority(PRIO_PROCESS, 0, 10);
        Ending ending = writeAndRecord(pixels, path, row);
        endPictureWorker();
        Handover& h = handover();
        std::lock_guard<std::mutex> lock(h.mutex);
        h.finished.emplace_back(id, std::move(ending));
        --h.writing;
        h.idle.notify_all();
    }).detach();
}

// One stage of a job that is still on the main thread, a stage a frame: none in the reward's first
// frames (kFramesBeforeDrawing), then the picture (made, or the last one cleared), the
// sheet, the model, the ink, a band of rows at a time, and the hand-over to a worker.
void advance(Job* job, bool now = false) {
    if (job->writing || job->failed) return;
    if (job->framesWaited < kFramesBeforeDrawing && !now) {
        ++job->framesWaited;
        return;
    }
    if (!job->picture) {
        createPicture(job);
        return;
    }
    if (!job->sheetDrawn) {
        drawSheet(job);
        return;
    }
    if (!job->drawn) {
        draw(job);
        return;
    }
    if (!job->padDrawn) {
        drawPad(job);
        return;
    }
    if (!readBand(job)) {
        job->failed = true;
        return;
    }
    if (job->pixels.rgba.size() == size_t(job->pixels.width) * job->pixels.height * 4) startWriting(job);
}

void removeJob(Job* job) {
    auto& all = jobs();
    all.erase(std::remove_if(all.begin(), all.end(), [job](const auto& j) { return j.get() == job; }),
              all.end());
}

// Hands what the workers finished to the lesson; `notify` as for finish.
void collectFinished(bool notify) {
    std::vector<std::pair<unsigned long, Ending>> finished;
    {
        Handover& h = handover();
        std::lock_guard<std::mutex> lock(h.mutex);
        finished.swap(h.finished);
    }
    for (auto& [id, ending] : finished) {
        if (Job* job = findJob(id)) {
            finish(job, ending, notify);
            removeJob(job);
        }
    }
}

void step(float) {
    collectFinished(true);
    // Copy: a finish may start another save.
    std::vector<Job*> open;
    for (const auto& j : jobs()) open.push_back(j.get());
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (Job* job : open) {
        // A save left over from an engine that has been torn down cannot be drawn or read any more.
        if (job->renderer != renderer && !job->writing) {
            log("saveWordToPic: %s was left unfinished", job->path.c_str());
            removeJob(job);
            continue;
        }
        advance(job);
        if (job->failed) {
            finish(job, {Outcome::NotWritten, kSaveReasonDrawing});
            removeJob(job);
        }
    }
    if (jobs().empty()) Director::getInstance()->getScheduler()->unschedule(kStepTimer, &s_timerTarget);
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string historyPicturePath(const std::string& keyZi) {
    return getDownloadPath() + "/history_" + keyZi + "_" + getAllTimeString() + ".png";
}

void prepareWordSave() {
    Handover& h = handover();
    const Size win = Director::getInstance()->getWinSize();
    if (!Director::getInstance()->getRenderer() || win.width < 1 || win.height < 1) return;
    if (h.spare && h.spare->getTexture()->isValid() && h.spare->getPixelsWide() == int(win.width) &&
        h.spare->getPixelsHigh() == int(win.height))
        return;
    h.spare = RenderTexture::create(int(win.width), int(win.height), PixelFormat::RGBA8888);
    h.spareHolds.clear();
}

int pendingWordSaves() {
    return int(jobs().size());
}

void saveWordToPic(PicInfo* word, UIViewWordWrite* pad, const Rect& sheetRect,
                   std::function<void(bool)> done) {
    if (!word || !pad) {
        log("saveWordToPic: nothing to save");
        if (word) {
            s_failedWord = word;
            s_failureReason = kSaveReasonDrawing;
        }
        if (done) done(false);
        return;
    }
    auto job = std::make_unique<Job>();
    job->id = ++s_lastJobId;
    job->renderer = Director::getInstance()->getRenderer();
    job->word = word;
    job->pad = pad;
    job->path = historyPicturePath(word->keyZi);
    job->sheetRect = sheetRect;
    job->done = std::move(done);
    word->ziHistory = job->path;
    if (s_failedWord == word) s_failedWord.reset();
    log("saveWordToPic: saving %s", job->path.c_str());
    jobs().push_back(std::move(job));
    // From the next frame on: the drawing, the bands, the hand-over, the record.
    Director::getInstance()->getScheduler()->schedule(step, &s_timerTarget, 0.0f, false, kStepTimer);
}

void waitForPendingWordSaves() {
    for (const auto& j : jobs())
        while (!j->writing && !j->failed) advance(j.get(), true);
    Handover& h = handover();
    std::unique_lock<std::mutex> lock(h.mutex);
    h.idle.wait(lock, [&h] { return h.writing == 0; });
}

void finishPendingWordSaves() {
    if (jobs().empty()) return;
    log("saveWordToPic: finishing %d save(s) before closing", pendingWordSaves());
    for (const auto& j : jobs())
        while (!j->writing && !j->failed) advance(j.get(), true);
    {
        Handover& h = handover();
        std::unique_lock<std::mutex> lock(h.mutex);
        h.idle.wait(lock, [&h] { return h.writing == 0; });
    }
    collectFinished(false);
    // Those that failed on the main thread.
    for (const auto& j : jobs())
        if (j->failed) finish(j.get(), {Outcome::NotWritten, kSaveReasonDrawing}, false);
    jobs().clear();
    handover().spare.reset();
    handover().spareHolds.clear();
    Director::getInstance()->getScheduler()->unschedule(kStepTimer, &s_timerTarget);
}

Texture2D* savedWritingTexture(const std::string& path) {
    Handover& h = handover();
    if (path.empty() || h.spareHolds != path || !h.spare || !h.spare->getTexture()->isValid()) return nullptr;
    // Only the last job to hand over a target holds it.
    for (const auto& j : jobs())
        if (j->picture == h.spare) return nullptr;
    return h.spare->getTexture();
}

namespace {
// Completes or clears what a killed save left in `folder`; `recorded` tells whether a record (or a
// row kept for one) names a picture. Any thread: plain file calls only.
void recoverPictures(const std::string& folder, const std::function<bool(const std::string&)>& recorded) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    for (const std::string& name : names) {
        if (name.rfind("history_", 0) != 0 || !endsWith(name, std::string(".png") + kPartSuffix)) continue;
        const std::string part = folder + "/" + name;
        const std::string path = part.substr(0, part.size() - std::strlen(kPartSuffix));
        // A record names it: the save was killed between the record and the rename. The picture
        // was synced before the record was added, so it is whole.
        if (recorded(path) && std::rename(part.c_str(), path.c_str()) == 0) {
            log("saveWordToPic: completed %s, interrupted before", path.c_str());
        } else {
            std::remove(part.c_str());
            log("saveWordToPic: removed %s, left by a save that did not finish", part.c_str());
        }
        syncFolderOf(part);
    }
}
}  // namespace

void recoverWordSaves() {
    // The records file is opened (and set aside when damaged) now rather than in the frames of
    // the first save.
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    recoverPictures(getDownloadPath(), [store](const std::string& path) { return store->hasRecordOf(path); });
}

void recoverWordSavesInBackground() {
    const std::string folder = getDownloadPath();
    DBZihistory::openSharedInBackground();
    const std::string dbPath = DBZihistory::sharedDBZihistory()->getDBUtil()->getPath();
    RecordsWorker::post([folder, dbPath] {
        recoverPictures(folder, [&dbPath](const std::string& path) {
            return DBZihistory::recordExists(dbPath, DBZihistory::kTableName, path);
        });
    });
}

std::string wordSaveFailure(const PicInfo* word) {
    return word && s_failedWord == word ? s_failureReason : std::string();
}

namespace detail {
void dropWordSaves() {
    s_failedWord.reset();
    Handover& h = handover();
    {
        std::unique_lock<std::mutex> lock(h.mutex);
        h.idle.wait(lock, [&h] { return h.writing == 0; });
        h.finished.clear();
    }
    jobs().clear();
    h.spare.reset();
    h.spareHolds.clear();
}
}  // namespace detail
