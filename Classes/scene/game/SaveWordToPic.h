#pragma once
// Saving a finished writing, spread over frames so that none stalls: in the next frame the writing
// sheet, the model character and the pad's ink are drawn into a window-size picture (the target is
// kept for the next save); its pixels are read back on the main thread a band of rows per frame; a
// worker encodes the PNG under a temporary name (a 2048 x 1536 picture takes most of a second),
// checks and syncs it, adds the record (the rectangle of the sheet kept with it) and only then gives
// the picture its own name; back on the main thread the lesson hears of it. A picture that cannot be
// written gets no record, a record that cannot be added takes its picture away, and both are
// logged: a record must never point at a file that is not there, nor a picture lie unlisted.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

class PicInfo;
class UIViewWordWrite;
namespace engine {
struct ImageData;
class RenderTexture;
class Texture2D;
}  // namespace engine

// "<download folder>/history_<keyZi>_<time>.png", the time from getAllTimeString (unique per
// millisecond).
std::string historyPicturePath(const std::string& keyZi);

// The saves of one run of the app, which owns it (the launch handler; a test its own): the saves
// under way, the one worker that writes their pictures and records, the last picture target and
// the last failure. While one exists the lesson's calls below reach it (the newest, when a test
// makes one beside the app's). Main thread, except where said.
class WordSaver {
public:
    // Where a save stands. Each drawing stage takes a frame of its own.
    enum class Stage {
        Waiting,        // the reward's first frames
        MakingPicture,  // the window-size target made, or the last one cleared
        DrawingSheet,   // the writing sheet, as wide as the lesson shows it
        DrawingModel,   // the model character where the model view shows it
        DrawingInk,     // the accepted strokes and the live ink
        Reading,        // the pixels read back, a band of rows a frame
        Writing,        // handed to the worker: the PNG, the record, the rename
        Failed,         // could not be drawn or read back
    };

    WordSaver();
    // Drains, then forgets what is left: the app's end, with the engine still up.
    ~WordSaver();
    WordSaver(const WordSaver&) = delete;
    WordSaver& operator=(const WordSaver&) = delete;

    // The saver of the running app, or nullptr.
    static WordSaver* current();

    // Saves the writing of `word` on `pad`. `sheetRect` is the writing sheet's truncated position and
    // size in the window; it becomes the record's display rectangle. word->ziHistory is set to the
    // new path at once. `done(ok)` runs on the main thread after the record was added (ok) or
    // refused; it may be empty. `word` and `pad` are kept alive until then, and the pad must not
    // change before the next frame (the lesson's reward panel covers it).
    void save(PicInfo* word, UIViewWordWrite* pad, const engine::Rect& sheetRect,
              std::function<void(bool)> done);
    // Makes the window-size picture target ahead of the first save (about 10 ms at 2048 x 1536).
    void prepare();

    // Saves started whose outcome has not reached the main thread yet.
    int pending() const { return int(m_jobs.size()); }
    // The stage of the oldest of them, or Stage::Waiting when there is none (tests).
    Stage oldestStage() const;

    // Does every save's main-thread part now, waits until the worker has written and recorded
    // every picture, and settles each outcome (the record's rectangle, the failure told on the
    // sheet). The lessons hear of them in the next frame, as usual; at the app's end there is
    // none. Afterwards nothing is pending and the worker has ended.
    void drain();

    // The picture the last save drew, still in its drawing target, when `path` is where it was
    // saved (the writing sheet shows it without reading the file back); nullptr otherwise. The
    // target is drawn into again only by the next save, which starts in a later lesson.
    engine::Texture2D* savedWritingTexture(const std::string& path) const;
    // Why the last save of `word` failed, for a parent; "" when it did not (or none was made).
    std::string failureOf(const PicInfo* word) const;

private:
    struct Job;
    enum class Outcome { Saved, NotWritten, NotRecorded };
    struct Ending {
        Outcome outcome = Outcome::Saved;
        std::string reason;                               // for a parent, when it failed
        std::shared_ptr<const engine::ImageData> pixels;  // what was written, when it was
    };
    struct Write;

    void step();
    void advance(Job& job);
    void createPicture(Job& job);
    void drawSheet(Job& job);
    void drawModel(Job& job);
    void drawInk(Job& job);
    bool readBand(Job& job);
    void startWriting(Job& job);
    void settle(Job& job, const Ending& ending);
    std::unique_ptr<Job> takeJob(const std::function<bool(const Job&)>& which);
    static Ending writeAndRecord(const Write& write);
    void runWorker();
    void waitForWorker();
    void stopStepping();

    std::vector<std::unique_ptr<Job>> m_jobs;
    unsigned long m_lastJobId = 0;
    // The lessons' callbacks of outcomes settled by a drain, called in the next frame.
    std::vector<std::function<void()>> m_toldNextFrame;
    bool m_stepping = false;
    // The word whose save settled last frame: its writing sheet is built ahead in this one.
    engine::RefPtr<PicInfo> m_sheetToPrepare;
    bool m_sheetPicturesAsked = false;  // for the save being written

    // The last picture target, kept for the next save: making a window-size one costs a frame.
    engine::RefPtr<engine::RenderTexture> m_spare;
    std::string m_spareHolds;        // the path of the saved picture the spare still holds
    unsigned long m_spareTaken = 0;  // times a save took the spare

    // The last failed save of a character, for its writing sheet.
    engine::RefPtr<PicInfo> m_failedWord;
    std::string m_failureReason;

    // The worker: it runs while there are pictures to write and ends when there are none, so that
    // no thread is held between saves (the browser's threads are few); the next hand-over or the
    // drain joins it.
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::unique_ptr<Write>> m_writes;               // guarded by m_mutex
    std::vector<std::pair<unsigned long, Ending>> m_finished;  // guarded by m_mutex
    bool m_workerRunning = false;                              // guarded by m_mutex
};

// The lesson's calls, on the running app's saver (a save without one is told as not drawn).
void saveWordToPic(PicInfo* word, UIViewWordWrite* pad, const engine::Rect& sheetRect,
                   std::function<void(bool ok)> done);
// The lesson calls it as the writing that is saved begins.
void prepareWordSave();
engine::Texture2D* savedWritingTexture(const std::string& path);
std::string wordSaveFailure(const PicInfo* word);

// At start: a temporary picture whose record exists (killed between the two) takes its own name;
// any other temporary picture, left by a save that never finished, is removed. Opens the records
// file here and now (tests, tools).
void recoverWordSaves();
// The same on the records worker, after the records file is opened there: the app's start.
void recoverWordSavesInBackground();

// The reasons a failed save gives, short enough for the alert's message box at any window size.
constexpr const char* kSaveReasonFolderMissing = "存放作品的文件夹不见了。";
constexpr const char* kSaveReasonReadOnly = "存放作品的文件夹不能写入。";
constexpr const char* kSaveReasonFull = "存储空间满了，请删掉些文件。";
constexpr const char* kSaveReasonRecords = "练字记录文件不能写入。";
constexpr const char* kSaveReasonRecordsReadOnly = "练字记录文件是只读的。";
constexpr const char* kSaveReasonDrawing = "字没能画成图片。";
