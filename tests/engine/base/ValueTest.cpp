/*
 * Pins down how a Value converts between text, numbers, booleans and containers, and how the
 * ordered map behaves. One table sends each input through the int, double, float, bool and string
 * conversions. Further tests cover containers built in place from a null value, copies that are
 * changed apart from their original, and a map whose key order and lookups are compared with a
 * plain vector of expected keys while entries come and go.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/base/Value.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// One row: an input and what each conversion must give. Float has no column, as its expected value
// is derived from asDouble.
struct ConversionCase {
    const char* name;
    Value value;
    int asInt;
    double asDouble;
    bool asBool;
    std::string asString;
};

TEST(Value, ConvertsBetweenTypesAsTheCLibraryReadsText) {
    // NaN is tested apart from the table because it compares unequal even to itself, so the double
    // check in the loop could not pass.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ConversionCase cases[] = {
        {"integer text", Value("12"), 12, 12.0, true, "12"},
        {"leading spaces, sign, trailing junk", Value("  -7xyz"), -7, -7.0, true, "  -7xyz"},
        {"non-numeric text", Value("abc"), 0, 0.0, false, "abc"},
        {"empty text", Value(""), 0, 0.0, false, ""},
        {"decimal text truncates for int", Value("3.9"), 3, 3.9, true, "3.9"},
        {"true text", Value("true"), 0, 0.0, true, "true"},
        {"TRUE text", Value("TRUE"), 0, 0.0, true, "TRUE"},
        {"false text", Value("false"), 0, 0.0, false, "false"},
        {"one", Value("1"), 1, 1.0, true, "1"},
        {"zero", Value("0"), 0, 0.0, false, "0"},
        {"point text reads its first number only", Value("{12,34}"), 0, 0.0, false, "{12,34}"},
        {"overflowing integer text clamps", Value("99999999999"), INT_MAX, 99999999999.0, true,
         "99999999999"},
        {"underflowing integer text clamps", Value("-99999999999"), INT_MIN, -99999999999.0, true,
         "-99999999999"},
        {"bool true", Value(true), 1, 1.0, true, "true"},
        {"bool false", Value(false), 0, 0.0, false, "false"},
        {"integer", Value(42), 42, 42.0, true, "42"},
        {"negative integer", Value(-5), -5, -5.0, true, "-5"},
        {"64-bit integer clamps for int", Value(int64_t(1) << 40), INT_MAX, 1099511627776.0, true,
         "1099511627776"},
        {"double", Value(2.5), 2, 2.5, true, "2.5"},
        {"negative double truncates towards zero", Value(-2.5), -2, -2.5, true, "-2.5"},
        {"double shortest text", Value(0.1), 0, 0.1, true, "0.1"},
        {"whole double", Value(3.0), 3, 3.0, true, "3"},
        {"huge double clamps", Value(1e300), INT_MAX, 1e300, true, "1e+300"},
        {"float widens", Value(0.5f), 0, 0.5, true, "0.5"},
        {"null", Value(), 0, 0.0, false, ""},
        {"vector", Value(ValueVector{Value(1)}), 0, 0.0, false, ""},
        {"map", Value(ValueMap()), 0, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        // The rows share the same assertions, so the row's name is what tells a failing one apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
    Value notANumber(nan);
    EXPECT_EQ(notANumber.asInt(), 0);
    // The 64-bit accessor returns whole what asInt clamps in the table: 2 to the 40th is
    // 1099511627776, beyond INT_MAX.
    EXPECT_EQ(Value(int64_t(1) << 40).asInt64(), int64_t(1) << 40);
    EXPECT_EQ(Value("-1234567890123").asInt64(), -1234567890123LL);
}

TEST(Value, ContainerAccessorsGiveEmptyContainersForOtherTypes) {
    // Being const, this value cannot be turned into a container, so the accessors have to hand
    // back an empty one.
    const Value number(7);
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asValueMap().empty());

    // A null value becomes the container asked for, so documents can be built in place.
    Value built;
    // Two conversions in one statement: built becomes a map, the new null entry under "list"
    // becomes a vector, and "x" is appended to that.
    built.asValueMap()["list"].asValueVector().push_back(Value("x"));
    ASSERT_EQ(built.getType(), Value::Type::Map);
    EXPECT_EQ(built.asValueMap().at("list").asValueVector().at(0).asString(), "x");

    // Any other type is left alone.
    Value text("keep");
    // The pushed element is not kept by text, whose type and content are checked next.
    text.asValueVector().push_back(Value(1));
    EXPECT_EQ(text.getType(), Value::Type::String);
    EXPECT_EQ(text.asString(), "keep");
}

TEST(Value, CopiesDoNotShareChangesToContainers) {
    ValueMap inner;
    inner["n"] = Value(1);
    ValueMap outer;
    outer["inner"] = Value(inner);
    outer["list"] = Value(ValueVector{Value(1), Value(2)});
    Value original(outer);

    // The changes below touch a nested map, a nested vector and the top level, so sharing at any
    // of these depths would show in original.
    Value copy = original;
    copy.asValueMap()["inner"].asValueMap()["n"] = Value(2);
    copy.asValueMap()["list"].asValueVector().push_back(Value(3));
    copy.asValueMap()["added"] = Value(true);

    EXPECT_EQ(original.asValueMap().at("inner").asValueMap().at("n").asInt(), 1);
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_FALSE(original.asValueMap().contains("added"));
    EXPECT_EQ(copy.asValueMap().at("inner").asValueMap().at("n").asInt(), 2);
    EXPECT_NE(copy, original);
    // Equality goes by content: this is a second Value built from the same map.
    EXPECT_EQ(Value(outer), original);
}

TEST(ValueMap, KeepsInsertionOrderThroughUpdatesAndErasure) {
    ValueMap map;
    for (const char* key : {"z", "a", "m", "b"}) map[key] = Value(key);
    map["a"] = Value("updated");  // an update keeps the key's place
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"z", "a", "m", "b"}));

    // Erasing from the middle moves m and b up one place; erasing a key that is not there changes
    // nothing.
    map.erase("a");
    map.erase("missing");
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"z", "m", "b"}));
    // Lookups still find the right entries after the positions moved.
    EXPECT_EQ(map.at("m").asString(), "m");
    EXPECT_EQ(map.at("b").asString(), "b");
    // A missing key gives nullptr from find and a null value from at, which does not throw.
    EXPECT_EQ(map.find("a"), nullptr);
    EXPECT_TRUE(map.at("a").isNull());

    map["a"] = Value(1);  // re-added at the end
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"z", "m", "b", "a"}));
    std::vector<std::string> iterated;
    for (const auto& entry : map) iterated.push_back(entry.first);
    EXPECT_EQ(iterated, map.keys());
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.contains("z"));
}

}  // namespace

namespace {

// Small and large maps are searched differently; lookups must agree while a map grows past the
// boundary and shrinks back below it.
TEST(ValueMap, FindsEveryKeyWhileGrowingAndShrinking) {
    ValueMap map;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        // 7 and 40 share no factor, so this runs through 0 to 39 once each in mixed order: 0, 7,
        // 14, 21, 28, 35, 2 and so on. No key repeats, so each pass adds an entry.
        std::string key = "k" + std::to_string((i * 7) % 40);
        map[key] = Value(i);
        expected.push_back(key);
        for (int j = 0; j <= i; ++j) {
            // Presence is asserted before the value: at gives null for a missing key, which reads
            // as 0 and would pass for j = 0.
            ASSERT_NE(map.find(expected[static_cast<size_t>(j)]), nullptr)
                << "size " << i + 1 << ", key " << j;
            EXPECT_EQ(map.at(expected[static_cast<size_t>(j)]).asInt(), j);
        }
        EXPECT_FALSE(map.contains("absent"));
    }
    EXPECT_EQ(map.keys(), expected);
    while (!expected.empty()) {
        // Taking the middle key makes later entries move: with 40 keys, index 20 goes and the 19
        // behind it shift up. With one key left the index is 0.
        size_t victim = expected.size() / 2;
        map.erase(expected[victim]);
        // Has to come before the vector drops the key, since the name is read from there.
        EXPECT_FALSE(map.contains(expected[victim]));
        expected.erase(expected.begin() + static_cast<long>(victim));
        ASSERT_EQ(map.keys(), expected);
        for (const auto& key : expected)
            ASSERT_TRUE(map.contains(key)) << key << " at size " << expected.size();
    }
    EXPECT_TRUE(map.empty());
}

}  // namespace
