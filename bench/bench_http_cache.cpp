// The answer from the per-run HTTP cache: getUrlRequest of a cached URL reads the file and calls the
// delegate before it returns. Goal: <= 1 ms for the app's documents and pictures.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Classes/common/MCHttpRequest.h"
#include "bench/harness/TempFolder.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/host/recording/RecordingHost.h"

using lianzi::bench::TempFolder;

namespace {

struct Sink : MCHttpRequestDelegate {
    long bytes = 0;
    void mcRequestFinish(MCHttpRequest*, char*, long length) override { bytes += length; }
};

// A cache folder holding one file of `size` bytes for `url`.
class CachedUrl {
public:
    CachedUrl(const std::string& url, size_t size) : m_url(url) {
        m_dir = m_folder.path();
        auto host = std::make_unique<engine::RecordingHost>();
        host->setString("getCachePath", m_dir);
        engine::Host::setInstance(std::move(host));
        const std::string body(size, 'x');
        FILE* f = std::fopen(MCHttpRequest::getFilePathOfUrl(url).c_str(), "wb");
        if (f) {
            std::fwrite(body.data(), 1, body.size(), f);
            std::fclose(f);
        }
    }
    ~CachedUrl() { engine::Host::setInstance(nullptr); }
    const std::string& url() const { return m_url; }

private:
    TempFolder m_folder;
    std::string m_url, m_dir;
};

void BM_CachedAnswer(benchmark::State& state) {
    engine::setLogSink([](const std::string&) {});
    CachedUrl cached("http://127.0.0.1:8765/tarvel/app_center/banner/lianzi.png", size_t(state.range(0)));
    Sink sink;
    engine::RefPtr<MCHttpRequest> request = MCHttpRequest::create();
    request->setDelegate(&sink);
    for (auto _ : state) {
        request->getUrlRequest(cached.url());
        benchmark::DoNotOptimize(sink.bytes);
    }
    if (!request->getIsReadFromCache()) state.SkipWithError("not answered from the cache");
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    engine::AutoreleasePool::getInstance().clear();
    engine::setLogSink(nullptr);
}
// The version document (~100 bytes), a list (~4 KB), an icon (~10 KB) and a banner picture (~70 KB).
BENCHMARK(BM_CachedAnswer)
    ->Arg(100)
    ->Arg(4 << 10)
    ->Arg(10 << 10)
    ->Arg(70 << 10)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
