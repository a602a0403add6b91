/*
 * Reads memory and GL figures from /proc, the allocator, the GL context and eng::Texture2D's list
 * of textures. Nothing is stored here between calls, so a caller compares two readings itself.
 * Only resetPeakResident changes anything: the kernel's peak, which peakResidentKiB reads later.
 */
#include "Probe.h"

#include <GLES2/gl2.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "eng/Texture.h"

// Weak, so the program links without the sanitizer runtime; the address is then null, which
// heapInUseBytes tests before calling.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace screens {
namespace {

// atol skips the blanks after the field and stops at the unit: "VmRSS:   5120 kB" gives 5120.
long statusKiB(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(f, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
    return 0;
}

}  // namespace

GLObjects countGLObjects(unsigned limit) {
    GLObjects g;
    for (GLuint name = 1; name <= limit; ++name) {
        // A texture name generated but never bound is not yet an object and is not counted.
        g.textures += glIsTexture(name) ? 1 : 0;
        g.framebuffers += glIsFramebuffer(name) ? 1 : 0;
        g.buffers += glIsBuffer(name) ? 1 : 0;
        g.programs += glIsProgram(name) ? 1 : 0;
    }
    return g;
}

std::string describe(const GLObjects& g) {
    return std::to_string(g.textures) + " textures, " + std::to_string(g.framebuffers) +
           " framebuffers, " + std::to_string(g.buffers) + " buffers, " +
           std::to_string(g.programs) + " programs";
}

long residentKiB() {
    return statusKiB("VmRSS:");
}

long peakResidentKiB() {
    return statusKiB("VmHWM:");
}

bool resetPeakResident() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    // fputs may only fill the buffer, so a write the kernel refuses can first show in fclose.
    return std::fclose(f) == 0 && ok;
}

std::size_t heapInUseBytes() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 m = mallinfo2();
    // uordblks leaves out blocks malloc mapped separately; hblkhd adds them.
    return m.uordblks + m.hblkhd;
}

std::size_t textureBytes() {
    std::size_t bytes = 0;
    for (const eng::Texture2D* t : eng::Texture2D::all())
        if (t->holdsGL())
            bytes +=
                static_cast<std::size_t>(t->width()) * static_cast<std::size_t>(t->height()) * 4;
    return bytes;
}

std::size_t keptPixelBytes() {
    std::size_t bytes = 0;
    for (const eng::Texture2D* t : eng::Texture2D::all())
        bytes += t->keptPixelBytes();
    return bytes;
}

long liveTextures() {
    return eng::Texture2D::liveCount();
}

}  // namespace screens
