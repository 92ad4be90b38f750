#pragma once
// Local date and time strings. The wall clock is read here only (not in game logic); tests replace
// it to fix the moment.

#include <sys/time.h>

#include <cstdint>
#include <functional>
#include <string>

struct DateParts {
    int year;     // four digits
    int month;    // 1..12
    int day;      // 1..31
    int weekday;  // 0 = Sunday .. 6
    int hour;     // 0..23
    int minute;
    int second;
};

// The current local date and time into *out; 0, or -1 (and nothing filled) when out is null.
int getLocalDate(DateParts* out);
// Milliseconds since 1970-01-01 UTC.
int64_t getCurrentTime();
// "YYYY-MM-DD hh-mm-ss" of the local time, e.g. "2026-03-05 14-07-09".
std::string getTimeString();
// "Y-M-D-h-m-s-L" without padding, L the low 32 bits of getCurrentTime() as a signed number; a
// unique part for file names.
std::string getAllTimeString();

namespace detail {
// Replaces the system clock (gettimeofday); nullptr restores it.
void setWallClock(std::function<timeval()> clock);
}  // namespace detail
