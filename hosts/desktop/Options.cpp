/*
 * Turns argv into an Options value or a single line of error text. One Parser walks the arguments
 * by index: each round splits off a value joined with '=', matches the name, and lets a small
 * helper fetch, check and store the value. The helpers report through strings, where empty means
 * success, and the first non-empty one stops the walk. A value given as a separate argument moves
 * the shared index on, so the walk never reads it as an option.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace lunetta::desktop {

// The ranges here are plain text, not built from kMinScale and kMaxScale, so a changed bound has
// to be edited here and in the --scale message as well.
const char* const kUsage =
    "usage: lunetta [OPTIONS]\n"
    "Plays Lunetta in a window.\n"
    "\n"
    "  --scale S         window size as S times 768 x 1024 (0.1 to 8; never larger\n"
    "                    than the screen); default: as large as fits the screen\n"
    "  --assets DIR      the asset folder (default: the build's)\n"
    "  --data DIR        the writable folder (default: $XDG_DATA_HOME/lunetta,\n"
    "                    or ~/.local/share/lunetta)\n"
    "  --seed N          seed for the particle effects (default: from the clock;\n"
    "                    1 with --record or --replay, as lunetta-replay)\n"
    "  --open-urls       open web pages the game asks for in the browser\n"
    "                    (otherwise they are only printed)\n"
    "  --record FILE     write the session as a script for lunetta-replay: the\n"
    "                    settings it starts from, the window size, touches, the\n"
    "                    back key, pause and resume and the ticks between them\n"
    "  --replay FILE     play a lunetta-replay script in the window in real time;\n"
    "                    the mouse and back key are ignored until it ends, and it\n"
    "                    plays in a fresh temporary data folder unless --data is given\n"
    "  --help            this text\n"
    "\n"
    "For debugging and tests (seconds of game time since the window opened,\n"
    "real time while the machine keeps up):\n"
    "  --quit-after S               close the window and exit 0\n"
    "  --screenshot-after S FILE    write the frame drawn then as a PNG\n"
    "  --lose-context-after S       re-create the GL context once\n"
    "  --dump-at-exit FILE          the tree dump when the window closes\n"
    "  --settings-at-exit FILE      the settings store as JSON when it closes\n"
    "\n"
    "Mouse or fingers touch; Escape, Backspace or the back key go back;\n"
    "F12 writes a screenshot into the data folder.\n";

namespace {

// Spells out kMaxSeconds in words; keep the two in step.
constexpr const char* kSecondsText = "a number of seconds from 0 to 1000000";

// Also reads --scale, so the bounds come from the caller and both ends are allowed. The whole text
// must be used up: "1.5s" stops at the 's' and is refused. from_chars accepts "inf" and "nan", and
// a NaN would pass both range comparisons, hence the isfinite test.
std::optional<double> parseSeconds(std::string_view text, double min, double max) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

// A number too large for 64 bits, such as 18446744073709551616, sets ec and is refused rather than
// wrapped.
std::optional<std::uint64_t> parseSeed(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no '+' and, for unsigned types, no '-'.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

class Parser {
public:
    Parser(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

    ParsedArguments run() {
        ParsedArguments out;
        for (i_ = 1; i_ < argc_ && out.error.empty(); ++i_)
            out.error = one(out.options);
        // Checked after the walk, so the order of the two options does not matter.
        if (out.error.empty() && !out.options.recordFile.empty() &&
            !out.options.replayFile.empty()) {
            out.error = "--record and --replay cannot be used together";
        }
        // Drops whatever was stored before the error, an earlier --help included.
        if (!out.error.empty()) out.options = Options{};
        return out;
    }

private:
    std::string one(Options& o) {
        std::string_view arg = argv_[i_] ? argv_[i_] : "";
        // Without this, a value joined to the previous option would be taken for this one.
        inline_.reset();
        if (arg.starts_with("--")) {
            // Splits at the first '=', so "--data=a=b" gives the value "a=b".
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                inline_ = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        name_ = std::string(arg);

        if (arg == "--help" || arg == "-h") return flag(o.help);
        if (arg == "--open-urls") return flag(o.openUrls);
        if (arg == "--scale") {
            return number(o.scale, kMinScale, kMaxScale, "a number from 0.1 to 8");
        }
        if (arg == "--assets") return path(o.assets);
        if (arg == "--data") return path(o.data);
        if (arg == "--record") return path(o.recordFile);
        if (arg == "--replay") return path(o.replayFile);
        if (arg == "--dump-at-exit") return path(o.dumpAtExit);
        if (arg == "--settings-at-exit") return path(o.settingsAtExit);
        if (arg == "--seed") {
            std::string_view v;
            if (auto e = value(v); !e.empty()) return e;
            const auto seed = parseSeed(v);
            if (!seed) return bad(v, "a whole number from 0 to 18446744073709551615");
            o.seed = seed;
            return {};
        }
        if (arg == "--quit-after") return number(o.quitAfter, 0, kMaxSeconds, kSecondsText);
        if (arg == "--lose-context-after") {
            return number(o.loseContextAfter, 0, kMaxSeconds, kSecondsText);
        }
        if (arg == "--screenshot-after") {
            if (auto e = number(o.screenshotAfter, 0, kMaxSeconds, kSecondsText); !e.empty()) {
                return e;
            }
            // With "--screenshot-after=2 shot.png" the joined "2" has served as the seconds; left
            // in place, path() would take it again as the file name.
            inline_.reset();
            if (auto e = path(o.screenshotFile); !e.empty()) {
                return "--screenshot-after needs SECONDS and FILE";
            }
            return {};
        }
        // Reached only when no name matched, so a lone "-" ends here too.
        if (arg.starts_with("-")) return "unknown option '" + name_ + "'";
        return "unexpected argument '" + name_ + "'";
    }

    std::string flag(bool& target) {
        if (inline_) return name_ + " takes no value";
        target = true;
        return {};
    }

    // The option's value: after '=' or the next argument.
    std::string value(std::string_view& out) {
        // The next argument is taken whatever it looks like: "--data --seed" names a folder
        // "--seed". A joined value may be empty, as in "--data=", and the callers refuse that.
        if (inline_) {
            out = *inline_;
        } else if (i_ + 1 < argc_ && argv_[i_ + 1]) {
            out = argv_[++i_];
        } else {
            return name_ + " needs a value";
        }
        return {};
    }

    std::string path(std::string& target) {
        std::string_view v;
        if (auto e = value(v); !e.empty()) return e;
        if (v.empty()) return name_ + " needs a non-empty value";
        target = std::string(v);
        return {};
    }

    // The target is set only after the value passes, and what completes the error line begun by
    // bad().
    std::string number(std::optional<double>& target, double min, double max, const char* what) {
        std::string_view v;
        if (auto e = value(v); !e.empty()) return e;
        const auto parsed = parseSeconds(v, min, max);
        if (!parsed) return bad(v, what);
        target = parsed;
        return {};
    }

    std::string bad(std::string_view v, const char* what) {
        return name_ + ": '" + std::string(v) + "' is not " + what;
    }

    int argc_;
    const char* const* argv_;
    int i_ = 1;
    std::string name_;
    // Unset differs from empty: "--help=" holds an empty value and is refused by flag(). The view
    // points into argv's strings, so nothing is copied.
    std::optional<std::string_view> inline_;
};

}  // namespace

ParsedArguments parseArguments(int argc, const char* const* argv) {
    return Parser(argc, argv).run();
}

}  // namespace lunetta::desktop
