#pragma once
// The window's pixels kept from one frame for later ones: a back end that can (the offscreen
// software surface) copies rows of what has been drawn so far into it, a band at a time, and writes
// the whole picture back unchanged in a later frame (Renderer::keepWindowRows, drawKeptWindow).
// The pixels are in the back end's own format; only the back end that filled it reads them.

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace engine {

struct KeptWindow {
    int width = 0, height = 0;  // of the window when the first rows were kept
    int rowsKept = 0;           // rows copied so far, from the top
    // Allocated by the back end with malloc.
    struct Free {
        void operator()(uint32_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint32_t[], Free> pixels;

    bool isComplete() const { return pixels && height > 0 && rowsKept == height; }
    void reset() { *this = KeptWindow(); }
};

}  // namespace engine
