// Property lists: document order, types, and refusal of broken or hostile documents. The fixtures
// tests/data/platform/sample.plist and its binary twin sample.bplist (written from the XML by
// Python's plistlib with sort_keys=False) hold the same content.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/BinaryPlist.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistReader.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using engine::BinaryPlist;
using engine::FileUtils;
using engine::PlistReader;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using platform_test::LogCapture;
using platform_test::readFile;

namespace {

const std::string kDataDir = std::string(LIANZI_TEST_DATA_DIR) + "/platform/";

// ---- binary list builder: objects are raw encodings, references one byte unless asked ----

void appendBigEndian(std::string& out, uint64_t v, int bytes) {
    // Highest byte first: 0x0102 in two bytes becomes 01 02. At most 8 bytes may be asked for, or
    // the shift would reach the width of the value.
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Lays out the header, the objects, a table of 4-byte offsets and the 32-byte trailer. A single
// one-byte object starts at 8, right after the header, its table starts at 9, and the whole is 9 +
// 4 + 32 = 45 bytes. Nothing is checked: refSize is only recorded and must match the width given
// to arrayOf, and top may lie outside the table, which the refusal cases use.
std::string binaryList(const std::vector<std::string>& objects, int refSize = 1, uint64_t top = 0) {
    std::string data = "bplist00";
    std::vector<uint64_t> offsets;
    for (const auto& object : objects) {
        // Taken before the object is appended, so it is the position of the object's first byte
        // from the start of the file.
        offsets.push_back(data.size());
        data += object;
    }
    uint64_t offsetTable = data.size();
    for (uint64_t offset : offsets) appendBigEndian(data, offset, 4);
    data += std::string(6, '\0');
    // The width of one offset, which must agree with the 4 bytes written for each above.
    data.push_back(4);
    data.push_back(static_cast<char>(refSize));
    appendBigEndian(data, objects.size(), 8);
    appendBigEndian(data, top, 8);
    appendBigEndian(data, offsetTable, 8);
    return data;
}

// The low half of the marker holds a count up to 14, so {1, 1, 1} with one-byte references becomes
// A3 01 01 01. The value 15 there means that an integer object with the count follows; 0x12 marks
// one of 4 bytes.
std::string arrayOf(const std::vector<uint64_t>& refs, int refSize) {
    std::string object;
    if (refs.size() < 15) {
        object.push_back(static_cast<char>(0xA0 | refs.size()));
    } else {
        object.push_back(static_cast<char>(0xAF));
        object.push_back(static_cast<char>(0x12));
        appendBigEndian(object, refs.size(), 4);
    }
    for (uint64_t ref : refs) appendBigEndian(object, ref, refSize);
    return object;
}

// `levels` arrays each holding the next; the innermost holds `true`.
std::string nestedBinary(size_t levels) {
    // The deepest test has 300,000 levels, and object numbers of that size do not fit in one or
    // two bytes.
    const int refSize = 4;
    std::vector<std::string> objects;
    // Object i refers to object i + 1, so the last array points at the `true` appended after the
    // loop, and object 0, the default top, is the outermost.
    for (size_t i = 0; i < levels; ++i) objects.push_back(arrayOf({i + 1}, refSize));
    objects.push_back(std::string(1, '\x09'));
    return binaryList(objects, refSize);
}

// The same shape as nestedBinary in XML; `levels` counts the arrays and not the plist element or
// the innermost value.
std::string nestedXml(size_t levels) {
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (size_t i = 0; i < levels; ++i) text += "<array>";
    text += "<true/>";
    for (size_t i = 0; i < levels; ++i) text += "</array>";
    return text + "</plist>";
}

// A dictionary of `pairs` key/value references (one byte each), keys first as the format has them.
std::string dictionaryOf(const std::vector<uint64_t>& keys, const std::vector<uint64_t>& values) {
    std::string object(1, static_cast<char>(0xD0 | keys.size()));
    for (uint64_t ref : keys) appendBigEndian(object, ref, 1);
    for (uint64_t ref : values) appendBigEndian(object, ref, 1);
    return object;
}

std::string asciiString(const std::string& text) {
    return std::string(1, static_cast<char>(0x50 | text.size())) + text;
}

// `levels` arrays, each holding the next twice; the innermost is empty. 2^(levels + 1) - 1 nodes
// once expanded, from about five bytes a level.
std::string doublingBinary(uint64_t levels) {
    std::vector<std::string> objects;
    for (uint64_t i = 0; i < levels; ++i) objects.push_back(arrayOf({i + 1, i + 1}, 1));
    objects.push_back(arrayOf({}, 1));
    return binaryList(objects);
}

// Copies the root out even when parsing fails, so a caller should look at it only after a true
// result.
bool parses(const std::string& document, Value* out = nullptr) {
    Value root;
    bool ok = PlistReader::parse(document.data(), document.size(), root);
    if (out) *out = root;
    return ok;
}

// Holds the expectations shared by the XML and the binary fixture. An ASSERT in here leaves only
// this function, not the test that called it.
void expectSampleContent(const ValueMap& root) {
    // Root order is the document's, including the keys a reader may later skip.
    EXPECT_EQ(root.keys(), (std::vector<std::string>{"ren_cn", "boat", "da_cn", "whole", "aa"}));

    const ValueMap& ren = root.at("ren_cn").asValueMap().at("iPad").asValueMap();
    EXPECT_EQ(ren.keys(),
              (std::vector<std::string>{"stroke_width", "bg_image_name", "guiding_point_images"}));
    EXPECT_EQ(ren.at("stroke_width").getType(), Value::Type::Integer);
    EXPECT_EQ(ren.at("stroke_width").asInt(), 36);
    // Scalars also read as text, as the course loader does.
    EXPECT_EQ(ren.at("stroke_width").asString(), "36");
    EXPECT_EQ(ren.at("bg_image_name").asString(), "ren.png@2x");
    const ValueVector& strokes = ren.at("guiding_point_images").asValueVector();
    // Fatal, because the next line indexes the first element.
    ASSERT_EQ(strokes.size(), 1u);
    const ValueMap& guide = strokes[0].asValueVector().at(0).asValueMap();
    EXPECT_EQ(guide.keys(), (std::vector<std::string>{"type", "position", "angle"}));
    EXPECT_EQ(guide.at("position").asString(), "{120,340}");
    EXPECT_EQ(guide.at("angle").asInt(), -45);
    EXPECT_EQ(guide.at("angle").asString(), "-45");

    const ValueMap& da = root.at("da_cn").asValueMap();
    EXPECT_EQ(da.keys(),
              (std::vector<std::string>{"scale", "shown", "hidden", "name", "made", "blob", "empty"}));
    EXPECT_EQ(da.at("scale").getType(), Value::Type::Double);
    EXPECT_DOUBLE_EQ(da.at("scale").asDouble(), 0.75);
    EXPECT_EQ(da.at("shown"), Value(true));
    EXPECT_EQ(da.at("hidden"), Value(false));
    EXPECT_EQ(da.at("name").asString(), "大 <big> & wide");
    EXPECT_EQ(da.at("made").asString(), "2024-01-02T03:04:05Z");
    EXPECT_EQ(da.at("blob").asString(), "hello");
    // An empty array keeps its type and does not turn into a null or missing value; the empty
    // string under "aa" is held to the same rule below.
    EXPECT_EQ(da.at("empty").getType(), Value::Type::Vector);
    EXPECT_TRUE(da.at("empty").asValueVector().empty());

    EXPECT_EQ(root.at("boat").asString(), "not a character");
    EXPECT_EQ(root.at("whole").asInt(), 3);
    EXPECT_EQ(root.at("aa").getType(), Value::Type::String);
    EXPECT_EQ(root.at("aa").asString(), "");
}

TEST(PlistReader, ReadsXmlAndBinaryListsInDocumentOrderWithTypes) {
    // Both encodings face one set of expectations, so a difference in order or type between the
    // two readers fails under the name of its file.
    for (const char* name : {"sample.plist", "sample.bplist"}) {
        SCOPED_TRACE(name);
        ValueMap root = FileUtils::getInstance()->getValueMapFromFile(kDataDir + name);
        expectSampleContent(root);
    }
}

TEST(PlistReader, WritesXmlThatReadsBackTheSame) {
    ValueMap nested;
    nested["b"] = Value(2);
    nested["a"] = Value(1);
    ValueMap map;
    map["int"] = Value(-5);
    // 2^40 does not fit in 32 bits, so the integer path has to stay 64 bits wide.
    map["big"] = Value(int64_t(1) << 40);
    // 0.1 has no exact binary form, so the writer must give enough digits to read back the
    // identical double. The next value would turn into 0 in fixed notation with a handful of
    // decimals.
    map["real"] = Value(0.1);
    map["tiny"] = Value(1e-300);
    map["yes"] = Value(true);
    map["no"] = Value(false);
    // Needs escaping of the markup characters, UTF-8 kept as it is, and line break and tab
    // preserved.
    map["text"] = Value("汉字 <&> \"quoted\" 'single'\n\ttabbed");
    map["empty"] = Value("");
    map["list"] = Value(ValueVector{Value(1), Value("two"), Value(ValueVector())});
    map["nested"] = Value(nested);

    std::string xml = PlistReader::toXml(map);
    Value back;
    ASSERT_TRUE(PlistReader::parse(xml.data(), xml.size(), back)) << xml;
    EXPECT_EQ(back, Value(map)) << xml;
}

TEST(PlistReader, RefusesBrokenDocumentsWithOneLogLine) {
    std::string sampleBinary = readFile(kDataDir + "sample.bplist");
    std::string sampleXml = readFile(kDataDir + "sample.plist");
    // Without the fixture the cut-down binaries below would all be empty documents and would pass
    // for the wrong reason.
    ASSERT_FALSE(sampleBinary.empty());
    struct Case {
        const char* name;
        std::string data;
    };
    // In the dictionary cases D1 01 02 is a dictionary of one entry, key in object 1 and value in
    // object 2; 10 05 is the integer 5, 53 a three-character ASCII string and 61 a UTF-16 string
    // of one unit. The overlong array claims 0x7fffffffffffffff elements, so its count must be
    // checked before anything is reserved or multiplied. Objects holding NUL are given their
    // length explicitly, and "\x53" stands apart from the "a" after it because the hex escape
    // would otherwise swallow that letter.
    const Case cases[] = {
        {"empty", ""},
        {"text", "hello, world"},
        {"binary header only", "bplist00"},
        {"binary header and junk", "bplist00" + std::string(64, '\xff')},
        {"truncated binary", sampleBinary.substr(0, sampleBinary.size() / 2)},
        {"binary without its trailer", sampleBinary.substr(0, sampleBinary.size() - 1)},
        {"truncated XML", sampleXml.substr(0, sampleXml.size() / 2)},
        {"unterminated string", "<plist><dict><key>a</key><string>abc"},
        {"array root where a dictionary is expected", "<plist><array><integer>1</integer></array></plist>"},
        {"scalar root", "<plist><string>x</string></plist>"},
        {"reference out of range", binaryList({arrayOf({5}, 1)})},
        {"top object out of range", binaryList({std::string(1, '\x09')}, 1, 3)},
        {"array longer than the file",
         binaryList({std::string("\xAF\x13\x7f\xff\xff\xff\xff\xff\xff\xff", 10)})},
        {"cycle", binaryList({arrayOf({1}, 1), arrayOf({0}, 1)})},
        {"dictionary key that is not a string", binaryList({"\xD1\x01\x02", "\x10\x05", "\x09"})},
        {"dictionary key holding NUL", binaryList({"\xD1\x01\x02",
                                                   std::string("\x53"
                                                               "a\0b",
                                                               4),
                                                   "\x09"})},
        {"UTF-16 dictionary key holding NUL",
         binaryList({"\xD1\x01\x02", std::string("\x61\0\0", 3), "\x09"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // This entry point wants a dictionary at the root, so the array and the bare string are
        // refused here although they are well-formed lists.
        ValueMap root = FileUtils::getInstance()->getValueMapFromData(c.data.data(), c.data.size());
        EXPECT_TRUE(root.empty());
        // Exactly one: a refusal is neither silent nor reported a second time further up the call.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(PlistReader, RefusesNestingBeyondTheLimitWithoutCrashing) {
    // The limit is inclusive in both formats: this many nested arrays are read and one more is
    // refused.
    const size_t limit = PlistReader::kMaxDepth;
    Value root;
    EXPECT_TRUE(parses(nestedXml(limit), &root));
    EXPECT_EQ(root.getType(), Value::Type::Vector);
    EXPECT_FALSE(parses(nestedXml(limit + 1)));
    EXPECT_TRUE(parses(nestedBinary(limit)));
    EXPECT_FALSE(parses(nestedBinary(limit + 1)));

    // Deep enough to overflow a parser that recurses on the caller's stack.
    EXPECT_FALSE(parses(nestedXml(300000)));
    EXPECT_FALSE(parses(nestedBinary(300000)));
    // Unterminated nesting as well.
    std::string unterminated = "<plist>";
    for (int i = 0; i < 300000; ++i) unterminated += "<array>";
    EXPECT_FALSE(parses(unterminated));
    // Small lists are parsed on the caller's thread and large ones on a thread of their own: too
    // deep is refused on either side of that size, and a list within the limit reads the same.
    for (size_t levels : {size_t(500), size_t(520), size_t(1000), size_t(1100)}) {
        SCOPED_TRACE(levels);
        EXPECT_FALSE(parses(nestedXml(levels)));
        // Left open, a level takes 7 bytes instead of 15, so each depth is tried at two document
        // sizes, and the refusal must not depend on finding the closing tags.
        std::string open = "<plist>";
        for (size_t i = 0; i < levels; ++i) open += "<array>";
        EXPECT_FALSE(parses(open));
    }
    Value small, large;
    // The same list after 1,100 comments.
    std::string padded = nestedXml(limit);
    // The comments go in front of the root element and add 8,800 bytes without changing the tree.
    // The position is searched anew each time because every insertion moves it.
    for (int i = 0; i < 1100; ++i) padded.insert(padded.find("<plist"), "<!-- -->");
    ASSERT_TRUE(parses(nestedXml(limit), &small));
    ASSERT_TRUE(parses(padded, &large));
    // The writer takes a dictionary, so each array is wrapped under the same key before the texts
    // are compared.
    ValueMap a, b;
    a["v"] = small;
    b["v"] = large;
    EXPECT_EQ(PlistReader::toXml(a), PlistReader::toXml(b));
}

TEST(PlistReader, RefusesSharedObjectsThatExpandExponentially) {
    // 60 arrays, each referring twice to the next: 2^60 nodes once expanded, a few hundred bytes.
    std::vector<std::string> objects;
    // Object i holds i + 1 twice and object 60 is the `true`, so one-byte references suffice. Each
    // array is 3 bytes, which makes 465 bytes in all with header, offsets and trailer.
    for (uint64_t i = 0; i < 60; ++i) objects.push_back(arrayOf({i + 1, i + 1}, 1));
    objects.push_back(std::string(1, '\x09'));
    std::string document = binaryList(objects);

    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(parses(document));
    // Not a timing goal: a reader that expands the tree would not come back at all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // Sharing within the size bound is a legitimate binary list.
    std::string shared = binaryList({arrayOf({1, 1, 1}, 1), arrayOf({2}, 1), std::string(1, '\x08')});
    // Three stored objects expand to seven nodes: the root, three arrays and a false in each.
    Value root;
    ASSERT_TRUE(parses(shared, &root));
    ASSERT_EQ(root.asValueVector().size(), 3u);
    // Index 2 is the last of the three references to one object, so this shows that a repeated
    // reference is expanded in full and not mistaken for a cycle.
    EXPECT_EQ(root.asValueVector()[2].asValueVector().at(0), Value(false));
}

// Hand-made binary lists at each of the checks made before libplist or BinaryPlist reads a list:
// each must be refused by the check itself, with its reason, and the lists just inside a limit
// accepted, so that a check that is lost, loosened or off by one shows.
TEST(PlistReader, BinaryChecksRefuseEachHostileShapeWithItsReasonAndAcceptTheLimits) {
    const auto deepArrays = [](size_t levels) {  // `levels` arrays, each holding the next
        std::vector<std::string> objects;
        for (size_t i = 0; i < levels; ++i) objects.push_back(arrayOf({i + 1}, 4));
        objects.push_back(arrayOf({}, 4));
        return binaryList(objects, 4);
    };
    // The root holds a chain of `levels` arrays and, through one more array, the same chain again:
    // the second way in is one level deeper, and is seen only as an object already checked.
    const auto deepThroughSharing = [](size_t levels) {
        std::vector<std::string> objects = {arrayOf({2, 1}, 4), arrayOf({2}, 4)};
        for (size_t i = 0; i < levels; ++i) objects.push_back(arrayOf({i + 3}, 4));
        objects.push_back(std::string(1, '\x09'));
        return binaryList(objects, 4);
    };
    const size_t limit = PlistReader::kMaxDepth;
    const struct {
        const char* name;
        std::string document;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"array holding itself", binaryList({arrayOf({0}, 1)}), "refers to itself"},
        {"two arrays holding each other", binaryList({arrayOf({1}, 1), arrayOf({0}, 1)}), "refers to itself"},
        {"dictionary holding itself", binaryList({dictionaryOf({1}, {0}), asciiString("k")}),
         "refers to itself"},
        {"sharing within the size bound", doublingBinary(11), nullptr},
        {"sharing twice past it", doublingBinary(12), "expands beyond its size"},
        {"nesting at the limit", deepArrays(limit - 1), nullptr},
        {"nesting one past it", deepArrays(limit), "nested more than"},
        {"shared nesting at the limit", deepThroughSharing(limit - 2), nullptr},
        {"shared nesting one past it", deepThroughSharing(limit - 1), "nested more than"},
        {"reference equal to the object count", binaryList({arrayOf({2}, 1), std::string(1, '\x09')}),
         "reference outside the object table"},
        {"top object equal to the object count", binaryList({std::string(1, '\x09')}, 1, 1), "offset table"},
        {"key with a NUL", binaryList({dictionaryOf({1}, {2}), asciiString(std::string("a\0b", 3)), "\x09"}),
         "key is not a string"},
        {"UTF-16 key with a NUL",
         binaryList({dictionaryOf({1}, {2}), std::string("\x62\x00\x61\x00\x00", 5), "\x09"}),
         "key is not a string"},
        {"key that is a number", binaryList({dictionaryOf({1}, {1}), std::string("\x10\x07", 2)}),
         "key is not a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.document.data());
        EXPECT_EQ(PlistReader::checkBinary(bytes, c.document.size(), &error), c.refusal == nullptr) << error;
        if (c.refusal) EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        // Both readers make the same checks first.
        Value root;
        EXPECT_EQ(PlistReader::parse(c.document.data(), c.document.size(), root), c.refusal == nullptr);
        BinaryPlist lazy;
        EXPECT_EQ(lazy.open(std::vector<unsigned char>(c.document.begin(), c.document.end())),
                  c.refusal == nullptr);
    }
}

// What BinaryPlist gives must be what the whole read gives, or it must refuse the list: a string
// with a NUL (the whole read cuts it) is refused, and of a key that repeats, the last value counts
// in both.
TEST(PlistReader, TheLazyBinaryReaderRefusesOrMatchesTheWholeRead) {
    const std::string withNul =
        binaryList({dictionaryOf({1}, {2}), asciiString("name"), asciiString(std::string("ri\0x", 4))});
    BinaryPlist lazy;
    std::string error;
    EXPECT_FALSE(lazy.open(std::vector<unsigned char>(withNul.begin(), withNul.end()), &error));
    EXPECT_NE(error.find("plain ASCII"), std::string::npos) << error;

    const std::string repeated = binaryList({dictionaryOf({1, 1}, {2, 3}), asciiString("stroke"),
                                             std::string("\x10\x01", 2), std::string("\x10\x02", 2)});
    Value whole;
    ASSERT_TRUE(parses(repeated, &whole));
    ASSERT_TRUE(lazy.open(std::vector<unsigned char>(repeated.begin(), repeated.end()), &error)) << error;
    EXPECT_EQ(whole.asValueMap().at("stroke"), Value(2));
    EXPECT_EQ(lazy.value(lazy.root()), whole);
    BinaryPlist::Ref found = 0;
    ASSERT_TRUE(lazy.find(lazy.root(), "stroke", found));
    EXPECT_EQ(lazy.value(found), Value(2));
}

TEST(PlistReader, SurvivesRandomlyDamagedDocuments) {
    // A fixed seed gives the same damage on every run, so a crash can be reproduced.
    std::mt19937 random(20240101);
    for (const char* name : {"sample.plist", "sample.bplist"}) {
        SCOPED_TRACE(name);
        const std::string original = readFile(kDataDir + name);
        ASSERT_FALSE(original.empty());
        for (int round = 0; round < 1500; ++round) {
            std::string damaged = original;
            int flips = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < flips; ++i) {
                // Needs a non-empty string, since a remainder by zero is undefined; the check at
                // the end of the loop body keeps that true for the next flip.
                size_t at = random() % damaged.size();
                switch (random() % 3) {
                    case 0:
                        damaged[at] = static_cast<char>(random());
                        break;
                    case 1:
                        // Removes 1 to 16 bytes; erase stops at the end of the string if fewer are
                        // left.
                        damaged.erase(at, 1 + random() % 16);
                        break;
                    default:
                        // Picks one of nine bytes, the embedded NUL included: characters that
                        // matter to XML, and values that disturb markers, counts and references in
                        // a binary list.
                        damaged.insert(at, 1, "<>/\"&\x00\xff\x0f\xaf"[random() % 9]);
                        break;
                }
                if (damaged.empty()) damaged = "x";
            }
            Value root;
            // The result is ignored because some damage leaves a valid document; a failure shows
            // as a crash or a hang.
            PlistReader::parse(damaged.data(), damaged.size(), root);  // must return, either way
        }
    }
}

}  // namespace
