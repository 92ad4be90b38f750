#pragma once
// The writing course: reads the stroke-data property list once per app into the game state's
// arrayWords (one PicInfo per character, in the file's key order). Owned by the lesson view, which forwards
// its course calls here. A character's strokes, demonstration points and guides are built the first time they
// are asked for (PicInfo::getStrokes), from its part of the list, at the window size of the load, and can be
// dropped and built again; the loader itself keeps no dictionary: asked for one later, it reads the file
// again.

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/base/Value.h"

class PicInfo;
namespace engine {
class BinaryPlist;
}

class GuankaParser {
public:
    static constexpr const char* kCourseFile = "data/qiaolumen/LetterStructure~ipad.plist";

    // Loads the course if needed; the number of characters.
    int parserGuanka() { return parserGuankaQiaolumen(); }
    // Returns at once when arrayWords holds characters; otherwise loads the file and fills it.
    int parserGuankaQiaolumen();
    // Sets the strokes of a character whose keyZi is set, from the dictionary at the current window
    // size, now (and sets the brush width from it); they are then kept for the run.
    void parserGuankaItem(PicInfo* word);

    // Index of the first character with this key, 0 when there is none.
    int getLevelOfKeyZi(const std::string& keyZi) const;
    // Thumbnail of the first character with this key, "" when there is none.
    std::string getThumbOfKeyZi(const std::string& keyZi) const;

    // The course brush width in screen units (that of the last character read).
    int getBrushWidth() const { return m_brushWidth; }
    const engine::ValueMap& getCourseDict() const;

    // Another stroke-data file (tests and tools); takes effect at the next load.
    void setCourseFile(const std::string& path) { m_courseFile = path; }

    // "{x,y}": x from after the first character to the first comma, y from after the comma to the
    // closing brace, each with the C library's decimal conversion. No comma gives (0, 0); no
    // closing brace gives y = 0. Unscaled data units.
    static engine::Point parsePointText(const std::string& text);
    // Data units (half-pixels of the 1536-high artwork) to screen units for window height H.
    static float scaleToScreen(float value, float windowHeight) { return value * 2 * windowHeight / 1536; }

private:
    // Fills arrayWords from a binary list kept whole; strokes are read from it on first use.
    void loadFrom(const std::shared_ptr<const engine::BinaryPlist>& document, float height);

    mutable engine::ValueMap m_courseDict;
    mutable bool m_courseDictDropped = false;  // built records hold what the run needs
    int m_brushWidth = 0;
    std::string m_courseFile = kCourseFile;
};
