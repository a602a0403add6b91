// PNG through libpng's full interface. libpng reports errors by longjmp, so
// every setjmp lives in a small function whose only locals are the libpng
// handles; everything it fills is reached through a pointer and outlives it.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "eng/Image.h"

namespace eng {
namespace {

// A cursor over the caller's bytes, which it does not own. pos never passes size, because
// readBytes checks before it advances, so size - pos cannot wrap.
struct Reader {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

// Handed to libpng both as the error pointer and as the read pointer. It lives in decodePng's
// frame, below the setjmp in runDecode, so a longjmp leaves it intact and its destructors still
// run.
struct DecodeState {
    Reader in;
    Image image;
    std::vector<png_bytep> rows;
    char error[160] = {};
    bool tooLarge = false;
};

// libpng requires that an error handler never returns. The message is copied first, cut to 159
// characters if longer, and the jump then makes runDecode return false.
void onError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<DecodeState*>(png_get_error_ptr(png));
    if (st && msg) std::snprintf(st->error, sizeof st->error, "%s", msg);
    png_longjmp(png, 1);
}

// Header checks warn about each limit before failing with a general message.
void onWarning(png_structp png, png_const_charp msg) {
    auto* st = static_cast<DecodeState*>(png_get_error_ptr(png));
    if (st && msg && (std::strstr(msg, "exceeds user limit") || std::strstr(msg, "too large")))
        st->tooLarge = true;
}

// Empty rather than null, because libpng's default handler prints warnings to stderr.
void onEncodeWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* st = static_cast<DecodeState*>(png_get_io_ptr(png));
    // Compared with what is left rather than as pos + n, which could overflow. png_error does not
    // return, so a short input never reaches the memcpy.
    if (n > st->in.size - st->in.pos) png_error(png, "truncated");
    std::memcpy(out, st->in.data + st->in.pos, n);
    st->in.pos += n;
}

// Chunks we never need: skipped unread, so nothing in them is inflated.
const png_byte kIgnoredChunks[] = {
    'z', 'T', 'X', 't', '\0', 'i', 'T', 'X', 't', '\0', 't', 'E', 'X', 't', '\0',
    'i', 'C', 'C', 'P', '\0', 's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0',
};

bool runDecode(png_structp png, png_infop info, DecodeState* st) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, st, readBytes);
    // The limits must be set before png_read_info, which parses the header and the chunks ahead of
    // the pixels.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, 64);
    // Each name takes five bytes with its terminator, so the 30 bytes of the table give a count of
    // 6.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks,
                                static_cast<int>(sizeof kIgnoredChunks / 5));
    png_read_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) {
        st->tooLarge = true;
        return false;
    }
    // Read before png_read_update_info, after which the info describes the converted rows and no
    // longer the file's own colour type.
    const int type = png_get_color_type(png, info);
    png_set_expand(png);  // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Each row pointer below has exactly w * 4 bytes to itself, 12 for a picture 3 pixels wide, so
    // a longer row would write past it.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4)
        png_error(png, "unexpected row layout");

    // The buffers belong to st, so a later longjmp skips no destructor here. An allocation that
    // throws passes through no libpng frame and is caught in decodePng.
    st->image = Image(static_cast<int>(w), static_cast<int>(h));
    st->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        st->rows[y] = st->image.rgba.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, st->rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    png_read_end(png, nullptr);
    return true;
}

struct EncodeState {
    std::string out;
    char error[160] = {};
    std::vector<png_bytep> rows;
};

void onEncodeError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<EncodeState*>(png_get_error_ptr(png));
    if (st && msg) std::snprintf(st->error, sizeof st->error, "%s", msg);
    png_longjmp(png, 1);
}

void writeBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* st = static_cast<EncodeState*>(png_get_io_ptr(png));
    // std::string growth may throw; never let it unwind through libpng.
    try {
        st->out.append(reinterpret_cast<const char*>(data), n);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

// The string needs no flushing, but with a null here libpng would use its default, which treats
// the write pointer as a FILE.
void flushNothing(png_structp) {}

bool runEncode(png_structp png, png_infop info, const Image* img, EncodeState* st) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, st, writeBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img->width),
                 static_cast<png_uint_32>(img->height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast rather than small: a princess picture is written while she
    // waits for the finale (a quarter larger than the default, a third of
    // the time).
    png_set_compression_level(png, 1);
    // One fixed filter spares libpng from trying several on every row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    png_write_image(png, st->rows.data());
    png_write_end(png, nullptr);
    return true;
}

void setWhy(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

}  // namespace

// Reads the header without libpng and checks no checksum, so true does not promise that decodePng
// will succeed. On false, width and height are left untouched.
bool pngSize(const void* data, std::size_t size, int* width, int* height) {
    // The signature, then the first chunk: its length, "IHDR", width and height.
    const auto* b = static_cast<const unsigned char*>(data);
    // 24 bytes are the signature (8), the length (4), the type (4), the width (4) and the height
    // (4), so every read below stays inside the data.
    if (!data || size < 24 || png_sig_cmp(b, 0, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0)
        return false;
    // Big-endian: 00 00 02 80 gives 2 * 256 + 128 = 640. Widening before the shift keeps a high
    // first byte out of the sign bit of an int.
    const auto be32 = [](const unsigned char* p) {
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    };
    const std::uint32_t w = be32(b + 16), h = be32(b + 20);
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

std::optional<Image> decodePng(const void* data, std::size_t size, std::string* why) {
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) {
        setWhy(why, "not a PNG");
        return std::nullopt;
    }
    DecodeState st;
    st.in.data = static_cast<const unsigned char*>(data);
    st.in.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, onError, onWarning);
    if (!png) {
        setWhy(why, "out of memory");
        return std::nullopt;
    }
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (info) {
        try {
            ok = runDecode(png, info, &st);
        } catch (...) {  // a failed allocation of the pixel buffer
            std::snprintf(st.error, sizeof st.error, "out of memory");
            ok = false;
        }
    }
    // Reached on success, error and exception alike. The messages below use st.error, a copy that
    // does not depend on the png handle.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        if (st.tooLarge || std::strstr(st.error, "exceeds user limit") ||
            std::strstr(st.error, "too large")) {
            setWhy(why, "too large (more than 4096 pixels a side)");
        } else {
            setWhy(why, std::string("damaged: ") + (st.error[0] ? st.error : "unreadable"));
        }
        return std::nullopt;
    }
    // The move is spelled out because a member of a local is not moved implicitly on return; the
    // pixels would be copied.
    return std::move(st.image);
}

std::optional<std::string> encodePng(const Image& img, std::string* why) {
    // The signs are checked first, since a negative side would wrap in the size_t product. A 2 by
    // 3 image must hold exactly 24 bytes.
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<std::size_t>(img.width) * img.height * 4) {
        setWhy(why, "empty or inconsistent image");
        return std::nullopt;
    }
    EncodeState st;
    st.rows.resize(static_cast<std::size_t>(img.height));
    // The rows point straight into img, which must stay unchanged until the encode ends. The
    // const_cast only suits libpng's signature; writing reads the rows.
    for (int y = 0; y < img.height; ++y)
        st.rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(img.pixel(0, y));
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, onEncodeError, onEncodeWarning);
    if (!png) {
        setWhy(why, "out of memory");
        return std::nullopt;
    }
    png_infop info = png_create_info_struct(png);
    const bool ok = info && runEncode(png, info, &img, &st);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) {
        setWhy(why, std::string("encode failed: ") + st.error);
        return std::nullopt;
    }
    return std::move(st.out);
}

// Adding 127 rounds to nearest: 201 at alpha 128 gives (25728 + 127) / 255 = 101, where plain
// division gives 100.
void premultiplyAlpha(std::vector<std::uint8_t>& p) {
    for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
        const unsigned a = p[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            p[i + c] = static_cast<std::uint8_t>((p[i + c] * a + 127) / 255);
    }
}

// Undoes premultiplyAlpha only approximately: 200 at alpha 128 is stored as 100 and comes back as
// (25500 + 64) / 128 = 199.
void unpremultiplyAlpha(std::vector<std::uint8_t>& p) {
    for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
        const unsigned a = p[i + 3];
        if (a == 255) continue;
        // The colour cannot be recovered here, and the division below needs a nonzero alpha.
        if (a == 0) {
            p[i] = p[i + 1] = p[i + 2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const unsigned v = (p[i + c] * 255u + a / 2) / a;
            // A colour above its alpha is not valid premultiplied data and would wrap in a byte:
            // 200 at alpha 100 gives 510, held to 255.
            p[i + c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
        }
    }
}

}  // namespace eng
