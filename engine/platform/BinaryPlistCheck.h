#pragma once
// The layout of a binary property list ("bplist00", objects, offset table, 32-byte trailer) and
// the check of its object graph that PlistReader and BinaryPlist make before they read one. Reads
// the bytes only; no library is involved.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {
namespace binary_plist {

constexpr char kMagic[] = "bplist00";
constexpr size_t kMagicSize = 8;
constexpr size_t kTrailerSize = 32;

// A big-endian unsigned number of `bytes` bytes (at most 8).
uint64_t readBigEndian(const unsigned char* p, size_t bytes);

struct Trailer {
    size_t offsetSize = 0;     // bytes of each offset-table entry, 1 to 8
    size_t refSize = 0;        // bytes of each object reference, 1 to 8
    uint64_t objectCount = 0;  // entries of the offset table
    uint64_t topObject = 0;    // the root's index
    uint64_t offsetTable = 0;  // where the offset table starts; the objects lie before it
};

// The trailer of a document of `size` bytes (at least kMagicSize + kTrailerSize), as written; no
// check.
Trailer readTrailer(const unsigned char* data, size_t size);

// Walks the object graph from the top object without recursion and refuses what a reader cannot
// take safely: a trailer or offset table that does not fit, objects or references outside the
// file, dictionary keys that are not strings, cycles, nesting deeper than PlistReader::kMaxDepth,
// and shared containers that would expand to more nodes than the file has bytes (a tree never
// does: every node costs at least one reference byte). False with a one-line reason.
bool checkGraph(const unsigned char* data, size_t size, std::string& error);

// The reason given for nesting deeper than PlistReader::kMaxDepth, by the check and the reader.
std::string tooDeepReason();

}  // namespace binary_plist
}  // namespace engine
