#include <gtest/gtest.h>

#include <string>

#include "Classes/common/DateUtil.h"
#include "tests/app/FixedWallClock.h"

namespace {

// Fixes the clock at a moment and the time zone, and restores both.
class DateUtilTest : public ::testing::Test {
protected:
    void at(const char* zone, int year, int month, int day, int hour, int minute, int second, int usec) {
        m_clock.setZone(zone);
        m_clock.at(year, month, day, hour, minute, second, usec);
    }

private:
    FixedWallClock m_clock;
};

TEST_F(DateUtilTest, TimeStringIsZeroPaddedLocalTime) {
    at("UTC", 2026, 2, 1, 9, 5, 3, 250000);
    EXPECT_EQ(getTimeString(), "2026-02-01 09-05-03");
    at("CST-8", 2026, 2, 1, 9, 5, 3, 0);  // the same moment in a zone 8 hours east
    EXPECT_EQ(getTimeString(), "2026-02-01 17-05-03");
    at("UTC", 2026, 12, 31, 23, 59, 59, 999999);
    EXPECT_EQ(getTimeString(), "2026-12-31 23-59-59");
}

TEST_F(DateUtilTest, LocalDateFillsSevenFields) {
    at("UTC", 2026, 2, 1, 9, 5, 3, 0);
    DateParts d{};
    ASSERT_EQ(getLocalDate(&d), 0);
    EXPECT_EQ(d.year, 2026);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.weekday, 0);  // a Sunday
    EXPECT_EQ(d.hour, 9);
    EXPECT_EQ(d.minute, 5);
    EXPECT_EQ(d.second, 3);
    EXPECT_EQ(getLocalDate(nullptr), -1);
}

TEST_F(DateUtilTest, CurrentTimeInMilliseconds) {
    at("UTC", 2026, 2, 1, 9, 5, 3, 250999);
    EXPECT_EQ(getCurrentTime(), 1769936703250LL);
}

TEST_F(DateUtilTest, AllTimeStringEndsWithLow32BitsSigned) {
    at("UTC", 2026, 2, 1, 9, 5, 3, 250000);
    EXPECT_EQ(getAllTimeString(), "2026-2-1-9-5-3-410177298");
    at("UTC", 2026, 2, 22, 9, 5, 3, 250000);  // the low 32 bits have the top bit set
    EXPECT_EQ(getAllTimeString(), "2026-2-22-9-5-3--2070389998");
}

}  // namespace
