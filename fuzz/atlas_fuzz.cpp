// The atlas property-list reader on arbitrary text: refuse or describe,
// never crash, and every frame it describes has a sane rectangle.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "eng/SpriteFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    auto atlas =
        eng::parseAtlasPlist(std::string_view(reinterpret_cast<const char*>(data), size), &why);
    if (!atlas) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (atlas->format != 2 && atlas->format != 3) std::abort();
    for (const auto& f : atlas->frames) {
        if (f.name.empty()) std::abort();
        if (!std::isfinite(f.rect.origin.x) || !std::isfinite(f.rect.origin.y) ||
            !(f.rect.size.width >= 0) || !(f.rect.size.height >= 0) || !(f.sourceSize.width >= 0) ||
            !(f.sourceSize.height >= 0))
            std::abort();
    }
    return 0;
}
