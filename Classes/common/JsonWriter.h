#pragma once
// The one writer of JSON documents (the tour's layout report), beside the one reader: the only
// place that calls jsoncpp's writer.

#include <string>

#include "Classes/common/JsonReader.h"

// The document as text: UTF-8 as it is (no \u escapes), each level indented by `indentation`.
std::string writeJson(const Json::Value& document, const std::string& indentation);
