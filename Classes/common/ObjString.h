#pragma once
// A reference-counted string, so that texts can be kept in engine arrays (game names, dialog
// button titles).

#include <string>

#include "engine/base/Ref.h"

class ObjString : public engine::Ref {
public:
    static ObjString* create(const std::string& text);  // autoreleased

    const std::string& getString() const { return m_text; }
    const char* getCString() const { return m_text.c_str(); }
    void setString(const std::string& text) { m_text = text; }

protected:
    ObjString() = default;
    bool init(const std::string& text) {
        m_text = text;
        return true;
    }
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    std::string m_text;
};
