/*
 * Carries a picture from a path or a block of bytes to a texture in three stages that share one
 * Job. load() and loadData() fill the Job on the main thread, start() sends a detached worker to
 * read and decode it, and handOver() runs from the scheduler's queue to build the texture and call
 * back. Loads that fail early, or whose thread cannot start, take the same queue, so a caller has
 * its ticket before a callback runs. Cancelling lets the worker finish but makes the hand-over do
 * nothing.
 */
#include "engine/render/AsyncImageLoader.h"

#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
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
    // Set on the main thread and read by the worker, which skips the reading and decoding if it
    // sees the flag in time.
    std::atomic<bool> cancelled{false};
    bool done = false;  // main thread
    ImageData image;    // worker, then main thread
    bool decoded = false;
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

    // What counts as nothing to load depends on the source: no bytes for a load from memory, no
    // resolved path for a file. The hand-over then finds `decoded` false and reports failure.
    if (job->fromMemory ? job->bytes.empty() : job->fullPath.empty()) {
        scheduler->performFunctionInMainThread([job] { handOver(job); });
        return Ticket(job);
    }
    // Counted before the thread exists, so a worker is never running uncounted; the catch below
    // takes it back when the thread cannot start.
    ++g_runningWorkers;
    try {
        std::thread([job, scheduler] {
            if (!job->cancelled) {
                try {
                    std::vector<unsigned char> bytes = std::move(job->bytes);
                    // A failed read leaves no bytes, which skips the decode and ends as a failed
                    // load.
                    if (!job->fromMemory &&
                        !FileUtils::readRegularFile(job->fullPath, bytes, kMaxPictureFileBytes))
                        bytes.clear();
                    // An exception must not leave the thread function, as that would end the
                    // process.
                    if (!bytes.empty()) job->decoded = Image::decode(bytes.data(), bytes.size(), job->image);
                } catch (...) {
                    // Out of memory for a huge file: a failed load like any other.
                    job->decoded = false;
                }
                // Drops whatever a failed decode left behind, so pixels travel on only with
                // `decoded` true.
                if (!job->decoded) job->image = ImageData();
            }
            ImageCodec::get().endWorkerThread();
            // Posted even when cancelled, since handOver() makes that check itself. It comes
            // before the count is lowered, so a count of 0 means that every worker has already
            // queued its hand-over.
            scheduler->performFunctionInMainThread([job] { handOver(job); });
            --g_runningWorkers;
        }).detach();
    } catch (const std::system_error& e) {
        --g_runningWorkers;
        log("AsyncImageLoader: cannot start a worker thread: %s", e.what());
        scheduler->performFunctionInMainThread([job] { handOver(job); });
    }
    return Ticket(job);
}

void AsyncImageLoader::handOver(const std::shared_ptr<Ticket::Job>& job) {
    // cancel() also runs on the main thread, so the flag cannot change between this test and the
    // taking of the callbacks.
    if (job->cancelled || job->done) return;
    job->done = true;
    // Taken out first: a callback may cancel, or start another load.
    auto onLoaded = std::move(job->onLoaded);
    // With the callbacks held in locals, a cancel() from inside one clears only the Job's emptied
    // members and not the function being run.
    auto onFailed = std::move(job->onFailed);
    job->onLoaded = nullptr;
    job->onFailed = nullptr;

    Texture2D* texture = nullptr;
    if (job->decoded) {
        Image* image = Image::create();
        if (image && image->initWithImageData(std::move(job->image))) {
            texture = job->options.cacheTexture ? TextureCache::getInstance()->addImage(image, job->fullPath)
                                                : Texture2D::createWithImage(image);
        }
        // Tickets may keep the Job alive long after the load, so its pixels are let go here.
        job->image = ImageData();
    }
    // The texture is null when decoding failed and also when the image or texture could not be
    // made from good pixels; all of these end in the failure path.
    if (texture) {
        if (onLoaded) onLoaded(texture);
        return;
    }
    if (onFailed) {
        onFailed();
    } else {
        log("AsyncImageLoader: cannot load %s", job->path.c_str());
    }
}

}  // namespace engine
