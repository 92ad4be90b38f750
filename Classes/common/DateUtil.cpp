/*
 * Turns one replaceable wall clock into local date fields, milliseconds and text. Both string
 * functions start from getLocalDate(), and all readings pass through now(), so a clock set with
 * setWallClock() affects every result.
 */
#include "Classes/common/DateUtil.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Held inside a function so that it exists on first use, even while other static objects are still
// being set up.
std::function<timeval()>& wallClock() {
    static std::function<timeval()> clock;
    return clock;
}

timeval now() {
    if (wallClock()) return wallClock()();
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return tv;
}

// Going through strftime gives calendar numbers directly: tm_mon 2 prints as "03" and reads back
// as 3, with no offset to add.
int localField(const std::tm& tm, const char* format) {
    char text[16] = {0};
    std::strftime(text, sizeof text, format, &tm);
    return std::atoi(text);
}

}  // namespace

int getLocalDate(DateParts* out) {
    if (!out) return -1;
    const time_t seconds = now().tv_sec;
    std::tm tm{};
    localtime_r(&seconds, &tm);
    out->year = localField(tm, "%Y");
    out->month = localField(tm, "%m");
    out->day = localField(tm, "%d");
    out->weekday = localField(tm, "%w");
    out->hour = localField(tm, "%H");
    out->minute = localField(tm, "%M");
    out->second = localField(tm, "%S");
    return 0;
}

int64_t getCurrentTime() {
    const timeval tv = now();
    // Seconds are widened to 64 bits before multiplying; 5 s and 250999 us give 5250, the fraction
    // cut off.
    return static_cast<int64_t>(tv.tv_usec) / 1000 + static_cast<int64_t>(tv.tv_sec) * 1000;
}

std::string getTimeString() {
    DateParts d{};
    getLocalDate(&d);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d", d.year, d.month, d.day, d.hour,
                  d.minute, d.second);
    return text;
}

std::string getAllTimeString() {
    DateParts d{};
    getLocalDate(&d);
    // The low 32 bits read as a signed 32-bit number.
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(getCurrentTime())));
    char text[96];
    // A negative low part brings its own sign: -5 ends the text in "--5".
    std::snprintf(text, sizeof text, "%d-%d-%d-%d-%d-%d-%ld", d.year, d.month, d.day, d.hour, d.minute,
                  d.second, static_cast<long>(low));
    return text;
}

namespace detail {
void setWallClock(std::function<timeval()> clock) {
    wallClock() = std::move(clock);
}
}  // namespace detail
