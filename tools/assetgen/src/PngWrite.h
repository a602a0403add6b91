// Writes a cairo image surface as an 8-bit RGBA PNG with straight (not premultiplied)
// alpha. No time or text chunks, fixed compression and filter choice: the same pixels give
// the same bytes.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace assetgen {

// Encodes the surface (CAIRO_FORMAT_ARGB32) into PNG bytes.
std::vector<unsigned char> encodePng(cairo_surface_t* surface);
// Writes bytes to path, creating parent folders; throws std::runtime_error on failure.
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
void writeFile(const std::string& path, const std::string& text);

}  // namespace assetgen
