#pragma once
// Decodes a picture file on a worker thread and makes its texture on the main thread. A small pool
// of workers (kDecodeThreads, started when there is work and ending when there is none) decodes
// the loads in the order they were asked for, and together they decode no more than the decode
// budget at once (a picture counts what the codec says decoding it holds, from the size its header
// states), so a list of large pictures is decoded a few at a time instead of all together.
// The worker reads and decodes into plain pixels only (Image::decodeFitting); the Image, the
// texture and every callback live on the main thread, delivered through the scheduler's
// main-thread queue. A missing or broken file reports failure (never a crash), and so does a
// picture larger than the whole decode budget; a cancelled load reports nothing.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class LimitedTextureCache;
class Scheduler;
class Texture2D;

class AsyncImageLoader {
public:
    using LoadedCallback = std::function<void(Texture2D* texture)>;
    using FailedCallback = std::function<void()>;

    struct Options {
        // Keep the texture in the TextureCache under the file's full path (replacing an older
        // one); otherwise the texture is only in the release pool when onLoaded runs.
        bool cacheTexture = true;
        // Where the hand-over runs; the director's scheduler when null.
        Scheduler* scheduler = nullptr;
        // Decoded no larger than fitWidth x fitHeight pixels (0: no bound that way), keeping its
        // proportions: what it is shown at, not what it was sent at.
        int fitWidth = 0;
        int fitHeight = 0;
        // Looked up here first (under the load's name and fit) and kept here once made; a texture
        // the cache has no room for is a failed load.
        LimitedTextureCache* keepIn = nullptr;
    };

    static constexpr int kDecodeThreads = 3;
    static constexpr size_t kDefaultDecodeBudget = size_t(160) << 20;
    // Main thread, while no load is under way (tests).
    static void setDecodeBudget(size_t bytes);
    static size_t decodeBudget();
    // Bytes the workers are decoding now, and the most they held at once since the start.
    static size_t decodingBytes();
    static size_t peakDecodingBytes();

    // One load in flight. Copies share the load; letting every copy go does not cancel it.
    class Ticket {
    public:
        Ticket() = default;
        // Main thread: no callback runs after this, and both callbacks are released at once.
        void cancel();
        bool isCancelled() const;
        // True once a callback has run (or would have, had one been given).
        bool isDone() const;

    private:
        friend class AsyncImageLoader;
        struct Job;
        explicit Ticket(std::shared_ptr<Job> job) : m_job(std::move(job)) {}
        std::shared_ptr<Job> m_job;
    };

    // Main thread. `path` is looked up on the file search path now. Exactly one of the callbacks
    // runs later on the main thread (never during this call): onLoaded with the texture, or
    // onFailed when the file is missing, unreadable or not a picture. Without onFailed a failure is
    // logged as "AsyncImageLoader: cannot load <path>".
    static Ticket load(const std::string& path, LoadedCallback onLoaded, FailedCallback onFailed = nullptr);
    static Ticket load(const std::string& path, LoadedCallback onLoaded, FailedCallback onFailed,
                       const Options& options);

    // The same for picture bytes already in memory (a downloaded icon): `name` only names the load
    // in the log and, with cacheTexture, in the TextureCache. Never calls back during this call.
    static Ticket loadData(std::vector<unsigned char> bytes, const std::string& name, LoadedCallback onLoaded,
                           FailedCallback onFailed, const Options& options);

    // Loads not yet handed over: waiting for a worker or decoding (tests wait for 0 before
    // tearing the director down).
    static int runningWorkerCount();

private:
    static Ticket start(const std::shared_ptr<Ticket::Job>& job, LoadedCallback onLoaded,
                        FailedCallback onFailed, const Options& options);
    static void decode(const std::shared_ptr<Ticket::Job>& job);
    static void handOver(const std::shared_ptr<Ticket::Job>& job);
};

}  // namespace engine
