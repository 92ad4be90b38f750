// The main of every test program: the back ends the desktop program installs at start-up (SDL's
// renderers, fonts and pictures; libplist's property lists), then the tests. A test that needs
// another back end installs it and puts the default back (FontBackend::install(nullptr) ...).
#include <gtest/gtest.h>

#include "engine/platform/PlistReader.h"
#include "engine/platform/plist/LibplistReader.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/sdl/SdlBackends.h"

int main(int argc, char** argv) {
    engine::installRenderBackends(engine::sdlRenderBackends());
    engine::PlistReader::install(engine::makeLibplistReader());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
