#include "engine/platform/BinaryPlistCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/platform/PlistReader.h"

namespace engine {
namespace binary_plist {

uint64_t readBigEndian(const unsigned char* p, size_t bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

Trailer readTrailer(const unsigned char* data, size_t size) {
    const unsigned char* trailer = data + size - kTrailerSize;
    Trailer t;
    t.offsetSize = trailer[6];
    t.refSize = trailer[7];
    t.objectCount = readBigEndian(trailer + 8, 8);
    t.topObject = readBigEndian(trailer + 16, 8);
    t.offsetTable = readBigEndian(trailer + 24, 8);
    return t;
}

std::string tooDeepReason() {
    return "nested more than " + std::to_string(PlistReader::kMaxDepth) + " levels deep";
}

namespace {

// Object kinds by the high nibble of their marker byte.
enum Kind : unsigned {
    kSimple = 0x0,  // null, booleans, fill
    kInteger = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kAsciiString = 0x5,
    kUtf16String = 0x6,
    kUid = 0x8,
    kArray = 0xA,
    kSet = 0xC,
    kDictionary = 0xD,
};

bool isContainer(unsigned kind) {
    return kind == kArray || kind == kSet || kind == kDictionary;
}

// Kinds whose low nibble 0xF means "the count follows as an integer object".
bool hasLongCount(unsigned kind) {
    return kind == kData || kind == kAsciiString || kind == kUtf16String || isContainer(kind);
}

// An object's header: its kind, element count (or payload length) and where its payload starts.
struct Header {
    unsigned kind = 0;
    uint64_t count = 0;
    uint64_t payload = 0;
};

class GraphCheck {
public:
    GraphCheck(const unsigned char* data, size_t size, const Trailer& trailer)
        : m_data(data),
          m_trailer(trailer),
          m_count(static_cast<size_t>(trailer.objectCount)),
          m_nodeLimit(static_cast<uint64_t>(size) + 4096),
          m_state(m_count, kUnseen),
          m_nodes(m_count, 0),
          m_depth(m_count, 0) {}

    bool run(std::string& error) {
        if (!open(static_cast<size_t>(m_trailer.topObject), error)) return false;
        while (!m_stack.empty()) {
            const Frame& frame = m_stack.back();
            const bool ok = frame.next == referenceCount(frame.header) ? close(error) : visitNext(error);
            if (!ok) return false;
        }
        return true;
    }

private:
    enum State : unsigned char { kUnseen, kOpen, kDone };
    struct Frame {
        size_t index;
        Header header;
        uint64_t next;  // next reference to visit
        uint64_t nodes;
        unsigned depth;
    };

    static uint64_t referenceCount(const Header& h) { return h.kind == kDictionary ? h.count * 2 : h.count; }

    uint64_t offsetOf(size_t index) const {
        return readBigEndian(m_data + m_trailer.offsetTable + index * m_trailer.offsetSize,
                             m_trailer.offsetSize);
    }

    // False when the object or its payload lies outside the object area, or its kind is unknown.
    bool readHeader(size_t index, Header& h) const {
        const uint64_t at = offsetOf(index);
        const uint64_t end = m_trailer.offsetTable;
        if (at < kMagicSize || at >= end) return false;
        const unsigned marker = m_data[at];
        h.kind = marker >> 4;
        h.count = marker & 0x0F;
        h.payload = at + 1;
        if (h.count == 0x0F && hasLongCount(h.kind) && !readLongCount(h)) return false;
        uint64_t bytes = 0;
        return payloadBytes(h, bytes) && bytes <= end - h.payload;
    }

    // The count in the integer object after the marker; the payload starts after it.
    bool readLongCount(Header& h) const {
        const uint64_t end = m_trailer.offsetTable;
        if (h.payload >= end) return false;
        const unsigned intMarker = m_data[h.payload];
        if ((intMarker >> 4) != kInteger || (intMarker & 0x0F) > 3) return false;
        const uint64_t bytes = uint64_t(1) << (intMarker & 0x0F);
        if (h.payload + 1 + bytes > end) return false;
        h.count = readBigEndian(m_data + h.payload + 1, static_cast<size_t>(bytes));
        h.payload += 1 + bytes;
        return true;
    }

    // The payload's length; false for an unknown kind or a count beyond the file.
    bool payloadBytes(const Header& h, uint64_t& bytes) const {
        const uint64_t end = m_trailer.offsetTable;
        switch (h.kind) {
            case kSimple:
                bytes = 0;
                return true;
            case kInteger:
            case kReal:
                bytes = uint64_t(1) << std::min<uint64_t>(h.count, 5);
                return true;
            case kDate:
                bytes = 8;
                return true;
            case kData:
            case kAsciiString:
                bytes = h.count;
                return true;
            case kUtf16String:
                bytes = h.count * 2;
                return h.count <= end;
            case kUid:
                bytes = h.count + 1;
                return true;
            case kArray:
            case kSet:
                bytes = h.count * m_trailer.refSize;
                return h.count <= end;
            case kDictionary:
                bytes = h.count * 2 * m_trailer.refSize;
                return h.count <= end;
            default:
                return false;
        }
    }

    // libplist takes any object as a dictionary key and then aborts on an assertion when the
    // dictionary is walked: keys must be strings without NUL characters.
    bool isGoodKey(size_t index) const {
        Header key;
        if (!readHeader(index, key)) return false;
        const unsigned char* text = m_data + key.payload;
        if (key.kind == kAsciiString) return std::memchr(text, 0, static_cast<size_t>(key.count)) == nullptr;
        if (key.kind != kUtf16String) return false;
        for (uint64_t i = 0; i < key.count; ++i) {
            if (text[2 * i] == 0 && text[2 * i + 1] == 0) return false;
        }
        return true;
    }

    // A scalar is done at once; a container becomes the frame visited next.
    bool open(size_t index, std::string& error) {
        Header h;
        if (!readHeader(index, h)) {
            error = "bad binary list object";
            return false;
        }
        if (!isContainer(h.kind)) {
            m_state[index] = kDone;
            m_nodes[index] = 1;
            m_depth[index] = 0;
            return true;
        }
        if (m_stack.size() >= static_cast<size_t>(PlistReader::kMaxDepth)) {
            error = tooDeepReason();
            return false;
        }
        m_state[index] = kOpen;
        m_stack.push_back({index, h, 0, 1, 1});
        return true;
    }

    // The top frame has visited all its references: its totals go to its parent.
    bool close(std::string& error) {
        const Frame done = m_stack.back();
        m_stack.pop_back();
        m_state[done.index] = kDone;
        m_nodes[done.index] = done.nodes;
        m_depth[done.index] = static_cast<uint16_t>(done.depth);
        if (m_stack.empty()) return true;
        return addChild(m_stack.back(), done.index, error);
    }

    bool visitNext(std::string& error) {
        const Frame& frame = m_stack.back();
        const uint64_t reference =
            readBigEndian(m_data + frame.header.payload + frame.next * m_trailer.refSize, m_trailer.refSize);
        if (reference >= m_trailer.objectCount) {
            error = "binary list reference outside the object table";
            return false;
        }
        const size_t child = static_cast<size_t>(reference);
        if (frame.header.kind == kDictionary && frame.next < frame.header.count && !isGoodKey(child)) {
            error = "binary list dictionary key is not a string";
            return false;
        }
        if (m_state[child] == kOpen) {
            error = "binary list refers to itself";
            return false;
        }
        if (m_state[child] == kUnseen) {
            if (!open(child, error)) return false;
            if (m_state[child] == kOpen) return true;  // visit the new frame first
        }
        // A finished child (a scalar, or a container seen before through another reference).
        if (m_stack.size() + m_depth[child] > static_cast<size_t>(PlistReader::kMaxDepth)) {
            error = tooDeepReason();
            return false;
        }
        return addChild(m_stack.back(), child, error);
    }

    bool addChild(Frame& frame, size_t child, std::string& error) {
        frame.nodes += m_nodes[child];
        frame.depth = std::max<unsigned>(frame.depth, m_depth[child] + 1u);
        if (frame.nodes > m_nodeLimit) {
            error = "binary list expands beyond its size";
            return false;
        }
        ++frame.next;
        return true;
    }

    const unsigned char* m_data;
    const Trailer m_trailer;
    const size_t m_count;
    const uint64_t m_nodeLimit;
    std::vector<unsigned char> m_state;
    std::vector<uint64_t> m_nodes;  // expanded node count below and including the object
    std::vector<uint16_t> m_depth;  // container levels below and including the object
    std::vector<Frame> m_stack;
};

}  // namespace

bool checkGraph(const unsigned char* data, size_t size, std::string& error) {
    if (size < kMagicSize + kTrailerSize) {
        error = "binary list too short";
        return false;
    }
    const Trailer t = readTrailer(data, size);
    const uint64_t objectsEnd = size - kTrailerSize;
    if (t.offsetSize < 1 || t.offsetSize > 8 || t.refSize < 1 || t.refSize > 8) {
        error = "bad binary list trailer";
        return false;
    }
    if (t.objectCount == 0 || t.topObject >= t.objectCount || t.offsetTable < kMagicSize ||
        t.offsetTable > objectsEnd || t.objectCount > (objectsEnd - t.offsetTable) / t.offsetSize) {
        error = "bad binary list offset table";
        return false;
    }
    return GraphCheck(data, size, t).run(error);
}

}  // namespace binary_plist
}  // namespace engine
