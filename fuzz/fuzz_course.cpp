// Course loader: any bytes as the stroke-data file, loaded as the lesson loads it (every character,
// its strokes, demonstration points and guides), at the largest window the app supports.

#include <cstddef>
#include <cstdint>

#include "Classes/AppDelegate.h"
#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/GuankaParser.h"
#include "engine/base/Array.h"
#include "engine/scene/Director.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::initEngine();
    engine::Director::getInstance()->setWinSize(engine::Size(2048, 1536));
    AppDelegate app;  // a state of its own for every input

    GuankaParser parser;
    parser.setCourseFile(fuzz::writeScratchFile("course.plist", data, size));
    parser.parserGuanka();
    // Strokes are built on first use; every character's, as the lessons would.
    for (engine::Ref* word : *gameState().arrayWords) static_cast<PicInfo*>(word)->getStrokes();

    gameState().arrayWords = nullptr;  // the course goes before the input ends
    fuzz::endInput(false);
    return 0;
}
