// The game launched on whatever the data folder holds: it starts every time,
// says what it found, and never writes defaults over a store it could not read
// unless the damaged one is kept aside.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "ReplayFixture.h"
#include "eng/FileCalls.h"

namespace replay_tests {
namespace {

namespace fs = std::filesystem;

const std::string kStore = "# lunetta settings 1\n\"level1\" = 3\n\"level2\" = 1\n# end\n";

// Consent is asked for (the store gave nothing), agreed to, and stored.
const char* kAgree =
    "wait 1\n"
    "expect scene GDPRScene\n"
    "tap-node GDPRView/i_agree.png\n"
    "tick 2\n"
    "expect scene MainScene\n";

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Reads of the store are refused as they are for a file we may not read
// (root reads anything, so permissions cannot show it here).
eng::files::FileCalls refusingReads() {
    eng::files::FileCalls c = eng::files::systemFileCalls();
    c.open = [](const char* path, int flags, mode_t mode) {
        const std::string_view p(path);
        if ((flags & O_ACCMODE) == O_RDONLY && !(flags & O_DIRECTORY) &&
            p.ends_with("/settings.txt")) {
            errno = EACCES;
            return -1;
        }
        return eng::files::systemFileCalls().open(path, flags, mode);
    };
    return c;
}

enum class Found { Nothing, Damage, Unreadable, DamageKeepingProgress };

struct Case {
    std::string name;
    std::string bytes;  // what settings.txt holds; empty with `folder` or `absent`
    bool absent = false;
    bool folder = false;
    bool unreadable = false;
    Found found = Found::Nothing;
};

Case damaged(std::string name, std::string bytes) {
    Case c;
    c.name = std::move(name);
    c.bytes = std::move(bytes);
    c.found = Found::Damage;
    return c;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    Case fresh;
    fresh.name = "no file";
    fresh.absent = true;
    out.push_back(fresh);
    out.push_back(damaged("empty", ""));
    Case folder = damaged("a folder in its place", "");
    folder.folder = true;
    out.push_back(folder);
    Case refused;
    refused.name = "no permission";
    refused.bytes = kStore;
    refused.unreadable = true;
    refused.found = Found::Unreadable;
    out.push_back(refused);
    // Losing only the last line break loses nothing; any shorter cut is damage.
    for (std::size_t cut = 1; cut + 1 < kStore.size(); ++cut)
        out.push_back(damaged("cut at " + std::to_string(cut), kStore.substr(0, cut)));
    std::mt19937 rng(5);
    std::string noise(64, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());
    out.push_back(damaged("random bytes", noise));
    // Damage around a consent and progress that still read.
    const std::string header = "# lunetta settings 1\n";
    const std::string progress = "\"UserConsent\" = true\n\"level1\" = 3\n";
    std::string longFile = header + progress;
    while (longFile.size() < (1 << 20) + 100)
        longFile += "\"level2\" = 1\n";
    longFile += "# end\n";
    for (auto [name, bytes] : std::initializer_list<std::pair<const char*, std::string>>{
             {"a repeated key", header + "\"level1\" = 1\n" + progress + "# end\n"},
             {"a bad line among good ones",
              header + "\"UserConsent\" = true\nlevel2 = 1\n" + "\"level1\" = 3\n# end\n"},
             {"a long file whose first 1 MiB is good", longFile},
         }) {
        Case c = damaged(name, bytes);
        c.found = Found::DamageKeepingProgress;
        out.push_back(c);
    }
    // A flipped bit in the header, in a key's quote, in the end marker.
    for (std::size_t at : {std::size_t(3), kStore.find('"'), kStore.rfind('e')}) {
        std::string flipped = kStore;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        out.push_back(damaged("bit flip at " + std::to_string(at), flipped));
    }
    return out;
}

using StartupTest = ReplayTest;

TEST_F(StartupTest, TheGameStartsOnWhateverTheStoreHolds) {
    for (const Case& c : cases()) {
        // Where consent survives, the consent screen passes on by itself.
        const std::string script =
            c.found == Found::DamageKeepingProgress ? "wait 1\nexpect scene MainScene\n" : kAgree;
        SCOPED_TRACE(c.name);
        const replay::Options o = options(c.name == "no file" ? "fresh" : "run");
        std::error_code ec;
        fs::remove_all(o.data, ec);
        fs::create_directories(o.data);
        const fs::path store = fs::path(o.data) / "settings.txt";
        if (c.folder) {
            fs::create_directory(store);
            write(store / "inside", "kept");
        } else if (!c.absent) {
            write(store, c.bytes);
        }

        const eng::files::FileCalls refusing = refusingReads();
        if (c.unreadable) eng::files::setFileCalls(&refusing);
        const replay::Outcome r = play(script, o);
        eng::files::setFileCalls(nullptr);
        EXPECT_EQ(r.status, replay::kOk) << r.message;

        // What it found is in the log as a warning naming the store.
        int warnings = 0;
        for (const Json& e : ofKind(events(c.name == "no file" ? "fresh" : "run"), "log"))
            if (e["level"].text == "warning" &&
                e["text"].text.find("settings") != std::string::npos)
                ++warnings;
        EXPECT_EQ(warnings > 0, c.found != Found::Nothing) << warnings;

        const fs::path aside = fs::path(o.data) / "settings.txt.damaged-1";
        switch (c.found) {
            case Found::Nothing:
                EXPECT_NE(read(store).find("\"UserConsent\" = true"), std::string::npos);
                break;
            case Found::DamageKeepingProgress:
                EXPECT_NE(read(store).find("\"level1\" = 3\n"), std::string::npos);
                [[fallthrough]];
            case Found::Damage:
                if (c.folder)
                    EXPECT_EQ(read(aside / "inside"), "kept");
                else
                    EXPECT_EQ(read(aside), c.bytes);
                EXPECT_NE(read(store).find("\"UserConsent\" = true"), std::string::npos);
                break;
            case Found::Unreadable:
                // Kept where it is, never written over with this run's defaults.
                EXPECT_FALSE(fs::exists(aside));
                EXPECT_EQ(read(store), c.bytes);
                break;
        }
    }
}

TEST_F(StartupTest, ATemporaryLeftByAKilledSaveIsRemovedAndTheStoreKept) {
    const replay::Options o = options();
    fs::create_directories(o.data);
    write(fs::path(o.data) / "settings.txt",
          "# lunetta settings 1\n\"UserConsent\" = true\n# end\n");
    // Our own pid stands for a process that is gone: none of ours is in flight.
    const std::string leftover = "settings.txt.tmp." + std::to_string(::getpid()) + ".0";
    write(fs::path(o.data) / leftover, "# lunetta settings 1\n\"UserConse");
    const replay::Outcome r = play("wait 1\nexpect scene MainScene\n", o);
    EXPECT_EQ(r.status, replay::kOk) << r.message;
    EXPECT_FALSE(fs::exists(fs::path(o.data) / leftover));
    for (const Json& e : ofKind(events(), "log"))
        EXPECT_NE(e["level"].text, "warning") << e["text"].text;
}

TEST_F(StartupTest, PictureTemporariesOfGoneProcessesAreRemovedAtStart) {
    const replay::Options o = options();
    const fs::path data = o.data;
    fs::create_directories(data);
    // A process that is gone: a child that has ended and been reaped.
    const pid_t child = ::fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child), live = std::to_string(::getppid());
    const std::vector<std::string> removed = {"screenshot1.png.tmp." + gone + ".0",
                                              "screenshot3.png.tmp." + gone + ".12"};
    const std::vector<std::string> kept = {
        "screenshot2.png.tmp." + live + ".0",  // a save in flight elsewhere
        "screenshot1.png.tmp." + gone + ".x",  // not a temporary's name
        "screenshot4.png.tmp." + gone + ".0",  // no princess's picture
        "screenshot1.png",
    };
    for (const std::string& name : removed)
        write(data / name, "half a picture");
    for (const std::string& name : kept)
        write(data / name, "someone else's");
    const fs::path folder = data / ("screenshot2.png.tmp." + gone + ".1");
    fs::create_directory(folder);

    const replay::Outcome r = play("wait 1\n", o);
    EXPECT_EQ(r.status, replay::kOk) << r.message;
    for (const std::string& name : removed)
        EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(read(data / name), "someone else's") << name;
    EXPECT_TRUE(fs::is_directory(folder));
    int said = 0;
    for (const Json& e : ofKind(events(), "log")) {
        EXPECT_NE(e["level"].text, "warning") << e["text"].text;
        said += e["text"].text.find("removed 2 picture temporaries") != std::string::npos;
    }
    EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace replay_tests
