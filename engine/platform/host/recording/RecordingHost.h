#pragma once
// A host for tests: records every call with its arguments and answers from values the test sets.
// Every method is offered until the test marks it missing. It opens nothing and shows no ads.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/host/Host.h"

namespace engine {

class RecordingHost : public Host {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;  // bools as "true"/"false", ints in decimal
        bool operator==(const Call& o) const { return method == o.method && args == o.args; }
    };

    const char* name() const override { return "recording"; }

    // Answers. Unset strings answer "", isSDCardExist answers false.
    void setString(const std::string& method, const std::string& value) { m_strings[method] = value; }
    void setSDCardExist(bool exists) { m_sdCardExist = exists; }
    // A missing method behaves as on a host that lacks it (and is still recorded as attempted).
    void setMissing(const std::string& method, bool missing = true);
    bool isMissing(const std::string& method) const { return m_missing.count(method) > 0; }

    const std::vector<Call>& calls() const { return m_calls; }
    std::vector<Call> callsTo(const std::string& method) const;
    void clearCalls() { m_calls.clear(); }

    std::optional<std::string> getAppVersion() override { return answer("getAppVersion"); }
    std::optional<std::string> getSDCardPath() override { return answer("getSDCardPath"); }
    std::optional<bool> isSDCardExist() override;
    std::optional<std::string> getDownloadPath() override { return answer("getDownloadPath"); }
    std::optional<std::string> getPackege() override { return answer("getPackege"); }
    std::optional<std::string> getCachePath() override { return answer("getCachePath"); }
    bool openurl(const std::string& url) override { return record("openurl", {url}); }
    bool adBanner_setAppIdOrKey(const std::string& key, const std::string& second) override {
        return record("adBanner_setAppIdOrKey", {key, second});
    }
    bool adBanner_show(bool visible, int value) override {
        return record("adBanner_show", {visible ? "true" : "false", std::to_string(value)});
    }
    bool adIndsert_setAppIdOrKey(const std::string& key, const std::string& second) override {
        return record("adIndsert_setAppIdOrKey", {key, second});
    }
    bool adIndsert_show() override { return record("adIndsert_show", {}); }

private:
    std::optional<std::string> answer(const std::string& method);
    bool record(const std::string& method, std::vector<std::string> args);

    std::vector<Call> m_calls;
    std::map<std::string, std::string> m_strings;
    std::set<std::string> m_missing;
    bool m_sdCardExist = false;
};

}  // namespace engine
