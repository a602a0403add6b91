#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
//
//   TempDir dir("settings");
//   dir.put("a.txt", "bytes");
//   EXPECT_EQ(dir.names(), (std::set<std::string>{"a.txt"}));
#include <set>
#include <string>
#include <string_view>

namespace testing_support {

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "lunetta");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // A path inside the folder.
    std::string at(std::string_view name) const { return path_ + "/" + std::string(name); }
    // Writes a file (an absolute path, or one relative to the folder), making its folders.
    void put(std::string_view file, std::string_view bytes) const;
    // A file's bytes, or "<unreadable>".
    static std::string contents(const std::string& file);
    // The names directly inside the folder.
    std::set<std::string> names() const;

private:
    std::string path_;
};

}  // namespace testing_support
