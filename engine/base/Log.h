#pragma once
// The engine's log function: printf-style, one line to stderr (or to a capture installed by tests).

#include <functional>
#include <string>

namespace engine {

// A line longer than kLongestLogLine bytes is cut there (on a character boundary) and ends with
// how long it was, so no document or string from outside fills the log.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
constexpr size_t kLongestLogLine = 8192;

// Outside data (a document, an address, a version string) for a log line: at most `limit` bytes
// of it, cut on a UTF-8 character boundary, followed by "... (N bytes)" when it was longer.
constexpr size_t kLogExcerptBytes = 256;
std::string clippedForLog(const std::string& text, size_t limit = kLogExcerptBytes);
std::string clippedForLog(const char* data, size_t length, size_t limit = kLogExcerptBytes);

// Tests install a sink to see what was logged; pass nullptr to restore stderr. Main thread or workers.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
