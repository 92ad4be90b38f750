#pragma once
// The app's one item record: a course character, one of its strokes, a demonstration or guide
// point, or a row of the writing records. Each user fills the fields it needs; the rest keep their
// defaults (empty texts, zeros, false, no lists). Fields are public and written directly.

#include <functional>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class Sprite;
}

class PicInfo : public engine::Ref {
public:
    // A new record with every field at its default, already in the release pool.
    static PicInfo* create();
    bool init() { return true; }

    std::string title;       // character: picture base name; record: column "title"
    std::string pic;         // character: whole-character picture
    std::string picElement;  // character: illustration picture
    std::string sound;       // character: Mandarin pronunciation
    std::string sound2;      // character: Cantonese pronunciation
    std::string picLetter;   // character: whole-character picture (same as pic)
    std::string ziHistory;   // record: saved picture of the written character
    std::string picStroke;   // character: stroke-order picture
    std::string thumb;       // character and record: thumbnail
    std::string date;        // record: the day it was written, as shown
    std::string keyZi;       // character and record: the character's key in the stroke data
    int type = 0;            // guide point: 0 start, 1 middle, 2 end, 3 animated hint
    engine::Vec2 pos;        // demonstration/guide point, y down from the picture's top
    int direction = 0;       // demonstration segment: 0 along y, 1 along x
    int angle = 0;           // guide point: marker rotation in degrees
    int totalPoints = 0;     // demonstration point: number of points it stands for
    bool hit = false;        // guide point: touched during the current attempt
    // record: the handwriting's rectangle in its own picture, origin bottom-left; no size for rows
    // written before records kept one (DBZihistory::displayRectOf then gives the store's)
    engine::Rect rect;

    // Lists are retained by the record (assigning a RefPtr retains; the record drops them when
    // destroyed). Null until someone assigns one.
    engine::RefPtr<engine::Array> trace;   // character: strokes; stroke: demonstration points
    engine::RefPtr<engine::Array> guides;  // character: guide groups; group: guide points

    // Character: the course loader leaves a character's strokes and guides unbuilt and sets this
    // instead; getTrace/getGuides (or buildStrokes) run it once, the first time they are needed.
    // Code that reads trace/guides of a course character goes through them.
    std::function<void(PicInfo&)> strokeBuilder;
    void buildStrokes();
    engine::Array* getTrace() {
        buildStrokes();
        return trace;
    }
    engine::Array* getGuides() {
        buildStrokes();
        return guides;
    }

    // Declared for items that this app does not fill; they keep their defaults.
    std::string text1, text2, text3, text4, text5, text6;
    int value1 = 0, value2 = 0;
    float floatValue = 0.0f;
    bool flag1 = false, flag2 = false;
    engine::RefPtr<engine::Array> list1, list2, list3, list4;
    void* userData = nullptr;  // not owned

    int getIndex() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    engine::Sprite* getSprite() const { return m_sprite; }
    void setSprite(engine::Sprite* sprite);  // retains the new sprite, releases the old one

    ~PicInfo() override;

protected:
    PicInfo() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    int m_index = 0;
    engine::Sprite* m_sprite = nullptr;
};
