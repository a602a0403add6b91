/*
 * Turns engine values into JSON text. The append functions add to a caller's string, so a larger
 * object can be built in one buffer; quoted() and number() wrap them to return a fresh string.
 * settingValue() picks a JSON type for a stored word.
 */
#include "Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "eng/DecimalText.h"
#include "eng/TreeDump.h"

namespace replay::json {

void appendString(std::string& out, std::string_view s) {
    eng::appendJsonString(out, s);
}

void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // -0.0 == 0 holds, so this assignment swaps a negative zero for a plain one.
    if (v == 0) v = 0;  // no "-0"
#if defined(__cpp_lib_to_chars)
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so to_chars cannot run out of room here.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
#else
    // No floating-point to_chars in this standard library (emscripten's).
    out += eng::shortestDecimalText(v);
#endif
}

std::string quoted(std::string_view s) {
    std::string out;
    appendString(out, s);
    return out;
}

std::string number(double v) {
    std::string out;
    appendNumber(out, v);
    return out;
}

// An integer must fill the whole word and fit an int: "12" gives 12, while "1.5", "+5",
// "99999999999" and the empty word come out quoted. Printing n rather than the stored text turns
// "007" into 7, as JSON allows no leading zeros.
std::string settingValue(std::string_view stored) {
    if (stored == "true" || stored == "false") return std::string(stored);
    int n = 0;
    const auto [p, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), n);
    if (ec == std::errc() && p == stored.data() + stored.size() && !stored.empty())
        return std::to_string(n);
    return quoted(stored);
}

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the unsigned char casts, bytes from 0x80 up could sign-extend and spoil the
        // neighbouring digits.
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One byte left gives two digits and "==", two give three digits and "=": "M" (0x4D) becomes
    // digits 19 and 16, so "TQ==".
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace replay::json
