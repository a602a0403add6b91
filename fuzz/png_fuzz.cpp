// The PNG reader on arbitrary bytes: it must refuse or decode, never crash,
// and a decoded picture must be exactly as large as it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "eng/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    auto img = eng::decodePng(data, size, &why);
    if (img) {
        if (img->width <= 0 || img->height <= 0 || img->width > eng::kMaxImageSide ||
            img->height > eng::kMaxImageSide ||
            img->rgba.size() != static_cast<std::size_t>(img->width) * img->height * 4)
            std::abort();
        // What we read we can write and read again, unchanged.
        auto png = eng::encodePng(*img);
        if (!png) std::abort();
        auto again = eng::decodePng(png->data(), png->size());
        if (!again || again->rgba != img->rgba) std::abort();
    } else if (why.empty()) {
        std::abort();
    }
    return 0;
}
