#pragma once
// UTF-8 checks for text that goes into files the game writes (settings, JSON).
#include <cstddef>
#include <string_view>

namespace eng {

// The length (2 to 4) of the well-formed multi-byte UTF-8 sequence starting
// at s[i], or 0 when there is none there: overlong forms, surrogates and code
// points past U+10FFFF are not well-formed. ASCII bytes give 0 as well.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i);

}  // namespace eng
