#pragma once
// What the records tests share: a writing's record as the lesson hands it to the store, one column
// of a list the store gives, and the log a test captures and searches.

#include <mutex>
#include <string>
#include <vector>

#include "Classes/model/PicInfo.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"

namespace lianzi::test {

// A record of a saved writing of `keyZi` whose picture is at `picture`, with the character's own
// title and thumbnail.
inline PicInfo* writingRecord(const std::string& keyZi, const std::string& picture) {
    PicInfo* item = PicInfo::create();
    item->keyZi = keyZi;
    item->title = "letter_" + keyZi;
    item->ziHistory = picture;
    item->thumb = "data/qiaolumen/letter_thumb/L_" + keyZi + "@2x~ipad.png";
    return item;
}

// One field of every record of a list, in the list's order.
inline std::vector<std::string> columnOf(engine::Array* items, std::string PicInfo::*member) {
    std::vector<std::string> out;
    for (size_t i = 0; i < items->count(); ++i) out.push_back(items->at<PicInfo>(i)->*member);
    return out;
}

// Every log line of the process while it lives (from any thread).
class CapturedLog {
public:
    CapturedLog() {
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~CapturedLog() { engine::setLogSink(nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Whether a line holds `text`.
    bool has(const std::string& text) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& line : m_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace lianzi::test
