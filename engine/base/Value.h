#pragma once
// A dynamically typed value as read from property lists: null, bool, int, float/double, string,
// vector or map. ValueMap keeps its keys in insertion (document) order. Values are plain values:
// copies share a container until one of them is changed (copy on write), so copying a large
// document is cheap and never aliases.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;

// An ordered dictionary: iteration follows insertion order; lookup by key is O(log n).
class ValueMap {
public:
    using Entry = std::pair<std::string, Value>;
    ValueMap();
    ValueMap(const ValueMap&);
    ValueMap(ValueMap&&) noexcept;
    ValueMap& operator=(const ValueMap&);
    ValueMap& operator=(ValueMap&&) noexcept;
    ~ValueMap();

    size_t size() const;
    bool empty() const { return size() == 0; }
    bool contains(const std::string& key) const;
    const Value* find(const std::string& key) const;  // nullptr when absent
    Value* find(const std::string& key);
    const Value& at(const std::string& key) const;  // a null Value when absent
    Value& operator[](const std::string& key);      // appends when absent
    void erase(const std::string& key);
    void clear();
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    std::vector<std::string> keys() const;  // document order

    void reserve(size_t count) { m_entries.reserve(count); }

private:
    // Small maps (most of a document's) are searched in place; larger ones keep an index by key,
    // present exactly while the map holds more than kIndexedFrom - 1 entries.
    static constexpr size_t kIndexedFrom = 17;
    long indexOf(const std::string& key) const;  // -1 when absent
    void rebuildIndex();
    std::vector<Entry> m_entries;
    std::map<std::string, size_t> m_index;
};

class Value {
public:
    enum class Type { Null, Bool, Integer, Double, String, Vector, Map };

    Value() = default;
    explicit Value(bool v) : m_type(Type::Bool), m_int(v ? 1 : 0) {}
    explicit Value(int v) : m_type(Type::Integer), m_int(v) {}
    explicit Value(int64_t v) : m_type(Type::Integer), m_int(v) {}
    explicit Value(double v) : m_type(Type::Double), m_double(v) {}
    explicit Value(float v) : m_type(Type::Double), m_double(v) {}
    explicit Value(const char* v) : m_type(Type::String), m_string(v ? v : "") {}
    explicit Value(std::string v) : m_type(Type::String), m_string(std::move(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);

    Type getType() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    // Same type and same content (containers compared element by element, maps in order).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // Conversions never fail: a string converts with the C library's decimal conversion
    // (strtol/strtod: leading spaces and a sign are read, reading stops at the first other
    // character, non-numeric text reads 0; integers out of range clamp to INT_MIN/INT_MAX), numbers
    // format as text (a double in the shortest form that reads back the same), containers give
    // 0/"". asBool: a string is true when it is "true" (any case) or reads as a non-zero
    // number; bool formats as "true"/"false".
    bool asBool() const;
    int asInt() const;
    int64_t asInt64() const;  // the same rules without the clamp to int
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // Containers: an empty one when the value is not of that type. The non-const forms turn a null
    // value into an empty container of that type (so map["list"].asValueVector().push_back(...)
    // works); on a value of another type they hand out a scratch container that is emptied at
    // every such call, and writes to it are lost.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

private:
    Type m_type = Type::Null;
    int64_t m_int = 0;
    double m_double = 0;
    std::string m_string;
    std::shared_ptr<ValueVector> m_vector;
    std::shared_ptr<ValueMap> m_map;
};

}  // namespace engine
