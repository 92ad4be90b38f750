/*
 * Logs host calls in the order they arrive and answers them from preset values. Each call is
 * logged before the check for a missing method, so a refused call still shows up in the log.
 */
#include "engine/platform/host/recording/RecordingHost.h"

namespace engine {

void RecordingHost::setMissing(const std::string& method, bool missing) {
    if (missing)
        m_missing.insert(method);
    else
        m_missing.erase(method);
}

std::vector<RecordingHost::Call> RecordingHost::callsTo(const std::string& method) const {
    std::vector<Call> out;
    for (const Call& c : m_calls)
        if (c.method == method) out.push_back(c);
    return out;
}

std::optional<bool> RecordingHost::isSDCardExist() {
    m_calls.push_back({"isSDCardExist", {}});
    if (isMissing("isSDCardExist")) return std::nullopt;
    return m_sdCardExist;
}

std::optional<std::string> RecordingHost::answer(const std::string& method) {
    m_calls.push_back({method, {}});
    if (isMissing(method)) return std::nullopt;
    auto it = m_strings.find(method);
    // Uses find, because operator[] would add an empty entry for every unset name.
    return it == m_strings.end() ? std::string() : it->second;
}

bool RecordingHost::record(const std::string& method, std::vector<std::string> args) {
    m_calls.push_back({method, std::move(args)});
    return !isMissing(method);
}

}  // namespace engine
