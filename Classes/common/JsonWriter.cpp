/*
 * Sets up a fresh jsoncpp writer builder for each call and returns the document's text.
 */
#include "Classes/common/JsonWriter.h"

#include <json/writer.h>

std::string writeJson(const Json::Value& document, const std::string& indentation) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = indentation;
    builder["emitUTF8"] = true;
    return Json::writeString(builder, document);
}
