/*
 * Implements the ordered map and the variant value that nest inside each other to form a document.
 * ValueMap keeps its entries in a vector for order and adds a key-to-position index once it is
 * large enough, so each change to the entries must keep the two in step. Value stores scalars in
 * its own fields and containers behind shared pointers; its const readers convert or fall back to
 * shared empty objects, while the non-const container getters separate shared copies before giving
 * write access.
 */
#include "engine/base/Value.h"

#include <strings.h>

#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// Lookups that find nothing return references to these, so the references stay valid after the
// call and no caller has to handle a missing object.
const Value kNullValue;
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

int clampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Truncates towards zero like a C cast, but saturates instead of the undefined behaviour of an
// out-of-range conversion; NaN reads 0.
int doubleToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

// Text such as "12abc" reads 12, and "99999999999" passes through as a long long and is then
// clamped to INT_MAX.
int stringToInt(const std::string& s) {
    // strtoll rather than atoi: the same reading rules, but a defined result on overflow.
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    return clampToInt(v);
}

std::string doubleToString(double d) {
    char buffer[64];
#if defined(__EMSCRIPTEN__)
    // The browser build's C++ library has no floating-point to_chars: the shortest %g that reads
    // back as the same number gives the same text for the values the app stores.
    for (int precision = 1; precision <= 17; ++precision) {
        // Raises the precision until the text reads back equal: 0.1 stops at one digit. Seventeen
        // digits are enough for any finite double; a NaN equals nothing, so it runs through all
        // rounds and keeps the last text.
        std::snprintf(buffer, sizeof(buffer), "%.*g", precision, d);
        if (std::strtod(buffer, nullptr) == d) break;
    }
    return buffer;
#else
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), d);
    if (result.ec != std::errc()) return "0";
    // to_chars writes no terminating zero, so the string is cut at result.ptr.
    return std::string(buffer, result.ptr);
#endif
}

}  // namespace

// ---- ValueMap ----

ValueMap::ValueMap() = default;
// The copy and move members are defaulted here rather than in the header, where Value is still an
// incomplete type when ValueMap is declared.
ValueMap::ValueMap(const ValueMap&) = default;
ValueMap::ValueMap(ValueMap&&) noexcept = default;
ValueMap& ValueMap::operator=(const ValueMap&) = default;
ValueMap& ValueMap::operator=(ValueMap&&) noexcept = default;
ValueMap::~ValueMap() = default;

size_t ValueMap::size() const {
    return m_entries.size();
}

// The position returned is valid until the next erase or clear. Up to 16 entries are compared one
// by one; from 17 on the index must hold each key, because the vector is no longer searched.
long ValueMap::indexOf(const std::string& key) const {
    if (m_entries.size() < kIndexedFrom) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first == key) return static_cast<long>(i);
        }
        return -1;
    }
    auto it = m_index.find(key);
    return it == m_index.end() ? -1 : static_cast<long>(it->second);
}

// Clearing comes first so that a map that has shrunk below the threshold is left with no stale
// index.
void ValueMap::rebuildIndex() {
    m_index.clear();
    if (m_entries.size() < kIndexedFrom) return;
    for (size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].first, i);
}

bool ValueMap::contains(const std::string& key) const {
    return indexOf(key) >= 0;
}

// The pointer refers into the entry vector, so appending or erasing an entry may leave it
// dangling.
const Value* ValueMap::find(const std::string& key) const {
    long i = indexOf(key);
    return i < 0 ? nullptr : &m_entries[static_cast<size_t>(i)].second;
}

Value* ValueMap::find(const std::string& key) {
    long i = indexOf(key);
    return i < 0 ? nullptr : &m_entries[static_cast<size_t>(i)].second;
}

const Value& ValueMap::at(const std::string& key) const {
    const Value* v = find(key);
    return v ? *v : kNullValue;
}

// A new key starts with a null Value. The returned reference is into the vector and may not
// survive the next append, so do not hold two of them while adding keys.
Value& ValueMap::operator[](const std::string& key) {
    long i = indexOf(key);
    if (i >= 0) return m_entries[static_cast<size_t>(i)].second;
    m_entries.emplace_back(key, Value());
    // The 17th entry indexes all the entries so far; the 18th and later ones add just themselves,
    // the 18th at position 17.
    if (m_entries.size() == kIndexedFrom) {
        rebuildIndex();
    } else if (m_entries.size() > kIndexedFrom) {
        m_index.emplace(key, m_entries.size() - 1);
    }
    return m_entries.back().second;
}

void ValueMap::erase(const std::string& key) {
    long i = indexOf(key);
    if (i < 0) return;
    m_entries.erase(m_entries.begin() + i);
    // Entries behind the erased one have moved down by one, so their indexed positions are all out
    // of date.
    rebuildIndex();
}

void ValueMap::clear() {
    m_entries.clear();
    m_index.clear();
}

std::vector<ValueMap::Entry>::const_iterator ValueMap::begin() const {
    return m_entries.begin();
}
std::vector<ValueMap::Entry>::const_iterator ValueMap::end() const {
    return m_entries.end();
}

std::vector<std::string> ValueMap::keys() const {
    std::vector<std::string> result;
    result.reserve(m_entries.size());
    for (const auto& entry : m_entries) result.push_back(entry.first);
    return result;
}

// ---- Value ----

Value::Value(ValueVector v) : m_type(Type::Vector), m_vector(std::make_shared<ValueVector>(std::move(v))) {}

Value::Value(ValueMap v) : m_type(Type::Map), m_map(std::make_shared<ValueMap>(std::move(v))) {}

// Types must match before content counts: Integer 1 and Double 1.0 are unequal. Containers that
// share storage are equal without a walk through their elements.
bool Value::operator==(const Value& other) const {
    if (m_type != other.m_type) return false;
    switch (m_type) {
        case Type::Null:
            return true;
        case Type::Bool:
        case Type::Integer:
            return m_int == other.m_int;
        case Type::Double:
            return m_double == other.m_double;
        case Type::String:
            return m_string == other.m_string;
        case Type::Vector:
            return m_vector == other.m_vector || *m_vector == *other.m_vector;
        case Type::Map: {
            if (m_map == other.m_map) return true;
            if (m_map->size() != other.m_map->size()) return false;
            auto a = m_map->begin();
            // The sizes are already known to be equal, so a single end check covers both
            // iterators. The same keys in a different order compare unequal.
            for (auto b = other.m_map->begin(); b != other.m_map->end(); ++a, ++b) {
                if (a->first != b->first || a->second != b->second) return false;
            }
            return true;
        }
    }
    return false;
}

bool Value::asBool() const {
    switch (m_type) {
        case Type::Bool:
        case Type::Integer:
            return m_int != 0;
        case Type::Double:
            return m_double != 0;
        case Type::String:
            if (strcasecmp(m_string.c_str(), "true") == 0) return true;
            // Parsed as a double, so "0.5" is true although asInt() gives 0 for it.
            return std::strtod(m_string.c_str(), nullptr) != 0;
        default:
            return false;
    }
}

int Value::asInt() const {
    switch (m_type) {
        case Type::Bool:
        case Type::Integer:
            return clampToInt(m_int);
        case Type::Double:
            return doubleToInt(m_double);
        case Type::String:
            return stringToInt(m_string);
        default:
            return 0;
    }
}

int64_t Value::asInt64() const {
    switch (m_type) {
        case Type::Bool:
        case Type::Integer:
            return m_int;
        case Type::Double:
            if (std::isnan(m_double)) return 0;
            // This literal rounds to 2^63, one more than INT64_MAX. Using >= therefore catches the
            // first double that the cast below could not represent.
            if (m_double >= 9223372036854775807.0) return INT64_MAX;
            if (m_double <= -9223372036854775808.0) return INT64_MIN;
            return static_cast<int64_t>(m_double);
        case Type::String:
            return std::strtoll(m_string.c_str(), nullptr, 10);
        default:
            return 0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

double Value::asDouble() const {
    switch (m_type) {
        case Type::Bool:
        case Type::Integer:
            return static_cast<double>(m_int);
        case Type::Double:
            return m_double;
        case Type::String:
            return std::strtod(m_string.c_str(), nullptr);
        default:
            return 0;
    }
}

std::string Value::asString() const {
    switch (m_type) {
        case Type::Bool:
            return m_int ? "true" : "false";
        case Type::Integer:
            return std::to_string(m_int);
        case Type::Double:
            return doubleToString(m_double);
        case Type::String:
            return m_string;
        default:
            return std::string();
    }
}

const ValueVector& Value::asValueVector() const {
    return m_type == Type::Vector ? *m_vector : kEmptyVector;
}

const ValueMap& Value::asValueMap() const {
    return m_type == Type::Map ? *m_map : kEmptyMap;
}

// Gives write access, so any sharing has to end here. The check runs only at this call: ask again
// after copying the Value, since a reference kept from before the copy would write into the
// storage that both now share.
ValueVector& Value::asValueVector() {
    if (m_type == Type::Null) {
        *this = Value(ValueVector());
    }
    if (m_type != Type::Vector) {
        // One scratch per thread keeps threads apart, but two mismatched calls on the same thread
        // return the same object, and the second empties it.
        static thread_local ValueVector scratch;
        scratch.clear();
        return scratch;
    }
    // Another copy still shares the container: take a private one before handing out write access.
    if (m_vector.use_count() > 1) m_vector = std::make_shared<ValueVector>(*m_vector);
    return *m_vector;
}

ValueMap& Value::asValueMap() {
    if (m_type == Type::Null) {
        *this = Value(ValueMap());
    }
    if (m_type != Type::Map) {
        static thread_local ValueMap scratch;
        scratch.clear();
        return scratch;
    }
    // The copy is one level deep: nested containers stay shared with the other map until they are
    // opened for writing themselves.
    if (m_map.use_count() > 1) m_map = std::make_shared<ValueMap>(*m_map);
    return *m_map;
}

}  // namespace engine
