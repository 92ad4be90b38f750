#pragma once
// What one lesson is about, in one place: the course and the character's level in it, the mode
// being written and where the character picture stands on screen. The lesson screen makes it and
// hands it to its model and guide views, its writing pad (the demonstration) and the save; the
// trace checker makes its own. The model view sets where the picture stands at its building (the
// portrait lesson moves it); the guide view places its markers, and the pad its demonstration, from
// there. Main thread only.

#include <memory>

#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/WordWriteMode.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"

struct LessonContext {
    engine::RefPtr<engine::Array> course;  // PicInfo characters in level order; may be null
    int level = 0;                         // index into `course` of the character being written
    WordWriteMode mode = kModeTrace;
    // Screen position of the character picture's bottom-left corner. Marker y values run down from
    // wordOffsety + the picture's height, which is the window's because the pictures are as tall as
    // the design window.
    int wordOffsetx = 0;
    int wordOffsety = 0;

    // The character at `level`; null without a course or outside it.
    PicInfo* word() const {
        if (!course || level < 0 || static_cast<size_t>(level) >= course->count()) return nullptr;
        return course->at<PicInfo>(static_cast<size_t>(level));
    }

    static std::shared_ptr<LessonContext> make(engine::Array* course, int level) {
        auto context = std::make_shared<LessonContext>();
        context->course = course;
        context->level = level;
        return context;
    }
};
