#pragma once
// Helpers for the writing tests: a hand-made course character, the course globals set and reset,
// a recording audio back end, and ink pixels read back from render textures.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/LessonContext.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/null/NullAudioEngine.h"
#include "engine/base/Array.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"

namespace gametest {

// A real character picture of the course (1272 x 1536 artwork).
inline const char* kLetterPicture = "data/qiaolumen/letter/shi2@2x~ipad.png";

struct Guide {
    int type;
    engine::Point pos;  // screen units, picture space (y down)
    int angle = 0;
};

// A character with the given guide groups, one demonstration stroke per group made of `demo`.
inline PicInfo* makeWord(const std::vector<std::vector<Guide>>& groups,
                         const std::vector<std::vector<DemoPoint>>& demo = {}) {
    PicInfo* word = PicInfo::create();
    word->keyZi = "test_cn";
    word->picLetter = word->pic = kLetterPicture;
    CharacterStrokes strokes;
    for (const auto& group : groups) {
        std::vector<GuidePoint>& points = strokes.guides.emplace_back();
        for (const Guide& guide : group) {
            GuidePoint p;
            p.x = guide.pos.x;
            p.y = guide.pos.y;
            p.type = static_cast<int16_t>(guide.type);
            p.angle = static_cast<int16_t>(guide.angle);
            points.push_back(p);
        }
    }
    strokes.demo = demo;
    word->setStrokes(std::move(strokes));
    return word;
}

// A straight demonstration run of `n` points from `start`, along x (direction 1) or y.
inline std::vector<DemoPoint> demoRun(engine::Point start, int direction, int n) {
    std::vector<DemoPoint> run;
    for (int i = 0; i < n; ++i)
        run.push_back(direction == 1 ? DemoPoint{start.x + i, start.y, 1}
                                     : DemoPoint{start.x, start.y + i, 1});
    return run;
}

// Makes `word` the whole course and the current character.
inline void setCourse(PicInfo* word) {
    gameState().arrayWords = nullptr;
    gameState().arrayWords = engine::Array::create();
    gameState().arrayWords->addObject(word);
    gameState().game_level = 0;
}

// A lesson of `word` alone: a course of that one character, at level 0.
inline std::shared_ptr<LessonContext> lessonWith(PicInfo* word) {
    engine::Array* course = engine::Array::create();
    course->addObject(word);
    return LessonContext::make(course, 0);
}

inline void clearCourse() {
    gameState().arrayWords = nullptr;
    gameState().game_level = 0;
}

// Installs a recording audio back end and returns it (owned by the audio engine).
inline engine::NullAudioEngine* installRecordingAudio() {
    auto audio = std::make_unique<engine::NullAudioEngine>();
    engine::NullAudioEngine* raw = audio.get();
    engine::AudioEngine::install(std::move(audio));
    return raw;
}

// Pixels with alpha above `minAlpha` inside the rectangle (texture pixels, origin bottom-left).
inline int inkedPixels(engine::RenderTexture* rt, const engine::Rect& area, int minAlpha = 8) {
    engine::Image* image = rt->newImage();
    if (!image) return -1;
    const int h = image->getHeight();
    int count = 0;
    for (int y = static_cast<int>(area.getMinY()); y < static_cast<int>(area.getMaxY()); ++y) {
        for (int x = static_cast<int>(area.getMinX()); x < static_cast<int>(area.getMaxX()); ++x) {
            if (image->getPixel(x, h - 1 - y).a > minAlpha) ++count;
        }
    }
    return count;
}

}  // namespace gametest
