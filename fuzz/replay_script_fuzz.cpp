// The replay runner reads scripts from files and from another program:
// no input may crash the reader or leave a command out of its documented ranges.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const replay::Script s = replay::parseScript(text);
    for (const replay::Command& c : s.commands) {
        if (c.line < 1 || c.count < 0) std::abort();
        if (c.op == replay::Op::TapNode && (c.text.empty() || c.count < 1)) std::abort();
        if (c.op == replay::Op::Cancel && c.numbers.size() != 2) std::abort();
        // A setting's value is what the store writes: true, false or an int in
        // its shortest decimal form.
        if (c.op == replay::Op::Setting) {
            if (c.text.empty()) std::abort();
            if (c.value != "true" && c.value != "false") {
                int n = 0;
                const auto [end, ec] =
                    std::from_chars(c.value.data(), c.value.data() + c.value.size(), n);
                if (ec != std::errc() || end != c.value.data() + c.value.size() ||
                    std::to_string(n) != c.value)
                    std::abort();
            }
        }
    }
    return 0;
}
