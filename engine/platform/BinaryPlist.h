#pragma once
// A binary property list kept as its bytes, its objects turned into Values only when asked for.
// For big documents read a part at a time (the course reads each character's strokes when they
// are first needed). open() checks the document as PlistReader::parse does and accepts only the
// plain kinds whose Values it gives exactly as parse() would (booleans, integers of up to 8 bytes,
// reals, ASCII strings without NUL, arrays, dictionaries with ASCII keys); any other document is
// refused, and the caller reads it with PlistReader::parse instead.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class BinaryPlist {
public:
    using Ref = uint64_t;  // an object's index in the document's object table

    // False, with a one-line reason in `error`, when the bytes are not such a document.
    bool open(std::vector<unsigned char> bytes, std::string* error = nullptr);
    bool isOpen() const { return m_open; }
    Ref root() const { return m_root; }

    // The entries of a dictionary in document order: each key and its value's reference. Empty
    // when `ref` is not a dictionary.
    std::vector<std::pair<std::string, Ref>> entries(Ref ref) const;
    // The value under `key` of dictionary `ref` (the last one when a key repeats); false when
    // `ref` is not a dictionary or has no such key.
    bool find(Ref ref, const std::string& key, Ref& out) const;
    // The object and everything below it, as PlistReader::parse gives it.
    Value value(Ref ref) const;

private:
    struct Object {
        unsigned type = 0;     // the marker's high nibble
        uint64_t count = 0;    // elements, bytes or the marker's low nibble
        uint64_t payload = 0;  // offset of the object's contents
    };
    bool header(Ref ref, Object& out) const;
    Ref reference(const Object& container, uint64_t i) const;
    std::string text(const Object& string) const;
    Value decode(Ref ref, int depth) const;

    std::vector<unsigned char> m_bytes;
    bool m_open = false;
    size_t m_offsetSize = 0, m_refSize = 0;
    uint64_t m_count = 0, m_root = 0, m_offsetTable = 0;
};

}  // namespace engine
