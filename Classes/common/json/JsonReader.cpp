/*
 * Parses JSON text with jsoncpp and reads the result without letting missing or mismatched data
 * stop the caller. A successful read puts the parsed tree in shared ownership, and a JsonValue
 * taken from it pairs that document with a pointer to one node. A lookup that finds nothing gives
 * a value without a node, which reads as null, zero or empty, so lookups can be chained.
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
        // Nesting beyond this limit makes jsoncpp throw, which readJsonQuietly turns into an
        // ordinary failure.
        b["stackLimit"] = kJsonMaxNesting;
        return b;
    }();
    return instance;
}

bool fail(JsonValue& root, std::string* error, const std::string& why) {
    root = JsonValue();
    if (error) *error = why;
    return false;
}

// A conversion jsoncpp refuses by throwing gives `fallback`.
template <typename Result, typename Read>
Result orElse(Result fallback, Read read) {
    try {
        return read();
    } catch (...) {
        return fallback;
    }
}

}  // namespace

bool JsonValue::isNull() const {
    return !m_node || m_node->isNull();
}
bool JsonValue::isBool() const {
    return m_node && m_node->isBool();
}
bool JsonValue::isInt() const {
    return m_node && m_node->isInt();
}
bool JsonValue::isNumeric() const {
    return m_node && m_node->isNumeric();
}
bool JsonValue::isString() const {
    return m_node && m_node->isString();
}
bool JsonValue::isArray() const {
    return m_node && m_node->isArray();
}
bool JsonValue::isObject() const {
    return m_node && m_node->isObject();
}

bool JsonValue::asBool() const {
    return m_node && orElse(false, [&] { return m_node->asBool(); });
}
int JsonValue::asInt() const {
    // A node holding 3000000000 or the text "12" makes jsoncpp throw, so both read as 0.
    return m_node ? orElse(0, [&] { return m_node->asInt(); }) : 0;
}
float JsonValue::asFloat() const {
    return m_node ? orElse(0.0f, [&] { return m_node->asFloat(); }) : 0.0f;
}
double JsonValue::asDouble() const {
    return m_node ? orElse(0.0, [&] { return m_node->asDouble(); }) : 0.0;
}
std::string JsonValue::asString() const {
    return m_node ? orElse(std::string(), [&] { return m_node->asString(); }) : std::string();
}
std::string JsonValue::toStyledString() const {
    return m_node ? m_node->toStyledString() : Json::Value().toStyledString();
}

size_t JsonValue::size() const {
    return m_node && (m_node->isArray() || m_node->isObject()) ? m_node->size() : 0;
}

bool JsonValue::isMember(const std::string& key) const {
    // The type check comes first because jsoncpp throws when an array or a number is asked for a
    // member.
    return isObject() && m_node->isMember(key);
}

JsonValue JsonValue::operator[](const std::string& key) const {
    if (!isObject()) return JsonValue();
    // find adds nothing to the document and gives null for an absent key. A member stored as null
    // still comes back with a node; isMember tells the two apart.
    const Json::Value* member = m_node->find(key.data(), key.data() + key.size());
    return member ? JsonValue(m_document, member) : JsonValue();
}

JsonValue JsonValue::operator[](size_t index) const {
    // The bound is checked before the index is narrowed to ArrayIndex, so a huge index cannot wrap
    // onto a real element. With three elements, index 3 gives null.
    if (!isArray() || index >= m_node->size()) return JsonValue();
    return JsonValue(m_document, &(*m_node)[Json::ArrayIndex(index)]);
}

void logJsonFault() {
    engine::log("parse jsonstr error");
}

bool readJson(const char* data, size_t length, JsonValue& root, std::string* error) {
    if (readJsonQuietly(data, length, root, error)) return true;
    logJsonFault();
    return false;
}

bool readJsonQuietly(const char* data, size_t length, JsonValue& root, std::string* error) {
    root = JsonValue();
    if (!data) return fail(root, error, "no data");
    auto document = std::make_shared<Json::Value>();
    std::string errors;
    // Bad syntax makes parse return false, while too deep nesting throws; both end in fail, with
    // root empty.
    try {
        std::unique_ptr<Json::CharReader> reader(builder().newCharReader());
        if (!reader->parse(data, data + length, document.get(), &errors)) return fail(root, error, errors);
    } catch (const std::exception& e) {
        return fail(root, error, e.what());
    } catch (...) {
        return fail(root, error, "unreadable");
    }
    // Taken before the move empties document; the tree itself stays at the same address.
    const Json::Value* node = document.get();
    root = JsonValue(std::move(document), node);
    return true;
}

bool readJson(const std::string& text, JsonValue& root, std::string* error) {
    return readJson(text.data(), text.size(), root, error);
}
