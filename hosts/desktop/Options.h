#pragma once
// The player's command line, parsed without touching SDL or the file system.
//
//   auto parsed = lunetta::desktop::parseArguments(argc, argv);
//   if (!parsed.error.empty()) { print parsed.error; exit 2; }
//   if (parsed.options.help) { print kUsage; exit 0; }
//
// Every option takes its value as the next argument or after '='
// ("--scale 0.5", "--scale=0.5"); "--screenshot-after" takes two. An option
// given twice keeps its last value. Anything unknown, a missing or malformed
// value, or a bare argument is an error: one line, no option half-applied.
// Times are real seconds since the window opened.
#include <cstdint>
#include <optional>
#include <string>

namespace lunetta::desktop {

struct Options {
    bool help = false;
    // Window size as a multiple of the 768 x 1024 design size; unset: fit the screen.
    std::optional<double> scale;
    std::string assets;  // empty: the build's asset folder
    std::string data;    // empty: the user's data folder
    std::optional<std::uint64_t> seed;
    bool openUrls = false;
    // A session written as a replay script; a script played in the window.
    // Never both.
    std::string recordFile;
    std::string replayFile;
    // Debugging and tests.
    std::optional<double> quitAfter;
    std::optional<double> screenshotAfter;
    std::string screenshotFile;
    std::optional<double> loseContextAfter;
    // The tree dump and the settings, as lunetta-replay's dump and settings
    // write them, when the window closes.
    std::string dumpAtExit;
    std::string settingsAtExit;
};

struct ParsedArguments {
    Options options;
    std::string error;  // empty on success; one line naming the argument otherwise
};

ParsedArguments parseArguments(int argc, const char* const* argv);

// The text --help prints.
extern const char* const kUsage;

// Bounds the parser enforces.
inline constexpr double kMinScale = 0.1;
inline constexpr double kMaxScale = 8.0;
inline constexpr double kMaxSeconds = 1e6;

}  // namespace lunetta::desktop
