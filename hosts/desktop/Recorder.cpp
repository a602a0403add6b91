/*
 * Writes a session to a file as script text. The public calls format one command each and pass it
 * to line(), which puts the ticks counted since the last command in front, and write() sends the
 * bytes to the descriptor. open() has to succeed first, as write() drops everything while there is
 * no descriptor. The first failure stays in error_ and stops all further output. The destructor
 * only closes the file; the last ticks are written by finish().
 */
#include "Recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace lunetta::desktop {
namespace {

// How the replay parser and runner read a coordinate.
bool readsBackAs(const char* text, float value) {
    return static_cast<float>(std::strtod(text, nullptr)) == value;
}

// Takes the two words, or an int spelled exactly as std::to_string would. "7" passes; "007" and
// "-0" parse but do not come back the same, and a number too large for an int fails to parse.
bool isScriptValue(const std::string& v) {
    if (v == "true" || v == "false") return true;
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    return ec == std::errc() && end == v.data() + v.size() && std::to_string(n) == v;
}

// A key as the setting command reads it: one word, or quoted.
std::string scriptKey(const std::string& key) {
    // Spaces, tabs, quotes and backslashes force quoting, as does an empty key, which would
    // otherwise vanish from the line.
    const bool plain =
        !key.empty() && key.front() != '"' && key.find_first_of(" \t\"\\") == std::string::npos;
    if (plain) return key;
    std::string out = "\"";
    for (char c : key) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace

std::string scriptNumber(float value) {
    if (value == 0) return "0";  // no "-0"
    char buf[64];
    // Gives the fewest digits that identify the float, without an exponent: 0.1f becomes "0.1".
    // One byte is held back for the terminator strtod needs. The check below is there because
    // reading through a double rounds twice.
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed);
    if (ec == std::errc()) {
        *end = '\0';
        if (readsBackAs(buf, value)) return buf;
    }
    // The float's exact value always reads back as itself.
    std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(value));
    return buf;
}

float exactDesign(float view, float guess, const std::function<float(float)>& toView) {
    float best = guess;
    float bestMiss = std::fabs(toView(guess) - view);
    float below = guess, above = guess;
    // A few steps either way cover the rounding of one multiply and divide.
    for (int i = 0; i < 64 && bestMiss != 0; ++i) {
        // Each pass moves one representable float further out on both sides, so up to 64
        // neighbours each way are tried.
        below = std::nextafter(below, -std::numeric_limits<float>::infinity());
        above = std::nextafter(above, std::numeric_limits<float>::infinity());
        for (const float c : {below, above}) {
            const float miss = std::fabs(toView(c) - view);
            // Strictly less, so among equal misses the one closer to the guess stays.
            if (miss < bestMiss) {
                best = c;
                bestMiss = miss;
            }
        }
    }
    return best;
}

Recorder::~Recorder() {
    if (fd_ >= 0) close(fd_);
}

bool Recorder::open(const std::string& path, std::string* why) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    return true;
}

void Recorder::begin(std::uint64_t seed, const Settings& settings) {
    // The seed is left out when it is 1, the value a replay uses by default.
    const std::string seedOption = seed == 1 ? "" : " --seed " + std::to_string(seed);
    line("# A session recorded by lunetta --record. Play it back headless with");
    line("#   lunetta-replay" + seedOption + " FILE");
    line("# or watch it with: lunetta --replay FILE" + seedOption);
    for (const auto& [key, value] : settings) {
        // A line break in a key would split the command in two, even inside quotes.
        if (key.find_first_of("\r\n") != std::string::npos || !isScriptValue(value)) {
            skipped_.push_back(key);
            continue;
        }
        line("setting " + scriptKey(key) + " " + value);
    }
}

void Recorder::surface(int width, int height) {
    // Both start at 0, so the first real size is written.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    line("surface " + std::to_string(width) + " " + std::to_string(height));
}

void Recorder::touch(eng::TouchPhase phase, float x, float y) {
    const char* name = "down";
    if (phase == eng::TouchPhase::Moved) name = "move";
    if (phase == eng::TouchPhase::Ended) name = "up";
    if (phase == eng::TouchPhase::Cancelled) name = "cancel";
    line(std::string(name) + " " + scriptNumber(x) + " " + scriptNumber(y));
}

void Recorder::finish(const std::string& screen) {
    if (fd_ < 0) return;
    // An empty text makes line() write just the tick count, with no blank line after it.
    if (pendingTicks_ > 0) line("");
    if (!screen.empty() && screen.find_first_of("\r\n") == std::string::npos)
        line("expect scene " + screen);
    // close() can report a late write error; it is kept only if no earlier one is. Resetting fd_
    // keeps the destructor from closing the descriptor again.
    if (close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
    fd_ = -1;
}

// Three ticked() calls followed by backKey() give "tick 3" and "back" in one piece.
void Recorder::line(const std::string& text) {
    std::string bytes;
    if (pendingTicks_ > 0) bytes = "tick " + std::to_string(pendingTicks_) + "\n";
    pendingTicks_ = 0;
    if (!text.empty()) bytes += text + "\n";
    write(bytes);
}

void Recorder::write(const std::string& bytes) {
    if (fd_ < 0 || !error_.empty()) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        // A signal before any byte went out is no failure. A short write continues from `done`,
        // and a result of 0 counts as an error so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? std::strerror(errno) : "nothing written";
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace lunetta::desktop
