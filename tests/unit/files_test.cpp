/*
 * Checks path setup, reading and atomic writing in eng::files against real files in a temporary
 * folder. The fixture quiets the log, makes the folder and holds a recorder; tests set up a state,
 * call the library, then compare returned values, file contents, the folder's names and the
 * counted events. The asset root is kept by the library between calls, so tear-down empties it.
 * Tests of failing calls also check that existing files and names are unchanged.
 */
#include "eng/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "EventRecorder.h"
#include "TempDir.h"
#include "eng/Log.h"

namespace fs = std::filesystem;
using eng::EventKind;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { eng::setLogQuiet(true); }
    void TearDown() override {
        eng::setLogQuiet(false);
        eng::files::setAssetRoot("");
    }

    std::string at(const std::string& name) const { return tmp.at(name); }
    void put(const std::string& path, const std::string& bytes) const { tmp.put(path, bytes); }
    static std::string contents(const std::string& path) {
        // A failed read turns into this marker, so a comparison reports a plain mismatch instead
        // of touching an empty optional.
        return eng::files::readFile(path).value_or("<unreadable>");
    }
    std::set<std::string> names() const { return tmp.names(); }

    // Declared before root_, because members are initialised in declaration order and root_ is
    // taken from tmp.path().
    testing_support::TempDir tmp{"lunetta-files"};
    const std::string root_ = tmp.path();
    testing_support::EventRecorder rec_;
};

TEST_F(FilesTest, WritablePathIsCreatedWithItsParents) {
    const std::string dir = at("a/b/c");
    ASSERT_TRUE(eng::files::setWritablePath(dir));
    EXPECT_EQ(eng::files::writablePath(), dir + "/");
    EXPECT_TRUE(fs::is_directory(dir));

    // Already there, and given with its slash: no doubled slash, no complaint.
    ASSERT_TRUE(eng::files::setWritablePath(dir + "/"));
    EXPECT_EQ(eng::files::writablePath(), dir + "/");
    EXPECT_EQ(rec_.count(EventKind::Warning), 0u);

    // A relative folder is held absolute, so paths built from it are not
    // taken for asset paths.
    const fs::path before = fs::current_path();
    // The old directory is restored before the result is read, so the check passes only if "b/c"
    // was resolved during the call. Resolved later, it would land under the old directory.
    fs::current_path(at("a"));
    ASSERT_TRUE(eng::files::setWritablePath("b/c"));
    fs::current_path(before);
    EXPECT_EQ(eng::files::writablePath(), dir + "/");
}

TEST_F(FilesTest, WritablePathThatCannotBeCreatedIsKeptAndLoggedOnce) {
    put(at("plain"), "x");
    // A regular file stands in the way at three depths: as the folder itself, as its parent and as
    // its grandparent.
    for (const std::string& dir : {at("plain"), at("plain/data"), at("plain/data/deeper")}) {
        SCOPED_TRACE(dir);
        rec_.clear();
        EXPECT_FALSE(eng::files::setWritablePath(dir));
        EXPECT_EQ(eng::files::writablePath(), dir + "/");
        EXPECT_EQ(rec_.count(EventKind::Warning), 1u);
        // Later writes there fail cleanly.
        EXPECT_FALSE(eng::files::writeFileAtomically(eng::files::writablePath() + "p.png", "x", 1));
    }
    EXPECT_EQ(contents(at("plain")), "x");
}

TEST_F(FilesTest, AssetPathsJoinTheRoot) {
    eng::files::setAssetRoot(root_);
    EXPECT_EQ(eng::files::assetRoot(), root_ + "/");
    EXPECT_EQ(eng::files::assetPath("spa/tabel.png"), root_ + "/spa/tabel.png");
    // An absolute path bypasses the root even while one is set.
    EXPECT_EQ(eng::files::assetPath("/abs/x.png"), "/abs/x.png");

    eng::files::setAssetRoot("assets/");
    EXPECT_EQ(eng::files::assetPath("a.png"), "assets/a.png");
    eng::files::setAssetRoot("");
    // An empty root stays empty. If it gained a slash like the others, "a.png" would become
    // "/a.png".
    EXPECT_EQ(eng::files::assetRoot(), "");
    EXPECT_EQ(eng::files::assetPath("a.png"), "a.png");
}

TEST_F(FilesTest, ReadFileReturnsEveryByte) {
    // Binary, with NULs, and longer than one read.
    std::string bytes;
    // 7 and 256 share no factor, so the bytes run through all 256 values before repeating: 0, 7,
    // 14 and so on, with i = 37 giving 259 - 256 = 3.
    for (int i = 0; i < 300000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    fs::create_directory(at("spa"));
    put(at("spa/tabel.png"), bytes);

    EXPECT_TRUE(eng::files::exists(at("spa/tabel.png")));
    EXPECT_EQ(eng::files::readFile(at("spa/tabel.png")), bytes);
    eng::files::setAssetRoot(root_);
    EXPECT_EQ(eng::files::readAsset("spa/tabel.png"), bytes);

    put(at("empty"), "");
    // An empty file gives a present but empty string, which differs from the nullopt of a failed
    // read.
    EXPECT_EQ(eng::files::readFile(at("empty")), std::string());
}

TEST_F(FilesTest, ReadFileRefusesWhatIsNotAFile) {
    fs::create_directory(at("folder"));
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0644), 0);  // would block a plain open
    for (const std::string& path : {at("missing"), at("folder"), at("pipe"), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(eng::files::exists(path));
        EXPECT_EQ(eng::files::readFile(path), std::nullopt);
    }
}

TEST_F(FilesTest, AtomicWriteCreatesAndReplaces) {
    const std::string path = at("screenshot1.png");
    std::string why;
    ASSERT_TRUE(eng::files::writeFileAtomically(path, "first version", 13, &why)) << why;
    EXPECT_EQ(contents(path), "first version");
    ASSERT_TRUE(eng::files::writeFileAtomically(path, "second", 6));
    EXPECT_EQ(contents(path), "second");
    // Null data is accepted with size zero and empties the existing file.
    ASSERT_TRUE(eng::files::writeFileAtomically(path, nullptr, 0));
    EXPECT_EQ(contents(path), "");

    EXPECT_EQ(rec_.subjects(EventKind::FileWritten), std::vector<std::string>(3, path));
    EXPECT_EQ(names(), std::set<std::string>{"screenshot1.png"});  // no temporaries left
}

TEST_F(FilesTest, FailedAtomicWriteLeavesEverythingAsItWas) {
    put(at("plain"), "a regular file");
    fs::create_directory(at("folder"));
    put(at("folder/inside"), "kept");
    const auto before = names();

    // In order: a missing parent, a parent that is a file, a folder as the target with and without
    // its slash, and an empty path.
    for (const std::string& path :
         {at("missing/x.png"), at("plain/x.png"), at("folder"), at("folder/"), std::string()}) {
        SCOPED_TRACE(path);
        std::string why;
        EXPECT_FALSE(eng::files::writeFileAtomically(path, "new", 3, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(names(), before);
    }
    EXPECT_EQ(contents(at("plain")), "a regular file");
    EXPECT_EQ(contents(at("folder/inside")), "kept");
    EXPECT_EQ(rec_.count(EventKind::FileWritten), 0u);
}

TEST_F(FilesTest, WriteThatFailsMidwayKeepsTheOldFile) {
    const std::string path = at("screenshot2.png");
    put(path, "old picture");

    // A file size limit makes write() fail part way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Lowering just the soft limit lets the process raise it again afterwards without privileges.
    small.rlim_cur = 4096;
    // The default action of SIGXFSZ ends the process. Ignored, it lets write() return an error
    // that the library can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(1 << 20, 'p');
    std::string why;
    // The result is kept and the limit lifted before any check runs, so the test's own output is
    // not cut off by it.
    const bool ok = eng::files::writeFileAtomically(path, big.data(), big.size(), &why);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_NE(why.find("write"), std::string::npos) << why;
    EXPECT_EQ(contents(path), "old picture");
    EXPECT_EQ(names(), std::set<std::string>{"screenshot2.png"});
    EXPECT_EQ(rec_.count(EventKind::FileWritten), 0u);
}

}  // namespace
