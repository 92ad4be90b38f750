#pragma once
// The app's item record: a course character or a row of the writing records. Each user fills the
// fields it needs; the rest keep their defaults (empty texts, zeros, false, no lists). Fields are
// public and written directly. A character's strokes are kept compactly beside it (CharacterStrokes),
// not as records of their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class Sprite;
}

// A demonstration point: where the pen passes, in screen units, y down from the character
// picture's top. `type` is the number of pen points it stands for: 1 draws it, 0 draws nothing
// (it still takes its tick of the demonstration).
struct DemoPoint {
    float x = 0, y = 0;
    int type = 1;
};

// A guide marker of a stroke, placed as demonstration points are. `type`: 0 start, 1 middle, 2 end,
// 3 animated hint; `angle`: the marker's rotation in degrees.
struct GuidePoint {
    float x = 0, y = 0;
    int16_t type = 0;
    int16_t angle = 0;
    engine::Vec2 pos() const { return engine::Vec2(x, y); }
};

// A character's strokes as the lesson uses them: per stroke, its demonstration points and its
// group of guide markers.
struct CharacterStrokes {
    std::vector<std::vector<DemoPoint>> demo;
    std::vector<std::vector<GuidePoint>> guides;
};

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
    // record: the handwriting's rectangle in its own picture, origin bottom-left; no size for rows
    // written before records kept one (DBZihistory::displayRectOf then gives the store's)
    engine::Rect rect;

    // Character: the course loader leaves a character's strokes unbuilt and sets this instead;
    // getStrokes runs it the first time they are needed, and again after dropStrokes.
    std::function<CharacterStrokes()> strokeBuilder;
    // The character's strokes, built when needed; null when it has none and no builder. Views hold
    // the pointer they were given, so dropping the strokes never takes them from under a view.
    const std::shared_ptr<const CharacterStrokes>& getStrokes();
    void setStrokes(CharacterStrokes strokes);
    // Lets the built strokes go (a lesson closing) where the builder can make them again; strokes
    // set by hand are kept.
    void dropStrokes();
    bool hasBuiltStrokes() const { return m_strokes != nullptr; }
    // Number of strokes (guide groups), building them when needed.
    size_t strokeCount();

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
    std::shared_ptr<const CharacterStrokes> m_strokes;
};
