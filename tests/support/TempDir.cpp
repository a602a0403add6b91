/*
 * Gives a test its own folder, created on construction and deleted with its contents on
 * destruction.
 */
#include "TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir(std::string_view prefix) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so tmpl must be writable and names the
    // real folder only afterwards.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With ec a failed removal is ignored; an exception leaving a destructor would end the
    // program.
    fs::remove_all(path_, ec);
}

void TempDir::put(std::string_view file, std::string_view bytes) const {
    const fs::path p = file.starts_with('/') ? fs::path(file) : fs::path(path_) / file;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // The marker tells a file that cannot be opened from an empty one.
    if (!in) return "<unreadable>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> TempDir::names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(path_))
        out.insert(e.path().filename().string());
    return out;
}

}  // namespace testing_support
