#include "Classes/scene/game/GuankaParser.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/common/SizeClass.h"
#include "Classes/model/PicInfo.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/BinaryPlist.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

constexpr const char* kDataDir = "data/qiaolumen";

// Largest scalar magnitude taken from the course file. The artwork is 1024 data units wide, so no
// straight run or brush width goes further; the course's own values stay within 180. A bigger value
// is damage: unbounded, a run's points would exhaust memory and the scaling would overflow an int.
constexpr long kMaxScalar = 1024;

// Every scalar of the course file is read as text and converted like atoi, so junk reads as 0.
int scalarInt(const Value& value) {
    const long number = std::strtol(value.asString().c_str(), nullptr, 10);
    return static_cast<int>(std::clamp(number, -kMaxScalar, kMaxScalar));
}

std::string stringFormat(const char* format, const std::string& a, const std::string& b) {
    std::string out(format);
    size_t at = out.find("%s");
    out.replace(at, 2, a);
    at = out.find("%s", at + a.size());
    out.replace(at, 2, b);
    return out;
}

// The height stroke data is laid out in: the window's in landscape (SizeClass.h).
float windowHeight() {
    return getArtworkHeight();
}

int brushWidthOf(const ValueMap& ipad, float height) {
    return static_cast<int>(GuankaParser::scaleToScreen(scalarInt(ipad.at("stroke_width")), height));
}

// A character's strokes (demonstration points) and guide groups from its "iPad" dictionary, in
// screen units for a window `height` high.
CharacterStrokes buildStrokesFrom(const ValueMap& ipad, float height) {
    CharacterStrokes built;
    const ValueVector& strokes = ipad.at("demo_writing_points").asValueVector();
    built.demo.reserve(strokes.size());
    for (const Value& strokeValue : strokes) {
        std::vector<DemoPoint>& points = built.demo.emplace_back();
        for (const Value& segmentValue : strokeValue.asValueVector()) {
            const ValueMap& segment = segmentValue.asValueMap();
            const int direction = scalarInt(segment.at("direction"));
            const int total = scalarInt(segment.at("total_points"));
            const Point raw = GuankaParser::parsePointText(segment.at("start_point").asString());
            const Point start(GuankaParser::scaleToScreen(raw.x, height),
                              GuankaParser::scaleToScreen(raw.y, height));
            if (total < 2) {
                // One point, or none: a segment of no points still takes its tick.
                points.push_back({start.x, start.y, total > 0 ? 1 : 0});
                continue;
            }
            // A straight run one screen unit per point; the demonstration needs only every fourth
            // and the last. Direction 1 runs along x; every other value is taken as along y.
            const int n = static_cast<int>(GuankaParser::scaleToScreen(total, height));
            for (int i = 0; i < n; ++i) {
                if (i % 4 != 0 && i != n - 1) continue;
                if (direction == 1)
                    points.push_back({start.x + i, start.y, 1});
                else
                    points.push_back({start.x, start.y + i, 1});
            }
        }
        points.shrink_to_fit();
    }

    const ValueVector& groups = ipad.at("guiding_point_images").asValueVector();
    built.guides.reserve(groups.size());
    for (const Value& groupValue : groups) {
        std::vector<GuidePoint>& guides = built.guides.emplace_back();
        guides.reserve(groupValue.asValueVector().size());
        for (const Value& guideValue : groupValue.asValueVector()) {
            const ValueMap& guideMap = guideValue.asValueMap();
            const Point raw = GuankaParser::parsePointText(guideMap.at("position").asString());
            GuidePoint guide;
            guide.x = GuankaParser::scaleToScreen(raw.x, height);
            guide.y = GuankaParser::scaleToScreen(raw.y, height);
            guide.type = static_cast<int16_t>(scalarInt(guideMap.at("type")));
            guide.angle = static_cast<int16_t>(scalarInt(guideMap.at("angle")));
            guides.push_back(guide);
        }
    }
    return built;
}

}  // namespace

Point GuankaParser::parsePointText(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return Point(0, 0);
    const std::string xText = comma > 1 ? text.substr(1, comma - 1) : std::string();
    const float x = static_cast<float>(std::atoi(xText.c_str()));
    const size_t brace = text.find('}', comma + 1);
    if (brace == std::string::npos) return Point(x, 0);
    const float y = static_cast<float>(std::atoi(text.substr(comma + 1, brace - comma - 1).c_str()));
    return Point(x, y);
}

namespace {

// A course character with its texts and paths: `base` is the stroke data's "bg_image_name".
PicInfo* newCharacter(const std::string& key, std::string base) {
    const size_t png = base.find(".png");
    if (png != std::string::npos) base.erase(png);
    const size_t cn = key.find("_cn");
    const std::string element = cn == std::string::npos ? key : key.substr(0, cn);

    PicInfo* word = PicInfo::create();
    word->keyZi = key;
    word->title = base;
    word->pic = stringFormat("%s/letter/%s@2x~ipad.png", kDataDir, base);
    word->picLetter = word->pic;
    word->picStroke = stringFormat("%s/letter/letter_stroke_%s@2x~ipad.png", kDataDir, key);
    word->thumb = stringFormat("%s/letter_thumb/L_%s@2x~ipad.png", kDataDir, key);
    word->picElement = stringFormat("%s/letter_image/element_%s@2x~ipad.png", kDataDir, element);
    word->sound = stringFormat("%s/sound/pronunciation_pth_%s.mp3", kDataDir, element);
    word->sound2 = stringFormat("%s/sound/pronunciation_canton_%s.mp3", kDataDir, element);
    return word;
}

bool isSkippedKey(const std::string& key) {
    return key == "boat" || key == "whole";
}

}  // namespace

int GuankaParser::parserGuankaQiaolumen() {
    if (gameState().arrayWords && gameState().arrayWords->count() > 0)
        return static_cast<int>(gameState().arrayWords->count());
    if (!gameState().arrayWords) {
        gameState().arrayWords = Array::create();
    }
    // Strokes are built when a character is first asked for them, at the window size of now.
    const float height = windowHeight();
    m_courseDict = ValueMap();
    m_courseDictDropped = true;  // the loader keeps none; asked for, it is read from the file

    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(m_courseFile);
    if (bytes.empty()) {
        log("course: no characters in %s", m_courseFile.c_str());
        return 0;
    }
    // A binary list is kept as bytes and only the few values the course needs now are read; each
    // character reads its own part when its strokes are built.
    static const char kBinary[] = "bplist00";
    if (bytes.size() >= 8 && std::equal(kBinary, kBinary + 8, bytes.begin())) {
        auto document = std::make_shared<BinaryPlist>();
        std::string why;
        if (document->open(std::move(bytes), &why)) {
            loadFrom(document, height);
            return static_cast<int>(gameState().arrayWords->count());
        }
        log("course: %s read in full: %s", m_courseFile.c_str(), why.c_str());
    }
    const ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(m_courseFile);
    if (dict.empty()) log("course: no characters in %s", m_courseFile.c_str());
    for (const auto& entry : dict) {
        if (isSkippedKey(entry.first)) continue;
        const Value& ipadValue = entry.second.asValueMap().at("iPad");  // shares the dictionary
        const ValueMap& ipad = ipadValue.asValueMap();
        PicInfo* word = newCharacter(entry.first, ipad.at("bg_image_name").asString());
        m_brushWidth = brushWidthOf(ipad, height);
        word->strokeBuilder = [source = ipadValue, height] {
            return buildStrokesFrom(source.asValueMap(), height);
        };
        gameState().arrayWords->addObject(word);
    }
    return static_cast<int>(gameState().arrayWords->count());
}

void GuankaParser::loadFrom(const std::shared_ptr<const BinaryPlist>& document, float height) {
    using Ref = BinaryPlist::Ref;
    // A key that repeats keeps its first place and its last value, as a dictionary read in full.
    std::vector<std::pair<std::string, Ref>> characters = document->entries(document->root());
    std::unordered_map<std::string, size_t> placeOf;
    size_t kept = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        const auto [at, added] = placeOf.emplace(characters[i].first, kept);
        if (!added) {
            characters[at->second].second = characters[i].second;
        } else if (kept++ != i) {
            characters[kept - 1] = std::move(characters[i]);
        }
    }
    characters.resize(kept);
    if (characters.empty()) log("course: no characters in %s", m_courseFile.c_str());

    for (const auto& entry : characters) {
        if (isSkippedKey(entry.first)) continue;
        Ref ipad = 0, field = 0;
        const bool hasIpad = document->find(entry.second, "iPad", ipad);
        const std::string base = hasIpad && document->find(ipad, "bg_image_name", field)
                                     ? document->value(field).asString()
                                     : std::string();
        ValueMap widthOnly;
        if (hasIpad && document->find(ipad, "stroke_width", field))
            widthOnly["stroke_width"] = document->value(field);
        m_brushWidth = brushWidthOf(widthOnly, height);

        PicInfo* word = newCharacter(entry.first, base);
        word->strokeBuilder = [document, ipad, hasIpad, height] {
            const Value source = hasIpad ? document->value(ipad) : Value();
            return buildStrokesFrom(source.asValueMap(), height);
        };
        gameState().arrayWords->addObject(word);
    }
}

const ValueMap& GuankaParser::getCourseDict() const {
    if (m_courseDictDropped) {
        m_courseDict = FileUtils::getInstance()->getValueMapFromFile(m_courseFile);
        m_courseDictDropped = false;
    }
    return m_courseDict;
}

void GuankaParser::parserGuankaItem(PicInfo* word) {
    if (!word) return;
    word->strokeBuilder = nullptr;
    const ValueMap& ipad = getCourseDict().at(word->keyZi).asValueMap().at("iPad").asValueMap();
    const float height = windowHeight();
    m_brushWidth = brushWidthOf(ipad, height);
    word->setStrokes(buildStrokesFrom(ipad, height));
}

int GuankaParser::getLevelOfKeyZi(const std::string& keyZi) const {
    if (!gameState().arrayWords) return 0;
    for (size_t i = 0; i < gameState().arrayWords->count(); ++i) {
        PicInfo* word = gameState().arrayWords->at<PicInfo>(i);
        if (word && word->keyZi == keyZi) return static_cast<int>(i);
    }
    return 0;
}

std::string GuankaParser::getThumbOfKeyZi(const std::string& keyZi) const {
    if (!gameState().arrayWords) return std::string();
    for (Ref* object : *gameState().arrayWords) {
        PicInfo* word = dynamic_cast<PicInfo*>(object);
        if (word && word->keyZi == keyZi) return word->thumb;
    }
    return std::string();
}
