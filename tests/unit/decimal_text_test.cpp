// The decimal reader and writer the browser build uses must take, refuse and
// write exactly what std::from_chars and std::to_chars do natively.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "eng/DecimalText.h"
#include "eng/Random.h"

namespace {

// What the native property-list reader accepts: from_chars over the whole
// text, and a finite result.
std::optional<double> viaFromChars(const std::string& s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

void expectSame(const std::string& s) {
    const auto want = viaFromChars(s);
    const auto got = eng::parseDecimalText(s);
    ASSERT_EQ(want.has_value(), got.has_value()) << '"' << s << '"';
    if (want) {
        // Bit for bit: the sign of zero and the last place count.
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, &*want, sizeof a);
        std::memcpy(&b, &*got, sizeof b);
        EXPECT_EQ(a, b) << '"' << s << '"';
    }
}

void expectSameText(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    EXPECT_EQ(std::string(buf, r.ptr), eng::shortestDecimalText(v));
}

TEST(DecimalTextTest, AgreesWithFromCharsOnTheEdges) {
    // clang-format off
    for (const char* s : {
             "0", "-0", "7", "-12", "2.5e-1", "5.", ".5", "-.5", "1E3", "1e+3", "1e-3",
             "0.1", "0.30000000000000004", "123456789012345678901234567890",
             "1e308", "1.7976931348623157e308", "1.8e308", "1e-400", "4e-320", "2.4e-324",
             "2.5e-324", "0e-999", "0.0000e99999", "1e-10000000000000000000000",
             "", ".", "-", "+1", "--1", ".e1", "1e", "1e+", "1e-", "1..2", "1.2.3", "1e2e3",
             " 1", "1 ", "0x10", "0x1p3", "inf", "-inf", "infinity", "nan", "nan(1)", "1f",
         })
        expectSame(s);
    // clang-format on
}

TEST(DecimalTextTest, AgreesWithFromCharsOnRandomText) {
    static constexpr char kAlphabet[] = "0123456789.-+eE0019x n";
    eng::Random random(36);
    auto below = [&random](int n) {
        return static_cast<int>(random.next31() % static_cast<std::uint32_t>(n));
    };
    for (int i = 0; i < 50000; ++i) {
        std::string s;
        for (int k = below(10); k > 0; --k)
            s += kAlphabet[below(sizeof kAlphabet - 1)];
        expectSame(s);
        // Well-formed numbers across the whole range, for the rounding.
        std::string n = below(2) ? "-" : "";
        for (int k = below(20) + 1; k > 0; --k)
            n += static_cast<char>('0' + below(10));
        n.insert(n.size() - static_cast<std::size_t>(below(2)), ".");
        expectSame(n + "e" + std::to_string(below(660) - 340));
    }
}

TEST(DecimalTextTest, WritesWhatToCharsWrites) {
    // clang-format off
    for (double v : {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 100.0, 1e15, 1e16, 1e21, 1e22, 123456789012345680000.0,
                     0.001, 0.0001, 1e-5, 1.5e-7, 0.30000000000000004, 5e-324, 2.2250738585072014e-308,
                     1.7976931348623157e308, 768.0, 1024.0, 0.016666666666666666, 33.333333333333336})
        expectSameText(v);
    // clang-format on
    eng::Random random(37);
    for (int i = 0; i < 20000; ++i) {
        // Any bit pattern that is a finite double, and the short values the game logs.
        const std::uint64_t bits = random.next64();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) expectSameText(v);
        expectSameText(static_cast<double>(random.next31() % 100000) / 100.0);
    }
}

}  // namespace
