#pragma once
// Reads XML and binary property lists into Values, keeping dictionaries in document order, and
// writes a dictionary back as an XML or binary property list, through the property-list back end
// the program installed at start-up (libplist's: engine/platform/plist/LibplistReader.h).
// libplist itself overflows its stack on deeply nested documents and expands shared objects of a
// binary list without bound, so every document is checked here first (nesting, references,
// expanded size) and refused when it goes beyond the limits below, whatever the back end. Until a
// back end is installed every document is refused and nothing can be written.

#include <cstddef>
#include <memory>
#include <string>

#include "engine/base/Value.h"

namespace engine {

// What reads and writes the documents. Any thread.
class PlistBackend {
public:
    virtual ~PlistBackend() = default;
    virtual const char* name() const = 0;
    // A binary list that passed PlistReader::checkBinary; false with a one-line reason.
    virtual bool parseBinary(const char* data, size_t size, Value& out, std::string& error) = 0;
    // An XML list (no size limit checked but 4 GB); false with a one-line reason.
    virtual bool parseXml(const char* data, size_t size, Value& out, std::string& error) = 0;
    // The dictionary as a document; empty when it cannot be written.
    virtual std::string toXml(const ValueMap& map) = 0;
    virtual std::string toBinary(const ValueMap& map) = 0;
};

class PlistReader {
public:
    // Deepest nesting of arrays and dictionaries accepted (real lists nest fewer than ten deep).
    static constexpr int kMaxDepth = 128;

    // Installs the back end (at start-up; nullptr: none). Whether one is installed.
    static void install(std::unique_ptr<PlistBackend> backend);
    static bool hasBackend();

    // Parses a whole document (XML or binary, told apart by the "bplist00" header). Types: integer
    // -> Integer, real -> Double, true/false -> Bool, string -> String, date -> String in ISO 8601
    // UTC ("2024-01-02T03:04:05Z"), data -> String holding the raw bytes, UID -> Integer. Returns
    // false, with `out` null and a one-line reason in `error`, when the document is malformed or
    // beyond the limits, or no back end is installed. Any thread.
    static bool parse(const char* data, size_t size, Value& out, std::string* error = nullptr);

    // The checks parse() makes on a binary list before reading it (bounds, references, cycles,
    // nesting, expanded size); false with a reason when it would refuse the document.
    static bool checkBinary(const unsigned char* data, size_t size, std::string* error);

    // An XML property list of the dictionary (nested containers included). Strings are written up
    // to their first NUL byte. Empty when it cannot be written (no back end installed).
    static std::string toXml(const ValueMap& map);
    // The same as a binary property list ("bplist00"); empty when it cannot be written.
    static std::string toBinary(const ValueMap& map);
};

}  // namespace engine
