// The replay runner reads scripts from files and from another program:
// no input may crash the reader or leave a command out of its documented ranges.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const replay::Script s = replay::parseScript(text);
    for (const replay::Command& c : s.commands) {
        if (c.line < 1 || c.count < 0) std::abort();
        if (c.op == replay::Op::TapNode && (c.text.empty() || c.count < 1)) std::abort();
    }
    return 0;
}
