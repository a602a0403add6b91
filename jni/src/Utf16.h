#pragma once
// UTF-8 to UTF-16 for Java strings.
//
// JNI's NewStringUTF reads "modified UTF-8" (no 4-byte forms, NUL as two
// bytes) and aborts on Android when given anything else, so strings are built
// from UTF-16 with NewString instead. Code points past U+FFFF become surrogate
// pairs; a NUL stays a NUL. Ill-formed input (stray continuation bytes,
// overlong forms, encoded surrogates, values past U+10FFFF, cut-off
// sequences) becomes one U+FFFD per maximal ill-formed part, as Unicode
// recommends.
//
//   std::u16string s = lunetta::utf8ToUtf16("Gr\xc3\xb6\xc3\x9f" "e");
#include <string>
#include <string_view>

namespace lunetta {

std::u16string utf8ToUtf16(std::string_view utf8);

}  // namespace lunetta
