/*
 * Turns server addresses into lists of VideoInfo for a delegate. Each start function cancels and
 * replaces the request kept in its own field, and when an answer comes, comparing the request with
 * those three fields tells which kind of list it is. The body then goes through a static parse
 * function, which needs no parser object, and the result is reported as a list or as nothing
 * found. Since a delegate may drop its parser or its request during such a call, both are held
 * until the call returns.
 */
#include "Classes/scene/MoreAppParser.h"

#include "Classes/common/JsonReader.h"
#include "Classes/common/TextUtil.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/base/Log.h"

using namespace engine;

namespace {

// The root object of a document, or null when the body is no JSON object.
bool parseObject(const char* data, long length, JsonValue& root) {
    // A negative length would become a huge size in the cast below, so it is refused first.
    if (!data || length < 0) return false;
    std::string errors;
    if (!readJson(data, static_cast<size_t>(length), root, &errors)) {
        log("MoreAppParser: not a JSON document (%s)", clippedForLog(errors).c_str());
        return false;
    }
    // Valid JSON whose root is an array or a plain value is refused too, because the callers look
    // members up by name.
    return root.isObject();
}

// A member as text: a missing member, null, an array or an object read as "".
std::string text(const JsonValue& entry, const char* key) {
    // An array element may be a bare string or number, which has no members; its fields then read
    // as blank.
    if (!entry.isObject()) return "";
    const JsonValue v = entry[key];
    if (v.isString()) return v.asString();
    // An "appid" written as a number is accepted just like one in quotes.
    if (v.isBool() || v.isNumeric()) return v.asString();
    return "";
}

// A missing member, or one of another type, gives a null value with nothing to loop over, so the
// document yields an empty list and not a null one.
JsonValue arrayMember(const JsonValue& root, const char* key) {
    const JsonValue v = root[key];
    return v.isArray() ? v : JsonValue();
}

}  // namespace

MoreAppParser* MoreAppParser::create() {
    return createAndInit<MoreAppParser>();
}

MoreAppParser::~MoreAppParser() {
    // A request still under way outlives the parser: it must not call back into it.
    for (MCHttpRequest* r : {m_httpRequest.get(), m_httpRequestHome.get(), m_httpRequestSort.get()})
        if (r) r->cancel();
}

// `field` refers to one of the three request members, so a new request cancels an earlier one of
// its own kind and leaves the other two running.
void MoreAppParser::start(RefPtr<MCHttpRequest>& field, const std::string& url) {
    if (field) field->cancel();
    // A cached list reaches the delegate inside getUrlRequest, and the delegate may release the
    // parser there.
    RefPtr<MoreAppParser> self(this);
    MCHttpRequest* request = MCHttpRequest::create();
    request->setDelegate(this);
    // Stored before sending: a cached answer arrives during the call below and is recognised by
    // comparison with this field. Stored afterwards, it would match no field and be lost.
    field = request;
    request->getUrlRequest(url);
}

void MoreAppParser::startParserHome(const std::string& url) {
    start(m_httpRequestHome, url);
}

void MoreAppParser::startParserSort(const std::string& url) {
    start(m_httpRequestSort, url);
}

void MoreAppParser::startParserAppList(const std::string& url) {
    start(m_httpRequest, url);
}

void MoreAppParser::mcRequestFinish(MCHttpRequest* request, char* data, long length) {
    // The delegate may start the next request of a kind from its callback, releasing this one.
    RefPtr<MoreAppParser> self(this);
    RefPtr<MCHttpRequest> hold(request);
    // A request that is in none of the fields, such as one that has been replaced, is ignored.
    if (request == m_httpRequest.get())
        parserAppListJson(request, data, length);
    else if (request == m_httpRequestHome.get())
        parserListHome(request, data, length);
    else if (request == m_httpRequestSort.get())
        parserListSort(request, data, length);
}

void MoreAppParser::mcRequestFailed(MCHttpRequest* request) {
    RefPtr<MoreAppParser> self(this);
    RefPtr<MCHttpRequest> hold(request);
    if (!m_delegate) return;
    if (request == m_httpRequest.get())
        m_delegate->moreAppParserListDidFail(this);
    else if (request == m_httpRequestHome.get())
        m_delegate->moreAppParserHomeDidFail(this);
    else if (request == m_httpRequestSort.get())
        m_delegate->moreAppParserSortDidFail(this);
}

Array* MoreAppParser::parseAppList(const char* data, long length, bool withIcon) {
    JsonValue root;
    if (!parseObject(data, length, root)) return nullptr;
    Array* list = Array::create();
    for (const JsonValue& entry : arrayMember(root, "app")) {
        VideoInfo* info = VideoInfo::create();
        info->setTitle(text(entry, "title"));
        info->setPic(text(entry, "pic"));
        info->setDetail(text(entry, "detail"));
        // "url" is read, then replaced by the Android address: an entry without one is dropped.
        info->setUrl(text(entry, "url"));
        info->setUrl(text(entry, "url_android"));
        info->setAppId(text(entry, "appid"));
        if (withIcon) info->setIcon(text(entry, "icon"));
        // An entry with only "url" ends here: the second setUrl has overwritten it with "".
        if (isBlankString(info->getUrl())) continue;
        list->addObject(info);
    }
    return list;
}

// Entries are kept even when their address is empty, so an index into the result is also the
// position in the document's "list".
Array* MoreAppParser::parseSortList(const char* data, long length) {
    JsonValue root;
    if (!parseObject(data, length, root)) return nullptr;
    Array* list = Array::create();
    for (const JsonValue& entry : arrayMember(root, "list")) {
        VideoInfo* info = VideoInfo::create();
        info->setTitle(text(entry, "title"));
        info->setUrl(text(entry, "url"));
        list->addObject(info);
    }
    return list;
}

// A null list (no JSON object) and an empty one take the same path. The request goes along so that
// the delegate can compare it with the parser's getters and learn which list came to nothing.
void MoreAppParser::parserListHome(MCHttpRequest* request, const char* data, long length) {
    Array* list = parseAppList(data, length, false);
    if (!m_delegate) return;
    if (list && !list->empty())
        m_delegate->moreAppParserHomeDidFinish(this, list);
    else
        m_delegate->moreAppParserDidFindNothing(this, request);
}

// Differs from the banner's handling in reading each entry's icon as well.
void MoreAppParser::parserAppListJson(MCHttpRequest* request, const char* data, long length) {
    Array* list = parseAppList(data, length, true);
    if (!m_delegate) return;
    if (list && !list->empty())
        m_delegate->moreAppParserListDidFinish(this, list);
    else
        m_delegate->moreAppParserDidFindNothing(this, request);
}

void MoreAppParser::parserListSort(MCHttpRequest* request, const char* data, long length) {
    Array* list = parseSortList(data, length);
    if (!m_delegate) return;
    if (list && !list->empty())
        m_delegate->moreAppParserSortDidFinish(this, list);
    else
        m_delegate->moreAppParserDidFindNothing(this, request);
}
