/*
 * Turns a cairo surface into a PNG, either reduced to a palette or as plain RGBA. The palette path
 * counts the distinct colours, splits them into boxes by median cut, refines the box means by
 * nearest-colour passes, then packs one palette index per pixel. Colours stay premultiplied
 * throughout the reduction, so nearly transparent pixels weigh little in the distances, and are
 * converted to straight alpha only for the file. Both paths end in the same libpng writer.
 */
#include "Palette.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// A distinct premultiplied colour of the picture and how many pixels have it.
struct Colour {
    std::array<uint8_t, 4> c;  // premultiplied r, g, b, a
    uint32_t count;
};

struct Box {
    size_t begin, end;  // range in the colour list
    double error;       // sum of squared distances to the mean, weighted by count
};

// Mean colour of the range, each colour weighted by its pixel count. The range must not be empty,
// since the sum is divided by that count.
std::array<double, 4> meanOf(const std::vector<Colour>& colours, size_t begin, size_t end) {
    std::array<double, 4> sum{0, 0, 0, 0};
    double n = 0;
    for (size_t i = begin; i < end; ++i) {
        for (int k = 0; k < 4; ++k) sum[k] += double(colours[i].c[k]) * colours[i].count;
        n += colours[i].count;
    }
    for (auto& s : sum) s /= n;
    return sum;
}

double errorOf(const std::vector<Colour>& colours, size_t begin, size_t end) {
    const auto m = meanOf(colours, begin, end);
    double e = 0;
    for (size_t i = begin; i < end; ++i) {
        for (int k = 0; k < 4; ++k) {
            const double d = colours[i].c[k] - m[k];
            e += d * d * colours[i].count;
        }
    }
    return e;
}

// Splits the box at the count-weighted median of its widest channel (by variance).
bool split(std::vector<Colour>& colours, const Box& box, Box& lo, Box& hi) {
    if (box.end - box.begin < 2) return false;
    const auto m = meanOf(colours, box.begin, box.end);
    // Left undivided by the pixel count, because only the largest of the four matters.
    std::array<double, 4> var{0, 0, 0, 0};
    for (size_t i = box.begin; i < box.end; ++i)
        for (int k = 0; k < 4; ++k) var[k] += std::pow(colours[i].c[k] - m[k], 2) * colours[i].count;
    const int axis = int(std::max_element(var.begin(), var.end()) - var.begin());
    std::stable_sort(colours.begin() + box.begin, colours.begin() + box.end,
                     [axis](const Colour& a, const Colour& b) {
                         // Equal values on the axis fall back to the whole colour, so the order
                         // does not depend on earlier splits. Only this box's range is reordered,
                         // which keeps the ranges of the other boxes valid.
                         return a.c[axis] != b.c[axis] ? a.c[axis] < b.c[axis] : a.c < b.c;
                     });
    uint64_t total = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += colours[i].count;
    uint64_t run = 0;
    size_t cut = box.begin + 1;
    // Stopping before the last colour leaves at least one for the upper half. With counts 5, 1, 1
    // the first colour already reaches half of 7 and the cut follows it; with 1, 1, 5 the loop
    // runs out and the last colour stands alone.
    for (size_t i = box.begin; i < box.end - 1; ++i) {
        run += colours[i].count;
        cut = i + 1;
        if (run * 2 >= total) break;
    }
    lo = {box.begin, cut, errorOf(colours, box.begin, cut)};
    hi = {cut, box.end, errorOf(colours, cut, box.end)};
    return true;
}

bool writePng(const std::string& path, int width, int height, int colourType, int bitDepth,
              const std::vector<png_color>& palette, const std::vector<uint8_t>& alphas,
              const std::vector<std::vector<uint8_t>>& rows) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this branch releases what was opened above.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "%s: PNG encoding failed\n", path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // Row filters predict a byte from its neighbours, which seldom helps with palette indices.
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    for (const auto& row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a late write failure, such as a full disk, shows up here.
    return std::fclose(f) == 0;
}

std::array<uint8_t, 4> pixelAt(const unsigned char* data, int stride, int x, int y) {
    // Reading the pixel as one native 32-bit value makes the shifts independent of byte order:
    // 0x80402010 gives r 0x40, g 0x20, b 0x10, a 0x80.
    const uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
}

// Takes doubles because palette means are fractional. For example, 64 at alpha 128 gives 127.5,
// rounded to 128. Zero alpha has no recoverable colour and yields 0.
uint8_t unpremultiply(double c, double a) {
    if (a <= 0) return 0;
    return uint8_t(std::clamp(std::lround(c * 255.0 / a), 0L, 255L));
}

}  // namespace

// maxColours must not exceed 256, the most that 8-bit indices can address.
bool writePalettePng(cairo_surface_t* surface, const std::string& path, int maxColours) {
    // Pending drawing must reach the pixel buffer before it is read directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    // Distinct colours in a fixed order, so the palette never depends on hashing.
    std::map<std::array<uint8_t, 4>, uint32_t> counts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) counts[pixelAt(data, stride, x, y)]++;
    std::vector<Colour> colours;
    colours.reserve(counts.size());
    for (const auto& [c, n] : counts) colours.push_back({c, n});

    std::vector<Box> boxes{{0, colours.size(), errorOf(colours, 0, colours.size())}};
    while (int(boxes.size()) < maxColours) {
        size_t worst = 0;
        for (size_t i = 1; i < boxes.size(); ++i)
            if (boxes[i].error > boxes[worst].error) worst = i;
        Box lo, hi;
        // The worst box having no error means every box holds a single colour, so a picture with
        // few colours gets a palette smaller than maxColours.
        if (boxes[worst].error <= 0 || !split(colours, boxes[worst], lo, hi)) break;
        // The lower half replaces its parent and the upper is appended, so the boxes still cover
        // the list without overlap.
        boxes[worst] = lo;
        boxes.push_back(hi);
    }

    // Palette in premultiplied form, then a few nearest-colour passes to settle the means.
    std::vector<std::array<double, 4>> means;
    for (const auto& b : boxes) means.push_back(meanOf(colours, b.begin, b.end));
    std::map<std::array<uint8_t, 4>, int> index;
    // The first two passes assign colours and move the means; the third only assigns, so that
    // index matches the final means.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<std::array<double, 5>> sums(means.size(), {0, 0, 0, 0, 0});
        for (const auto& col : colours) {
            int best = 0;
            double bestD = 1e30;
            for (size_t i = 0; i < means.size(); ++i) {
                double d = 0;
                for (int k = 0; k < 4; ++k) d += std::pow(col.c[k] - means[i][k], 2);
                // The strict comparison gives ties to the lowest mean, keeping the result
                // repeatable.
                if (d < bestD) bestD = d, best = int(i);
            }
            index[col.c] = best;
            for (int k = 0; k < 4; ++k) sums[best][k] += double(col.c[k]) * col.count;
            sums[best][4] += col.count;
        }
        if (pass == 2) break;
        for (size_t i = 0; i < means.size(); ++i)
            if (sums[i][4] > 0)
                for (int k = 0; k < 4; ++k) means[i][k] = sums[i][k] / sums[i][4];
    }

    // Translucent entries first so that tRNS stays short; fully transparent is exactly 0 alpha.
    std::vector<int> order(means.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return means[a][3] < means[b][3]; });
    std::vector<int> slot(means.size());
    std::vector<png_color> palette;
    std::vector<uint8_t> alphas;
    for (size_t k = 0; k < order.size(); ++k) {
        const auto& m = means[order[k]];
        // The index map holds mean numbers, and slot translates them to positions in the sorted
        // palette.
        slot[order[k]] = int(k);
        const uint8_t a = uint8_t(std::clamp(std::lround(m[3]), 0L, 255L));
        palette.push_back({unpremultiply(m[0], m[3]), unpremultiply(m[1], m[3]), unpremultiply(m[2], m[3])});
        // PNG treats palette entries beyond the end of tRNS as opaque, so trailing 255s can be
        // dropped. A fully opaque picture ends with an empty list and gets no tRNS.
        alphas.push_back(a);
    }
    while (!alphas.empty() && alphas.back() == 255) alphas.pop_back();

    const int n = int(palette.size());
    // PNG allows palette indices of 1, 2, 4 or 8 bits, so 5 colours already need 4.
    const int depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    // Row length is rounded up to whole bytes: 5 pixels at 2 bits are 10 bits, so 2 bytes. The
    // zero fill matters because indices are ORed in.
    std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>((w * depth + 7) / 8, 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int v = slot[index[pixelAt(data, stride, x, y)]];
            const int bit = x * depth;
            // The leftmost pixel takes the highest bits. At depth 2, pixel 5 starts at bit 10,
            // which is byte 1 with a shift of 4.
            rows[y][bit / 8] |= uint8_t(v << (8 - depth - bit % 8));
        }
    }
    return writePng(path, w, h, PNG_COLOR_TYPE_PALETTE, depth, palette, alphas, rows);
}

bool writeRgbaPng(cairo_surface_t* surface, const std::string& path) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(w * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto p = pixelAt(data, stride, x, y);
            // PNG stores straight alpha, so each colour channel is divided by the pixel's alpha.
            rows[y][x * 4 + 0] = unpremultiply(p[0], p[3]);
            rows[y][x * 4 + 1] = unpremultiply(p[1], p[3]);
            rows[y][x * 4 + 2] = unpremultiply(p[2], p[3]);
            rows[y][x * 4 + 3] = p[3];
        }
    return writePng(path, w, h, PNG_COLOR_TYPE_RGBA, 8, {}, {}, rows);
}
