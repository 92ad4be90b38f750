// The JSON documents: any bytes as each of them, read by the app's own code. The station file of
// the character grid; the version document, handled as the version check handles its answer; and
// the app center's three lists (banners, categories, the apps of a category), handled as the app
// center's parser handles each answer. Addresses a document names are then asked for and fail
// offline (OfflineTransport.cpp).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/common/MCHttpRequest.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/MoreAppParser.h"
#include "Classes/scene/UIViewGuankaPage.h"
#include "engine/base/Ref.h"
#include "fuzz/FuzzSupport.h"

using engine::RefPtr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::initEngine();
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

    fuzz::endInput();
    return 0;
}
