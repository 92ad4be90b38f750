/*
 * Installs the SDL render back ends and the libplist reader for the whole process, before a
 * renderer is created.
 */
#include "bench/harness/BenchBackends.h"

#include "engine/platform/PlistReader.h"
#include "engine/platform/plist/LibplistReader.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/sdl/SdlBackends.h"

namespace lianzi::bench {

void installBackends() {
    engine::installRenderBackends(engine::sdlRenderBackends());
    engine::PlistReader::install(engine::makeLibplistReader());
}

}  // namespace lianzi::bench
