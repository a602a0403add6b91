/*
 * Turns a cairo surface into PNG bytes in memory and, as a separate step, puts byte or text
 * buffers on disk. encodePng converts the pixels to straight RGBA, has encodeRows compress them
 * twice with different row filters and returns the smaller result. libpng fills the output vector
 * through a write callback, and its errors surface as C++ exceptions.
 */
#include "PngWrite.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace assetgen {

namespace {

// libpng delivers its output in pieces, so each call appends. The io pointer is the vector that
// encodeRows registered with png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}

void noFlush(png_structp) {}

// libpng requires that its error handler never return. A throw during writing lands in the catch
// block of encodeRows, which frees the structs.
[[noreturn]] void pngError(png_structp, png_const_charp msg) {
    throw std::runtime_error(std::string("libpng: ") + msg);
}

void pngWarning(png_structp, png_const_charp) {}

std::vector<unsigned char> encodeRows(const std::vector<unsigned char>& rgba, int w, int h,
                                      int filters) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) throw std::runtime_error("png_create_write_struct failed");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("png_create_info_struct failed");
    }
    try {
        png_set_write_fn(png, &out, appendBytes, noFlush);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
        // Inflating costs the same at any level; the highest gives the smallest files.
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        // Rows are packed at w * 4 bytes with no padding; widening y first keeps the offset out of
        // int arithmetic.
        for (int y = 0; y < h; ++y)
            png_write_row(png, rgba.data() + static_cast<size_t>(y) * w * 4);
        png_write_end(png, nullptr);
    } catch (...) {
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::vector<unsigned char> encodePng(cairo_surface_t* surface) {
    // Finishes pending drawing, so the direct reads below see the final pixels.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);

    // Cairo keeps premultiplied native-endian ARGB words; PNG wants straight RGBA bytes.
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Source rows advance by stride, which may exceed w * 4, while destination rows are
        // packed.
        const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        unsigned char* dst = rgba.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // Avoids dividing by zero and gives fully transparent pixels one fixed colour.
            if (a == 0) {
                r = g = b = 0;
            } else if (a < 255) {
                // Undoes the premultiplication, with a / 2 rounding to nearest: a = 128, r = 64
                // gives (16320 + 64) / 128 = 128. A channel larger than its alpha would pass 255,
                // as a = 100, r = 101 gives 258, hence the clamps.
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
                if (r > 255) r = 255;
                if (g > 255) g = 255;
                if (b > 255) b = 255;
            }
            dst[x * 4 + 0] = static_cast<unsigned char>(r);
            dst[x * 4 + 1] = static_cast<unsigned char>(g);
            dst[x * 4 + 2] = static_cast<unsigned char>(b);
            dst[x * 4 + 3] = static_cast<unsigned char>(a);
        }
    }

    // Unfiltered rows decode fastest (no per-byte prediction to undo) and,
    // for flat-filled art like ours, usually compress smallest too; a picture
    // that the row filters make smaller keeps them.
    std::vector<unsigned char> plain = encodeRows(rgba, w, h, PNG_FILTER_NONE);
    std::vector<unsigned char> filtered = encodeRows(rgba, w, h, PNG_ALL_FILTERS);
    // On equal sizes the unfiltered version wins.
    return filtered.size() < plain.size() ? filtered : plain;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::filesystem::path p(path);
    // A bare file name has no parent, and there is then no folder to create.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("write failed: " + path);
}

void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

}  // namespace assetgen
