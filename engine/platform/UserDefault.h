#pragma once
// The persisted key-value store: typed get/set with 0 / false / 0.0 / "" defaults. Every set writes
// the whole store through a temporary file, fsync and rename, so a crash leaves the old or the new
// value and never a broken file. The file is an XML property list of one dictionary. Main thread
// only. A value read with another type than it was written converts as Value does.

#include <string>

#include "engine/base/Value.h"

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Points the store at a file (the host does this at start; tests use a temporary folder) and
    // loads what is there. A missing file starts empty; a corrupt one is moved aside to
    // path + ".corrupt" (replacing an older one), logged, and the store starts empty. Temporary
    // files left by an interrupted write are removed. Until a path is set the store lives in
    // memory only (logged once).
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
    void deleteValueForKey(const char* key);  // written through like a set
    void flush() {}                           // every set is already on disk

    // While one lives, sets and deletes change the store at once but are written together, in
    // one whole-file write when the outermost one ends (and only if something changed): the file
    // then holds what writing each of them through would have left. Main thread only.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

private:
    UserDefault() = default;
    static UserDefault& shared();  // the instance, loaded or not
    void load();
    bool save();
    void setValue(const char* key, Value value);
    const Value* findValue(const char* key) const;
    void written();  // a set or delete: saved now, or at the end of the batch
    ValueMap m_values;
    bool m_loaded = false;
    int m_batches = 0;       // Batch objects alive
    bool m_unsaved = false;  // changed during the batch
};

}  // namespace engine
