#pragma once
// The back ends the benchmarks measure with, as the desktop program installs them at start-up:
// SDL's renderers, fonts and pictures, libplist's property lists. The harness's main calls it; a
// benchmark with a main of its own calls it first.

namespace lianzi::bench {

void installBackends();

}  // namespace lianzi::bench
