#pragma once
// The one reader of JSON from outside the program (downloaded documents, the station file of the
// grid, trace files): the only place that calls jsoncpp's parser. jsoncpp reports most faults but
// throws on some (nesting deeper than its stack limit, for one); here every fault, reported or
// thrown, ends the same way: false, the reason, a null document and the log line
// "parse jsonstr error". Safe on any thread.

#include <json/value.h>

#include <cstddef>
#include <string>

// Nesting deeper than this is refused (the documents we read nest four levels at most).
constexpr int kJsonMaxNesting = 256;

// Parses `length` bytes at `data` (no NUL needed) into `root`. On failure `root` is null and
// `error` (when given) says why.
bool readJson(const char* data, size_t length, Json::Value& root, std::string* error = nullptr);
bool readJson(const std::string& text, Json::Value& root, std::string* error = nullptr);
