#include "engine/platform/UserDefault.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistReader.h"

namespace engine {

namespace {

std::string& storePath() {
    static std::string path;
    return path;
}

// A settings file is a few kilobytes; a larger one is no store of ours.
constexpr size_t kMaxStoreBytes = 4u << 20;

// The store file as it is on disk; false with errno set when it cannot be read (ENOENT: absent;
// EINVAL: no regular file; EFBIG: larger than kMaxStoreBytes).
bool readStore(const std::string& path, std::string& out) {
    std::vector<unsigned char> bytes;
    if (!FileUtils::readRegularFile(path, bytes, kMaxStoreBytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// Temporary files of this store left behind when a write was cut short (the process was killed
// between creating the temporary and renaming it).
void removeStaleTemporaries(const std::string& path) {
    const std::string prefix = "." + FileUtils::baseName(path) + FileUtils::kTemporarySuffix;
    FileUtils* files = FileUtils::getInstance();
    const std::string folder = FileUtils::parentDirectory(path);
    if (!files->isDirectoryExist(folder)) return;
    for (const auto& name : files->listFiles(folder)) {
        if (name.compare(0, prefix.size(), prefix) == 0) files->removeFile(folder + "/" + name);
    }
}

}  // namespace

UserDefault& UserDefault::shared() {
    static UserDefault instance;
    return instance;
}

UserDefault* UserDefault::getInstance() {
    UserDefault& store = shared();
    if (!store.m_loaded) store.load();
    return &store;
}

void UserDefault::setStorePath(const std::string& path) {
    // What a batch still holds goes to the file it was made for.
    UserDefault& store = shared();
    if (store.m_unsaved) {
        store.m_unsaved = false;
        store.save();
    }
    storePath() = path;
    shared().load();
}

const std::string& UserDefault::getStorePath() {
    return storePath();
}

void UserDefault::load() {
    m_loaded = true;
    m_values.clear();
    const std::string& path = storePath();
    if (path.empty()) {
        static bool warned = false;
        if (!warned) log("UserDefault: no store path set; settings are kept in memory only");
        warned = true;
        return;
    }
    removeStaleTemporaries(path);
    std::string text;
    if (!readStore(path, text)) {
        const int error = errno;
        if (error == ENOENT) return;
        // Something that is no settings file of ours (a FIFO, a device, a huge file) is put aside
        // like a broken one, so the next save writes a real file instead of into it.
        const bool foreign = error == EINVAL || error == EFBIG;
        const std::string aside = path + ".corrupt";
        const bool moved = foreign && FileOps::get().rename(path, aside) == 0;
        const char* why = error == EINVAL ? "not a regular file" : std::strerror(error);
        if (moved)
            log("UserDefault: cannot read %s: %s; moved aside to %s; starting empty", path.c_str(), why,
                aside.c_str());
        else
            log("UserDefault: cannot read %s: %s; starting empty", path.c_str(), why);
        return;
    }
    if (!PlistReader::hasBackend()) {
        // Nothing can tell whether the file is sound: it stays as it is, and nothing is written.
        log("UserDefault: no property-list reader installed; %s is left as it is; starting empty",
            path.c_str());
        return;
    }
    Value root;
    std::string error;
    bool ok = PlistReader::parse(text.data(), text.size(), root, &error);
    if (ok && root.getType() != Value::Type::Map) {
        ok = false;
        error = "not a dictionary";
    }
    if (!ok) {
        // Keep the broken file for inspection instead of overwriting it at the next set.
        const std::string aside = path + ".corrupt";
        bool moved = FileOps::get().rename(path, aside) == 0;
        log("UserDefault: %s is unreadable (%s); %s%s; starting empty", path.c_str(), error.c_str(),
            moved ? "moved aside to " : "could not move it aside", moved ? aside.c_str() : "");
        return;
    }
    m_values = std::move(root.asValueMap());
}

bool UserDefault::save() {
    const std::string& path = storePath();
    if (path.empty()) return false;
    FileUtils* files = FileUtils::getInstance();
    const std::string folder = FileUtils::parentDirectory(path);
    if (!files->isDirectoryExist(folder) && !files->createDirectory(folder)) return false;
    std::string text = PlistReader::toXml(m_values);
    if (text.empty()) {
        log("UserDefault: cannot encode the store");
        return false;
    }
    if (!files->writeStringToFile(text, path)) {
        log("UserDefault: the change is kept for this run only");
        return false;
    }
    return true;
}

const Value* UserDefault::findValue(const char* key) const {
    return key ? m_values.find(key) : nullptr;
}

void UserDefault::setValue(const char* key, Value value) {
    if (!key) {
        log("UserDefault: ignored a set without a key");
        return;
    }
    m_values[key] = std::move(value);
    written();
}

void UserDefault::written() {
    if (m_batches > 0)
        m_unsaved = true;
    else
        save();
}

UserDefault::Batch::Batch() {
    ++UserDefault::getInstance()->m_batches;
}

UserDefault::Batch::~Batch() {
    UserDefault& store = shared();
    if (--store.m_batches > 0 || !store.m_unsaved) return;
    store.m_unsaved = false;
    store.save();
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    const Value* v = findValue(key);
    return v ? v->asInt() : defaultValue;
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    const Value* v = findValue(key);
    return v ? v->asBool() : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    const Value* v = findValue(key);
    return v ? v->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    const Value* v = findValue(key);
    return v ? v->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    const Value* v = findValue(key);
    return v ? v->asString() : defaultValue;
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    setValue(key, Value(value));
}
void UserDefault::setBoolForKey(const char* key, bool value) {
    setValue(key, Value(value));
}
void UserDefault::setFloatForKey(const char* key, float value) {
    setValue(key, Value(value));
}
void UserDefault::setDoubleForKey(const char* key, double value) {
    setValue(key, Value(value));
}
void UserDefault::setStringForKey(const char* key, const std::string& value) {
    setValue(key, Value(value));
}

bool UserDefault::hasKey(const char* key) {
    return findValue(key) != nullptr;
}

void UserDefault::deleteValueForKey(const char* key) {
    if (!key || !m_values.contains(key)) return;
    m_values.erase(key);
    written();
}

}  // namespace engine
