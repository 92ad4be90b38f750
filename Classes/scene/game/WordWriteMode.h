#pragma once
// The lesson's modes by name. The numbers are the ones the lesson's context, the pad and the views
// have always held, not the writing order: a lesson writes kModeTrace, kModeTraceAgain, then
// kModeWithoutModel (see kLessonOrder); kModeDemo is the demonstration, started by its button.

#include <cstddef>
#include <iterator>

enum WordWriteMode : int {
    kModeTrace = 0,         // traces over the visible character picture; markers guide and check
    kModeWithoutModel = 1,  // writes with the picture hidden, still guided and checked; saved
    kModeTraceAgain = 2,    // kModeTrace a second time
    kModeDemo = 3,          // watches the pad draw the strokes by itself; touches are ignored
};

// The three writings of a lesson, each followed by the reward animation.
constexpr WordWriteMode kLessonOrder[] = {kModeTrace, kModeTraceAgain, kModeWithoutModel};

// A mode number as a caller keeps it. Every number passes through as it is:
// for a number they do not know, the pad and the views show no markers and start no demonstration.
constexpr WordWriteMode wordWriteModeOf(int number) {
    return static_cast<WordWriteMode>(number);
}

// The modes the child writes in: markers guide every stroke and each one is checked.
constexpr bool isWritingMode(WordWriteMode mode) {
    return mode == kModeTrace || mode == kModeTraceAgain || mode == kModeWithoutModel;
}

// The writing after `mode` in kLessonOrder; false after the last one and for kModeDemo.
constexpr bool nextWritingMode(WordWriteMode mode, WordWriteMode& next) {
    for (size_t i = 0; i + 1 < std::size(kLessonOrder); ++i) {
        if (kLessonOrder[i] == mode) {
            next = kLessonOrder[i + 1];
            return true;
        }
    }
    return false;
}
