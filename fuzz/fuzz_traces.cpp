// A trace document (the file --check-traces judges): any bytes, read by the trace reader a trace at a
// time on this thread and by the read-ahead on workers. Both must give the same traces from the same
// arrays, end at the same place and say the same about it; a difference aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Classes/scene/game/TraceChecker.h"
#include "Classes/scene/game/TraceReadAhead.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool same(const TraceChecker::Trace& a, const TraceChecker::Trace& b) {
    return a.id == b.id && a.key == b.key && a.stroke == b.stroke && a.points == b.points &&
           a.attempts == b.attempts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::initEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream plainIn(text), aheadIn(text);
    TraceChecker::Reader plain(plainIn);
    TraceReadAhead ahead(aheadIn, 2);
    TraceChecker::Trace a, b;
    for (;;) {
        const bool gotA = plain.next(a), gotB = ahead.next(b);
        if (gotA != gotB) std::abort();
        if (!gotA) break;
        if (!same(a, b) || plain.arrayNumber() != ahead.arrayNumber()) std::abort();
    }
    if (plain.ok() != ahead.ok() || plain.error() != ahead.error()) std::abort();
    return 0;
}
