/*
 * Creates an autoreleased string object that holds its own copy of the text.
 */
#include "Classes/common/ObjString.h"

ObjString* ObjString::create(const std::string& text) {
    return engine::createAndInit<ObjString>(text);
}
