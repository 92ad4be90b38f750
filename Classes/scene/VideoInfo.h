#pragma once
// The record of one list entry: an app or a category of the app center, a settings row or a menu
// entry. Every text starts empty; tag (a four-letter code, see tagOf) starts at 0.

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

class VideoInfo : public engine::Ref {
public:
    static VideoInfo* create();  // autoreleased
    virtual bool init() { return true; }

    // A four-letter code as a 32-bit int whose bytes, lowest first, are the letters ("rebv").
    static constexpr int32_t tagOf(const char (&code)[5]) {
        return int32_t(uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
                       uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24);
    }

    const std::string& getTitle() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    // One-line description of an app.
    const std::string& getDetail() const { return m_detail; }
    void setDetail(const std::string& detail) { m_detail = detail; }
    // The app's store identifier (kept, not shown).
    const std::string& getAppId() const { return m_appId; }
    void setAppId(const std::string& appId) { m_appId = appId; }
    // Opened when the entry is tapped; for a category, the address of its app list.
    const std::string& getUrl() const { return m_url; }
    void setUrl(const std::string& url) { m_url = url; }
    // Address of the banner picture.
    const std::string& getPic() const { return m_pic; }
    void setPic(const std::string& pic) { m_pic = pic; }
    // Address of the app's icon.
    const std::string& getIcon() const { return m_icon; }
    void setIcon(const std::string& icon) { m_icon = icon; }
    int32_t getTag() const { return m_tag; }
    void setTag(int32_t tag) { m_tag = tag; }

protected:
    VideoInfo() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    std::string m_title;
    std::string m_detail;
    std::string m_appId;
    std::string m_url;
    std::string m_pic;
    std::string m_icon;
    int32_t m_tag = 0;
};
