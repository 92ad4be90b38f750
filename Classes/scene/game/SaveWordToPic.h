#pragma once
// Saving a finished writing, spread over frames so that none stalls: in the next frame the writing
// sheet, the model character and the pad's ink are drawn into a window-size picture (the target is
// kept for the next save); its pixels are read back on the main thread a band of rows per frame; a
// worker encodes the PNG under a temporary name (a 2048 x 1536 picture takes most of a second),
// checks and syncs it, adds the record (the rectangle of the sheet kept with it) and only then gives
// the picture its own name; back on the main thread the lesson hears of it. A picture that cannot be
// written gets no record, a record that cannot be added takes its picture away, and both are
// logged: a record must never point at a file that is not there, nor a picture lie unlisted.

#include <functional>
#include <string>

#include "engine/base/Types.h"

class PicInfo;
class UIViewWordWrite;
namespace engine {
class Texture2D;
}

// "<download folder>/history_<keyZi>_<time>.png", the time from getAllTimeString (unique per
// millisecond).
std::string historyPicturePath(const std::string& keyZi);

// Saves the writing of `word` on `pad`. `sheetRect` is the writing sheet's truncated position and
// size in the window; it becomes the record's display rectangle. word->ziHistory is set to the new
// path at once. `done(ok)` runs on the main thread after the record was added (ok) or refused; it
// may be empty. `word` and `pad` are kept alive until then, and the pad must not change before the
// next frame (the lesson's reward panel covers it).
void saveWordToPic(PicInfo* word, UIViewWordWrite* pad, const engine::Rect& sheetRect,
                   std::function<void(bool ok)> done);

// Makes the window-size picture target ahead of the first save (about 10 ms at 2048 x 1536), so
// that the save's own frames need not; the lesson calls it as the writing that is saved begins.
void prepareWordSave();

// Saves started whose outcome has not reached the main thread yet.
int pendingWordSaves();

// Does the main-thread part of every pending save now and waits until every picture is written
// and recorded; the lesson hears of it in the next frame as usual (tests).
void waitForPendingWordSaves();

// Before the program closes: finishes every pending save now (drawing, reading, writing and
// recording) without telling the lesson, and forgets them. Main thread, with the engine still up.
void finishPendingWordSaves();

// The picture the last save drew, still in its drawing target, when `path` is where it was saved
// (the writing sheet shows it without reading the file back); nullptr otherwise. The target is
// drawn into again only by the next save, which starts in a later lesson.
engine::Texture2D* savedWritingTexture(const std::string& path);

// At start: a temporary picture whose record exists (killed between the two) takes its own name;
// any other temporary picture, left by a save that never finished, is removed. Opens the records
// file here and now (tests, tools).
void recoverWordSaves();
// The same on the records worker, after the records file is opened there: the app's start.
void recoverWordSavesInBackground();

// Why the last save of `word` failed, for a parent; "" when it did not (or none was made).
std::string wordSaveFailure(const PicInfo* word);
// The reasons it gives, short enough for the alert's message box at any window size.
constexpr const char* kSaveReasonFolderMissing = "存放作品的文件夹不见了。";
constexpr const char* kSaveReasonReadOnly = "存放作品的文件夹不能写入。";
constexpr const char* kSaveReasonFull = "存储空间满了，请删掉些文件。";
constexpr const char* kSaveReasonRecords = "练字记录文件不能写入。";
constexpr const char* kSaveReasonRecordsReadOnly = "练字记录文件是只读的。";
constexpr const char* kSaveReasonDrawing = "字没能画成图片。";

namespace detail {
// Waits for the workers, then forgets every pending save without finishing it (tests).
void dropWordSaves();
}  // namespace detail
