#pragma once
// The few pieces of JSON the runner writes itself: strings, numbers, and the
// settings store and scene as objects. Strings are always valid UTF-8 JSON:
// bytes that are not well-formed UTF-8 come out as U+FFFD.
#include <string>
#include <string_view>

namespace replay::json {

void appendString(std::string& out, std::string_view s);
// The shortest text that reads back as the same double; null for NaN and
// infinities (JSON has neither).
void appendNumber(std::string& out, double v);
std::string quoted(std::string_view s);
std::string number(double v);

// A value stored in the settings store, as JSON: true, false, an integer, or
// the stored word as a string.
std::string settingValue(std::string_view stored);

// Standard base64 (RFC 4648) with padding: a picture inline in an answer.
std::string base64(std::string_view bytes);

}  // namespace replay::json
