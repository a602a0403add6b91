#pragma once
// What the hardening runs measure in the running process: resident memory,
// the texture memory of every live texture, and the GL objects alive in the
// current context.
//
//   screens::GLObjects now = screens::countGLObjects();   // a context current
//   long kib = screens::residentKiB();
#include <cstddef>
#include <string>

namespace screens {

struct GLObjects {
    int textures = 0;
    int framebuffers = 0;
    int buffers = 0;
    int programs = 0;
    bool operator==(const GLObjects&) const = default;
};
// Names 1..limit that the current context knows as each kind of object
// (names are handed out from 1 up, and the game has a few hundred at most).
GLObjects countGLObjects(unsigned limit = 8192);
std::string describe(const GLObjects& g);

// Resident memory of the process now and at its peak, in KiB (0 where
// /proc cannot tell).
long residentKiB();
long peakResidentKiB();
// Starts the peak over from the resident memory now (false where the kernel
// cannot).
bool resetPeakResident();

// Bytes of heap the process has allocated and not freed: exact where
// resident memory wanders with what the allocator keeps for reuse (under the
// address sanitizer, its own count).
std::size_t heapInUseBytes();

// Bytes the live textures hold in GL (RGBA8, width x height x 4 each; a
// kept picture that gave up its GL texture holds none), and how many
// textures there are.
std::size_t textureBytes();
long liveTextures();
// Bytes of texture pixels kept in memory besides GL's copies (kept pictures,
// targets' snapshots): with textureBytes, what the pictures hold in all.
std::size_t keptPixelBytes();

}  // namespace screens
