#pragma once
// Loads the app center's three lists from the maker's server through cached requests: the banner
// list (applist_home.json), the category list (applist_sort.json) and the app list of a category
// (its address comes from the category list), and hands each list to the delegate as an array of
// VideoInfo. A body that is no JSON, or a list without a usable entry, reports nothing; an app or
// banner entry without "url_android" is left out. Main thread only.

#include <string>

#include "Classes/common/MCHttpRequest.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"

class MoreAppParser;

// Told about the lists; every operation does nothing unless overridden. The arrays hold VideoInfo.
class MoreAppParserDelegate {
public:
    virtual ~MoreAppParserDelegate() = default;
    virtual void moreAppParserListDidFinish(MoreAppParser* /*parser*/, engine::Array* /*list*/) {}
    virtual void moreAppParserListDidFail(MoreAppParser* /*parser*/) {}
    virtual void moreAppParserHomeDidFinish(MoreAppParser* /*parser*/, engine::Array* /*list*/) {}
    virtual void moreAppParserHomeDidFail(MoreAppParser* /*parser*/) {}
    virtual void moreAppParserSortDidFinish(MoreAppParser* /*parser*/, engine::Array* /*list*/) {}
    virtual void moreAppParserSortDidFail(MoreAppParser* /*parser*/) {}
    // A list arrived but was no JSON or held no usable entry (`request` tells which); the list
    // operations above hear nothing of it. Lets a screen stop waiting.
    virtual void moreAppParserDidFindNothing(MoreAppParser* /*parser*/, MCHttpRequest* /*request*/) {}
};

class MoreAppParser : public engine::Ref, public MCHttpRequestDelegate {
public:
    static MoreAppParser* create();  // autoreleased
    virtual bool init() { return true; }
    ~MoreAppParser() override;

    virtual MoreAppParserDelegate* getDelegate() const { return m_delegate; }
    virtual void setDelegate(MoreAppParserDelegate* delegate) { m_delegate = delegate; }  // not owned
    // The request of each list (retained), or null before the first.
    virtual MCHttpRequest* getHttpRequest() const { return m_httpRequest; }
    virtual void setHttpRequest(MCHttpRequest* request) { m_httpRequest = request; }
    virtual MCHttpRequest* getHttpRequestHome() const { return m_httpRequestHome; }
    virtual void setHttpRequestHome(MCHttpRequest* request) { m_httpRequestHome = request; }
    virtual MCHttpRequest* getHttpRequestSort() const { return m_httpRequestSort; }
    virtual void setHttpRequestSort(MCHttpRequest* request) { m_httpRequestSort = request; }

    // Each cancels the earlier request of its kind, then requests url. A list already in the
    // per-run cache reaches the delegate before the call returns.
    void startParserHome(const std::string& url);
    void startParserSort(const std::string& url);
    void startParserAppList(const std::string& url);

    void mcRequestFinish(MCHttpRequest* request, char* data, long length) override;
    void mcRequestFailed(MCHttpRequest* request) override;

    // The documents' entries: "app" of a banner or app list, "list" of the category list. Null
    // when the body is no JSON object; entries whose address is empty are dropped from app lists.
    static engine::Array* parseAppList(const char* data, long length, bool withIcon);
    static engine::Array* parseSortList(const char* data, long length);

private:
    void parserListHome(MCHttpRequest* request, const char* data, long length);
    void parserAppListJson(MCHttpRequest* request, const char* data, long length);
    void parserListSort(MCHttpRequest* request, const char* data, long length);
    // Cancels `field`'s request, puts a new one there and sends it.
    void start(engine::RefPtr<MCHttpRequest>& field, const std::string& url);

    MoreAppParserDelegate* m_delegate = nullptr;
    engine::RefPtr<MCHttpRequest> m_httpRequest;
    engine::RefPtr<MCHttpRequest> m_httpRequestHome;
    engine::RefPtr<MCHttpRequest> m_httpRequestSort;
};
