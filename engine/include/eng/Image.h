#pragma once
// Decoded pictures and the PNG reader and writer.
//
// An Image holds 8-bit RGBA pixels, top row first, with straight (not
// premultiplied) alpha, exactly as a PNG file stores them. Textures
// premultiply at load (Texture.h); render targets un-premultiply when saved.
//
// Reading is bounded: at most kMaxImageSide pixels a side (checked through
// libpng's user limits before any row is allocated), at most kMaxChunkBytes
// for any ancillary chunk, and text, colour-profile and palette-suggestion
// chunks are skipped without being inflated, so a small file cannot expand
// into a large allocation. Nothing here throws or aborts on bad bytes.
//
//   std::string why;
//   if (auto img = eng::decodePng(bytes.data(), bytes.size(), &why)) use(*img);
//   auto png = eng::encodePng(img);   // empty optional on failure
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

inline constexpr int kMaxImageSide = 4096;
inline constexpr std::size_t kMaxChunkBytes = 1 << 20;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, top row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* pixel(int x, int y) {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// Any PNG colour type and depth, converted to 8-bit RGBA. On failure `why`
// gets a short reason ("not a PNG", "too large: 5000 x 10", "damaged: ...").
std::optional<Image> decodePng(const void* data, std::size_t size, std::string* why = nullptr);
// The size a PNG's header gives, without decoding it: false when it is not a
// PNG or its size is out of bounds (decodePng then refuses it too).
bool pngSize(const void* data, std::size_t size, int* width, int* height);
// An 8-bit RGBA PNG of the image.
std::optional<std::string> encodePng(const Image& image, std::string* why = nullptr);

// In place; rounding to nearest.
void premultiplyAlpha(std::vector<std::uint8_t>& rgba);
void unpremultiplyAlpha(std::vector<std::uint8_t>& rgba);

}  // namespace eng
