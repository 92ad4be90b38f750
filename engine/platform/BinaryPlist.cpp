/*
 * Opens a binary property list and answers lookups straight from its bytes, building a Value only
 * when asked. Objects are named by their index in the offset table, and header() turns such an
 * index into a type, a count and the place of the contents. open() has to succeed first: it checks
 * the whole list once, and entries(), find() and value() give empty results until then. Because of
 * that check, the readers follow key references without testing them again.
 */
#include "engine/platform/BinaryPlist.h"

#include "engine/platform/BinaryPlistCheck.h"
#include "engine/platform/PlistReader.h"

namespace engine {

namespace {

using binary_plist::kMagicSize;
using binary_plist::readBigEndian;

// Returns false so that a caller can record the reason and leave in one statement; a null error
// just drops the reason.
bool fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

bool BinaryPlist::header(Ref ref, Object& out) const {
    if (ref >= m_count) return false;
    const unsigned char* data = m_bytes.data();
    // With the table at 100 and 2-byte offsets, the entry of object 3 is read at 106.
    const uint64_t at = readBigEndian(data + m_offsetTable + ref * m_offsetSize, m_offsetSize);
    // Objects lie between the magic and the offset table; an offset elsewhere is refused before it
    // is followed.
    if (at < kMagicSize || at >= m_offsetTable) return false;
    const unsigned marker = data[at];
    // The high four bits are the kind, the low four its count: 0x53 is a string of 3 characters.
    out.type = marker >> 4;
    out.count = marker & 0x0F;
    out.payload = at + 1;
    // A count of 15 means that the real one follows as an integer object. The bytes 0x5F 0x10 0x14
    // give a string of 20 characters whose text starts three bytes after the first marker.
    if (out.count == 0x0F && (out.type == 0x5 || out.type == 0xA || out.type == 0xD)) {
        if (out.payload >= m_offsetTable) return false;
        const unsigned intMarker = data[out.payload];
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) return false;
        const uint64_t bytes = uint64_t(1) << (intMarker & 0x0F);
        // Written as a subtraction, which cannot wrap because payload was just found to be below
        // m_offsetTable.
        if (bytes > m_offsetTable - out.payload - 1) return false;
        out.count = readBigEndian(data + out.payload + 1, static_cast<size_t>(bytes));
        out.payload += 1 + bytes;
    }
    // Bytes left for the contents before the offset table; each kind below must fit in them.
    const uint64_t room = m_offsetTable - out.payload;
    switch (out.type) {
        case 0x0:
            return out.count == 0x8 || out.count == 0x9;  // false, true
        case 0x1:
            return out.count <= 3 && (uint64_t(1) << out.count) <= room;
        case 0x2:
            return (out.count == 2 || out.count == 3) && (uint64_t(1) << out.count) <= room;
        case 0x5:
            return out.count <= room;
        case 0xA:
            // Dividing the room, rather than multiplying the count, keeps a huge count from
            // overflowing past the test.
            return out.count <= room / m_refSize;
        case 0xD:
            return out.count <= room / m_refSize / 2;
        default:
            return false;  // kinds read only through PlistReader::parse
    }
}

// Does not check i: callers stay below count for an array and below twice the count for a
// dictionary, whose keys all come before its values.
BinaryPlist::Ref BinaryPlist::reference(const Object& container, uint64_t i) const {
    return readBigEndian(m_bytes.data() + container.payload + i * m_refSize, m_refSize);
}

std::string BinaryPlist::text(const Object& string) const {
    const char* start = reinterpret_cast<const char*>(m_bytes.data() + string.payload);
    return std::string(start, static_cast<size_t>(string.count));
}

bool BinaryPlist::open(std::vector<unsigned char> bytes, std::string* error) {
    // Cleared first, so a failed open leaves the object answering as empty, even if an earlier
    // list was open.
    m_open = false;
    m_bytes = std::move(bytes);
    // The trailer's sizes and offsets are used only once this check has passed.
    if (!PlistReader::checkBinary(m_bytes.data(), m_bytes.size(), error)) return false;
    const binary_plist::Trailer trailer = binary_plist::readTrailer(m_bytes.data(), m_bytes.size());
    m_offsetSize = trailer.offsetSize;
    m_refSize = trailer.refSize;
    m_count = trailer.objectCount;
    m_root = trailer.topObject;
    m_offsetTable = trailer.offsetTable;
    // Every object, reached or not, must be of a plain kind; strings plain ASCII; keys strings.
    for (Ref ref = 0; ref < m_count; ++ref) {
        Object object;
        if (!header(ref, object)) return fail(error, "binary list object of a kind read in full only");
        if (object.type == 0x5) {
            const unsigned char* p = m_bytes.data() + object.payload;
            for (uint64_t i = 0; i < object.count; ++i)
                if (p[i] == 0 || p[i] >= 0x80) return fail(error, "binary list string beyond plain ASCII");
        } else if (object.type == 0xA || object.type == 0xD) {
            // A dictionary of 3 pairs holds 6 references: keys at 0 to 2, values at 3 to 5.
            const uint64_t references = object.type == 0xD ? object.count * 2 : object.count;
            for (uint64_t i = 0; i < references; ++i) {
                const Ref child = reference(object, i);
                if (child >= m_count) return fail(error, "binary list reference outside the object table");
                Object key;
                // Only the first half of the references, the keys, must be strings.
                if (object.type == 0xD && i < object.count && (!header(child, key) || key.type != 0x5))
                    return fail(error, "binary list dictionary key is not a string");
            }
        }
    }
    m_open = true;
    return true;
}

// Lists the pairs in file order and keeps duplicate keys; values stay references, to be decoded
// later or not at all.
std::vector<std::pair<std::string, BinaryPlist::Ref>> BinaryPlist::entries(Ref ref) const {
    std::vector<std::pair<std::string, Ref>> out;
    Object dict;
    if (!m_open || !header(ref, dict) || dict.type != 0xD) return out;
    out.reserve(static_cast<size_t>(dict.count));
    for (uint64_t i = 0; i < dict.count; ++i) {
        Object key;
        header(reference(dict, i), key);
        out.emplace_back(text(key), reference(dict, dict.count + i));
    }
    return out;
}

bool BinaryPlist::find(Ref ref, const std::string& key, Ref& out) const {
    Object dict;
    if (!m_open || !header(ref, dict) || dict.type != 0xD) return false;
    // The search runs on after a match, so the last of duplicate keys wins, as it does in
    // decode(). Without a match, out is left untouched.
    bool found = false;
    for (uint64_t i = 0; i < dict.count; ++i) {
        Object name;
        header(reference(dict, i), name);
        if (name.count == key.size() &&
            key.compare(0, key.size(), reinterpret_cast<const char*>(m_bytes.data() + name.payload),
                        static_cast<size_t>(name.count)) == 0) {
            out = reference(dict, dict.count + i);
            found = true;
        }
    }
    return found;
}

Value BinaryPlist::value(Ref ref) const {
    return m_open ? decode(ref, 0) : Value();
}

// open() has checked every object and PlistReader::checkBinary the graph (no cycles, nesting
// within its limit, expansion bounded by the file's size), so this recursion ends.
Value BinaryPlist::decode(Ref ref, int depth) const {
    Object object;
    if (depth > PlistReader::kMaxDepth || !header(ref, object)) return Value();
    const unsigned char* p = m_bytes.data() + object.payload;
    switch (object.type) {
        case 0x0:
            return Value(object.count == 0x9);
        case 0x1: {
            // 1, 2 and 4 bytes are unsigned; 8 bytes signed (two's complement), as parse() gives.
            const uint64_t v = readBigEndian(p, size_t(1) << object.count);
            // One byte 0xFF gives 255, while eight of them give -1.
            return Value(static_cast<int64_t>(v));
        }
        case 0x2: {
            const uint64_t bits = readBigEndian(p, size_t(1) << object.count);
            if (object.count == 2) {
                // readBigEndian yields the bits as a number, so they are narrowed to 32 bits
                // before being copied into the float.
                const uint32_t narrow = static_cast<uint32_t>(bits);
                float f;
                static_assert(sizeof f == sizeof narrow);
                __builtin_memcpy(&f, &narrow, sizeof f);
                return Value(static_cast<double>(f));
            }
            double d;
            static_assert(sizeof d == sizeof bits);
            __builtin_memcpy(&d, &bits, sizeof d);
            return Value(d);
        }
        case 0x5:
            return Value(text(object));
        case 0xA: {
            ValueVector items;
            items.reserve(static_cast<size_t>(object.count));
            for (uint64_t i = 0; i < object.count; ++i)
                items.push_back(decode(reference(object, i), depth + 1));
            return Value(std::move(items));
        }
        case 0xD: {
            ValueMap map;
            map.reserve(static_cast<size_t>(object.count));
            for (uint64_t i = 0; i < object.count; ++i) {
                Object key;
                header(reference(object, i), key);
                // Assignment lets a later duplicate key replace the earlier value.
                map[text(key)] = decode(reference(object, object.count + i), depth + 1);
            }
            return Value(std::move(map));
        }
        default:
            return Value();
    }
}

}  // namespace engine
