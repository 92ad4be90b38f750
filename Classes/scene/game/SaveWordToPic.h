#pragma once
// Saving a finished writing. The writing sheet, the model character and the pad's ink are drawn
// into a window-size picture; its pixels are read at once on the main thread, the PNG is encoded
// and written on a worker (a 2048 x 1536 picture takes most of a second, which must not stall a
// frame), and back on the main thread the record store gets the display rectangle and a new
// record. A picture that cannot be written is logged and gets no record: a record must never
// point at a file that is not there.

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
// path at once. `done(ok)` runs on the main thread after the record was added (ok) or refused;
// it may be empty, and since it travels through the worker it must hold only plain values (no
// counted references). `word` is kept alive until then.
void saveWordToPic(PicInfo* word, UIViewWordWrite* pad, const engine::Rect& sheetRect,
                   std::function<void(bool ok)> done);

// Saves started whose outcome has not reached the main thread yet.
int pendingWordSaves();
