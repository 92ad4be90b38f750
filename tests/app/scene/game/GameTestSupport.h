#pragma once
// Helpers for the writing tests: a hand-made course character, the course globals set and reset,
// a recording audio back end, and ink pixels read back from render textures.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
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
                         const std::vector<std::vector<PicInfo*>>& demo = {}) {
    PicInfo* word = PicInfo::create();
    word->keyZi = "test_cn";
    word->picLetter = word->pic = kLetterPicture;
    word->guides = engine::Array::create();
    for (const auto& group : groups) {
        PicInfo* g = PicInfo::create();
        g->guides = engine::Array::create();
        for (const Guide& guide : group) {
            PicInfo* p = PicInfo::create();
            p->type = guide.type;
            p->pos = guide.pos;
            p->angle = guide.angle;
            g->guides->addObject(p);
        }
        word->guides->addObject(g);
    }
    word->trace = engine::Array::create();
    for (const auto& stroke : demo) {
        PicInfo* s = PicInfo::create();
        s->trace = engine::Array::create();
        for (PicInfo* record : stroke) s->trace->addObject(record);
        word->trace->addObject(s);
    }
    return word;
}

inline PicInfo* demoRecord(engine::Point pos, int direction, int totalPoints) {
    PicInfo* r = PicInfo::create();
    r->pos = pos;
    r->direction = direction;
    r->totalPoints = totalPoints;
    return r;
}

// Makes `word` the whole course and the current character.
inline void setCourse(PicInfo* word) {
    if (g_arrayWords) g_arrayWords->release();
    g_arrayWords = engine::Array::create();
    g_arrayWords->retain();
    g_arrayWords->addObject(word);
    g_game_level = 0;
}

inline void clearCourse() {
    if (g_arrayWords) g_arrayWords->release();
    g_arrayWords = nullptr;
    g_game_level = 0;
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
