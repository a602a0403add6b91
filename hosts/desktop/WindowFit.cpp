/*
 * Works out one whole unit k for both sides, so rounding cannot bend the 3 : 4 shape.
 */
#include "WindowFit.h"

#include <algorithm>
#include <cmath>

namespace lunetta::desktop {
namespace {
// The design size is 768 x 1024: 256 units of 3 x 4.
constexpr double kDesignUnit = 256;
}  // namespace

WindowSize fitWindow(ScreenArea usable, std::optional<double> scale) {
    double unit = kDesignUnit * scale.value_or(1.0);
    if (usable.width > 0 && usable.height > 0) {
        // Rounded down, so neither side exceeds its share.
        const double fit = std::floor(
            std::min(usable.width * kScreenShare / 3.0, usable.height * kScreenShare / 4.0));
        unit = scale ? std::min(std::round(unit), fit) : fit;
    }
    // The minimum comes last and beats the fit: 100 usable units of height give 22, raised to 32.
    const int k = std::max(kMinUnit, static_cast<int>(std::round(unit)));
    return {3 * k, 4 * k};
}

}  // namespace lunetta::desktop
