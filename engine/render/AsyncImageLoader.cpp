#include "engine/render/AsyncImageLoader.h"

#include <sys/stat.h>

#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"

namespace engine {

namespace {
std::atomic<int> g_runningWorkers{0};

// Reads a whole regular file; false when it cannot be opened or read (folders included).
bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
}  // namespace

// Shared by the ticket, the worker and the hand-over. The callbacks are touched on the main thread
// only; the worker writes the pixels and `decoded` before posting, which publishes them.
struct AsyncImageLoader::Ticket::Job {
    std::string path;      // as asked for
    std::string fullPath;  // resolved on the main thread; empty when not found
    AsyncImageLoader::Options options;
    AsyncImageLoader::LoadedCallback onLoaded;
    AsyncImageLoader::FailedCallback onFailed;
    std::atomic<bool> cancelled{false};
    bool done = false;  // main thread
    ImageData image;    // worker, then main thread
    bool decoded = false;
};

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
    job->options = options;
    if (!job->options.scheduler) job->options.scheduler = Director::getInstance()->getScheduler();
    job->onLoaded = std::move(onLoaded);
    job->onFailed = std::move(onFailed);
    Scheduler* scheduler = job->options.scheduler;

    if (job->fullPath.empty()) {
        scheduler->performFunctionInMainThread([job] { handOver(job); });
        return Ticket(job);
    }
    ++g_runningWorkers;
    try {
        std::thread([job, scheduler] {
            if (!job->cancelled) {
                try {
                    std::vector<unsigned char> bytes;
                    if (readFile(job->fullPath, bytes) && !bytes.empty())
                        job->decoded = Image::decode(bytes.data(), bytes.size(), job->image);
                } catch (...) {
                    // Out of memory for a huge file: a failed load like any other.
                    job->decoded = false;
                }
                if (!job->decoded) job->image = ImageData();
            }
            sdl::endWorkerThread();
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
    if (job->cancelled || job->done) return;
    job->done = true;
    // Taken out first: a callback may cancel, or start another load.
    auto onLoaded = std::move(job->onLoaded);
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
        job->image = ImageData();
    }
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
