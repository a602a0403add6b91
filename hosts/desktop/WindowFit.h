#pragma once
// The window's size at start: the game's 3 : 4 portrait shape, exactly
// (3k x 4k window units), fitted to the screen's usable area.
//
//   auto size = lunetta::desktop::fitWindow({0, 0, 1920, 1050}, std::nullopt);  // 672 x 896
//   auto half = lunetta::desktop::fitWindow({0, 0, 1920, 1050}, 0.5);           // 384 x 512
//
// Without a scale the window takes as much of the usable height (or width)
// as leaves room for the title bar and the panels; with one it is the design
// size (768 x 1024) times the scale, shrunk to that same fit if it would not
// be fully visible. An unknown screen (no size) counts as unlimited.
#include <optional>

namespace lunetta::desktop {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

struct ScreenArea {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

// Share of the usable area the fitted window may take.
inline constexpr double kScreenShare = 0.9;
// The smallest window: 96 x 128.
inline constexpr int kMinUnit = 32;

WindowSize fitWindow(ScreenArea usable, std::optional<double> scale);

}  // namespace lunetta::desktop
