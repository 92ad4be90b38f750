#pragma once
// The engine's log function: printf-style, one line to stderr (or to a capture installed by tests).

#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests install a sink to see what was logged; pass nullptr to restore stderr. Main thread or workers.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
