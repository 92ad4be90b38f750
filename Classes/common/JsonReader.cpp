/*
 * Parses JSON with one shared builder and sends reported errors and exceptions alike through
 * fail(). A new reader is made for each call, so calls share no parsing state.
 */
#include "Classes/common/JsonReader.h"

#include <json/json.h>

#include <exception>
#include <memory>

#include "engine/base/Log.h"

namespace {

// Made once: building a reader per document costs more than parsing a small one.
const Json::CharReaderBuilder& builder() {
    static const Json::CharReaderBuilder instance = [] {
        Json::CharReaderBuilder b;
        b["collectComments"] = false;
        b["stackLimit"] = kJsonMaxNesting;
        return b;
    }();
    return instance;
}

// Clears root because the parser may have filled part of it before stopping.
bool fail(Json::Value& root, std::string* error, const std::string& why) {
    root = Json::Value();
    if (error) *error = why;
    engine::log("parse jsonstr error");
    return false;
}

}  // namespace

bool readJson(const char* data, size_t length, Json::Value& root, std::string* error) {
    // Drops the caller's old content first; error, by contrast, is left untouched on success.
    root = Json::Value();
    if (!data) return fail(root, error, "no data");
    std::string errors;
    try {
        std::unique_ptr<Json::CharReader> reader(builder().newCharReader());
        if (!reader->parse(data, data + length, &root, &errors)) return fail(root, error, errors);
    } catch (const std::exception& e) {
        return fail(root, error, e.what());
    } catch (...) {
        // A thrown object not derived from std::exception carries no text to pass on, so the
        // reason is fixed.
        return fail(root, error, "unreadable");
    }
    return true;
}

bool readJson(const std::string& text, Json::Value& root, std::string* error) {
    return readJson(text.data(), text.size(), root, error);
}
