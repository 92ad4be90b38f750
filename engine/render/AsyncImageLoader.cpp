#include "engine/render/AsyncImageLoader.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/LimitedTextureCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"

namespace engine {

namespace {
// Raised on the main thread and lowered on the workers, hence atomic.
std::atomic<int> g_runningWorkers{0};

// Picture files larger than this are not read: no picture the app shows comes near it.
constexpr size_t kMaxPictureFileBytes = 64u << 20;

// The workers and what they share. Never destroyed: a worker may still be ending as the process
// does.
struct Pool {
    std::mutex mutex;
    std::condition_variable budgetFreed;
    std::deque<std::function<void()>> waiting;
    int threads = 0;
    size_t budget = AsyncImageLoader::kDefaultDecodeBudget;
    size_t decoding = 0;
    size_t peak = 0;
};
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

void poolWorker() {
    Pool& p = pool();
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            if (p.waiting.empty()) {
                --p.threads;
                break;
            }
            work = std::move(p.waiting.front());
            p.waiting.pop_front();
        }
        work();
    }
}

// Queues `work` for the pool, starting a worker when fewer than kDecodeThreads run. False when no
// worker runs and none could be started (nothing was queued).
bool enqueueDecode(std::function<void()> work) {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.threads < AsyncImageLoader::kDecodeThreads) {
        try {
            std::thread(poolWorker).detach();
            ++p.threads;
        } catch (const std::system_error& e) {
            log("AsyncImageLoader: cannot start a worker thread: %s", e.what());
            if (p.threads == 0) return false;
        }
    }
    p.waiting.push_back(std::move(work));
    return true;
}

// Holds `bytes` of the decode budget from construction to destruction, waiting until they fit
// (or until nothing else is decoding).
class DecodeReservation {
public:
    explicit DecodeReservation(size_t bytes) : m_bytes(bytes) {
        Pool& p = pool();
        std::unique_lock<std::mutex> lock(p.mutex);
        p.budgetFreed.wait(lock, [&] { return p.decoding == 0 || p.decoding + m_bytes <= p.budget; });
        p.decoding += m_bytes;
        p.peak = std::max(p.peak, p.decoding);
    }
    ~DecodeReservation() {
        Pool& p = pool();
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            p.decoding -= m_bytes;
        }
        p.budgetFreed.notify_all();
    }
    DecodeReservation(const DecodeReservation&) = delete;
    DecodeReservation& operator=(const DecodeReservation&) = delete;

private:
    size_t m_bytes;
};

std::string cacheKey(const std::string& name, const AsyncImageLoader::Options& options) {
    return name + "#" + std::to_string(options.fitWidth) + "x" + std::to_string(options.fitHeight);
}
}  // namespace

// Shared by the ticket, the worker and the hand-over. The callbacks are touched on the main thread
// only; the worker writes the pixels and `decoded` before posting, which publishes them.
struct AsyncImageLoader::Ticket::Job {
    std::string path;                  // as asked for
    std::string fullPath;              // resolved on the main thread; empty when not found
    std::vector<unsigned char> bytes;  // what to decode when no file is read
    bool fromMemory = false;
    AsyncImageLoader::Options options;
    AsyncImageLoader::LoadedCallback onLoaded;
    AsyncImageLoader::FailedCallback onFailed;
    std::atomic<bool> cancelled{false};
    bool done = false;         // main thread
    RefPtr<Texture2D> cached;  // main thread: found in options.keepIn
    ImageData image;           // worker, then main thread
    bool decoded = false;
    bool overBudget = false;  // worker, then main thread
};

// Does nothing on a default-made ticket. A decode already running is not interrupted; its result
// is dropped in handOver().
void AsyncImageLoader::Ticket::cancel() {
    if (!m_job) return;
    m_job->cancelled = true;
    // Released here, on the main thread.
    m_job->onLoaded = nullptr;
    m_job->onFailed = nullptr;
}

bool AsyncImageLoader::Ticket::isCancelled() const {
    return m_job && m_job->cancelled;
}
bool AsyncImageLoader::Ticket::isDone() const {
    return m_job && m_job->done;
}

int AsyncImageLoader::runningWorkerCount() {
    return g_runningWorkers;
}

void AsyncImageLoader::setDecodeBudget(size_t bytes) {
    std::lock_guard<std::mutex> lock(pool().mutex);
    pool().budget = bytes;
}
size_t AsyncImageLoader::decodeBudget() {
    std::lock_guard<std::mutex> lock(pool().mutex);
    return pool().budget;
}
size_t AsyncImageLoader::decodingBytes() {
    std::lock_guard<std::mutex> lock(pool().mutex);
    return pool().decoding;
}
size_t AsyncImageLoader::peakDecodingBytes() {
    std::lock_guard<std::mutex> lock(pool().mutex);
    return pool().peak;
}

AsyncImageLoader::Ticket AsyncImageLoader::load(const std::string& path, LoadedCallback onLoaded,
                                                FailedCallback onFailed) {
    return load(path, std::move(onLoaded), std::move(onFailed), Options());
}

AsyncImageLoader::Ticket AsyncImageLoader::load(const std::string& path, LoadedCallback onLoaded,
                                                FailedCallback onFailed, const Options& options) {
    auto job = std::make_shared<Ticket::Job>();
    job->path = path;
    job->fullPath = path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path);
    return start(job, std::move(onLoaded), std::move(onFailed), options);
}

AsyncImageLoader::Ticket AsyncImageLoader::loadData(std::vector<unsigned char> bytes, const std::string& name,
                                                    LoadedCallback onLoaded, FailedCallback onFailed,
                                                    const Options& options) {
    auto job = std::make_shared<Ticket::Job>();
    job->path = name;
    // Not looked up as a file: it serves as the texture's cache key.
    job->fullPath = name;
    job->bytes = std::move(bytes);
    job->fromMemory = true;
    return start(job, std::move(onLoaded), std::move(onFailed), options);
}

AsyncImageLoader::Ticket AsyncImageLoader::start(const std::shared_ptr<Ticket::Job>& job,
                                                 LoadedCallback onLoaded, FailedCallback onFailed,
                                                 const Options& options) {
    job->options = options;
    if (!job->options.scheduler) job->options.scheduler = Director::getInstance()->getScheduler();
    job->onLoaded = std::move(onLoaded);
    job->onFailed = std::move(onFailed);
    Scheduler* scheduler = job->options.scheduler;

    if (job->options.keepIn && !job->fullPath.empty()) {
        job->cached = job->options.keepIn->find(cacheKey(job->fullPath, job->options));
        if (job->cached) {
            job->bytes.clear();
            scheduler->performFunctionInMainThread([job] { handOver(job); });
            return Ticket(job);
        }
    }
    if (job->fromMemory ? job->bytes.empty() : job->fullPath.empty()) {
        scheduler->performFunctionInMainThread([job] { handOver(job); });
        return Ticket(job);
    }
    ++g_runningWorkers;
    const bool queued = enqueueDecode([job, scheduler] {
        decode(job);
        // Before the load counts as done: the codec may be replaced (or the process end) after.
        ImageCodec::get().endWorkerThread();
        scheduler->performFunctionInMainThread([job] { handOver(job); });
        --g_runningWorkers;
    });
    if (!queued) {
        --g_runningWorkers;
        scheduler->performFunctionInMainThread([job] { handOver(job); });
    }
    return Ticket(job);
}

void AsyncImageLoader::decode(const std::shared_ptr<Ticket::Job>& job) {
    if (job->cancelled) return;
    try {
        std::vector<unsigned char> bytes = std::move(job->bytes);
        if (!job->fromMemory && !FileUtils::readRegularFile(job->fullPath, bytes, kMaxPictureFileBytes))
            bytes.clear();
        if (!bytes.empty()) {
            // What the decoder will hold, from the size the header states (a picture whose header
            // the codec cannot read is refused by the codec as well).
            int width = 0, height = 0, perPixel = 0;
            size_t need = bytes.size();
            if (ImageCodec::get().statedSize(bytes.data(), bytes.size(), width, height, perPixel))
                need += size_t(width) * size_t(height) * size_t(perPixel);
            if (need > decodeBudget()) {
                job->overBudget = true;
            } else {
                DecodeReservation reservation(need);
                if (!job->cancelled)
                    job->decoded = Image::decodeFitting(bytes.data(), bytes.size(), job->options.fitWidth,
                                                        job->options.fitHeight, job->image);
            }
        }
    } catch (...) {
        // Out of memory for a huge file: a failed load like any other.
        job->decoded = false;
    }
    if (!job->decoded) job->image = ImageData();
}

void AsyncImageLoader::handOver(const std::shared_ptr<Ticket::Job>& job) {
    if (job->cancelled || job->done) return;
    job->done = true;
    // Taken out first: a callback may cancel, or start another load.
    auto onLoaded = std::move(job->onLoaded);
    auto onFailed = std::move(job->onFailed);
    job->onLoaded = nullptr;
    job->onFailed = nullptr;

    RefPtr<Texture2D> texture = job->cached;
    job->cached = nullptr;
    if (!texture && job->decoded) {
        Image* image = Image::create();
        if (image && image->initWithImageData(std::move(job->image))) {
            texture = job->options.cacheTexture ? TextureCache::getInstance()->addImage(image, job->fullPath)
                                                : Texture2D::createWithImage(image);
        }
        job->image = ImageData();
        LimitedTextureCache* keepIn = job->options.keepIn;
        if (texture && keepIn && !keepIn->add(cacheKey(job->fullPath, job->options), texture.get())) {
            log("AsyncImageLoader: no room for %s (%zu of %zu bytes of pictures kept)",
                clippedForLog(job->path).c_str(), keepIn->bytes(), keepIn->ceiling());
            texture = nullptr;
        }
    }
    if (job->overBudget)
        log("AsyncImageLoader: %s is larger than the decode budget", clippedForLog(job->path).c_str());
    if (texture) {
        if (onLoaded) onLoaded(texture.get());
        return;
    }
    if (onFailed) {
        onFailed();
    } else {
        log("AsyncImageLoader: cannot load %s", clippedForLog(job->path).c_str());
    }
}

}  // namespace engine
