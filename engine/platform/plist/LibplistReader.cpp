/*
 * Translates between libplist node trees and engine Values. Reading lets libplist parse the bytes,
 * then convertNode copies the tree, recursing through convertArray and convertDict down to
 * PlistReader::kMaxDepth. Writing goes the other way: buildNode makes a tree and libplist
 * serialises it. XML input first passes through parseXmlList, which picks the thread and stack to
 * parse on, while binary input is parsed where it is called. PlistPtr owns the root of a tree, and
 * nothing is kept between calls.
 */
#include "engine/platform/plist/LibplistReader.h"

#include <plist/plist.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/platform/BinaryPlistCheck.h"

namespace engine {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
constexpr int64_t kPlistEpochOffset = 978307200;

// libplist's XML parser recurses once per nesting level, 30-60 bytes of stack a level (measured).
// Every level needs its own '<', so a stack of this many bytes per '<' is always enough.
constexpr size_t kStackBytesPerTag = 256;
// Added to the per-tag share for everything whose stack use does not grow with the tag count, such
// as the depth-limited conversion that runs on the same thread.
constexpr size_t kBaseStackBytes = 1 << 20;
// A list of at most this many tags needs at most 256 KB of stack for its nesting, far less than any
// thread of the app has: it is parsed on the calling thread, without starting one.
constexpr size_t kTagsParsedInPlace = 1024;

// Freeing a root frees all its descendants, so this is for roots only: wrapping a child taken from
// a tree would free it twice.
struct PlistDeleter {
    void operator()(plist_t p) const {
        if (p) plist_free(p);
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// UTC text, with microseconds dropped: 0 seconds gives "2001-01-01T00:00:00Z". The sum is made in
// 64 bits because seconds above 1169176447 plus the offset would not fit in 32. Empty when the
// date cannot be broken down.
std::string dateText(plist_t node) {
    int32_t seconds = 0, microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    time_t unixTime = static_cast<time_t>(static_cast<int64_t>(seconds) + kPlistEpochOffset);
    struct tm parts;
    if (!gmtime_r(&unixTime, &parts)) return std::string();
    char buffer[64];
    size_t n = strftime(buffer, sizeof(buffer), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(buffer, n);
}

bool convertNode(plist_t node, int depth, Value& out, std::string& error);

// A node that holds no other nodes; any kind not listed becomes a null Value.
Value scalarValue(plist_t node, plist_type type) {
    switch (type) {
        case PLIST_BOOLEAN: {
            uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return Value(v != 0);
        }
        case PLIST_UINT: {
            // libplist keeps negative integers as their two's complement.
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            return Value(static_cast<int64_t>(v));
        }
        case PLIST_UID: {
            uint64_t v = 0;
            plist_get_uid_val(node, &v);
            return Value(static_cast<int64_t>(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return Value(v);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t length = 0;
            // The pointer belongs to the node, so the text is copied before the tree goes. Passing
            // the length keeps any zero bytes inside it.
            const char* text = plist_get_string_ptr(node, &length);
            return Value(text ? std::string(text, static_cast<size_t>(length)) : std::string());
        }
        // Raw bytes become a String Value, as dates do, so the result no longer tells them apart
        // from text.
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            return Value(bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string());
        }
        case PLIST_DATE:
            return Value(dateText(node));
        default:
            return Value();
    }
}

// `depth` is that of the array's items.
bool convertArray(plist_t node, int depth, Value& out, std::string& error) {
    ValueVector items;
    uint32_t count = plist_array_get_size(node);
    items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(node, i);
        // A missing item is skipped, so later ones move up; an item of an unlisted kind still
        // takes its place as a null Value.
        if (!item) continue;
        Value v;
        if (!convertNode(item, depth, v, error)) return false;
        items.push_back(std::move(v));
    }
    // Reached only when every item converted: on failure `out` keeps what it held.
    out = Value(std::move(items));
    return true;
}

// In document order; `depth` is that of the dictionary's values.
bool convertDict(plist_t node, int depth, Value& out, std::string& error) {
    ValueMap map;
    map.reserve(plist_dict_get_size(node));
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    // Without an iterator the dictionary is read as empty, which counts as success.
    if (!it) {
        out = Value(std::move(map));
        return true;
    }
    // Failure is carried in a flag instead of returned at once, because the key and the iterator
    // must both be freed first.
    bool ok = true;
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        // The key is a fresh allocation to free on each round; the item still belongs to the
        // dictionary. A null item marks the end.
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
            free(key);
            break;
        }
        Value v;
        ok = convertNode(item, depth, v, error);
        if (ok) map[key ? key : ""] = std::move(v);
        free(key);
        if (!ok) break;
    }
    free(it);
    if (!ok) return false;
    out = Value(std::move(map));
    return true;
}

// Depth-limited copy of a libplist tree into Values; `depth` is the number of enclosing containers.
bool convertNode(plist_t node, int depth, Value& out, std::string& error) {
    plist_type type = plist_get_node_type(node);
    // The root has depth 0 and only containers are checked. With a limit of 3, [[[1]]] converts:
    // its innermost array is at depth 2 and the number at 3. A fourth array inside would be at
    // depth 3 and is refused, failing the whole list.
    if ((type == PLIST_ARRAY || type == PLIST_DICT) && depth >= PlistReader::kMaxDepth) {
        error = binary_plist::tooDeepReason();
        return false;
    }
    if (type == PLIST_ARRAY) return convertArray(node, depth + 1, out, error);
    if (type == PLIST_DICT) return convertDict(node, depth + 1, out, error);
    out = scalarValue(node, type);
    return true;
}

// ---- XML lists: parsed on a thread whose stack fits any nesting the text can hold ----

struct XmlJob {
    // These point to memory of parseXmlList and its caller, which outlives the job because
    // parseXmlList waits for the thread before returning.
    const char* data;
    size_t size;
    Value* out;
    std::string* error;
    bool ok = false;
};

// Has the signature of a thread entry but is also called directly for short lists. The outcome is
// in job->ok and *job->error; the returned pointer is always null.
void* runXmlJob(void* argument) {
    auto* job = static_cast<XmlJob*>(argument);
    plist_t root = nullptr;
    plist_from_xml(job->data, static_cast<uint32_t>(job->size), &root);
    // Destroyed when this function returns, so the tree is also freed on the stack sized for it.
    PlistPtr owner(root);
    if (!root) {
        *job->error = "malformed XML property list";
        return nullptr;
    }
    job->ok = convertNode(root, 0, *job->out, *job->error);
    return nullptr;
}

bool parseXmlList(const char* data, size_t size, Value& out, std::string& error) {
    // Closing tags and comments count too, so this is at least the nesting depth, usually well
    // above it.
    const size_t tags = static_cast<size_t>(std::count(data, data + size, '<'));
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t stackBytes = kBaseStackBytes + tags * kStackBytesPerTag;
    // Rounded up to whole pages, since some systems reject other stack sizes. With 4096-byte
    // pages, 1025 tags need 1048576 + 262400 = 1310976 bytes, which becomes 321 pages, or 1314816.
    stackBytes = (stackBytes + page - 1) / page * page;

    XmlJob job{data, size, &out, &error};
    if (tags <= kTagsParsedInPlace) {
        runXmlJob(&job);
        return job.ok;
    }
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        error = "cannot start the parser thread";
        return false;
    }
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    int started = pthread_create(&thread, &attributes, runXmlJob, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        error = "cannot start the parser thread";
        return false;
    }
    // The job lives on this stack, so returning earlier would leave the thread writing to dead
    // memory. Joining also makes its writes to `out`, `error` and job.ok visible here.
    pthread_join(thread, nullptr);
    return job.ok;
}

// Null means there is nothing to write, either for a null Value or for one nested beyond
// kMaxDepth. The loops below then leave the entry out: [1, null, 2] is written as [1, 2].
plist_t buildNode(const Value& value, int depth) {
    if (depth > PlistReader::kMaxDepth) return nullptr;
    switch (value.getType()) {
        case Value::Type::Bool:
            return plist_new_bool(value.asBool() ? 1 : 0);
        case Value::Type::Integer:
            // Two's complement, as libplist keeps negative integers.
            return plist_new_uint(static_cast<uint64_t>(value.asInt64()));
        case Value::Type::Double:
            return plist_new_real(value.asDouble());
        case Value::Type::String:
            return plist_new_string(value.asString().c_str());
        case Value::Type::Vector: {
            plist_t array = plist_new_array();
            for (const Value& item : value.asValueVector()) {
                plist_t child = buildNode(item, depth + 1);
                // The container takes ownership of the child, as the dictionary does below, so the
                // caller has just the root to free.
                if (child) plist_array_append_item(array, child);
            }
            return array;
        }
        case Value::Type::Map: {
            plist_t dict = plist_new_dict();
            for (const auto& entry : value.asValueMap()) {
                plist_t child = buildNode(entry.second, depth + 1);
                if (child) plist_dict_set_item(dict, entry.first.c_str(), child);
            }
            return dict;
        }
        default:
            return nullptr;  // a property list has no null
    }
}

class LibplistReader : public PlistBackend {
public:
    const char* name() const override { return "libplist"; }

    bool parseBinary(const char* data, size_t size, Value& out, std::string& error) override {
        plist_t root = nullptr;
        plist_from_bin(data, static_cast<uint32_t>(size), &root);
        PlistPtr owner(root);
        if (!root) {
            error = "malformed binary property list";
            return false;
        }
        return convertNode(root, 0, out, error);
    }

    bool parseXml(const char* data, size_t size, Value& out, std::string& error) override {
        return parseXmlList(data, size, out, error);
    }

    std::string toXml(const ValueMap& map) override {
        // The temporary Value ends with this statement; the nodes hold their own copies of its
        // keys and strings.
        PlistPtr root(buildNode(Value(map), 0));
        if (!root) return std::string();
        char* xml = nullptr;
        uint32_t length = 0;
        plist_to_xml(root.get(), &xml, &length);
        if (!xml) return std::string();
        std::string text(xml, length);
        // The buffer is libplist's own allocation and goes back through its matching function,
        // after the copy.
        plist_to_xml_free(xml);
        return text;
    }

    std::string toBinary(const ValueMap& map) override {
        PlistPtr root(buildNode(Value(map), 0));
        if (!root) return std::string();
        char* bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(root.get(), &bytes, &length);
        if (!bytes) return std::string();
        // Built with the length because binary output contains zero bytes.
        std::string out(bytes, length);
        plist_to_bin_free(bytes);
        return out;
    }
};

}  // namespace

std::unique_ptr<PlistBackend> makeLibplistReader() {
    return std::make_unique<LibplistReader>();
}

}  // namespace engine
