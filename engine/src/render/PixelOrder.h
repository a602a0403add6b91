#pragma once
// Colour buffers the engine draws into (render targets, the headless view)
// are held blue-first where GL allows it: a software rasteriser such as
// llvmpipe shows one such buffer on another 1:1 by copying rows, and GPUs do
// not care.
// Everything outside these buffers stays red-first.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GL.h"

namespace eng::pixels {

inline bool hasExtension(const char* name) {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = std::strstr(ext, name); p; p = std::strstr(p + n, name))
        if ((p == ext || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Blue-first colour buffers: textures of that order that can be drawn into.
inline bool blueFirstTextures() {
    return hasExtension("GL_EXT_texture_format_BGRA8888");
}

// Reading blue-first buffers without GL converting each pixel.
inline bool blueFirstReads() {
    return hasExtension("GL_EXT_read_format_bgra");
}

// Swaps red and blue of `count` four-byte pixels from `from` into `to`
// (which may be the same memory).
static_assert(std::endian::native == std::endian::little, "pixels are swapped as words");
inline void swapRedBlue(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t p;
        std::memcpy(&p, from + 4 * i, 4);
        p = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
        std::memcpy(to + 4 * i, &p, 4);
    }
}

// The bound framebuffer's w x h pixels, red-first, in GL's row order.
inline void readRedFirst(int w, int h, bool blueFirstBuffer, std::uint8_t* out) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (blueFirstBuffer && blueFirstReads()) {
        glReadPixels(0, 0, w, h, GL_BGRA_EXT, GL_UNSIGNED_BYTE, out);
        swapRedBlue(out, out, count);
    } else {
        // Always allowed; GL converts a blue-first buffer itself.
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    }
}

}  // namespace eng::pixels
