/*
 * Turns an engine::Value tree into JSON text: toJson copies it node by node into a jsoncpp tree,
 * calling itself for vectors and maps, and writeJson prints that tree.
 */
#include "Classes/common/JsonWriter.h"

#include <json/value.h>
#include <json/writer.h>

namespace {

Json::Value toJson(const engine::Value& value) {
    using Type = engine::Value::Type;
    switch (value.getType()) {
        case Type::Null:
            return Json::Value();
        case Type::Bool:
            return Json::Value(value.asBool());
        case Type::Integer:
            return Json::Value(Json::Int64(value.asInt64()));
        case Type::Double:
            return Json::Value(value.asDouble());
        case Type::String:
            return Json::Value(value.asString());
        case Type::Vector: {
            // Starting as an array keeps an empty vector as [] instead of null.
            Json::Value out(Json::arrayValue);
            for (const engine::Value& item : value.asValueVector()) out.append(toJson(item));
            return out;
        }
        case Type::Map: {
            Json::Value out(Json::objectValue);
            // jsoncpp keeps members sorted by key, so the map's own order does not matter.
            for (const auto& [key, item] : value.asValueMap()) out[key] = toJson(item);
            return out;
        }
    }
    return Json::Value();
}

}  // namespace

std::string writeJson(const engine::Value& document, const std::string& indentation) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = indentation;
    builder["emitUTF8"] = true;
    return Json::writeString(builder, toJson(document));
}
