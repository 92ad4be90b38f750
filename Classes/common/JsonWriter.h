#pragma once
// The one writer of JSON documents (the tour's layout report), beside the one reader: the only
// place that calls jsoncpp's writer.

#include <string>

#include "engine/base/Value.h"

// The document as text: UTF-8 as it is (no \u escapes), each level indented by `indentation`.
// Integers and bools as such, doubles as jsoncpp writes them; an object's members sorted by name,
// as jsoncpp keeps them.
std::string writeJson(const engine::Value& document, const std::string& indentation);
