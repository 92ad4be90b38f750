// SDL2_image decodes PNG and JPEG; it cannot report why a picture failed beyond SDL_GetError, and
// IMG_SavePNG is slow for large pictures (about 0.7 s at 2048x1536), so callers encode on a worker.
// Only PNG and JPEG are decoded, and only after their header's size was checked: SDL2_image makes
// (and clears) the whole surface that a header states before it reads a pixel, so a 50-byte BMP
// claiming two billion rows took 8 GB and 10 s before the size could be refused. A PNG whose
// chunks run past its end is refused too (see pngChunksComplete), and so is a picture that claims
// more pixels than its bytes could hold (see kMaxPixelsPerByte): a 196-byte JPEG claiming
// 16,384 x 16,384 decoded, grey, to 1 GiB.
#include "engine/render/sdl/SdlImageCodec.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace engine {

namespace {
// SDL2_image loads its format libraries lazily, which is not thread-safe on first use.
void initOnce() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}
// A picture's format and its size as its header states it.
struct Header {
    enum Format { kNone, kPng, kJpeg } format = kNone;
    long width = 0;
    long height = 0;
};

// Pixels that one byte of a picture file can stand for at the most, with a wide margin: deflate
// packs at most 1032 bytes into one, and a 1-bit PNG row byte holds 8 pixels; baseline and
// progressive JPEG spend at least one bit on each 8 x 8 block of a channel. Real pictures stay far
// below (the app's own artwork: under 900 pixels a byte, photos a few pixels a byte).
constexpr double kMaxPixelsPerPngByte = 8 * 1032 * 1.25;
constexpr double kMaxPixelsPerJpegByte = 512 * 2;

long bigEndian16(const unsigned char* p) {
    return (long(p[0]) << 8) | long(p[1]);
}
long bigEndian32(const unsigned char* p) {
    return (long(p[0]) << 24) | (long(p[1]) << 16) | (long(p[2]) << 8) | long(p[3]);
}

// Whether every chunk of a PNG lies whole inside the bytes, up to and including IEND. SDL2_image
// ignores short reads, so libpng, told of a chunk longer than what is left, goes on reading stale
// bytes as further chunks and never ends (a 3.5 KB picture hung the decoder).
bool pngChunksComplete(const unsigned char* d, size_t n) {
    size_t i = 8;
    while (i + 12 <= n) {
        const unsigned long length = static_cast<unsigned long>(bigEndian32(d + i));
        if (length > 0x7fffffffUL || length > n - i - 12) return false;
        if (std::memcmp(d + i + 4, "IEND", 4) == 0) return true;
        i += 12 + length;
    }
    return false;
}

// PNG: the signature, then the IHDR chunk with width and height (and every chunk complete). JPEG:
// the segments from the start marker up to the first start-of-frame, which holds height and width.
// False for anything else.
bool readHeader(const unsigned char* d, size_t n, Header& h) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 24 && std::memcmp(d, kPng, sizeof kPng) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
        if (!pngChunksComplete(d, n)) return false;
        h = {Header::kPng, bigEndian32(d + 16), bigEndian32(d + 20)};
        return true;
    }
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF) return false;
        const unsigned char marker = d[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
            i += 2;
            continue;
        }
        const long length = bigEndian16(d + i + 2);
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (length < 7 || i + 9 > n) return false;
            h = {Header::kJpeg, bigEndian16(d + i + 7), bigEndian16(d + i + 5)};
            return true;
        }
        if (length < 2) return false;
        i += 2 + size_t(length);
    }
    return false;
}

}  // namespace

namespace {

// SDL's shared description of RGBA32, held for the whole run. SDL keeps one such object per
// format, so a surface in that format points at this one: comparing the pointers tells the format
// without reading the shared object, which other threads' surfaces change under SDL's own lock.
const SDL_PixelFormat* rgba32Format() {
    static const SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
    return format;
}

// The picture as SDL decodes it, in RGBA8888 byte order, after the same checks decode() makes; null
// when refused or broken.
SDL_Surface* loadRgba(const unsigned char* data, size_t size, int maxSide, long maxPixels) {
    initOnce();
    Header header;
    if (!data || !readHeader(data, size, header) || header.width <= 0 || header.height <= 0 ||
        header.width > maxSide || header.height > maxSide)
        return nullptr;
    const double pixels = double(header.width) * double(header.height);
    const double perByte = header.format == Header::kPng ? kMaxPixelsPerPngByte : kMaxPixelsPerJpegByte;
    if (pixels > double(maxPixels) || pixels > perByte * double(size)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return nullptr;
    // The format's own reader: IMG_Load_RW (and IMG_LoadTyped_RW, whatever the type) tries every
    // format's detection in turn, SVG among them.
    SDL_Surface* loaded = header.format == Header::kPng ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!loaded) return nullptr;
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > maxSide || loaded->h > maxSide ||
        double(loaded->w) * loaded->h > double(maxPixels)) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    if (rgba32Format() && loaded->format == rgba32Format()) return loaded;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

}  // namespace

bool SdlImageCodec::decode(const unsigned char* data, size_t size, int maxSide, long maxPixels,
                           ImageData& out) {
    return decodeFitting(data, size, maxSide, maxPixels, 0, 0, out);
}

bool SdlImageCodec::decodeFitting(const unsigned char* data, size_t size, int maxSide, long maxPixels,
                                  int fitWidth, int fitHeight, ImageData& out) {
    out = ImageData();
    SDL_Surface* rgba = loadRgba(data, size, maxSide, maxPixels);
    if (!rgba) return false;
    SDL_LockSurface(rgba);
    shrinkToFit(static_cast<const uint8_t*>(rgba->pixels), rgba->w, rgba->h, size_t(rgba->pitch), fitWidth,
                fitHeight, out);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return !out.empty();
}

bool SdlImageCodec::statedSize(const unsigned char* data, size_t size, int& width, int& height,
                               int& decodeBytesPerPixel) const {
    Header header;
    if (!data || !readHeader(data, size, header) || header.width <= 0 || header.height <= 0 ||
        header.width > 0x7fffffffL || header.height > 0x7fffffffL)
        return false;
    width = int(header.width);
    height = int(header.height);
    // IHDR: bit depth at byte 24, colour type at 25 (6: RGBA).
    const bool rgba8 = header.format == Header::kPng && data[24] == 8 && data[25] == 6;
    decodeBytesPerPixel = rgba8 ? 4 : 8;
    return true;
}

void SdlImageCodec::endWorkerThread() {
    SDL_TLSCleanup();
}

namespace {
// An SDL stream that appends what is written to a vector (the encoder only writes; seeking is
// allowed within what was written).
struct VectorStream {
    std::vector<unsigned char>* out;
    size_t at;
};
Sint64 streamSize(SDL_RWops* rw) {
    return Sint64(static_cast<VectorStream*>(rw->hidden.unknown.data1)->out->size());
}
Sint64 streamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET   ? 0
                        : whence == RW_SEEK_CUR ? Sint64(s->at)
                                                : Sint64(s->out->size());
    const Sint64 to = base + offset;
    if (to < 0 || to > Sint64(s->out->size())) return -1;
    s->at = size_t(to);
    return to;
}
size_t streamRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
size_t streamWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    const size_t bytes = size * count;
    const auto* p = static_cast<const unsigned char*>(data);
    if (s->at + bytes > s->out->size()) s->out->resize(s->at + bytes);
    std::memcpy(s->out->data() + s->at, p, bytes);
    s->at += bytes;
    return count;
}
int streamClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

// Encodes `image` into `rw` (closed afterwards); false when it could not.
bool savePng(const ImageData& image, bool dropAlpha, SDL_RWops* rw) {
    if (!rw) return false;
    // SDL only reads the pixels here; the const_cast does not lead to a write.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        SDL_RWclose(rw);
        return false;
    }
    int rc;
    if (dropAlpha) {
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
        rc = rgb ? IMG_SavePNG_RW(rgb, rw, 1) : (SDL_RWclose(rw), -1);
        if (rgb) SDL_FreeSurface(rgb);
    } else {
        rc = IMG_SavePNG_RW(surface, rw, 1);
    }
    SDL_FreeSurface(surface);
    return rc == 0;
}
}  // namespace

bool SdlImageCodec::encodePng(const ImageData& image, const std::string& path, bool dropAlpha) {
    initOnce();
    return savePng(image, dropAlpha, SDL_RWFromFile(path.c_str(), "wb"));
}

bool SdlImageCodec::encodePngData(const ImageData& image, bool dropAlpha, std::vector<unsigned char>& out) {
    initOnce();
    out.clear();
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    VectorStream stream{&out, 0};
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = streamSize;
    rw->seek = streamSeek;
    rw->read = streamRead;
    rw->write = streamWrite;
    rw->close = streamClose;
    rw->hidden.unknown.data1 = &stream;
    const bool ok = savePng(image, dropAlpha, rw);
    if (!ok) out.clear();
    return ok;
}

}  // namespace engine
