#pragma once
// Saving a finished writing, spread over frames so that none stalls: in the next frame the writing
// sheet, the model character and the pad's ink are drawn into a window-size picture; its pixels
// are read back on the main thread a band of rows per frame; a worker encodes and writes the PNG
// (a 2048 x 1536 picture takes most of a second); and back on the main thread the record store
// gets the display rectangle and a new record. A picture that cannot be written is logged and gets
// no record: a record must never point at a file that is not there.

#include <functional>
#include <string>

#include "engine/base/Types.h"

class PicInfo;
class UIViewWordWrite;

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

// Saves started whose outcome has not reached the main thread yet.
int pendingWordSaves();

// Does the main-thread part of every pending save now and waits until every picture is written;
// the records follow in the next frame as usual (tests, shutdown).
void waitForPendingWordSaves();

namespace detail {
// Waits for the workers, then forgets every pending save without finishing it (tests).
void dropWordSaves();
}  // namespace detail
