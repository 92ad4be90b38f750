#pragma once
// The property-list back end over libplist, for PlistReader::install. The only files that talk to
// libplist are here. libplist's XML parser recurses once per nesting level: a long list is parsed
// on a thread of its own whose stack fits any nesting its text can hold. No libplist header is
// needed to use it.

#include <memory>

#include "engine/platform/PlistReader.h"

namespace engine {

std::unique_ptr<PlistBackend> makeLibplistReader();

}  // namespace engine
