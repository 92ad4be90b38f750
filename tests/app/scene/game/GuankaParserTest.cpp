#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/GuankaParser.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistReader.h"
#include "engine/scene/Director.h"
#include "tests/app/scene/game/GameTestSupport.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Finds the data folder beside this source through __FILE__, so the source tree must be present at
// run time; if the compiler was given a relative path, the working directory matters too.
std::string fixture(const char* name) {
    std::string here(__FILE__);
    return here.substr(0, here.rfind('/')) + "/data/" + name;
}

class GuankaParserTest : public ::testing::Test {
protected:
    void SetUp() override { gametest::clearCourse(); }
    void TearDown() override {
        setLogSink(nullptr);
        gametest::clearCourse();
        AutoreleasePool::getInstance().clear();
    }
    int load(float windowHeight) {
        Director::getInstance()->setWinSize(Size(windowHeight * 4 / 3, windowHeight));
        parser.setCourseFile(fixture("course_small.plist"));
        return parser.parserGuanka();
    }
    PicInfo* word(size_t i) { return gameState().arrayWords->at<PicInfo>(i); }
    GuankaParser parser;
};

}  // namespace

// Pins down how malformed text is read. Without a comma both numbers are 0, without the closing
// brace y is 0, and a part that is not a number is 0 on its own, so "{,9}" gives (0, 9). Fractions
// are cut off, not rounded: "{1.9,2.9}" gives (1, 2).
TEST(GuankaPointText, ParsesAsTheCourseFileWritesThem) {
    struct Case {
        const char* text;
        Point expected;
    } cases[] = {
        {"{12,34}", {12, 34}}, {"{12}", {0, 0}},      {"{12,34", {12, 0}},    {"{-5,7}", {-5, 7}},
        {"{ 3, 4 }", {3, 4}},  {"{a,b}", {0, 0}},     {"", {0, 0}},           {"{,9}", {0, 9}},
        {"{1.9,2.9}", {1, 2}}, {"x12,34}", {12, 34}}, {"{12,34}}", {12, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GuankaParser::parsePointText(c.text), c.expected);
    }
}

TEST_F(GuankaParserTest, BoatAndWholeAreSkippedWithoutAGapInFileOrder) {
    ASSERT_EQ(load(1536), 3);
    EXPECT_EQ(word(0)->keyZi, "zz_cn");
    EXPECT_EQ(word(1)->keyZi, "aa");
    EXPECT_EQ(word(2)->keyZi, "ab_cn_x");
    EXPECT_EQ(parser.getLevelOfKeyZi("aa"), 1);
    EXPECT_EQ(parser.getLevelOfKeyZi("ab_cn_x"), 2);
    // A skipped or unknown key gives 0, which is also the level of the first character, zz_cn, so
    // the result alone does not tell them apart.
    EXPECT_EQ(parser.getLevelOfKeyZi("boat"), 0);
    EXPECT_EQ(parser.getLevelOfKeyZi("nope"), 0);
    EXPECT_EQ(parser.getThumbOfKeyZi("aa"), "data/qiaolumen/letter_thumb/L_aa@2x~ipad.png");
    EXPECT_EQ(parser.getThumbOfKeyZi("whole"), "");
}

TEST_F(GuankaParserTest, SecondLoadReturnsAtOnce) {
    ASSERT_EQ(load(1536), 3);
    Array* before = gameState().arrayWords;
    parser.setCourseFile("no/such/file.plist");
    EXPECT_EQ(parser.parserGuanka(), 3);
    EXPECT_EQ(gameState().arrayWords, before);
}

TEST_F(GuankaParserTest, MissingFileGivesAnEmptyCourse) {
    Director::getInstance()->setWinSize(Size(2048, 1536));
    parser.setCourseFile("no/such/file.plist");
    EXPECT_EQ(parser.parserGuanka(), 0);
    ASSERT_NE(gameState().arrayWords, nullptr);
    EXPECT_EQ(parser.getThumbOfKeyZi("aa"), "");
}

// Two namings are mixed here: the stroke picture and the thumbnail use the whole key, while the
// illustration and the sounds use the part before "_cn". So ab_cn_x has letter_stroke_ab_cn_x but
// pronunciation_canton_ab.
TEST_F(GuankaParserTest, PathsFromThePictureBaseAndTheKeyBeforeCn) {
    ASSERT_EQ(load(1536), 3);
    PicInfo* zz = word(0);
    EXPECT_EQ(zz->title, "zz_pic");
    EXPECT_EQ(zz->pic, "data/qiaolumen/letter/zz_pic@2x~ipad.png");
    EXPECT_EQ(zz->picLetter, zz->pic);
    EXPECT_EQ(zz->picStroke, "data/qiaolumen/letter/letter_stroke_zz_cn@2x~ipad.png");
    EXPECT_EQ(zz->thumb, "data/qiaolumen/letter_thumb/L_zz_cn@2x~ipad.png");
    EXPECT_EQ(zz->picElement, "data/qiaolumen/letter_image/element_zz@2x~ipad.png");
    EXPECT_EQ(zz->sound, "data/qiaolumen/sound/pronunciation_pth_zz.mp3");
    EXPECT_EQ(zz->sound2, "data/qiaolumen/sound/pronunciation_canton_zz.mp3");
    PicInfo* aa = word(1);  // no "_cn": the whole key names the illustration and the sounds
    EXPECT_EQ(aa->picElement, "data/qiaolumen/letter_image/element_aa@2x~ipad.png");
    EXPECT_EQ(aa->sound, "data/qiaolumen/sound/pronunciation_pth_aa.mp3");
    PicInfo* ab = word(2);  // ab_cn_x uses ab
    EXPECT_EQ(ab->title, "ab");
    EXPECT_EQ(ab->sound2, "data/qiaolumen/sound/pronunciation_canton_ab.mp3");
    EXPECT_EQ(ab->picStroke, "data/qiaolumen/letter/letter_stroke_ab_cn_x@2x~ipad.png");
}

TEST_F(GuankaParserTest, DemonstrationPointsSampleEveryFourthAndTheLast) {
    struct Case {
        float height;
        std::vector<float> xs;  // positions of the records of the horizontal run, in screen units
        float scale;
    } cases[] = {
        // 1536 high: n = 20 candidates from x = 200, records at i = 0, 4, 8, 12, 16, 19.
        {1536, {200, 204, 208, 212, 216, 219}, 2},
        // 768 high: scale 1, n = 10: i = 0, 4, 8, 9.
        {768, {100, 104, 108, 109}, 1},
        // 600 high: scale 0.78125, n = trunc(7.8125) = 7: i = 0, 4, 6.
        {600, {78.125f, 82.125f, 84.125f}, 0.78125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        SetUp();
        ASSERT_EQ(load(c.height), 3);
        const std::shared_ptr<const CharacterStrokes> zz = word(0)->getStrokes();
        ASSERT_TRUE(zz);
        ASSERT_EQ(zz->demo.size(), 2u);
        const std::vector<DemoPoint>& first = zz->demo[0];
        ASSERT_EQ(first.size(), c.xs.size() + 1);
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_FLOAT_EQ(first[i].x, c.xs[i]);
            EXPECT_FLOAT_EQ(first[i].y, 200 * c.scale);
            EXPECT_EQ(first[i].type, 1);
        }
        // total_points 0: one point that stands for no point.
        const DemoPoint& zero = first[c.xs.size()];
        EXPECT_EQ(zero.type, 0);
        EXPECT_FLOAT_EQ(zero.x, 7 * c.scale);
        EXPECT_FLOAT_EQ(zero.y, 8 * c.scale);
        // total_points 1: one point as read.
        ASSERT_EQ(zz->demo[1].size(), 1u);
        EXPECT_EQ(zz->demo[1][0].type, 1);
    }
}

TEST_F(GuankaParserTest, GuideGroupsKeepTheDataOrderScaled) {
    ASSERT_EQ(load(768), 3);
    const std::shared_ptr<const CharacterStrokes> zz = word(0)->getStrokes();
    ASSERT_TRUE(zz);
    ASSERT_EQ(zz->guides.size(), 2u);
    const std::vector<GuidePoint>& first = zz->guides[0];
    ASSERT_EQ(first.size(), 3u);
    const int types[] = {0, 3, 2}, angles[] = {90, 45, 0};
    const float xs[] = {100, 150, 200};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first[i].type, types[i]);
        EXPECT_EQ(first[i].angle, angles[i]);
        EXPECT_FLOAT_EQ(first[i].x, xs[i]);
        EXPECT_FLOAT_EQ(first[i].y, 200);
    }
    EXPECT_EQ(zz->guides[1][0].angle, 0);  // "x" reads as 0
    // Characters without strokes have empty lists, not missing ones.
    ASSERT_TRUE(word(1)->getStrokes());
    EXPECT_EQ(word(1)->getStrokes()->demo.size(), 0u);
    EXPECT_EQ(word(1)->strokeCount(), 0u);
}

namespace {

bool samePoints(const CharacterStrokes& a, const CharacterStrokes& b) {
    if (a.demo.size() != b.demo.size() || a.guides.size() != b.guides.size()) return false;
    for (size_t k = 0; k < a.demo.size(); ++k) {
        if (a.demo[k].size() != b.demo[k].size()) return false;
        for (size_t i = 0; i < a.demo[k].size(); ++i) {
            const DemoPoint &p = a.demo[k][i], &q = b.demo[k][i];
            if (p.x != q.x || p.y != q.y || p.type != q.type) return false;
        }
    }
    for (size_t k = 0; k < a.guides.size(); ++k) {
        if (a.guides[k].size() != b.guides[k].size()) return false;
        for (size_t i = 0; i < a.guides[k].size(); ++i) {
            const GuidePoint &p = a.guides[k][i], &q = b.guides[k][i];
            if (p.x != q.x || p.y != q.y || p.type != q.type || p.angle != q.angle) return false;
        }
    }
    return true;
}

}  // namespace

// The dictionary is let go once the characters are built; asked for later it is the file's again,
// and a character built from it then is the same as at the load.
TEST_F(GuankaParserTest, TheDictionaryAskedForAfterTheLoadIsTheFilesAgain) {
    ASSERT_EQ(load(1536), 3);
    const ValueMap& dict = parser.getCourseDict();
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(dict.contains(word(i)->keyZi)) << word(i)->keyZi;

    PicInfo* again = PicInfo::create();
    again->keyZi = word(0)->keyZi;
    parser.parserGuankaItem(again);
    ASSERT_TRUE(again->getStrokes() && word(0)->getStrokes());
    EXPECT_GT(again->strokeCount(), 0u);
    EXPECT_TRUE(samePoints(*again->getStrokes(), *word(0)->getStrokes()));
}

// The load leaves strokes unbuilt; the first ask builds them once, at the window size of the load,
// and the brush width stays the last character's.
TEST_F(GuankaParserTest, StrokesAreBuiltOnFirstUseAtTheSizeOfTheLoad) {
    ASSERT_EQ(load(768), 3);
    PicInfo* zz = word(0);
    EXPECT_FALSE(zz->hasBuiltStrokes());
    Director::getInstance()->setWinSize(Size(2048, 1536));
    const std::shared_ptr<const CharacterStrokes> built = zz->getStrokes();
    ASSERT_TRUE(built);
    EXPECT_FLOAT_EQ(built->guides[0][0].x, 100);  // 768 high
    EXPECT_EQ(zz->getStrokes(), built);           // built once
    EXPECT_EQ(parser.getBrushWidth(), 25);        // ab_cn_x at 768 high, not zz
    EXPECT_FALSE(word(2)->hasBuiltStrokes());     // the others are still waiting
}

// A closed lesson lets its character's strokes go; the next lesson builds the same again, and
// whoever still holds the old ones keeps them whole. Strokes given by hand have no builder and stay.
TEST_F(GuankaParserTest, DroppedStrokesAreBuiltAgainTheSame) {
    ASSERT_EQ(load(1536), 3);
    PicInfo* zz = word(0);
    const std::shared_ptr<const CharacterStrokes> held = zz->getStrokes();
    ASSERT_TRUE(held);
    const CharacterStrokes copy = *held;
    zz->dropStrokes();
    EXPECT_FALSE(zz->hasBuiltStrokes());
    EXPECT_TRUE(samePoints(*held, copy));  // the holder's are untouched
    const std::shared_ptr<const CharacterStrokes> rebuilt = zz->getStrokes();
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, held);
    EXPECT_TRUE(samePoints(*rebuilt, copy));

    PicInfo* byHand = PicInfo::create();
    byHand->setStrokes(copy);
    byHand->dropStrokes();
    ASSERT_TRUE(byHand->getStrokes());
    EXPECT_TRUE(samePoints(*byHand->getStrokes(), copy));
}

TEST_F(GuankaParserTest, BrushWidthIsTheLastCharacterReadScaled) {
    ASSERT_EQ(load(1536), 3);
    EXPECT_EQ(parser.getBrushWidth(), 50);  // ab_cn_x: 25 half-pixels
    SetUp();
    GuankaParser other;
    other.setCourseFile(fixture("course_small.plist"));
    // This window is not 4:3, which shows that the height sets the scale: 1000 / 1024 of 25 would
    // give 24, not 22.
    Director::getInstance()->setWinSize(Size(1000, 700));
    other.parserGuanka();
    EXPECT_EQ(other.getBrushWidth(), 22);  // trunc(25 x 2 x 700 / 1536) = trunc(22.79)
}

TEST_F(GuankaParserTest, TheRealCourseLoadsInItsOwnOrderWithAGuideGroupPerStroke) {
    Director::getInstance()->setWinSize(Size(2048, 1536));
    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    const int size = parser.parserGuanka();
    ASSERT_GE(size, 300);
    // The file's key order, the same on every load.
    std::vector<std::string> keys;
    for (const auto& entry : parser.getCourseDict()) keys.push_back(entry.first);
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [](const std::string& k) { return k == "boat" || k == "whole"; }),
               keys.end());
    ASSERT_EQ(keys.size(), static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        PicInfo* w = word(static_cast<size_t>(i));
        SCOPED_TRACE(w->keyZi);
        EXPECT_EQ(w->keyZi, keys[static_cast<size_t>(i)]);
        ASSERT_TRUE(w->getStrokes());
        EXPECT_GT(w->strokeCount(), 0u);
        EXPECT_EQ(w->getStrokes()->demo.size(), w->strokeCount());
    }
    EXPECT_EQ(word(0)->keyZi, "yi1_cn");
    EXPECT_GT(parser.getBrushWidth(), 0);
}

namespace {

// Everything the course gives, strokes built: one line per character, stroke and point.
std::string courseText(GuankaParser& parser) {
    std::ostringstream out;
    out << "brush " << parser.getBrushWidth() << "\n";
    for (Ref* object : *gameState().arrayWords) {
        PicInfo* w = static_cast<PicInfo*>(object);
        out << w->keyZi << " " << w->title << " " << w->pic << " " << w->picLetter << " " << w->picStroke
            << " " << w->thumb << " " << w->picElement << " " << w->sound << " " << w->sound2 << "\n";
        const std::shared_ptr<const CharacterStrokes> strokes = w->getStrokes();
        for (const std::vector<DemoPoint>& stroke : strokes->demo) {
            out << " stroke";
            for (const DemoPoint& point : stroke)
                out << " " << point.x << "," << point.y << "," << point.type;
            out << "\n";
        }
        for (const std::vector<GuidePoint>& group : strokes->guides) {
            out << " group";
            for (const GuidePoint& guide : group)
                out << " " << guide.type << "," << guide.angle << "," << guide.x << "," << guide.y;
            out << "\n";
        }
    }
    return out.str();
}

}  // namespace

// The shipped binary course is read a character at a time; the same list as XML, or as a binary
// list holding a text the part-reader leaves to the whole read, is read in full. All three give the
// same course.
TEST_F(GuankaParserTest, TheCourseIsTheSameReadInPartsOrInFull) {
    Director::getInstance()->setWinSize(Size(1024, 768));
    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    // Read whole by FileUtils, not by the parser, as the common source of both rewritten files.
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(GuankaParser::kCourseFile);
    ASSERT_GE(dict.size(), 300u);
    std::string logged;
    setLogSink([&logged](const std::string& line) { logged += line + "\n"; });
    ASSERT_GT(parser.parserGuanka(), 300);
    // The absence of this message shows that the shipped file really took the part-by-part way;
    // otherwise the comparison would set one full read against another.
    EXPECT_EQ(logged.find("read in full"), std::string::npos) << logged;
    const std::string parts = courseText(parser);

    TempDir dir;
    ValueMap wide = dict;
    // The non-ASCII text sits under a key the course skips, so it forces the full read without
    // changing any character.
    wide["whole"] = Value("\xe5\xad\x97");  // skipped by the course, written as UTF-16
    const std::pair<const char*, std::string> files[] = {
        {"course.xml", PlistReader::toXml(dict)},
        {"course-wide.plist", PlistReader::toBinary(wide)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the parser opens it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        // The loaded course is global, so without this the new parser would return at once with
        // the old one and the texts would match trivially.
        gametest::clearCourse();
        GuankaParser whole;
        whole.setCourseFile(dir / name);
        ASSERT_GT(whole.parserGuanka(), 300);
        EXPECT_EQ(courseText(whole), parts);
    }
    EXPECT_NE(logged.find("course-wide.plist read in full"), std::string::npos) << logged;
    setLogSink(nullptr);
}

// A damaged binary list is refused as a whole, as before: no characters, no crash.
TEST_F(GuankaParserTest, ADamagedBinaryCourseGivesAnEmptyCourse) {
    Director::getInstance()->setWinSize(Size(2048, 1536));
    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    const std::string good = FileUtils::getInstance()->getStringFromFile(GuankaParser::kCourseFile);
    // Also keeps the subtraction of 40 below from wrapping round on a short or empty file.
    ASSERT_GT(good.size(), 1000u);
    TempDir dir;
    const std::pair<const char*, std::string> files[] = {
        {"cut.plist", good.substr(0, good.size() - 40)},
        {"header.plist", good.substr(0, 8)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        std::ofstream(dir / name, std::ios::binary) << bytes;
        gametest::clearCourse();
        GuankaParser damaged;
        damaged.setCourseFile(dir / name);
        EXPECT_EQ(damaged.parserGuanka(), 0);
    }
}
