#pragma once
// A trace document read ahead of its judging: one worker thread cuts the stream into the text of
// each entry of "traces" (TraceChecker::Reader), a few others read those texts as JSON, and the
// caller takes the traces in the file's order, as from the Reader itself: the same traces, the
// same end and the same error, and a JSON fault is logged when the caller reaches it, not when a
// worker meets it. At most a few thousand traces are read ahead, so memory does not grow with the
// file. Where no thread can be started, the caller's thread reads, as the Reader does.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/scene/game/TraceChecker.h"

class TraceReadAhead {
public:
    // `workers` threads read JSON (at least one); the stream is read by another.
    TraceReadAhead(std::istream& in, int workers);
    ~TraceReadAhead();
    TraceReadAhead(const TraceReadAhead&) = delete;
    TraceReadAhead& operator=(const TraceReadAhead&) = delete;

    // As TraceChecker::Reader's.
    bool next(TraceChecker::Trace& trace);
    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    int arrayNumber() const { return m_array; }

    // The readers a machine of `cores` cores gets beside the thread that judges and the one that cuts.
    static int workersFor(unsigned cores);

private:
    struct Entry {
        std::string text;  // let go once read
        TraceChecker::Trace trace;
        int array = 0;
        bool fault = false;  // the text is no JSON (`why` says how); nothing after it counts
        std::string why;
    };
    // Entries in the file's order; the last one of the stream carries how it ended.
    struct Chunk {
        size_t number = 0;
        std::vector<Entry> entries;
        bool last = false;
        bool ok = false;
        std::string error;
        bool faultUnlogged = false;
    };

    void cut();          // the cutter: the stream into entries' texts
    void readEntries();  // a worker: cut texts to traces
    void stop();
    bool finish(bool ok, const std::string& error, bool logFault);

    TraceChecker::Reader m_reader;
    bool m_inline = false;  // no threads: next() reads through m_reader
    bool m_ended = false;
    bool m_ok = false;
    std::string m_error;
    int m_array = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Chunk>> m_toRead;      // cut, waiting for a worker
    std::map<size_t, std::unique_ptr<Chunk>> m_read;  // read, waiting for the caller
    size_t m_chunksAhead = 0;                         // cut and not yet taken by the caller
    bool m_cutDone = false;
    bool m_stopping = false;

    std::unique_ptr<Chunk> m_current;  // the caller's
    size_t m_at = 0;                   // in m_current
    size_t m_nextChunk = 0;

    std::vector<std::thread> m_workers;
    std::thread m_cutter;
};
