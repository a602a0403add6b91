/*
 * Checks how the desktop program turns environment values into a data folder, a list of SDL video
 * drivers and a message for when no window can open. The functions take those values as arguments,
 * so no test has to change the process environment, and a null pointer stands for an unset
 * variable.
 */
#include "Environment.h"

#include <gtest/gtest.h>

namespace {

using lunetta::desktop::defaultDataFolder;
using lunetta::desktop::displayProblem;
using lunetta::desktop::videoDrivers;

TEST(Environment, DataFolderFollowsTheXdgRules) {
    EXPECT_EQ(defaultDataFolder("/x/data", "/home/kim"), "/x/data/lunetta");
    // An unset or empty first value falls back to .local/share under the home folder.
    EXPECT_EQ(defaultDataFolder(nullptr, "/home/kim"), "/home/kim/.local/share/lunetta");
    EXPECT_EQ(defaultDataFolder("", "/home/kim"), "/home/kim/.local/share/lunetta");
    // Relative values are ignored.
    EXPECT_EQ(defaultDataFolder("data", "/home/kim"), "/home/kim/.local/share/lunetta");
    // Without an absolute home there is nothing to build on, and the result is an empty string.
    EXPECT_EQ(defaultDataFolder(nullptr, "home"), "");
    EXPECT_EQ(defaultDataFolder(nullptr, nullptr), "");
}

TEST(Environment, VideoDriversComeFromTheDisplayVariables) {
    EXPECT_EQ(videoDrivers(":0", nullptr), "x11");
    EXPECT_EQ(videoDrivers(nullptr, "wayland-0"), "wayland");
    // With both displays set, both drivers are listed, x11 first.
    EXPECT_EQ(videoDrivers(":0", "wayland-0"), "x11,wayland");
    EXPECT_EQ(videoDrivers("", ""), "");
    EXPECT_EQ(videoDrivers(nullptr, nullptr), "");
}

TEST(Environment, ARealDriverIsNoProblem) {
    EXPECT_FALSE(displayProblem("x11", "", ":0", nullptr));
    EXPECT_FALSE(displayProblem("wayland", "", nullptr, "wayland-0"));
    // kmsdrm draws without a display server, so unset variables are no problem here.
    EXPECT_FALSE(displayProblem("kmsdrm", "", nullptr, nullptr));
}

TEST(Environment, NoDisplayIsOneLineNamingTheDemo) {
    // Each row's says is looked for as a part of the message, so the "dummy" row can give just its
    // beginning.
    const struct {
        const char* driver;
        const char* error;
        const char* display;
        const char* wayland;
        const char* says;
    } cases[] = {
        {nullptr, "", nullptr, nullptr, "no display (DISPLAY and WAYLAND_DISPLAY are unset)"},
        {"offscreen", "", nullptr, nullptr, "no display (DISPLAY and WAYLAND_DISPLAY are unset)"},
        {"dummy", "", "", "", "no display"},
        {nullptr, "x11 not available", ":7", nullptr,
         "cannot open a window on display :7 (x11 not available)"},
        {"offscreen", "", ":7", nullptr,
         "cannot open a window on display :7 (only SDL's offscreen video driver answered)"},
        {nullptr, "", nullptr, "wayland-1", "cannot open a window on Wayland display wayland-1"},
    };
    for (const auto& c : cases) {
        const auto problem = displayProblem(c.driver, c.error, c.display, c.wayland);
        // Fatal, because the checks below dereference problem.
        ASSERT_TRUE(problem) << c.says;
        EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
        EXPECT_NE(problem->find("make demo"), std::string::npos) << *problem;
        EXPECT_EQ(problem->find('\n'), std::string::npos) << *problem;
    }
}

}  // namespace
