#pragma once
// A dynamically typed value as read from property lists: null, bool, int, float/double, string,
// vector or map. ValueMap keeps its keys in insertion (document) order.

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
    Value& operator[](const std::string& key);       // appends when absent
    void erase(const std::string& key);
    void clear();
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    std::vector<std::string> keys() const;  // document order

private:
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

    // Conversions never fail: a string converts with the C library's decimal conversion
    // (non-numeric text reads 0), numbers format as text, containers give 0/"".
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // Containers: an empty one when the value is not of that type.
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
