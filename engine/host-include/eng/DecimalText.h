#pragma once
// Decimal numbers read the way std::from_chars reads a double (general
// format): an optional '-', digits with at most one '.', at least one digit,
// then an optional exponent; the whole text, nothing around it. A value that
// overflows, or that underflows to zero from non-zero digits, is refused;
// subnormals are kept. Infinity and NaN spellings are refused too.
//
// shortestDecimalText() writes a finite double as std::to_chars(first, last,
// value) does: the fewest significant digits that read back to the same
// value, in fixed or exponent form, whichever is shorter (fixed on a tie).
//
// The property-list reader and the event log's numbers use std::from_chars
// and std::to_chars where the standard library has them for floating point,
// and these where it does not (emscripten's libc++); the tests hold each pair
// to the same answers.
//
//   parseDecimalText("-1.5e3")   -> -1500
//   parseDecimalText("1e")       -> nullopt   (from_chars would stop before 'e')
//   shortestDecimalText(1e21)    -> "1e+21"
//   shortestDecimalText(0.1)     -> "0.1"
#include <optional>
#include <string>
#include <string_view>

namespace eng {

std::optional<double> parseDecimalText(std::string_view text);
std::string shortestDecimalText(double finite);

}  // namespace eng
