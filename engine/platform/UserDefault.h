#pragma once
// The persisted key-value store: typed get/set with 0 / false / 0.0 / "" defaults. Every set writes
// the whole store through a temporary file, fsync and rename, so a crash leaves the old or the new
// value and never a broken file.

#include <string>

#include "engine/base/Value.h"

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Points the store at a file (the host does this at start; tests use a temporary folder).
    // Loads what is there; an unreadable file logs and starts empty.
    static void setStorePath(const std::string& path);
    static const std::string& getStorePath();

    int getIntegerForKey(const char* key, int defaultValue = 0);
    bool getBoolForKey(const char* key, bool defaultValue = false);
    float getFloatForKey(const char* key, float defaultValue = 0.0f);
    double getDoubleForKey(const char* key, double defaultValue = 0.0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");

    void setIntegerForKey(const char* key, int value);
    void setBoolForKey(const char* key, bool value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    bool hasKey(const char* key);
    void deleteValueForKey(const char* key);
    void flush() {}  // every set is already on disk

private:
    UserDefault() = default;
    void load();
    bool save();
    ValueMap m_values;
    bool m_loaded = false;
};

}  // namespace engine
