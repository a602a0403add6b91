// Saves that survive: every step of the atomic write made to fail, and a
// writer killed at random moments. After each, the file holds the old save
// or the new one, whole, and no save that reported success is lost.
//
// Each saved file is a row of kSavers; the princess picture joins as one more
// row (its write, and how to read the index back from the picture).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "EventRecorder.h"
#include "TempDir.h"
#include "eng/Events.h"
#include "eng/FileCalls.h"
#include "eng/Files.h"
#include "eng/Log.h"
#include "eng/Settings.h"

namespace fs = std::filesystem;
using eng::EventKind;

namespace {

// --- what is saved ------------------------------------------------------------

// A save numbered `i`, and reading the number back: -1, with a reason, when
// the file is not a whole save of one number.
struct Saver {
    const char* name;
    const char* file;
    bool (*save)(const std::string& dir, long i);
    long (*read)(const std::string& dir, std::string& why);
};

constexpr int kKeys = 40;  // a store of some size, so a write is not one block

bool saveSettings(const std::string& dir, long i) {
    auto& s = eng::Settings::instance();
    if (s.filePath() != dir + "/" + eng::Settings::kFileName) s.open(dir);
    for (int k = 0; k < kKeys; ++k)
        s.setInt("key" + std::to_string(k), static_cast<int>(i));
    return s.flush();
}

long readSettings(const std::string& dir, std::string& why) {
    testing_support::EventRecorder rec;
    auto& s = eng::Settings::instance();
    s.open(dir);
    const long n = s.getInt("key0");
    for (int k = 0; k < kKeys; ++k)
        if (s.getInt("key" + std::to_string(k)) != n) why = "mixed values";
    if (rec.count(EventKind::Warning) > 0)
        why = "damaged: " + rec.of(EventKind::Warning)[0].subject;
    if (s.entries().size() != kKeys) why = std::to_string(s.entries().size()) + " keys";
    s.close();
    return why.empty() ? n : -1;
}

// A picture-sized file of one number repeated: the atomic write the picture
// files use.
constexpr std::size_t kBlobBytes = 60000;

std::string blob(long i) {
    const std::string unit = "#" + std::to_string(i) + ";";
    std::string out;
    while (out.size() + unit.size() <= kBlobBytes)
        out += unit;
    out.resize(kBlobBytes, '.');
    return out;
}

bool saveBlob(const std::string& dir, long i) {
    const std::string b = blob(i);
    return eng::files::writeFileAtomically(dir + "/picture.bin", b.data(), b.size());
}

long readBlob(const std::string& dir, std::string& why) {
    const auto bytes = eng::files::readFile(dir + "/picture.bin", &why);
    if (!bytes) return -1;
    const long i = std::atol(bytes->c_str() + 1);
    if (*bytes != blob(i)) {
        why = "not one whole save";
        return -1;
    }
    return i;
}

const Saver kSavers[] = {
    {.name = "settings", .file = "settings.txt", .save = saveSettings, .read = readSettings},
    {.name = "picture", .file = "picture.bin", .save = saveBlob, .read = readBlob},
};

class DurabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::Settings::instance().close();
    }
    void TearDown() override {
        eng::files::setFileCalls(nullptr);
        eng::Settings::instance().close();
        eng::setLogQuiet(false);
    }
};

// --- a fault at every step ----------------------------------------------------

enum class Step { OpenTemporary, Write, Sync, Close, Rename, OpenFolder, SyncFolder };

struct Fault {
    const char* name;
    Step step;
    int err;          // 0: the step succeeds (after a short write)
    bool shortFirst;  // the first write takes only half the bytes
    bool reportsOk;   // what the save returns
    bool landsNew;    // what the file holds afterwards
};

// clang-format off
const Fault kFaults[] = {
    {"open: permission",           Step::OpenTemporary, EACCES, false, false, false},
    {"open: no descriptors",       Step::OpenTemporary, EMFILE, false, false, false},
    {"open: no space",             Step::OpenTemporary, ENOSPC, false, false, false},
    {"write: I/O error",           Step::Write,         EIO,    false, false, false},
    {"write: no space",            Step::Write,         ENOSPC, false, false, false},
    {"write: short, then no space",Step::Write,         ENOSPC, true,  false, false},
    {"write: short, then the rest",Step::Write,         0,      true,  true,  true},
    {"write: interrupted",         Step::Write,         EINTR,  false, true,  true},
    {"fsync: I/O error",           Step::Sync,          EIO,    false, false, false},
    {"fsync: no space",            Step::Sync,          ENOSPC, false, false, false},
    {"close: I/O error",           Step::Close,         EIO,    false, false, false},
    {"rename: refused",            Step::Rename,        EACCES, false, false, false},
    {"rename: no space",           Step::Rename,        ENOSPC, false, false, false},
    // After the rename the new save is in place; a failed folder sync only
    // means it may not survive a power cut, and says so.
    {"folder: cannot open",        Step::OpenFolder,    EMFILE, false, false, true},
    {"folder: fsync I/O error",    Step::SyncFolder,    EIO,    false, false, true},
    {"folder: cannot be synced",   Step::SyncFolder,    EINVAL, false, true,  true},
};
// clang-format on

// The calls that fail as the current fault says; everything else is real.
struct Faulty {
    static inline const Fault* fault = nullptr;
    static inline int writes = 0;
    static inline bool interrupted = false;
    static inline int temporaryFd = -1, folderFd = -1;

    static void arm(const Fault* f) {
        fault = f;
        writes = 0;
        interrupted = false;
        temporaryFd = folderFd = -1;
    }
    static bool failing(Step s) {
        if (!fault || fault->step != s || fault->err == 0) return false;
        errno = fault->err;
        return true;
    }
    static const eng::files::FileCalls& calls() {
        static const eng::files::FileCalls c = [] {
            eng::files::FileCalls c = eng::files::systemFileCalls();
            c.open = [](const char* path, int flags, mode_t mode) {
                const bool folder = flags & O_DIRECTORY, temporary = flags & O_CREAT;
                if (folder && failing(Step::OpenFolder)) return -1;
                if (temporary && failing(Step::OpenTemporary)) return -1;
                const int fd = eng::files::systemFileCalls().open(path, flags, mode);
                if (folder) folderFd = fd;
                if (temporary) temporaryFd = fd;
                return fd;
            };
            c.write = [](int fd, const void* buf, std::size_t n) -> ssize_t {
                const auto& real = eng::files::systemFileCalls();
                if (!fault || fault->step != Step::Write) return real.write(fd, buf, n);
                if (fault->shortFirst && writes++ == 0 && n > 1) return real.write(fd, buf, n / 2);
                if (fault->err == EINTR) {
                    if (interrupted) return real.write(fd, buf, n);
                    interrupted = true;
                }
                if (failing(Step::Write)) return -1;
                return real.write(fd, buf, n);
            };
            c.fsync = [](int fd) {
                if (failing(fd == folderFd ? Step::SyncFolder : Step::Sync)) return -1;
                return eng::files::systemFileCalls().fsync(fd);
            };
            c.close = [](int fd) {
                const int r = eng::files::systemFileCalls().close(fd);
                if (fd == temporaryFd && failing(Step::Close)) return -1;
                return r;
            };
            c.rename = [](const char* from, const char* to) {
                if (failing(Step::Rename)) return -1;
                return eng::files::systemFileCalls().rename(from, to);
            };
            return c;
        }();
        return c;
    }
};

TEST_F(DurabilityTest, AFaultAtAnyStepLeavesTheOldSaveOrTheNewWhole) {
    for (const Saver& saver : kSavers) {
        for (const Fault& f : kFaults) {
            SCOPED_TRACE(std::string(saver.name) + ", " + f.name);
            testing_support::TempDir tmp("lunetta-faults");
            ASSERT_TRUE(saver.save(tmp.path(), 1));

            Faulty::arm(&f);
            eng::files::setFileCalls(&Faulty::calls());
            const bool ok = saver.save(tmp.path(), 2);
            eng::files::setFileCalls(nullptr);
            Faulty::arm(nullptr);

            EXPECT_EQ(ok, f.reportsOk);
            EXPECT_EQ(tmp.names(), std::set<std::string>{saver.file});  // no temporary left
            std::string why;
            EXPECT_EQ(saver.read(tmp.path(), why), f.landsNew ? 2 : 1) << why;
            // What failed is still held and lands at the next save.
            ASSERT_TRUE(saver.save(tmp.path(), 3));
            EXPECT_EQ(saver.read(tmp.path(), why), 3) << why;
        }
    }
}

// --- killed at random moments -------------------------------------------------

// The child saves 1, 2, 3 ... from where the file stands and reports each
// number on the pipe once its save returned success; it is killed at a
// random moment. Then the file must read back whole, at the last reported
// number or the one in flight.
struct KillRun {
    long reported = -1;  // the last number reported saved
    long found = -1;     // what the file holds
    std::string why;
};

KillRun killOnce(const Saver& saver, const std::string& dir, std::chrono::microseconds after) {
    KillRun run;
    int fds[2];
    if (::pipe(fds) != 0) {
        run.why = "pipe";
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string why;
        long i = saver.read(dir, why);
        for (i = std::max(i, 0L) + 1;; ++i) {
            if (saver.save(dir, i) && ::write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(after);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    long n = 0;
    while (::read(fds[0], &n, sizeof n) == sizeof n)
        run.reported = n;
    ::close(fds[0]);
    if (!WIFSIGNALED(status)) run.why = "the writer stopped by itself";
    run.found = saver.read(dir, run.why);
    return run;
}

TEST_F(DurabilityTest, AWriterKilledAtRandomMomentsLosesNoReportedSave) {
    struct Plan {
        const Saver* saver;
        int kills;
        unsigned maxMicros;  // a save takes longer for a bigger file
    } plans[] = {{&kSavers[0], 1000, 3000}, {&kSavers[1], 300, 20000}};
    std::mt19937 rng(27);
    for (const Plan& p : plans) {
        SCOPED_TRACE(p.saver->name);
        testing_support::TempDir tmp("lunetta-kill");
        ASSERT_TRUE(p.saver->save(tmp.path(), 0));
        eng::Settings::instance().close();
        long last = 0, saves = 0;
        int killedMidway = 0;
        for (int k = 0; k < p.kills; ++k) {
            // Mostly within the first saves, sometimes well into the loop.
            const unsigned most = rng() % 4 == 0 ? 8 * p.maxMicros : p.maxMicros;
            const auto after = std::chrono::microseconds(rng() % most);
            const KillRun r = killOnce(*p.saver, tmp.path(), after);
            ASSERT_TRUE(r.why.empty()) << "kill " << k << ": " << r.why;
            const long floor = std::max(last, r.reported);
            ASSERT_GE(r.found, floor) << "kill " << k << ": a reported save was lost";
            ASSERT_LE(r.found, floor + 1) << "kill " << k;
            if (r.found > r.reported && r.reported >= 0) ++killedMidway;
            saves += r.found - last;
            last = r.found;
        }
        // None of the temporaries the kills left is ever read, and the next
        // save removes them: a picture killed mid-write must not stay as a
        // lost megabyte in the player's folder.
        std::string why;
        EXPECT_EQ(p.saver->read(tmp.path(), why), last) << why;
        ASSERT_TRUE(p.saver->save(tmp.path(), last + 1));
        eng::Settings::instance().close();
        EXPECT_EQ(tmp.names(), std::set<std::string>{p.saver->file});
        RecordProperty(std::string(p.saver->name) + "_saves", std::to_string(saves));
        RecordProperty(std::string(p.saver->name) + "_killed_after_rename",
                       std::to_string(killedMidway));
    }
}

}  // namespace
