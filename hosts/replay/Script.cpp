/*
 * Turns replay script text into Command records, refusing malformed or out-of-range input.
 * parseScript cuts the text into lines and hands each to parseLine, which looks the first word up
 * in a table of argument shapes and then takes one of three paths: the key and value of a setting,
 * a text argument, or a list of numbers. Numeric commands then pass a range check, which also
 * moves tick and step counts into Command::count. Failures travel back as a ParseError, and
 * parsing stops at the first one.
 */
#include "Script.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace replay {
namespace {

// Numbers a script may reasonably use: larger ones are mistakes, not input.
constexpr double kMaxCoordinate = 1e6;
constexpr double kMaxSeconds = 24 * 3600;
constexpr long kMaxCount = 10'000'000;

// A read position over one line. It holds a view, so the line's storage must outlive it, and the
// words it returns point into that same storage.
struct Cursor {
    std::string_view rest;
    void skipSpace() {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
    }
    bool atEnd() {
        skipSpace();
        return rest.empty();
    }
    std::string_view word() {
        skipSpace();
        std::size_t n = 0;
        while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t')
            ++n;
        const std::string_view w = rest.substr(0, n);
        rest.remove_prefix(n);
        return w;
    }
};

// The whole word must be a number: strtod stops at the first character it cannot use, so "12px"
// leaves end short of the terminator and is refused. The copy is there because strtod needs a
// terminated string, which a view need not be.
bool toNumber(std::string_view w, double& out) {
    if (w.empty() || w.size() > 64) return false;
    const std::string s(w);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so a stale ERANGE would refuse a
    // good number.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Digits only, so a sign or a decimal point makes the word no count. Eighteen digits stay below
// 2^63, so the sum cannot overflow a 64-bit long.
bool toCount(std::string_view w, long& out) {
    if (w.empty() || w.size() > 18) return false;
    long v = 0;
    for (char c : w) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// A quoted string, or the rest of the line.
bool takeText(Cursor& c, std::string& out, std::string& why) {
    c.skipSpace();
    if (c.rest.empty()) {
        why = "a name is missing";
        return false;
    }
    if (c.rest.front() != '"') {
        std::string_view r = c.rest;
        while (!r.empty() && (r.back() == ' ' || r.back() == '\t'))
            r.remove_suffix(1);
        out.assign(r);
        c.rest = {};
        return true;
    }
    c.rest.remove_prefix(1);
    out.clear();
    while (!c.rest.empty()) {
        const char ch = c.rest.front();
        c.rest.remove_prefix(1);
        if (ch == '"') return true;
        // A backslash makes the next character literal, whichever it is, so an escaped quote does
        // not close the string.
        if (ch == '\\' && !c.rest.empty()) {
            out += c.rest.front();
            c.rest.remove_prefix(1);
            continue;
        }
        out += ch;
    }
    why = "a quote is not closed";
    return false;
}

struct Shape {
    std::string_view name;
    Op op;
    int required;  // numbers that must follow
    int optional;  // numbers that may follow
    bool text;
};

// The number columns are not read for rows marked as text, and setting is parsed before either
// form is considered, so its row only supplies the name and the Op.
constexpr Shape kShapes[] = {
    {"surface", Op::Surface, 2, 0, false},   {"wait", Op::Wait, 1, 0, false},
    {"tick", Op::Tick, 0, 1, false},         {"down", Op::Down, 2, 0, false},
    {"move", Op::Move, 2, 0, false},         {"up", Op::Up, 2, 0, false},
    {"cancel", Op::Cancel, 2, 0, false},     {"tap", Op::Tap, 2, 0, false},
    {"drag", Op::Drag, 4, 2, false},         {"tap-node", Op::TapNode, 0, 0, true},
    {"back", Op::Back, 0, 0, false},         {"pause", Op::Pause, 0, 0, false},
    {"resume", Op::Resume, 0, 0, false},     {"lose-context", Op::LoseContext, 0, 0, false},
    {"shot", Op::Shot, 0, 0, true},          {"dump", Op::Dump, 0, 0, true},
    {"settings", Op::Settings, 0, 0, true},  {"setting", Op::Setting, 0, 0, false},
    {"expect", Op::ExpectScene, 0, 0, true},
};

bool fail(ParseError* e, int line, std::string msg) {
    if (e) *e = ParseError{line, std::move(msg)};
    return false;
}

// Expects the number count to have been checked already, since it indexes numbers directly.
bool checkRanges(Command& c, ParseError* e) {
    auto bad = [&](const char* what) { return fail(e, c.line, what); };
    switch (c.op) {
        case Op::Surface:
            for (double v : c.numbers)
                if (v < 1 || v > 8192 || v != std::floor(v))
                    return bad("a surface is 1 to 8192 whole pixels a side");
            return true;
        case Op::Wait:
            if (c.numbers[0] < 0 || c.numbers[0] > kMaxSeconds)
                return bad("wait takes 0 to 86400 seconds");
            return true;
        case Op::Tick:
            if (!c.numbers.empty()) {
                const double n = c.numbers[0];
                if (n < 0 || n > kMaxCount || n != std::floor(n))
                    return bad("tick takes a whole number of ticks");
                // The value is known to be whole and in range before the cast, as converting a
                // double that does not fit a long is undefined. Without a number, count keeps its
                // default of 1.
                c.count = static_cast<long>(n);
                c.numbers.clear();
            }
            return true;
        case Op::Drag:
            // The numbers are start x, start y, end x, end y, steps, seconds. "drag 600 100 200
            // 100 10 0.5" gives count 10 and leaves 0.5 in numbers[5], where timedSteps reads it.
            if (c.numbers.size() >= 5) {
                const double steps = c.numbers[4];
                if (steps < 1 || steps > 100000 || steps != std::floor(steps))
                    return bad("drag takes 1 to 100000 steps");
                c.count = static_cast<long>(steps);
            } else {
                c.count = 10;
            }
            if (c.numbers.size() >= 6 && (c.numbers[5] < 0 || c.numbers[5] > kMaxSeconds))
                return bad("drag takes 0 to 86400 seconds");
            for (std::size_t i = 0; i < 4; ++i)
                if (std::fabs(c.numbers[i]) > kMaxCoordinate)
                    return bad("a coordinate is out of range");
            return true;
        case Op::Down:
        case Op::Move:
        case Op::Up:
        case Op::Cancel:
        case Op::Tap:
            for (double v : c.numbers)
                if (std::fabs(v) > kMaxCoordinate) return bad("a coordinate is out of range");
            return true;
        default:
            return true;
    }
}

// setting KEY VALUE: the key one word or quoted, the value a bool or an int.
bool parseSetting(Cursor& c, Command& cmd, ParseError* e) {
    const char* usage = "setting takes: setting KEY true|false|INTEGER";
    c.skipSpace();
    std::string why;
    if (!c.rest.empty() && c.rest.front() == '"') {
        if (!takeText(c, cmd.text, why)) return fail(e, cmd.line, "setting: " + why);
    } else {
        cmd.text.assign(c.word());
    }
    const std::string_view v = c.word();
    if (cmd.text.empty() || v.empty() || !c.atEnd()) return fail(e, cmd.line, usage);
    int n = 0;
    // from_chars reports a value outside int as an error and stops at the first character that is
    // not a digit, so 3000000000 and 2.5 are both refused.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    const bool isInt = ec == std::errc() && end == v.data() + v.size();
    if (!isInt && v != "true" && v != "false")
        return fail(e, cmd.line,
                    "setting: '" + std::string(v.substr(0, 40)) +
                        "' is not true, false or a whole number in int range");
    // Integers are rewritten in plain decimal, so 007 is kept as 7.
    cmd.value = isInt ? std::to_string(n) : std::string(v);
    return true;
}

}  // namespace

// An empty result means either nothing to run or a failure; only a failure fills in error, so a
// caller that must tell them apart has to look there.
std::optional<Command> parseLine(std::string_view raw, int lineNo, ParseError* error) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Cursor c{raw};
    if (c.atEnd() || c.rest.front() == '#') return std::nullopt;
    const std::string_view name = c.word();
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (s.name == name) shape = &s;
    if (!shape) {
        fail(error, lineNo, "unknown command '" + std::string(name.substr(0, 40)) + "'");
        return std::nullopt;
    }
    Command cmd;
    cmd.op = shape->op;
    cmd.line = lineNo;
    if (cmd.op == Op::Setting) {
        if (!parseSetting(c, cmd, error)) return std::nullopt;
        return cmd;
    }
    std::string why;
    if (shape->text) {
        if (cmd.op == Op::ExpectScene) {
            if (c.word() != "scene") {
                fail(error, lineNo, "expect takes: expect scene NAME");
                return std::nullopt;
            }
        }
        c.skipSpace();
        const bool quoted = !c.rest.empty() && c.rest.front() == '"';
        if (!takeText(c, cmd.text, why)) {
            fail(error, lineNo, std::string(name) + ": " + why);
            return std::nullopt;
        }
        if (cmd.op == Op::TapNode) {
            long n = 0;
            if (quoted && !c.atEnd()) {
                if (!toCount(c.word(), n) || !c.atEnd()) {
                    fail(error, lineNo, "tap-node takes: tap-node IMAGE [N]");
                    return std::nullopt;
                }
                cmd.count = n;
            } else if (!quoted) {
                // The last word is the count when it is a whole number after a name.
                const auto space = cmd.text.find_last_of(" \t");
                // For "tap-node a b.png 3" the text arrives as "a b.png 3" and becomes "a b.png"
                // with count 3. A lone "tap-node 2" has no blank in its text, so 2 stays the image
                // name.
                if (space != std::string::npos &&
                    toCount(std::string_view(cmd.text).substr(space + 1), n)) {
                    cmd.count = n;
                    cmd.text.erase(cmd.text.find_last_not_of(" \t", space) + 1);
                }
            }
            if (cmd.count < 1 || cmd.count > kMaxCount) {
                fail(error, lineNo, "tap-node's count starts at 1");
                return std::nullopt;
            }
        } else if (!c.atEnd()) {
            fail(error, lineNo, std::string(name) + ": unexpected words after the name");
            return std::nullopt;
        }
        if (cmd.text.empty()) {
            fail(error, lineNo, std::string(name) + ": a name is missing");
            return std::nullopt;
        }
        return cmd;
    }
    while (!c.atEnd()) {
        const std::string_view w = c.word();
        // A trailing comment is accepted here, after numbers; in an unquoted name '#' is part of
        // the text.
        if (w.front() == '#') break;
        double v = 0;
        if (!toNumber(w, v)) {
            fail(error, lineNo,
                 std::string(name) + ": '" + std::string(w.substr(0, 40)) + "' is not a number");
            return std::nullopt;
        }
        cmd.numbers.push_back(v);
    }
    const int n = static_cast<int>(cmd.numbers.size());
    if (n < shape->required || n > shape->required + shape->optional) {
        fail(error, lineNo, std::string(name) + ": wrong number of values");
        return std::nullopt;
    }
    if (!checkRanges(cmd, error)) return std::nullopt;
    return cmd;
}

Script parseScript(std::string_view text) {
    Script s;
    int lineNo = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        // The last line may lack a newline: find then returns npos, substr takes the rest and text
        // becomes empty, which ends the loop.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        ParseError e;
        // parseLine returns nothing for blank lines too. Line numbers start at 1, so a line still
        // at 0 afterwards means no error was reported. Commands parsed before a bad line stay in
        // the result.
        e.line = 0;
        if (auto cmd = parseLine(line, lineNo, &e)) {
            s.commands.push_back(std::move(*cmd));
        } else if (e.line != 0) {
            s.error = e;
            return s;
        }
    }
    return s;
}

}  // namespace replay
