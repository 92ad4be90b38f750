/*
 * Saves a canvas as a PNG file, creating the folders on the way. The cairo pixels are first turned
 * into straight RGBA, and the same step finds out whether the picture is fully opaque and which
 * colour its clear pixels should carry. From there the picture goes out in one of three forms:
 * indexed through libimagequant when a palette is asked for, otherwise RGB if opaque and RGBA if
 * not. Failures that are detected return false with a message in error.
 */
#include "Png.h"

#include <libimagequant.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace assetgen {

// Cuts the path at each slash and creates that prefix, so "a/b/c.png" makes "a" and then "a/b",
// but never the last part. The search starts at index 1 so that the leading slash of an absolute
// path does not yield an empty folder name.
bool makeParentDirs(const std::string& path, std::string& error) {
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string dir = path.substr(0, pos);
        // A folder that already exists counts as success. EEXIST is also reported for a plain file
        // of that name; the next mkdir or the opening of the picture then fails instead.
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot create folder " + dir + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

namespace {

// Cairo keeps premultiplied native-endian ARGB; PNG wants straight RGBA bytes.
std::vector<unsigned char> toRgba(const Canvas& canvas, bool& opaque, unsigned clear[3]) {
    // Cairo may still hold pending drawing, so the surface is flushed before its memory is read
    // directly.
    cairo_surface_flush(canvas.surface());
    const int w = canvas.width(), h = canvas.height();
    // Rows can be padded, so they are stepped by cairo's stride and not by four times the width.
    const int stride = cairo_image_surface_get_stride(canvas.surface());
    const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4);
    opaque = true;
    // Fully transparent pixels take the mean colour of the picture's soft edges, so a renderer that
    // filters linearly does not pull a dark fringe into the edges when it scales the picture.
    double edge[3] = {0, 0, 0}, edgeWeight = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const unsigned a = row[x] >> 24;
            // Only partly covered pixels count as soft edges; clear pixels hold no colour and
            // solid ones belong to the inside.
            if (a == 0 || a == 255) continue;
            edge[0] += (row[x] >> 16) & 0xFF;  // premultiplied sums give an alpha-weighted mean
            edge[1] += (row[x] >> 8) & 0xFF;
            edge[2] += row[x] & 0xFF;
            edgeWeight += a;
        }
    }
    // White is the fallback for a picture without any soft edge, where there is no mean to take.
    clear[0] = clear[1] = clear[2] = 255;
    if (edgeWeight > 0) {
        for (int k = 0; k < 3; ++k) {
            // For example, edge pixels with alpha 128 and 64 and stored reds 128 and 0 give 128 *
            // 255 / 192 = 170.
            clear[k] = static_cast<unsigned>(std::lround(std::min(255.0, edge[k] * 255.0 / edgeWeight)));
        }
    }
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Clear pixels are handled apart, which also keeps the division below from dividing by
            // zero.
            if (a == 0) {
                r = clear[0];
                g = clear[1];
                b = clear[2];
            } else if (a < 255) {
                // Undoes the premultiplication; adding a / 2 rounds to nearest. With a = 128 a
                // stored 64 becomes (16320 + 64) / 128 = 128. The clamp below matters only if a
                // stored channel exceeds its alpha.
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
                if (r > 255) r = 255;
                if (g > 255) g = 255;
                if (b > 255) b = 255;
            }
            if (a != 255) opaque = false;
            unsigned char* o = &out[(static_cast<size_t>(y) * w + x) * 4];
            o[0] = static_cast<unsigned char>(r);
            o[1] = static_cast<unsigned char>(g);
            o[2] = static_cast<unsigned char>(b);
            o[3] = static_cast<unsigned char>(a);
        }
    }
    return out;
}

// Owns the libpng structures and the open file, so every return in savePng releases whatever was
// set up so far. Members still null are skipped. libpng does not close the file itself, hence the
// separate fclose.
struct PngFile {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngFile() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
    }
};

}  // namespace

// Quantising comes before the file is opened, so a picture that cannot be quantised leaves an
// existing file at path untouched.
bool savePng(const Canvas& canvas, const std::string& path, const PngOptions& options, std::string& error) {
    if (!makeParentDirs(path, error)) return false;
    const int w = canvas.width(), h = canvas.height();
    bool opaque = true;
    unsigned clear[3];
    std::vector<unsigned char> rgba = toRgba(canvas, opaque, clear);

    std::vector<unsigned char> indexed;
    std::vector<png_color> plte;
    std::vector<png_byte> trns;
    if (options.palette) {
        liq_attr* attr = liq_attr_create();
        liq_set_max_colors(attr, options.maxColours);
        liq_set_speed(attr, 3);
        // The image refers to the rgba buffer without copying it, so rgba must stay alive and
        // unchanged until the image is destroyed.
        liq_image* image = liq_image_create_rgba(attr, rgba.data(), w, h, 0);
        liq_result* result = nullptr;
        if (!image || liq_image_quantize(image, attr, &result) != LIQ_OK) {
            if (image) liq_image_destroy(image);
            liq_attr_destroy(attr);
            error = "palette quantisation failed for " + path;
            return false;
        }
        // Dithering and gamma have to be set before the remapping, which applies them.
        liq_set_dithering_level(result, static_cast<float>(options.dither));
        liq_set_output_gamma(result, 0.45455);
        indexed.resize(static_cast<size_t>(w) * h);
        liq_write_remapped_image(result, image, indexed.data(), indexed.size());
        // Read after the remapping, which may still adjust the colours. The palette belongs to
        // result, so its entries are copied out before result is destroyed.
        const liq_palette* pal = liq_get_palette(result);
        int lastTranslucent = -1;
        for (unsigned i = 0; i < pal->count; ++i) {
            if (pal->entries[i].a == 0) {
                // The quantiser picks any colour for a clear entry; use the edge colour as above.
                plte.push_back({static_cast<png_byte>(clear[0]), static_cast<png_byte>(clear[1]),
                                static_cast<png_byte>(clear[2])});
            } else {
                plte.push_back({pal->entries[i].r, pal->entries[i].g, pal->entries[i].b});
            }
            // plte and trns grow together, because a pixel's index selects the same position in
            // both.
            trns.push_back(pal->entries[i].a);
            if (pal->entries[i].a != 255) lastTranslucent = static_cast<int>(i);
        }
        // PNG treats palette entries beyond the end of tRNS as opaque, so the opaque tail is cut.
        // Alphas 0, 128, 255, 255 keep two entries; an all-opaque palette keeps none, and the
        // chunk is then left out.
        trns.resize(static_cast<size_t>(lastTranslucent + 1));
        liq_result_destroy(result);
        liq_image_destroy(image);
        liq_attr_destroy(attr);
    }

    PngFile f;
    f.file = std::fopen(path.c_str(), "wb");
    if (!f.file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    f.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    f.info = f.png ? png_create_info_struct(f.png) : nullptr;
    if (!f.info) {
        error = "libpng could not start";
        return false;
    }
    // With no handlers of its own installed, libpng reports an error by jumping back here, where
    // setjmp then returns non-zero.
    if (setjmp(png_jmpbuf(f.png))) {
        error = "libpng failed writing " + path;
        return false;
    }
    png_init_io(f.png, f.file);
    png_set_compression_level(f.png, 9);
    png_set_compression_mem_level(f.png, 9);
    // Holds pointers only; the pixel buffer each branch points it at must live until png_write_png
    // returns.
    std::vector<png_bytep> rows(h);
    if (options.palette) {
        png_set_IHDR(f.png, f.info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(f.png, f.info, plte.data(), static_cast<int>(plte.size()));
        if (!trns.empty()) png_set_tRNS(f.png, f.info, trns.data(), static_cast<int>(trns.size()), nullptr);
        // Neighbouring palette indices are not related as numbers, so predicting one from another
        // seldom helps compression.
        png_set_filter(f.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        for (int y = 0; y < h; ++y) rows[y] = &indexed[static_cast<size_t>(y) * w];
        png_set_rows(f.png, f.info, rows.data());
        png_write_png(f.png, f.info, PNG_TRANSFORM_IDENTITY, nullptr);
    } else if (opaque) {
        // Every alpha is 255 here, so the fourth byte of each pixel is dropped.
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
        for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
            rgb[i * 3] = rgba[i * 4];
            rgb[i * 3 + 1] = rgba[i * 4 + 1];
            rgb[i * 3 + 2] = rgba[i * 4 + 2];
        }
        png_set_IHDR(f.png, f.info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(f.png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        for (int y = 0; y < h; ++y) rows[y] = &rgb[static_cast<size_t>(y) * w * 3];
        png_set_rows(f.png, f.info, rows.data());
        png_write_png(f.png, f.info, PNG_TRANSFORM_IDENTITY, nullptr);
    } else {
        png_set_IHDR(f.png, f.info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Allowing all filters lets libpng choose one per row, which suits smooth colour.
        png_set_filter(f.png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        for (int y = 0; y < h; ++y) rows[y] = &rgba[static_cast<size_t>(y) * w * 4];
        png_set_rows(f.png, f.info, rows.data());
        png_write_png(f.png, f.info, PNG_TRANSFORM_IDENTITY, nullptr);
    }
    return true;
}

}  // namespace assetgen
