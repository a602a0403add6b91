// The settings store reads whatever file it finds: it must never crash, and
// after a flush what it wrote must read back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "eng/Files.h"
#include "eng/Log.h"
#include "eng/Settings.h"

namespace {
const std::string& folder() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/lunetta-settings-fuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (!d) std::abort();
        return std::string(d);
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::setLogQuiet(true);
    const std::string dir = folder();
    // Moved-aside copies pile up; clear them so each input starts alike.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove(e.path(), ec);
    const std::string path = dir + "/" + eng::Settings::kFileName;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    auto& s = eng::Settings::instance();
    s.open(dir);
    (void)s.getBool("UserConsent");
    const int before = s.getInt("level1");
    s.setInt("level2", before + 1);
    if (s.flush()) {
        s.open(dir);
        if (s.getInt("level2") != before + 1) std::abort();
    }
    s.close();
    return 0;
}
