#pragma once
// The one reader of JSON from outside the program (downloaded documents, the station file of the
// grid, trace files): the only place that calls jsoncpp's parser. jsoncpp reports most faults but
// throws on some (nesting deeper than its stack limit, for one); here every fault, reported or
// thrown, ends the same way: false, the reason, a null document and the log line
// "parse jsonstr error". Safe on any thread.
// A document is read through JsonValue, a view of one place in it with jsoncpp's own reading
// rules, so no file but the reader's own sees jsoncpp.

#include <cstddef>
#include <memory>
#include <string>

namespace Json {
class Value;
}

// Nesting deeper than this is refused (the documents we read nest four levels at most).
constexpr int kJsonMaxNesting = 256;

// A read-only view of a value in a parsed document. Copies are cheap and share the document, which
// lives as long as any view of it. A member or element that is not there reads as null, and a
// conversion that does not apply (asInt of an array, say) gives 0, "" or false instead of throwing.
class JsonValue {
public:
    JsonValue() = default;  // null

    bool isNull() const;
    bool isBool() const;
    bool isInt() const;
    bool isNumeric() const;  // an integer or a real number
    bool isString() const;
    bool isArray() const;
    bool isObject() const;

    // jsoncpp's conversions: numbers and bools read as text too, a string does not read as a number.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // The value written out as jsoncpp's styled text (ends with a newline).
    std::string toStyledString() const;

    size_t size() const;  // elements of an array, members of an object, 0 otherwise
    bool isMember(const std::string& key) const;
    JsonValue operator[](const std::string& key) const;
    JsonValue operator[](const char* key) const { return (*this)[std::string(key ? key : "")]; }
    JsonValue operator[](size_t index) const;
    JsonValue operator[](int index) const { return index < 0 ? JsonValue() : (*this)[size_t(index)]; }

    // An array's elements in order; nothing for any other value.
    class const_iterator;
    const_iterator begin() const;
    const_iterator end() const;

private:
    friend bool readJsonQuietly(const char*, size_t, JsonValue&, std::string*);
    JsonValue(std::shared_ptr<const Json::Value> document, const Json::Value* node)
        : m_document(std::move(document)), m_node(node) {}
    std::shared_ptr<const Json::Value> m_document;
    const Json::Value* m_node = nullptr;  // inside *m_document; nullptr for null
};

class JsonValue::const_iterator {
public:
    JsonValue operator*() const { return m_array[m_index]; }
    const_iterator& operator++() {
        ++m_index;
        return *this;
    }
    bool operator!=(const const_iterator& other) const { return m_index != other.m_index; }
    bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

private:
    friend class JsonValue;
    const_iterator(const JsonValue& array, size_t index) : m_array(array), m_index(index) {}
    JsonValue m_array;
    size_t m_index = 0;
};

inline JsonValue::const_iterator JsonValue::begin() const {
    return const_iterator(*this, 0);
}
inline JsonValue::const_iterator JsonValue::end() const {
    return const_iterator(*this, isArray() ? size() : 0);
}

// Parses `length` bytes at `data` (no NUL needed) into `root`. On failure `root` is null and
// `error` (when given) says why.
bool readJson(const char* data, size_t length, JsonValue& root, std::string* error = nullptr);
bool readJson(const std::string& text, JsonValue& root, std::string* error = nullptr);
// As readJson, without the log line: for a reader on a worker thread that reports a fault later,
// where its document's order meets it, with logJsonFault.
bool readJsonQuietly(const char* data, size_t length, JsonValue& root, std::string* error = nullptr);
// The log line of a failed read.
void logJsonFault();
