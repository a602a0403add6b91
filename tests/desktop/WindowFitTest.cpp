#include "WindowFit.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using lunetta::desktop::fitWindow;
using lunetta::desktop::ScreenArea;
using lunetta::desktop::WindowSize;

TEST(WindowFit, FitsTheScreenInThePortraitShape) {
    struct Case {
        ScreenArea usable;
        std::optional<double> scale;
        WindowSize expected;
    };
    const std::vector<Case> cases = {
        // Height bound: 0.9 x 1050 / 4 = 236.25 units of 3 x 4.
        {{0, 0, 1920, 1050}, std::nullopt, {708, 944}},
        {{0, 27, 1280, 997}, std::nullopt, {672, 896}},
        // Width bound: a portrait phone-like screen, 0.9 x 600 / 3 = 180.
        {{0, 0, 600, 1600}, std::nullopt, {540, 720}},
        // HiDPI desktops report window units; 4K at 200 % is 1920 x 1080.
        {{0, 0, 1920, 1080}, std::nullopt, {729, 972}},
        // A scale is the design size times it.
        {{0, 0, 3840, 2160}, 1.0, {768, 1024}},
        {{0, 0, 1920, 1050}, 0.5, {384, 512}},
        {{0, 0, 1920, 1050}, 0.333, {255, 340}},
        // ... never larger than the fit.
        {{0, 0, 1920, 1050}, 2.0, {708, 944}},
        // The smallest window, however small the scale or the screen.
        {{0, 0, 1920, 1050}, 0.1, {96, 128}},
        {{0, 0, 50, 50}, std::nullopt, {96, 128}},
        // An unknown screen: the scale alone, or the design size.
        {{0, 0, 0, 0}, std::nullopt, {768, 1024}},
        {{0, 0, 0, 0}, 1.5, {1152, 1536}},
    };
    for (const Case& c : cases) {
        const WindowSize got = fitWindow(c.usable, c.scale);
        EXPECT_EQ(got, c.expected)
            << c.usable.width << "x" << c.usable.height << " scale " << c.scale.value_or(-1) << ": "
            << got.width << "x" << got.height;
        EXPECT_EQ(got.width * 4, got.height * 3);
    }
}

}  // namespace
