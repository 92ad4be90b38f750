/*
 * Formats a printf-style message into one line, cuts it if it is too long, and hands it to the
 * installed sink or to stderr. The sink and its mutex are function-local statics, so logging works
 * even during static initialisation.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
// The largest prefix of data[0, limit) that ends on a UTF-8 character boundary.
size_t characterBoundary(const char* data, size_t limit) {
    // Reads data[limit], so limit must be below the length, as clippedForLog ensures. For bytes 61
    // C3 A9 and limit 2, A9 is a continuation byte, so the cut moves back to 1.
    size_t n = limit;
    // Continuation bytes (10xxxxxx) belong to the character that starts before them.
    while (n > 0 && (static_cast<unsigned char>(data[n]) & 0xC0) == 0x80) --n;
    return n;
}
}  // namespace

std::string clippedForLog(const char* data, size_t length, size_t limit) {
    if (!data) return std::string();
    if (length <= limit) return std::string(data, length);
    std::string out(data, characterBoundary(data, limit));
    out += "... (" + std::to_string(length) + " bytes)";
    return out;
}

std::string clippedForLog(const std::string& text, size_t limit) {
    return clippedForLog(text.data(), text.size(), limit);
}

void log(const char* format, ...) {
    if (!format) return;
    char small[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args; the copy serves the second pass for lines that do not fit
    // in small.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof small) {
        line.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        line.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(copy);
    if (line.size() > kLongestLogLine) line = clippedForLog(line, kLongestLogLine);

    // Held while the sink runs, so a sink must not call log or setLogSink itself.
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sink()) {
        sink()(line);
        return;
    }
    if (line.empty() || line.back() != '\n') line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void setLogSink(std::function<void(const std::string&)> s) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(s);
}

}  // namespace engine
