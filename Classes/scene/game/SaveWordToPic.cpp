#include "Classes/scene/game/SaveWordToPic.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Classes/common/DateUtil.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/SharedAssets.h"
#include "Classes/common/SizeClass.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/model/RecordsWorker.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "Classes/scene/game/UIViewWorld.h"
#include "Classes/scene/game/WriteFinishViewController.h"
#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeptBackdrop.h"
#include "engine/scene/Scene.h"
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

// The savers alive, oldest first; the lesson's calls reach the newest.
std::vector<WordSaver*>& livingSavers() {
    static std::vector<WordSaver*> savers;
    return savers;
}

std::string folderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Why a save failed, in words a parent understands, found by looking at the folder afterwards (a
// full disk and a failing card look alike from here).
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

// Removes a temporary picture and makes its removal durable.
void removePart(const std::string& part) {
    FileOps::get().unlink(part);
    syncFolderOf(part);
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// One save, main thread only. The worker sees only the pixels, the path and the row.
struct WordSaver::Job {
    unsigned long id = 0;
    Stage stage = Stage::Waiting;
    Renderer* renderer = nullptr;  // the renderer of the run that asked for it
    RefPtr<PicInfo> word;
    RefPtr<UIViewWordWrite> pad;
    RefPtr<RenderTexture> picture;
    std::string path;
    Rect sheetRect;
    std::function<void(bool)> done;
    ImageData pixels;
    int framesWaited = 0;          // frames since the request, up to kFramesBeforeDrawing
    unsigned long spareTaken = 0;  // m_spareTaken when its target became the spare (Writing)
};

struct WordSaver::Write {
    unsigned long id = 0;
    std::shared_ptr<const ImageData> pixels;
    std::string path;
    DBZihistory::PendingRow row;
};

// Worker: the picture under a temporary name, synced with its folder entry; the record; only then
// the picture under its own name. A kill at any moment leaves either a record whose picture is
// whole (perhaps still under the temporary name, which the next start completes) or no record and
// at most a temporary file (which the next start removes): never a record without its picture,
// never a picture without one. A record kept for later (the records file held by another program)
// counts as recorded: it is on disk and is added when the file is free, or at the next start.
WordSaver::Ending WordSaver::writeAndRecord(const Write& write) {
    const std::string& path = write.path;
    const std::string part = path + kPartSuffix;
    // Something that a picture cannot replace (a folder) stands in the way.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return {Outcome::NotWritten, kSaveReasonRecords, nullptr};
    if (!writePngFile(*write.pixels, part))
        return {Outcome::NotWritten, failureReason(path, false, 0), nullptr};
    // The temporary's entry must be on disk before a record names it.
    if (!syncFolderOf(part)) {
        const int error = errno;
        if (!folderSyncUnsupported(error)) {
            log("saveWordToPic: cannot sync the folder of %s (%s)", part.c_str(), std::strerror(error));
            removePart(part);
            return {Outcome::NotWritten, failureReason(path, false, 0), nullptr};
        }
    }
    int sqliteResult = 0;
    const PendingRecords::Result recorded = DBZihistory::insertRow(write.row, &sqliteResult);
    if (recorded == PendingRecords::Result::Failed) {
        removePart(part);
        return {Outcome::NotRecorded, failureReason(path, true, sqliteResult), nullptr};
    }
    const bool kept = recorded == PendingRecords::Result::Kept;
    log(kept ? "saveWordToPic: recorded %s (kept until the records file is free)"
             : "saveWordToPic: recorded %s",
        path.c_str());
    if (FileOps::get().rename(part, path) != 0) {
        const int error = errno;
        log("saveWordToPic: cannot rename %s (%s)", part.c_str(), std::strerror(error));
        // Rare (the folder changed under us): take the record back rather than leave it pointing
        // at nothing; if even that fails, or the row is still kept, the next start completes the
        // rename.
        if (!kept && DBZihistory::deleteRowsOf(write.row, path)) {
            removePart(part);
            return {Outcome::NotWritten, failureReason(path, false, 0), nullptr};
        }
        log("saveWordToPic: %s stays as %s until the next start", path.c_str(), part.c_str());
    }
    // Not undone when it fails: the picture and its record are both in place, and should the
    // rename be lost the next start completes it from the temporary.
    if (!syncFolderOf(path) && !folderSyncUnsupported(errno))
        log("saveWordToPic: cannot sync the folder of %s (%s)", path.c_str(), std::strerror(errno));
    return {Outcome::Saved, "", write.pixels};
}

WordSaver::WordSaver() {
    livingSavers().push_back(this);
}

WordSaver::~WordSaver() {
    drain();
    m_toldNextFrame.clear();
    stopStepping();
    m_sheetToPrepare.reset();
    WriteFinishViewController::forgetPreparedScene();
    m_spare.reset();
    m_failedWord.reset();
    auto& savers = livingSavers();
    savers.erase(std::remove(savers.begin(), savers.end(), this), savers.end());
}

WordSaver* WordSaver::current() {
    return livingSavers().empty() ? nullptr : livingSavers().back();
}

WordSaver::Stage WordSaver::oldestStage() const {
    return m_jobs.empty() ? Stage::Waiting : m_jobs.front()->stage;
}

// Main thread. The word takes its new picture or loses it; the lesson is told by the caller.
void WordSaver::settle(Job& job, const Ending& ending) {
    PicInfo* word = job.word;
    m_sheetToPrepare = word;
    m_sheetPicturesAsked = false;
    if (ending.outcome == Outcome::Saved) {
        if (m_failedWord == word) m_failedWord.reset();
        // Unless a later save took the target to draw into meanwhile.
        if (job.stage == Stage::Writing && m_spareTaken == job.spareTaken && m_spare) {
            m_spareHolds = job.path;
            // The sheet shows it scaled: the renderer may make that copy from the pixels written
            // rather than read the target back over several frames.
            if (Renderer* renderer = Director::getInstance()->getRenderer())
                renderer->offerTargetPixels(m_spare->getTexture(), ending.pixels);
        }
        // A later save of the same character may have taken the field meanwhile.
        word->ziHistory = job.path;
        word->rect = job.sheetRect;
        DBZihistory* store = DBZihistory::sharedDBZihistory();
        store->setDispRect(job.sheetRect);
        store->storeDispRect();
        return;
    }
    if (ending.outcome == Outcome::NotRecorded)
        log("saveWordToPic: could not record %s; its picture was removed", job.path.c_str());
    else
        log("saveWordToPic: could not write %s; no record added", job.path.c_str());
    if (word->ziHistory == job.path) word->ziHistory.clear();
    m_failedWord = word;
    m_failureReason = ending.reason;
    log("saveWordToPic: told the child: %s", m_failureReason.c_str());
}

// A window-size picture to draw into (making one costs about 10 ms at 2048 x 1536).
void WordSaver::createPicture(Job& job) {
    const Size win = Director::getInstance()->getWinSize();
    if (m_spare && m_spare->getTexture()->isValid() && m_spare->getPixelsWide() == int(win.width) &&
        m_spare->getPixelsHigh() == int(win.height)) {
        job.picture = m_spare;
        m_spare.reset();
        ++m_spareTaken;
        m_spareHolds.clear();
        // It still holds the last writing.
        job.picture->clear(0, 0, 0, 0);
        return;
    }
    m_spare.reset();
    m_spareHolds.clear();
    RenderTexture* picture = RenderTexture::create(int(win.width), int(win.height), PixelFormat::RGBA8888);
    if (!picture) {
        job.stage = Stage::Failed;
        return;
    }
    job.picture = picture;
}

// The sheet, as wide as the writing sheet, where the pad lies, into the (cleared) picture.
void WordSaver::drawSheet(Job& job) {
    RenderTexture* picture = job.picture;
    Sprite* sheet = Sprite::create(kWritingSheetPicture);
    if (!sheet->hasTexture() || sheet->getContentSize().width <= 0) return;
    sheet->setScale(job.sheetRect.size.width / sheet->getContentSize().width);
    sheet->setAnchorPoint(Vec2(0, 0));
    sheet->setPosition(job.pad->getPosition());
    picture->begin();
    picture->drawNode(sheet);
    picture->end();
}

// The model character where the model view shows it, although it was hidden while writing.
void WordSaver::drawModel(Job& job) {
    const Size win = Director::getInstance()->getWinSize();
    RenderTexture* picture = job.picture;
    Sprite* letter = Sprite::create(job.word->picLetter);
    if (!letter->hasTexture()) return;
    const float scale = getArtworkScale();
    letter->setScale(scale);
    letter->setAnchorPoint(Vec2(0, 0));
    const int pw = int(letter->getContentSize().width * scale);
    const int ph = int(letter->getContentSize().height * scale);
    // Where the model view shows it: at the window's right in landscape, over the sheet in portrait.
    const LessonContext& lesson = *job.pad->getLessonContext();
    letter->setPosition(isPortrait() ? Vec2(lesson.wordOffsetx, lesson.wordOffsety)
                                     : Vec2(int(win.width - pw), int((win.height - ph) * 0.5f)));
    picture->begin();
    picture->drawNode(letter);
    picture->end();
}

// The accepted strokes and the live ink, over them.
void WordSaver::drawInk(Job& job) {
    RenderTexture* picture = job.picture;
    picture->begin();
    picture->drawNode(job.pad);
    picture->end();
    job.pixels.width = picture->getPixelsWide();
    job.pixels.height = picture->getPixelsHigh();
    job.pixels.rgba.clear();
}

// Reads the next band of rows (top first); false when the renderer cannot.
bool WordSaver::readBand(Job& job) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    ImageData& px = job.pixels;
    const int rowsPerBand = std::max(1, kBandPixels / std::max(1, px.width));
    const int y0 = int(px.rgba.size() / (size_t(px.width) * 4));
    const int rows = std::min(rowsPerBand, px.height - y0);
    if (!renderer || rows <= 0) return false;
    if (px.rgba.capacity() == 0) px.rgba.reserve(size_t(px.width) * px.height * 4);
    renderer->pushTarget(job.picture->getTexture());
    Image* band = renderer->readPixels(Rect(0, float(y0), float(px.width), float(rows)));
    renderer->popTarget();
    if (!band || band->getWidth() != px.width || band->getHeight() != rows) return false;
    px.rgba.insert(px.rgba.end(), band->getData(), band->getData() + band->getDataLen());
    return true;
}

void WordSaver::startWriting(Job& job) {
    job.stage = Stage::Writing;
    // The target waits for the next save, holding the picture.
    m_spare = job.picture;
    m_spareHolds.clear();
    job.spareTaken = m_spareTaken;
    job.picture.reset();
    // The row as the record store would add it now (date and moment of the save).
    job.word->ziHistory = job.path;
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    const Rect previous = store->getDispRect();
    store->setDispRect(job.sheetRect);
    auto write = std::make_unique<Write>();
    write->id = job.id;
    write->pixels = std::make_shared<const ImageData>(std::move(job.pixels));
    write->path = job.path;
    write->row = store->prepareRow(job.word);
    store->setDispRect(previous);
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writes.push_back(std::move(write));
        start = !m_workerRunning;
        if (start) m_workerRunning = true;
    }
    if (!start) return;
    // The worker before has ended its loop (it found nothing more to write); it has only its
    // thread's clean-up left.
    if (m_worker.joinable()) m_worker.join();
    m_worker = std::thread(&WordSaver::runWorker, this);
}

void WordSaver::runWorker() {
    // Below the main thread, whose frames must not wait for a core (Linux: this thread only).
    setpriority(PRIO_PROCESS, 0, 10);
    for (;;) {
        std::unique_ptr<Write> write;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_writes.empty()) {
                m_workerRunning = false;
                m_idle.notify_all();
                break;
            }
            write = std::move(m_writes.front());
            m_writes.pop_front();
        }
        Ending ending = writeAndRecord(*write);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.emplace_back(write->id, std::move(ending));
    }
    endPictureWorker();
}

void WordSaver::waitForWorker() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_workerRunning; });
    }
    if (m_worker.joinable()) m_worker.join();
}

// One stage of a job that is still on the main thread, a stage a frame: none in the reward's first
// frames (kFramesBeforeDrawing), then the picture (made, or the last one cleared), the sheet, the
// model, the ink, a band of rows at a time, and the hand-over to the worker.
void WordSaver::advance(Job& job) {
    switch (job.stage) {
        case Stage::Waiting:
            if (++job.framesWaited >= kFramesBeforeDrawing) job.stage = Stage::MakingPicture;
            return;
        case Stage::MakingPicture:
            createPicture(job);
            if (job.stage != Stage::Failed) job.stage = Stage::DrawingSheet;
            return;
        case Stage::DrawingSheet:
            drawSheet(job);
            job.stage = Stage::DrawingModel;
            return;
        case Stage::DrawingModel:
            drawModel(job);
            job.stage = Stage::DrawingInk;
            return;
        case Stage::DrawingInk:
            drawInk(job);
            job.stage = Stage::Reading;
            return;
        case Stage::Reading:
            if (!readBand(job)) {
                job.stage = Stage::Failed;
                return;
            }
            if (job.pixels.rgba.size() == size_t(job.pixels.width) * job.pixels.height * 4) startWriting(job);
            return;
        case Stage::Writing:
        case Stage::Failed:
            return;
    }
}

std::unique_ptr<WordSaver::Job> WordSaver::takeJob(const std::function<bool(const Job&)>& which) {
    const auto found =
        std::find_if(m_jobs.begin(), m_jobs.end(), [&which](const auto& j) { return which(*j); });
    if (found == m_jobs.end()) return nullptr;
    std::unique_ptr<Job> job = std::move(*found);
    m_jobs.erase(found);
    return job;
}

void WordSaver::stopStepping() {
    if (!m_stepping) return;
    m_stepping = false;
    if (Director* director = Director::getInstanceIfExists())
        director->getScheduler()->unschedule(kStepTimer, this);
}

void WordSaver::step() {
    // The writing sheet goes up at the reward's end: built now, in a frame of the reward's that
    // costs little, unless it is up already (the save outlasted the reward).
    if (m_sheetToPrepare) {
        RefPtr<PicInfo> word = std::move(m_sheetToPrepare);
        m_sheetToPrepare.reset();
        Scene* running = Director::getInstance()->getRunningScene();
        bool shown = false;
        for (Node* child : running ? running->getChildren() : std::vector<Node*>())
            shown |= dynamic_cast<WriteFinishViewController*>(child) != nullptr;
        if (!shown) WriteFinishViewController::prepareScene(word);
    }
    // What a drain settled, told now as it would have been.
    std::vector<std::function<void()>> told;
    told.swap(m_toldNextFrame);
    for (auto& tell : told) tell();
    std::vector<std::pair<unsigned long, Ending>> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        finished.swap(m_finished);
    }
    for (auto& [id, ending] : finished) {
        // Kept alive until the lesson was told: its callback may start another save.
        if (std::unique_ptr<Job> job = takeJob([id = id](const Job& j) { return j.id == id; })) {
            settle(*job, ending);
            if (job->done) job->done(ending.outcome == Outcome::Saved);
        }
    }
    // Copy: a lesson told may start another save.
    std::vector<Job*> open;
    for (const auto& j : m_jobs) open.push_back(j.get());
    // While a picture is written the reward's frames cost little: the sheet's pictures are
    // decoded then, on workers, and its title rendered, rather than as the sheet is built.
    for (Job* job : open)
        if (job->stage == Stage::Writing) {
            if (!m_sheetPicturesAsked) WriteFinishViewController::preparePictures();
            m_sheetPicturesAsked = true;
            WriteFinishViewController::prepareTitle();
            break;
        }
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (Job* job : open) {
        // A save left over from an engine that has been torn down cannot be drawn or read any more.
        if (job->renderer != renderer && job->stage != Stage::Writing) {
            log("saveWordToPic: %s was left unfinished", job->path.c_str());
            takeJob([job](const Job& j) { return &j == job; });
            continue;
        }
        advance(*job);
        if (job->stage == Stage::Failed) {
            std::unique_ptr<Job> failed = takeJob([job](const Job& j) { return &j == job; });
            settle(*failed, {Outcome::NotWritten, kSaveReasonDrawing, nullptr});
            if (failed->done) failed->done(false);
        }
    }
    if (m_jobs.empty() && m_toldNextFrame.empty() && !m_sheetToPrepare) stopStepping();
}

void WordSaver::save(PicInfo* word, UIViewWordWrite* pad, const Rect& sheetRect,
                     std::function<void(bool)> done) {
    if (!word || !pad) {
        log("saveWordToPic: nothing to save");
        if (word) {
            m_failedWord = word;
            m_failureReason = kSaveReasonDrawing;
        }
        if (done) done(false);
        return;
    }
    auto job = std::make_unique<Job>();
    job->id = ++m_lastJobId;
    job->renderer = Director::getInstance()->getRenderer();
    job->word = word;
    job->pad = pad;
    job->path = historyPicturePath(word->keyZi);
    job->sheetRect = sheetRect;
    job->done = std::move(done);
    word->ziHistory = job->path;
    if (m_failedWord == word) m_failedWord.reset();
    log("saveWordToPic: saving %s", job->path.c_str());
    m_jobs.push_back(std::move(job));
    // From the next frame on: the drawing, the bands, the hand-over, the record.
    if (!m_stepping) {
        m_stepping = true;
        Director::getInstance()->getScheduler()->schedule([this](float) { step(); }, this, 0.0f, false,
                                                          kStepTimer);
    }
}

void WordSaver::prepare() {
    const Size win = Director::getInstance()->getWinSize();
    if (!Director::getInstance()->getRenderer() || win.width < 1 || win.height < 1) return;
    if (m_spare && m_spare->getTexture()->isValid() && m_spare->getPixelsWide() == int(win.width) &&
        m_spare->getPixelsHigh() == int(win.height))
        return;
    m_spare = RenderTexture::create(int(win.width), int(win.height), PixelFormat::RGBA8888);
    m_spareHolds.clear();
}

void WordSaver::drain() {
    if (!m_jobs.empty()) log("saveWordToPic: finishing %d save(s) now", pending());
    Director* director = Director::getInstanceIfExists();
    Renderer* renderer = director ? director->getRenderer() : nullptr;
    for (const auto& j : m_jobs) {
        if (j->stage != Stage::Writing && j->renderer != renderer) {
            log("saveWordToPic: %s was left unfinished", j->path.c_str());
            j->stage = Stage::Failed;
        }
        j->framesWaited = kFramesBeforeDrawing;
        while (j->stage != Stage::Writing && j->stage != Stage::Failed) advance(*j);
    }
    waitForWorker();
    std::vector<std::pair<unsigned long, Ending>> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        finished.swap(m_finished);
    }
    std::vector<std::unique_ptr<Job>> jobs;
    jobs.swap(m_jobs);
    for (auto& job : jobs) {
        Ending ending{Outcome::NotWritten, kSaveReasonDrawing, nullptr};
        for (const auto& [id, e] : finished)
            if (id == job->id) ending = e;
        settle(*job, ending);
        if (job->done)
            m_toldNextFrame.push_back(
                [done = std::move(job->done), ok = ending.outcome == Outcome::Saved] { done(ok); });
    }
    if (m_toldNextFrame.empty() && !m_sheetToPrepare) stopStepping();
}

Texture2D* WordSaver::savedWritingTexture(const std::string& path) const {
    if (path.empty() || m_spareHolds != path || !m_spare || !m_spare->getTexture()->isValid()) return nullptr;
    // Only the last job to hand over a target holds it.
    for (const auto& j : m_jobs)
        if (j->picture == m_spare) return nullptr;
    return m_spare->getTexture();
}

std::string WordSaver::failureOf(const PicInfo* word) const {
    return word && m_failedWord == word ? m_failureReason : std::string();
}

std::string historyPicturePath(const std::string& keyZi) {
    return getDownloadPath() + "/history_" + keyZi + "_" + getAllTimeString() + ".png";
}

void saveWordToPic(PicInfo* word, UIViewWordWrite* pad, const Rect& sheetRect,
                   std::function<void(bool)> done) {
    if (WordSaver* saver = WordSaver::current()) {
        saver->save(word, pad, sheetRect, std::move(done));
        return;
    }
    log("saveWordToPic: no saver in this run; nothing saved");
    if (done) done(false);
}

void prepareWordSave() {
    if (WordSaver* saver = WordSaver::current()) saver->prepare();
}

Texture2D* savedWritingTexture(const std::string& path) {
    const WordSaver* saver = WordSaver::current();
    return saver ? saver->savedWritingTexture(path) : nullptr;
}

std::string wordSaveFailure(const PicInfo* word) {
    const WordSaver* saver = WordSaver::current();
    return saver ? saver->failureOf(word) : std::string();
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
    FileOps& ops = FileOps::get();
    for (const std::string& name : names) {
        if (name.rfind("history_", 0) != 0 || !endsWith(name, std::string(".png") + kPartSuffix)) continue;
        const std::string part = folder + "/" + name;
        const std::string path = part.substr(0, part.size() - std::strlen(kPartSuffix));
        // A record names it: the save was killed between the record and the rename. The picture
        // was synced before the record was added, so it is whole.
        if (recorded(path) && ops.rename(part, path) == 0) {
            log("saveWordToPic: completed %s, interrupted before", path.c_str());
        } else {
            ops.unlink(part);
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
