/*
 * Checks the hex and the raw form of the digest against known MD5 values.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/common/MD5.h"

namespace {

TEST(MD5, KnownDigests) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    // The last input has a zero byte inside: a digest that stopped there would cover only "a".
    for (const auto& [data, hex] : cases) {
        SCOPED_TRACE(hex);
        EXPECT_EQ(MD5_hex(data), hex);
    }
}

TEST(MD5, EncodeWritesSixteenBytes) {
    unsigned char out[18];
    // A marker value, so that a write into the two spare bytes would show.
    std::fill(std::begin(out), std::end(out), 0xAA);
    MD5_encode("abc", 3, out);
    EXPECT_EQ(out[0], 0x90);
    EXPECT_EQ(out[15], 0x72);
    EXPECT_EQ(out[16], 0xAA);  // nothing past the digest
}

}  // namespace
