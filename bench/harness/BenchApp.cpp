/*
 * Sets up and tears down the process-wide state that a benchmark's app code reads. The constructor
 * points settings and downloads into one temporary folder, installs the host, fills the game state
 * and loads the course, then creates the saver. Because host and store are shared singletons,
 * destroying one object also clears them for another still alive, so keep one at a time.
 */
#include "bench/harness/BenchApp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/ObjString.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/platform/http/curl/CurlHttpTransport.h"

using namespace engine;

namespace lianzi::bench {

BenchApp::BenchApp() {
    setLogSink([](const std::string&) {});
    m_dir = m_folder.path();
    std::filesystem::create_directories(m_dir + "/sd");
    UserDefault::setStorePath(m_dir + "/UserDefault.xml");
    UserDefault::getInstance()->setBoolForKey("key_comment", true);
    auto host = std::make_unique<RecordingHost>();
    host->setString("getDownloadPath", m_dir + "/sd");
    host->setString("getPackege", "org.bench");
    Host::setInstance(std::move(host));
    HttpTransport::install(CurlHttpTransport::backend());
    ::detail::resetDownloadPathAttempt();
    gameState().app_is_no_ad = true;
    gameState().arrayGameName = Array::create();
    gameState().arrayGameName->addObject(ObjString::create(kGameNameWriting));
    MapLayer::sharedMapLayer()->parserGuanka();
    m_saver = std::make_unique<WordSaver>();
}

BenchApp::~BenchApp() {
    // The saver goes first, while the records store, the host and the folder still exist; the
    // members are destroyed only after this body.
    m_saver.reset();
    ::detail::resetSharedDBZihistory();
    Host::setInstance(nullptr);
}

double BenchApp::residentMb() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    if (n != 2) return -1;
    // The second field counts pages, not bytes: 25600 pages of 4096 bytes give 100 MB.
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace lianzi::bench
