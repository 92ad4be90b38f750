#pragma once
// Shared set-up of the fuzz targets: one quiet headless engine per process (log dropped, the app's
// resources on the search path, an offscreen renderer of a tablet's window, a recording host with a
// scratch cache folder), and helpers that return the engine to a clean state between inputs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Installs the back ends the targets draw, decode and read property lists with (SDL's, libplist's)
// on the first call; later calls do nothing. initEngine() calls it.
void installBackends();
// Sets the engine up on the first call; later calls do nothing. Window 1024 x 768.
void initEngine();
// Waits for the input's requests and decodes (offline they end at once), drains the release pool
// and runs one frame (drawn, or only the scheduler's when `draw` is false), so that everything the
// input made goes away with it.
void endInput(bool draw = true);
// A scratch folder of this process (removed at exit).
const std::string& scratchDir();
// Writes bytes to a file in the scratch folder and returns its path.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);

}  // namespace fuzz
