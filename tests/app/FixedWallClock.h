#pragma once
// Holds the app's wall clock (DateUtil's) at a moment the test chooses, in a time zone it chooses,
// and gives both back at the end: the clock to the system's, TZ to what it was.

#include <stdlib.h>
#include <sys/time.h>

#include <ctime>
#include <string>

#include "Classes/common/DateUtil.h"

class FixedWallClock {
public:
    FixedWallClock() {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz) m_tz = tz;
    }
    ~FixedWallClock() {
        ::detail::setWallClock(nullptr);
        if (m_hadTz)
            setenv("TZ", m_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    FixedWallClock(const FixedWallClock&) = delete;
    FixedWallClock& operator=(const FixedWallClock&) = delete;

    void setZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    // The clock stands at this moment, given in UTC, until set again.
    void at(int year, int month, int day, int hour, int minute, int second, int usec = 0) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        const time_t utc = timegm(&tm);
        ::detail::setWallClock([utc, usec] {
            timeval tv{};
            tv.tv_sec = utc;
            tv.tv_usec = usec;
            return tv;
        });
    }

private:
    bool m_hadTz = false;
    std::string m_tz;
};
