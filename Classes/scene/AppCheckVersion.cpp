/*
 * Checks for a newer version in two chained requests: the first answer is a JSON document holding
 * a page address, the second is that page, which is searched for a note and a version number. Both
 * answers arrive in mcRequestFinish, which tells them apart by comparing the request pointer with
 * the two stored ones. The delegate hears about the end of the first request and about the outcome
 * of the comparison separately. Run counters kept in the settings store decide whether a finished
 * check is also recorded there.
 */
#include "Classes/scene/AppCheckVersion.h"

#include <climits>
#include <memory>

#include "Classes/AppDelegate.h"
#include "Classes/GameKeys.h"
#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/JsonReader.h"
#include "Classes/common/TextUtil.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

using namespace engine;

namespace {

// Markers of the store page.
constexpr const char* kNoteHeading = "新版特性";
// Matches only the tail of an opening tag, so the note's text begins directly after this marker.
constexpr const char* kNoteStart = "\"pslide\">";
constexpr const char* kParagraphEnd = "</p>";
constexpr const char* kVersionHeading = "版本号";
constexpr const char* kItemStart = "<li>";
constexpr const char* kItemEnd = "</li>";

// Reads a JSON document; an unreadable one is logged and read as empty.
JsonValue parseJson(const char* data, long length) {
    JsonValue root;
    // The reader logs "parse jsonstr error" and leaves the document null on a failure.
    if (!data || length < 0) return JsonValue();
    readJson(data, static_cast<size_t>(length), root);
    return root;
}

// The count after a stored one: a stored count below 0 (only a hand-edited file holds one) starts
// again at 1, and the count stops at INT_MAX instead of overflowing.
int nextRunCount(int stored) {
    if (stored < 0) return 1;
    return stored == INT_MAX ? INT_MAX : stored + 1;
}

std::string trimmed(const std::string& s) {
    // For " 2.1 " the first kept character is at 1 and the last at 3, so 3 characters are
    // returned. Text of nothing but whitespace has no first one and gives "".
    const char* space = " \t\r\n\f\v";
    const size_t begin = s.find_first_not_of(space);
    if (begin == std::string::npos) return "";
    return s.substr(begin, s.find_last_not_of(space) - begin + 1);
}

// The leading decimal digits of a version part, without leading zeros ("" for 0).
std::string partNumber(const std::string& part) {
    // The number stays text, so a part of any length cannot overflow. For "010b" the digits end at
    // 3 and the zeros at 1, which leaves "10".
    size_t end = 0;
    while (end < part.size() && part[end] >= '0' && part[end] <= '9') ++end;
    size_t begin = 0;
    while (begin < end && part[begin] == '0') ++begin;
    return part.substr(begin, end - begin);
}

std::vector<std::string> versionParts(const std::string& version) {
    std::vector<std::string> parts;
    const std::string text = trimmed(version);
    size_t start = 0;
    // Runs at least once, so even an empty version yields one part. Two dots in a row give an
    // empty part between them, which counts as 0.
    while (true) {
        const size_t dot = text.find('.', start);
        parts.push_back(partNumber(
            trimmed(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start))));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

}  // namespace

AppCheckVersion* AppCheckVersion::sharedAppCheckVersion() {
    return runningApp().getVersionCheck();
}

AppCheckVersion* AppCheckVersion::create() {
    return createAndInit<AppCheckVersion>();
}

bool AppCheckVersion::init() {
    return true;
}

AppCheckVersion::~AppCheckVersion() {
    // Requests may outlive the checker while their transfers end: they must not call back into it.
    if (m_httpRequest) m_httpRequest->cancel();
    if (m_httpRequestXiaomi) m_httpRequestXiaomi->cancel();
}

void AppCheckVersion::setStrAppstoreAppId(const std::string& url) {
    setStrAppstoreAppId(ObjString::create(url));
}

std::string AppCheckVersion::getVersion() const {
    return getAppVersion();
}

std::string AppCheckVersion::currentVersion() const {
    return m_strVersionCur ? m_strVersionCur->getString() : getVersion();
}

void AppCheckVersion::checkVersionAppStore() {
    // Must come before the request: an answer from the cache is handled inside getUrlRequest and
    // already reads currentVersion for the comparison and the settings key.
    setStrVersionCur(ObjString::create(getVersion()));

    // A check still under way gives way to this one: its answers must not report twice.
    if (m_httpRequest) m_httpRequest->cancel();
    if (m_httpRequestXiaomi) m_httpRequestXiaomi->cancel();
    MCHttpRequest* request = MCHttpRequest::create();
    request->setDelegate(this);
    // Stored before the request starts, because mcRequestFinish accepts an answer only from the
    // request held here. A late answer from a replaced request matches neither field and is
    // dropped.
    setHttpRequest(request);
    request->getUrlRequest(m_strAppstoreAppId ? m_strAppstoreAppId->getString() : std::string());

    // Counted after the request: an answer from the cache has already been handled with the
    // counters of before.
    UserDefault* store = UserDefault::getInstance();
    gameState().app_run_count = nextRunCount(store->getIntegerForKey(kKeyRunCount));
    store->setIntegerForKey(kKeyRunCount, gameState().app_run_count);
    // Counts checks per version beside the overall count; isAppStoreChecking looks only at the
    // overall one.
    const std::string versionKey = keyRunCountVersion(currentVersion());
    gameState().app_run_count_version = nextRunCount(store->getIntegerForKey(versionKey.c_str()));
    store->setIntegerForKey(versionKey.c_str(), gameState().app_run_count_version);
}

void AppCheckVersion::mcRequestFinish(MCHttpRequest* request, char* data, long length) {
    log("len =%d", static_cast<int>(length));
    // Keeps the checker alive through the delegate's calls, which may release the last other
    // reference while members are still needed below.
    RefPtr<AppCheckVersion> self(this);
    if (request && request == m_httpRequest.get()) {
        const JsonValue document = parseJson(data, length);
        log("data:%s", clippedForLog(data, size_t(length > 0 ? length : 0)).c_str());
        std::string url;
        if (document.isObject() && document["url"].isString()) url = document["url"].asString();
        // A document that is unreadable or has no "url" string stores an empty address, replacing
        // the one an earlier check found.
        setStrVersionUrl(ObjString::create(url));

        if (m_httpRequestXiaomi) m_httpRequestXiaomi->cancel();
        MCHttpRequest* page = MCHttpRequest::create();
        page->setDelegate(this);
        setHttpRequestXiaomi(page);
        page->getUrlRequest(url);
        // Comes after the page request has started. If the page is answered from the cache, the
        // delegate gets the comparison first and the end of the check second; otherwise the end
        // comes first.
        endCheck();
    } else if (request && request == m_httpRequestXiaomi.get()) {
        // The bytes are copied by their length, so the page needs no terminating null; null data
        // or a negative length becomes an empty page.
        parserDataXiaomi(data ? std::string(data, size_t(length > 0 ? length : 0)) : std::string());
    }
}

void AppCheckVersion::mcRequestFailed(MCHttpRequest* request) {
    if (request && (request == m_httpRequest.get() || request == m_httpRequestXiaomi.get())) endCheck();
}

void AppCheckVersion::endCheck() {
    // With a cached answer the counter is not yet raised: during a third check it still reads 2,
    // so nothing is recorded. The setting is written before the delegate is told, so the delegate
    // can already read it.
    if (!isAppStoreChecking()) {
        UserDefault::getInstance()->setBoolForKey(keyAppCheckHasFinished(currentVersion()).c_str(), true);
    }
    if (m_delegate) m_delegate->appCheckVersionDidEnd(this);
}

void AppCheckVersion::parserDataXiaomi(std::string page) {
    log("parserDataXiaomi 0");
    // The note on new features: the paragraph after the heading. The page ends at that paragraph
    // from here on, so the version is looked for only before it.
    const size_t heading = page.find(kNoteHeading);
    if (heading != std::string::npos) {
        log("parserDataXiaomi 1");
        const size_t marker = page.find(kNoteStart, heading + std::char_traits<char>::length(kNoteHeading));
        if (marker != std::string::npos) {
            log("parserDataXiaomi 2");
            const size_t noteBegin = marker + std::char_traits<char>::length(kNoteStart);
            const size_t noteEnd = page.find(kParagraphEnd, noteBegin);
            if (noteEnd != std::string::npos) {
                log("parserDataXiaomi 3");
                // Cutting first lets substr take everything from the note's start. With noteBegin
                // 100 and noteEnd 140 the page shrinks to 140 bytes and the note is its last 40.
                // `page` is this method's own copy, so the caller's text is untouched.
                page.resize(noteEnd);
                setStrUpdateNote(ObjString::create(page.substr(noteBegin)));
            }
        }
    }

    log("parserDataXiaomi 4");
    const size_t versionHeading = page.find(kVersionHeading);
    // When the heading or its list item is not found, the method returns without reporting an
    // update or its absence; a note found above stays stored.
    if (versionHeading == std::string::npos) {
        log("parserDataXiaomi end");
        return;
    }
    log("parserDataXiaomi 5");
    const size_t itemStart = page.find(kItemStart, versionHeading);
    if (itemStart == std::string::npos) {
        log("parserDataXiaomi end");
        return;
    }
    log("parserDataXiaomi 6");
    const size_t versionBegin = itemStart + std::char_traits<char>::length(kItemStart);
    const size_t itemEnd = page.find(kItemEnd, versionBegin);
    if (itemEnd == std::string::npos) {
        log("parserDataXiaomi end");
        return;
    }
    log("parserDataXiaomi 7");
    const std::string storeVersion = page.substr(versionBegin, itemEnd - versionBegin);
    log("AppstoreVersion::%s", clippedForLog(storeVersion).c_str());

    const std::string installed = currentVersion();
    // The installed version goes first, so a negative result means the store's is greater. Equal
    // versions, and a store version below the installed one, both report no update.
    const int ret = compareVersions(installed, storeVersion);
    log("ret=%d,app:%s,appstore:%s", ret, clippedForLog(installed).c_str(),
        clippedForLog(storeVersion).c_str());
    RefPtr<AppCheckVersion> self(this);
    if (ret < 0) {
        log("parserDataXiaomi 8");
        if (m_delegate) m_delegate->appCheckVersionDidUpdate(this);
    } else {
        log("parserDataXiaomi 9");
        if (m_delegate) m_delegate->appCheckVersionNoUpdate(this);
    }
    log("parserDataXiaomi end");
}

int AppCheckVersion::compareVersions(const std::string& installed, const std::string& store) {
    const std::vector<std::string> a = versionParts(installed);
    const std::vector<std::string> b = versionParts(store);
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // The shorter version is filled up with empty parts, the same form partNumber gives for 0,
        // so "2.0" and "2.0.0" compare equal.
        const std::string x = i < a.size() ? a[i] : std::string();
        const std::string y = i < b.size() ? b[i] : std::string();
        // Numbers without leading zeros: the longer is greater, else the digits decide.
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        // At equal length, the order of the characters is the order of the numbers: "12" comes
        // before "15". "9" against "10" was settled by length above.
        const int c = x.compare(y);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

bool AppCheckVersion::gotoUpdate(std::function<void()> onOpened, std::function<void()> onRefused) {
    // The address is null until a version document has been handled. True means only that the
    // address was handed on to openUrl; the callbacks tell how that went.
    if (!m_strVersionUrl || isBlankString(m_strVersionUrl->getString())) return false;
    gotoUpdateUrl(m_strVersionUrl->getString(), std::move(onOpened), std::move(onRefused));
    return true;
}

void AppCheckVersion::gotoUpdateUrl(const std::string& url, std::function<void()> onOpened,
                                    std::function<void()> onRefused) {
    openUrl(url.c_str(), std::move(onOpened), std::move(onRefused));
}

bool isAppStoreChecking() {
    // Reads the counter in memory, which checkVersionAppStore refreshes from the settings store.
    // Counts 0, 1 and 2 give true, and 3 is the first to give false.
    return gameState().app_run_count < 3;
}
