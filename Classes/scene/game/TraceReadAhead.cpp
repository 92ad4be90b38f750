/*
 * Reads a trace document ahead of its caller while handing the traces over in file order. One
 * cutter thread slices the stream into numbered chunks of raw entry text, workers turn these into
 * traces in whatever order they finish, and next() takes the chunks by number. One mutex and one
 * condition variable guard the two queues, the stop and done flags and the count of chunks ahead.
 * JSON faults are not logged on the threads; finish() logs them on the caller's thread when
 * reading gets there.
 */
#include "Classes/scene/game/TraceReadAhead.h"

#include <algorithm>
#include <exception>
#include <istream>
#include <utility>

#include "Classes/common/JsonReader.h"

namespace {

// A chunk is what a worker takes at a time: enough to make the hand-over cheap, little enough that
// the workers share the file evenly.
constexpr size_t kChunkEntries = 64;
// Tested before an entry is added, so a chunk may overshoot: two entries of 200 KB both go in, and
// a third does not.
constexpr size_t kChunkBytes = 256 * 1024;
// Chunks read ahead of the caller: some 8,000 traces, what the checker judges in one go.
constexpr size_t kChunksAhead = 128;
constexpr int kMostWorkers = 4;

}  // namespace

// An unknown core count of 0 gives -2, clamped to 1; 5 cores give 3 workers, 8 give 6, clamped to
// 4.
int TraceReadAhead::workersFor(unsigned cores) {
    return std::clamp(static_cast<int>(cores) - 2, 1, kMostWorkers);
}

TraceReadAhead::TraceReadAhead(std::istream& in, int workers) : m_reader(in, false) {
    try {
        for (int i = 0; i < std::max(1, workers); ++i)
            m_workers.emplace_back(&TraceReadAhead::readEntries, this);
        m_cutter = std::thread(&TraceReadAhead::cut, this);
    } catch (const std::exception&) {
        // No threads to be had: the stream is read here, untouched so far.
        stop();
        m_inline = true;
    }
}

TraceReadAhead::~TraceReadAhead() {
    stop();
}

// May run twice, from finish() and then the destructor: joined threads are no longer joinable. The
// queues are cleared without the lock, which is sound only after the joins.
void TraceReadAhead::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_cutter.joinable()) m_cutter.join();
    for (std::thread& worker : m_workers)
        if (worker.joinable()) worker.join();
    m_workers.clear();
    m_toRead.clear();
    m_read.clear();
}

void TraceReadAhead::cut() {
    for (size_t number = 0;; ++number) {
        auto chunk = std::make_unique<Chunk>();
        chunk->number = number;
        size_t bytes = 0;
        try {
            while (chunk->entries.size() < kChunkEntries && bytes < kChunkBytes) {
                Entry entry;
                if (!m_reader.nextText(entry.text)) {
                    chunk->last = true;
                    chunk->ok = m_reader.ok();
                    chunk->error = m_reader.error();
                    chunk->faultUnlogged = m_reader.faultUnlogged();
                    break;
                }
                // Kept with the entry because the cutter may be in a later array by the time the
                // caller gets this trace.
                entry.array = m_reader.arrayNumber();
                bytes += entry.text.size();
                chunk->entries.push_back(std::move(entry));
            }
        } catch (const std::exception&) {
            // An entry too large to hold: the document ends here.
            chunk->last = true;
            chunk->ok = false;
            chunk->error = "an entry of \"traces\" is too large to read";
        }
        const bool last = chunk->last;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The count covers chunks waiting, being parsed and parsed, until next() takes them,
            // so a slow caller holds the cutter back.
            m_changed.wait(lock, [this] { return m_stopping || m_chunksAhead < kChunksAhead; });
            if (m_stopping) return;
            ++m_chunksAhead;
            m_toRead.push_back(std::move(chunk));
            // Set under the same lock as the push, so a worker that finds the queue empty and this
            // flag set knows nothing more will come.
            m_cutDone = last;
        }
        m_changed.notify_all();
        if (last) return;
    }
}

void TraceReadAhead::readEntries() {
    for (;;) {
        std::unique_ptr<Chunk> chunk;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_toRead.empty() || m_cutDone; });
            if (m_stopping || m_toRead.empty()) return;
            chunk = std::move(m_toRead.front());
            m_toRead.pop_front();
        }
        for (size_t i = 0; i < chunk->entries.size(); ++i) {
            Entry& entry = chunk->entries[i];
            try {
                entry.fault = !TraceChecker::Reader::readTrace(entry.text, entry.trace, entry.why, false);
            } catch (const std::exception&) {
                entry.fault = true;
                entry.why = "an entry of \"traces\" is too large to read";
            }
            // Swapping releases the text's memory, which clear() need not do.
            std::string().swap(entry.text);
            if (entry.fault) {
                // Nothing after a fault is read: the caller stops there.
                chunk->entries.resize(i + 1);
                break;
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Copied first, since the move on the next line empties the pointer.
            const size_t number = chunk->number;
            m_read[number] = std::move(chunk);
        }
        m_changed.notify_all();
    }
}

bool TraceReadAhead::finish(bool ok, const std::string& error, bool logFault) {
    if (logFault) logJsonFault();
    m_ended = true;
    // The error is copied before the current chunk is freed.
    m_ok = ok;
    m_error = error;
    m_current.reset();
    stop();
    return false;
}

bool TraceReadAhead::next(TraceChecker::Trace& trace) {
    if (m_ended) return false;
    if (m_inline) {
        if (m_reader.next(trace)) {
            m_array = m_reader.arrayNumber();
            return true;
        }
        return finish(m_reader.ok(), m_reader.error(), m_reader.faultUnlogged());
    }
    for (;;) {
        if (m_current && m_at < m_current->entries.size()) {
            Entry& entry = m_current->entries[m_at++];
            if (entry.fault) return finish(false, "not JSON: " + entry.why, true);
            m_array = entry.array;
            trace = std::move(entry.trace);
            return true;
        }
        // Reached only once the chunk's entries are used up, so traces before the end or a fault
        // are still delivered.
        if (m_current && m_current->last) {
            const Chunk& end = *m_current;
            return finish(end.ok, std::string(end.error), end.faultUnlogged);
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Waits for this very number: if chunk 3 is parsed before chunk 2, it stays in the
            // map.
            m_changed.wait(lock, [this] { return m_read.count(m_nextChunk) > 0; });
            auto found = m_read.find(m_nextChunk);
            m_current = std::move(found->second);
            m_read.erase(found);
            ++m_nextChunk;
            --m_chunksAhead;
        }
        m_changed.notify_all();
        m_at = 0;
    }
}
