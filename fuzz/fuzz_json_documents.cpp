// The JSON documents: any bytes as each of them, read by the app's own code. The station file of
// the character grid; the version document, handled as the version check handles its answer; and
// the app center's three lists (banners, categories, the apps of a category), handled as the app
// center's parser handles each answer. Addresses a document names are then asked for and fail
// offline (the null HTTP back end, installed in FuzzSupport.cpp).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/common/MCHttpRequest.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/MoreAppParser.h"
#include "Classes/scene/UIViewGuankaPage.h"
#include "engine/base/Ref.h"
#include "fuzz/FuzzSupport.h"

using engine::RefPtr;

namespace {

// Most documents name no store page, and the version check then asks for the empty address: an
// empty answer for it in the cache keeps that request off a worker thread, as a second check of a
// run would find it.
void cacheTheEmptyAddress() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::string path = MCHttpRequest::getFilePathOfUrl("");
    if (FILE* file = std::fopen(path.c_str(), "wb")) std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::initEngine();
    cacheTheEmptyAddress();
    // Answers reach a delegate with a NUL after the body, as MCHttpRequest hands them over.
    std::vector<char> body(data, data + size);
    body.push_back('\0');
    const long length = long(size);

    UIViewGuankaPage::readStations(fuzz::writeScratchFile("line_point.json", data, size));

    {
        RefPtr<AppCheckVersion> checker(AppCheckVersion::create());
        MCHttpRequest* request = MCHttpRequest::create();
        checker->setHttpRequest(request);
        checker->mcRequestFinish(request, body.data(), length);
    }

    MoreAppParser::parseAppList(body.data(), length, true);
    MoreAppParser::parseAppList(body.data(), length, false);
    MoreAppParser::parseSortList(body.data(), length);
    {
        RefPtr<MoreAppParser> parser(MoreAppParser::create());
        MCHttpRequest* home = MCHttpRequest::create();
        MCHttpRequest* sort = MCHttpRequest::create();
        MCHttpRequest* list = MCHttpRequest::create();
        parser->setHttpRequestHome(home);
        parser->setHttpRequestSort(sort);
        parser->setHttpRequest(list);
        parser->mcRequestFinish(home, body.data(), length);
        parser->mcRequestFinish(sort, body.data(), length);
        parser->mcRequestFinish(list, body.data(), length);
    }

    fuzz::endInput(false);
    return 0;
}
