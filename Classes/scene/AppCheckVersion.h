#pragma once
// Finds out whether the app store offers a newer version: reads the version document on the
// maker's server, which names the app's store page, reads that page for the store's version and
// the note on new features, and tells the delegate. It also counts version checks in the settings
// store; while fewer than 3 were counted on this installation the app is in its store-review
// period (isAppStoreChecking). A process-wide singleton; main thread only.
//
// A check answered from the per-run HTTP cache reports during checkVersionAppStore, so a caller
// sets itself as delegate first.

#include <functional>
#include <string>

#include "Classes/common/MCHttpRequest.h"
#include "Classes/common/ObjString.h"
#include "engine/base/Ref.h"

class AppCheckVersion;

// Number of version checks counted on this installation / with this version; 0 until the first
// check of a run.

class AppCheckVersionDelegate {
public:
    virtual ~AppCheckVersionDelegate() = default;
    // The store offers a greater version than the installed one.
    virtual void appCheckVersionDidUpdate(AppCheckVersion* /*checker*/) {}
    virtual void appCheckVersionNoUpdate(AppCheckVersion* /*checker*/) {}
    // The version document request ended (either way); also when the store page request fails.
    virtual void appCheckVersionDidEnd(AppCheckVersion* /*checker*/) {}
};

class AppCheckVersion : public engine::Ref, public MCHttpRequestDelegate {
public:
    // The running app's checker (AppDelegate::getVersionCheck), made on first use without network
    // activity and kept for the app's run.
    static AppCheckVersion* sharedAppCheckVersion();
    // A separate checker (autoreleased); the app uses only the shared one.
    static AppCheckVersion* create();
    virtual bool init();

    void mcRequestFinish(MCHttpRequest* request, char* data, long length) override;
    void mcRequestFailed(MCHttpRequest* request) override;

    virtual AppCheckVersionDelegate* getDelegate() const { return m_delegate; }
    virtual void setDelegate(AppCheckVersionDelegate* delegate) { m_delegate = delegate; }  // not owned
    // String fields; each setter retains the new value and releases the old one (null clears).
    virtual ObjString* getStrVersionCur() const { return m_strVersionCur; }
    virtual void setStrVersionCur(ObjString* value) { m_strVersionCur = value; }
    virtual ObjString* getStrVersionUrl() const { return m_strVersionUrl; }
    virtual void setStrVersionUrl(ObjString* value) { m_strVersionUrl = value; }
    // Address of the version document (set by the caller before the first check).
    virtual ObjString* getStrAppstoreAppId() const { return m_strAppstoreAppId; }
    virtual void setStrAppstoreAppId(ObjString* value) { m_strAppstoreAppId = value; }
    void setStrAppstoreAppId(const std::string& url);
    // The store page's note on new features; null until one was found.
    virtual ObjString* getStrUpdateNote() const { return m_strUpdateNote; }
    virtual void setStrUpdateNote(ObjString* value) { m_strUpdateNote = value; }
    virtual MCHttpRequest* getHttpRequest() const { return m_httpRequest; }
    virtual void setHttpRequest(MCHttpRequest* request) { m_httpRequest = request; }
    virtual MCHttpRequest* getHttpRequestXiaomi() const { return m_httpRequestXiaomi; }
    virtual void setHttpRequestXiaomi(MCHttpRequest* request) { m_httpRequestXiaomi = request; }

    // Starts a check: the version document request, then the run counters.
    void checkVersionAppStore();
    // The installed version ("2.0" when the host cannot tell).
    std::string getVersion() const;
    // Opens the store page found by the last check, if any, through the parental gate (openUrl):
    // `onOpened` runs once the host was asked to open it, `onRefused` when the gate refused. False
    // when there is no page to open (then neither runs).
    bool gotoUpdate(std::function<void()> onOpened = {}, std::function<void()> onRefused = {});
    void gotoUpdateUrl(const std::string& url, std::function<void()> onOpened = {},
                       std::function<void()> onRefused = {});

    // Reads the note and the store version from the store page and reports the comparison.
    void parserDataXiaomi(std::string page);

    // Compares dot-separated versions number by number ("2.9" < "2.10"; a missing part counts as
    // 0, so "2.0" equals "2.0.0"); <0, 0, >0 like strcmp. Spaces around the text and anything
    // after a part's leading digits are ignored; a part without digits counts as 0.
    static int compareVersions(const std::string& installed, const std::string& store);

    ~AppCheckVersion() override;

protected:
    AppCheckVersion() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    // The end of the version document request (or a failed store page request).
    void endCheck();
    std::string currentVersion() const;

    AppCheckVersionDelegate* m_delegate = nullptr;
    engine::RefPtr<ObjString> m_strVersionCur;
    engine::RefPtr<ObjString> m_strVersionUrl;
    engine::RefPtr<ObjString> m_strAppstoreAppId;
    engine::RefPtr<ObjString> m_strUpdateNote;
    engine::RefPtr<MCHttpRequest> m_httpRequest;
    engine::RefPtr<MCHttpRequest> m_httpRequestXiaomi;
};

// True during the store-review period: fewer than 3 version checks counted (app_run_count).
bool isAppStoreChecking();
