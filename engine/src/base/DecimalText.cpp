#include "eng/DecimalText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace eng {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<double> parseDecimalText(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    bool digits = false, nonZero = false;
    for (; i < s.size() && isDigit(s[i]); ++i)
        digits = true, nonZero |= s[i] != '0';
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isDigit(s[i]); ++i)
            digits = true, nonZero |= s[i] != '0';
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j == s.size() || !isDigit(s[j])) return std::nullopt;
        while (j < s.size() && isDigit(s[j]))
            ++j;
        i = j;
    }
    if (i != s.size()) return std::nullopt;
    // The text is plain C-locale decimal now; strtod rounds it correctly.
    const std::string copy(s);
    const double v = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(v) || (v == 0 && nonZero)) return std::nullopt;
    return v;
}

std::string shortestDecimalText(double v) {
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    // The fewest digits that read back to v; printf and strtod round correctly.
    char buf[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    // buf is now "-d.ddde+XX": split it into sign, digits and exponent.
    std::string_view text(buf);
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int n = static_cast<int>(digits.size());

    std::string exp = digits.substr(0, 1);
    if (n > 1) exp += '.' + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    exp += tail;

    std::string fixed;
    if (exponent >= n - 1) {
        // A whole number is written exactly, not as its digits padded with
        // zeros: the same length, as to_chars writes it.
        char whole[320];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(v));
        fixed = whole;
    } else if (exponent >= 0)
        fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + '.' +
                digits.substr(static_cast<std::size_t>(exponent + 1));
    else
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;

    std::string out = negative ? "-" : "";
    out += fixed.size() <= exp.size() ? fixed : exp;
    return out;
}

}  // namespace eng
