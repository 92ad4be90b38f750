#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/platform/BinaryPlist.h"
#include "engine/platform/PlistReader.h"

using namespace engine;

namespace {

std::vector<unsigned char> bytesOf(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

Value parsed(const std::string& bytes) {
    Value out;
    EXPECT_TRUE(PlistReader::parse(bytes.data(), bytes.size(), out));
    return out;
}

ValueMap sample() {
    ValueMap inner;
    inner["start_point"] = Value("{12,34}");
    inner["direction"] = Value("1");
    ValueVector list;
    for (int i = 0; i < 20; ++i) list.push_back(Value(inner));  // past the 15 a marker can count
    ValueMap map;
    map["zz"] = Value(std::move(list));
    map["a string longer than fifteen characters"] = Value(std::string(300, 'x'));
    map["empty list"] = Value(ValueVector());
    map["empty map"] = Value(ValueMap());
    map["yes"] = Value(true);
    map["no"] = Value(false);
    map["half"] = Value(0.5);
    return map;
}

}  // namespace

// Every plain kind comes out as PlistReader::parse gives it, containers in document order.
TEST(BinaryPlistTest, ValuesAreThoseTheWholeReadGives) {
    struct Case {
        const char* name;
        Value value;
    } cases[] = {
        {"zero", Value(0)},          {"byte", Value(255)},
        {"two bytes", Value(65535)}, {"four bytes", Value(int64_t(4000000000LL))},
        {"minus one", Value(-1)},    {"lowest", Value(std::numeric_limits<int64_t>::min())},
        {"real", Value(-1234.5678)}, {"empty text", Value("")},
        {"nested", Value(sample())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap document;
        document["before"] = Value("x");
        document[c.name] = c.value;
        const std::string binary = PlistReader::toBinary(document);
        ASSERT_FALSE(binary.empty());
        BinaryPlist list;
        std::string error;
        ASSERT_TRUE(list.open(bytesOf(binary), &error)) << error;
        EXPECT_EQ(list.value(list.root()), parsed(binary));
        BinaryPlist::Ref ref = 0;
        ASSERT_TRUE(list.find(list.root(), c.name, ref));
        EXPECT_EQ(list.value(ref), parsed(binary).asValueMap().at(c.name));
    }
}

TEST(BinaryPlistTest, EntriesAndFindFollowTheDictionary) {
    const std::string binary = PlistReader::toBinary(sample());
    BinaryPlist list;
    ASSERT_TRUE(list.open(bytesOf(binary)));
    std::vector<std::string> keys;
    for (const auto& entry : list.entries(list.root())) keys.push_back(entry.first);
    EXPECT_EQ(keys, sample().keys());
    BinaryPlist::Ref ref = 0, inner = 0;
    EXPECT_FALSE(list.find(list.root(), "missing", ref));
    EXPECT_FALSE(list.find(list.root(), "z", ref));  // a prefix is not the key
    ASSERT_TRUE(list.find(list.root(), "yes", ref));
    EXPECT_FALSE(list.find(ref, "yes", inner));  // not a dictionary
    EXPECT_TRUE(list.entries(ref).empty());
}

// What it does not read itself, or what the whole read would refuse, is refused with a reason and
// without a crash; the caller then reads the document in full (or not at all).
TEST(BinaryPlistTest, RefusesKindsItLeavesToTheWholeReadAndDamage) {
    ValueMap wide;
    wide["key"] = Value("\xe5\xad\x97.png");  // written as UTF-16
    const std::string good = PlistReader::toBinary(sample());
    std::string badRoot = good;
    badRoot[badRoot.size() - 9] = char(0x7f);  // top object beyond the object table
    std::string badReference = good;
    badReference[10] = char(0xff);  // the root dictionary's first key reference
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"non-ASCII text", PlistReader::toBinary(wide)},
        {"XML", PlistReader::toXml(sample())},
        {"empty", ""},
        {"header only", "bplist00"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"top object outside", badRoot},
        {"reference outside", badReference},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryPlist list;
        std::string error;
        EXPECT_FALSE(list.open(bytesOf(c.bytes), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(list.isOpen());
        EXPECT_TRUE(list.value(list.root()).isNull());
        EXPECT_TRUE(list.entries(list.root()).empty());
    }
}
