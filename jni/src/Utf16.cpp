/*
 * Decodes UTF-8 sequence by sequence into UTF-16. The lead byte sets how many continuation bytes
 * follow and the range of the first; append then writes the code point as one or two units.
 */
#include "Utf16.h"

namespace lunetta {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

void append(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    // U+1F600 leaves 0xF600 here, which gives the pair 0xD83D, 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view in) {
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(in.size());
    std::size_t i = 0;
    const std::size_t n = in.size();
    while (i < n) {
        const auto lead = static_cast<unsigned char>(in[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte: the narrower
        // ranges rule out overlong forms, surrogates and values past U+10FFFF.
        int more = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            cp = lead & 0x07;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            // A stray continuation byte or an impossible lead consumes just itself.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        ++i;
        bool complete = true;
        for (int k = 0; k < more; ++k) {
            const auto b = i < n ? static_cast<unsigned char>(in[i]) : 0;
            if (i >= n || b < lo || b > hi) {
                complete = false;  // the offending byte starts afresh
                break;
            }
            // Six bits per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
            ++i;
            // The narrowed range applies to the second byte alone.
            lo = 0x80;
            hi = 0xBF;
        }
        if (complete)
            append(out, cp);
        else
            out.push_back(kReplacement);
    }
    return out;
}

}  // namespace lunetta
