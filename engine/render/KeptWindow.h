#pragma once
// The window's pixels kept from one frame for later ones: a back end that can (the offscreen
// software surface) copies rows of what has been drawn so far into it, a band at a time, and writes
// the whole picture back unchanged in a later frame (Renderer::keepWindowRows, drawKeptWindow).
// The pixels are in the back end's own format; only the back end that filled it reads them.

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace engine {

// The buffer of a dropped kept picture, kept for the next one of the same size (main thread
// only): a new window-size buffer has every page touched anew as rows are kept (a few
// milliseconds over the keeping frames at 2048 x 1536), and handing one back to the system costs
// the frame that drops it about as much.
struct KeptWindowBuffers {
    uint32_t* spare = nullptr;
    size_t spareBytes = 0;

    static KeptWindowBuffers& get() {
        static KeptWindowBuffers buffers;
        return buffers;
    }
    // Hands a buffer back: it becomes the spare, the spare before it is freed.
    struct Free {
        size_t bytes = 0;
        void operator()(uint32_t* p) const {
            KeptWindowBuffers& b = get();
            std::free(b.spare);
            b.spare = p;
            b.spareBytes = bytes;
        }
    };
    using Pixels = std::unique_ptr<uint32_t[], Free>;
    // Frees the spare: for a screen that holds many window-sized pictures of its own and leads
    // to no lesson (the next lesson after it pays the fresh pages once more).
    static void releaseSpare() {
        KeptWindowBuffers& b = get();
        std::free(b.spare);
        b.spare = nullptr;
        b.spareBytes = 0;
    }
    // A buffer of `bytes` (not cleared): the spare when it is that size; empty on failure.
    static Pixels allocate(size_t bytes) {
        KeptWindowBuffers& b = get();
        uint32_t* p = nullptr;
        if (b.spare && b.spareBytes == bytes) {
            p = b.spare;
            b.spare = nullptr;
        } else {
            p = static_cast<uint32_t*>(std::malloc(bytes));
        }
        return Pixels(p, Free{bytes});
    }
};

struct KeptWindow {
    int width = 0, height = 0;  // of the window when the first rows were kept
    int rowsKept = 0;           // rows copied so far, from the top
    // Allocated by the back end with KeptWindowBuffers::allocate.
    KeptWindowBuffers::Pixels pixels;

    bool isComplete() const { return pixels && height > 0 && rowsKept == height; }
    void reset() { *this = KeptWindow(); }
};

}  // namespace engine
