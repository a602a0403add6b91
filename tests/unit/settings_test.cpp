/*
 * Exercises the settings store end to end: values set in memory, the text file a flush leaves
 * behind, and what a later open makes of that file, whether sound, edited by hand, damaged or out
 * of reach. The store is one process-wide object, so the fixture closes it around each test, gives
 * it a fresh temporary folder and records the events it emits. A typical test puts bytes or sets
 * values, flushes or reopens, then checks three things together: the values read back, the names
 * and bytes in the folder, and the number of warnings. Closing and opening again stands in for a
 * restart of the program.
 */
#include "eng/Settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EventRecorder.h"
#include "TempDir.h"
#include "eng/Events.h"
#include "eng/Files.h"
#include "eng/Log.h"

namespace fs = std::filesystem;
using eng::EventKind;
using namespace std::string_literals;

namespace {

// Members are built in the order they are declared: dir_ copies the path out of tmp, so tmp has to
// stay above it.
class SettingsTest : public ::testing::Test {
protected:
    // The store outlives each test, so anything an earlier one left in it is dropped before the
    // first step here.
    void SetUp() override {
        eng::setLogQuiet(true);
        s.close();
    }
    // Runs before the fixture's members are destroyed, so the store lets go of the folder while
    // tmp still exists.
    void TearDown() override {
        s.close();
        eng::setLogQuiet(false);
    }

    std::string at(const std::string& name) const { return tmp.at(name); }
    std::string file() const { return at(eng::Settings::kFileName); }
    void put(const std::string& path, const std::string& bytes) const { tmp.put(path, bytes); }
    // A missing or unreadable file becomes a marker text, so a comparison fails with a readable
    // message instead of the test reading an empty optional.
    static std::string contents(const std::string& path) {
        return eng::files::readFile(path).value_or("<unreadable>");
    }
    std::set<std::string> names() const { return tmp.names(); }
    // After this, values can only come from the disk: whatever was set and not flushed is gone,
    // which is what the round-trip tests rely on.
    void reopen() {
        s.close();
        s.open(dir_);
    }

    eng::Settings& s = eng::Settings::instance();
    testing_support::TempDir tmp{"lunetta-settings"};
    const std::string dir_ = tmp.path();
    testing_support::EventRecorder rec_;
};

// The first and last lines of a sound file. The header carries the format number, and the end line
// is how a file cut at a line break can still be told from a whole one.
const std::string kHeader = "# lunetta settings 1\n";
const std::string kEnd = "# end\n";

TEST_F(SettingsTest, AbsentKeysReadFalseAndZeroAndSetsShowAtOnce) {
    s.open(dir_);
    EXPECT_FALSE(s.getBool("UserConsent"));
    EXPECT_EQ(s.getInt("level1"), 0);

    s.setBool("UserConsent", true);
    s.setInt("level2", 3);
    s.setInt("level2", 1);
    EXPECT_TRUE(s.getBool("UserConsent"));
    EXPECT_EQ(s.getInt("level2"), 1);
    EXPECT_EQ(s.getInt("level3"), 0);
    EXPECT_FALSE(fs::exists(file()));  // only flush writes

    // Each set emits its own event in call order, even when it replaces a value: level2 shows up
    // as 3 and then as 1. The reads of absent keys above add none.
    std::vector<std::pair<std::string, std::string>> writes;
    for (const auto& e : rec_.of(EventKind::SettingWrite))
        writes.emplace_back(e.subject, e.detail);
    EXPECT_EQ(writes, (std::vector<std::pair<std::string, std::string>>{
                          {"UserConsent", "true"}, {"level2", "3"}, {"level2", "1"}}));
}

// A nonzero integer reads as true, -1 included, and a bool reads as 1 or 0. The second pass proves
// that the type written to disk does not change this.
TEST_F(SettingsTest, ReadingTheOtherTypeIsWellDefined) {
    s.open(dir_);
    s.setInt("zero", 0);
    s.setInt("two", 2);
    s.setInt("minus", -1);
    s.setBool("yes", true);
    s.setBool("no", false);
    for (int pass = 0; pass < 2; ++pass) {  // in memory, then read back from disk
        SCOPED_TRACE(pass);
        EXPECT_FALSE(s.getBool("zero"));
        EXPECT_TRUE(s.getBool("two"));
        EXPECT_TRUE(s.getBool("minus"));
        EXPECT_EQ(s.getInt("yes"), 1);
        EXPECT_EQ(s.getInt("no"), 0);
        ASSERT_TRUE(s.flush());
        reopen();
    }
}

// Keys are arbitrary bytes, so the list holds what could break a line-based format: quotes,
// backslashes, '=', line breaks, a NUL, invalid UTF-8, and keys that look like the header or the
// end line. The s suffix on the NUL key keeps the bytes after the zero.
TEST_F(SettingsTest, FlushAndReopenRoundTripsOddKeys) {
    const std::vector<std::pair<std::string, int>> entries = {
        {"UserConsent", 1},
        {"level1", 3},
        {"", 7},
        {" ", 8},
        {"  padded  ", 9},
        {"with space", INT_MAX},
        {"a=b", INT_MIN},
        {"=", -5},
        {"\"", 11},
        {"\\", 12},
        {"quote\"d \\ back", 13},
        {"A", 14},
        {"\\x41", 15},  // a literal backslash-x, not an escape for "A"
        {"line\nbreak", 16},
        {"cr\rlf\n", 17},
        {"tab\there", 18},
        {"nul\0byte"s, 19},
        {"del\x7f", 20},
        {"# end", 21},
        {"# lunetta settings 1", 22},
        {"Prinzessin \xC3\xBC \xE2\x9C\xA8", 23},  // UTF-8: kept readable
        {"bad \xFF utf8", 24},
        {"cut \xC3", 25},
        {"overlong \xC0\xAF", 26},
        {"surrogate \xED\xA0\x80", 27},
    };
    s.open(dir_);
    for (const auto& [key, value] : entries)
        s.setInt(key, value);
    // Replaces the integer 1 stored for this key in the loop. The file must then say true, not 1,
    // and the entry count stays the same.
    s.setBool("UserConsent", true);
    ASSERT_TRUE(s.flush());
    // One write, reported under the final name; a temporary's name must not show up in the events.
    EXPECT_EQ(rec_.subjects(EventKind::FileWritten), std::vector<std::string>{file()});
    ASSERT_EQ(rec_.count(EventKind::SettingsFlush), 1u);
    EXPECT_EQ(rec_.of(EventKind::SettingsFlush)[0].subject, file());
    EXPECT_EQ(rec_.of(EventKind::SettingsFlush)[0].detail, "ok");
    EXPECT_EQ(names(), std::set<std::string>{eng::Settings::kFileName});

    const std::string text = contents(file());
    // rfind with position 0 can only match at the very start, so this tests for a prefix without
    // searching the rest of the text.
    EXPECT_EQ(text.rfind(kHeader, 0), 0u);
    EXPECT_TRUE(text.ends_with("\n" + kEnd));
    EXPECT_NE(text.find("\n\"UserConsent\" = true\n"), std::string::npos);
    EXPECT_NE(text.find("\n\"level1\" = 3\n"), std::string::npos);
    EXPECT_NE(text.find("\"Prinzessin \xC3\xBC \xE2\x9C\xA8\""), std::string::npos);
    // One line per entry plus the header and the end line: 25 entries give 27 newlines. A key
    // written with a raw line break would raise the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(entries.size() + 2));
    for (const char c : text) {  // no raw control bytes: every entry stays on its line
        // Through unsigned char, because where char is signed a UTF-8 byte such as 0xC3 is
        // negative and would fail the comparison.
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
    }

    reopen();
    for (const auto& [key, value] : entries) {
        EXPECT_EQ(s.getInt(key), value) << '"' << key << '"';
    }
    EXPECT_EQ(s.getInt("level2"), 0);
    EXPECT_EQ(rec_.count(EventKind::Warning), 0u);

    ASSERT_TRUE(s.flush());  // rewriting what was read changes nothing
    EXPECT_EQ(contents(file()), text);
}

// Covers what an editor may change without doing damage: CRLF line ends, blank lines, and spaces
// or tabs around the key, the '=' and the value, or after the end marker.
TEST_F(SettingsTest, ReadsAHandEditedFile) {
    put(file(),
        "# lunetta settings 1\r\n"
        "\n"
        "  \"level1\"=2\r\n"
        "\t\"level2\"   =\t3  \n"
        "\"\\x6cevel3\" = 1\n"  // "l" as a hex escape, lower-case digit
        "\"UserConsent\" = true\n"
        "# end  \n"
        "\n");
    s.open(dir_);
    EXPECT_EQ(s.getInt("level1"), 2);
    EXPECT_EQ(s.getInt("level2"), 3);
    EXPECT_EQ(s.getInt("level3"), 1);
    EXPECT_TRUE(s.getBool("UserConsent"));
    EXPECT_EQ(rec_.count(EventKind::Warning), 0u);
    EXPECT_EQ(names(), std::set<std::string>{eng::Settings::kFileName});
}

// A line of the right shape whose value is neither an int nor a bool is no damage: it reads as 0
// or false but keeps its text for the next flush. The limits are tested from both sides:
// -2147483648 reads back, -2147483649 reads as 0.
TEST_F(SettingsTest, UnknownKeysAndUnreadableValuesSurviveARewrite) {
    put(file(), kHeader +
                    "\"big\" = 99999999999\n"
                    "\"below\" = -2147483649\n"
                    "\"future\" = \"a-word\"\n"
                    "\"float\" = 1.5\n"
                    "\"max\" = 2147483647\n"
                    "\"min\" = -2147483648\n"
                    "\"unusedKey\" = 4\n"
                    "\"level3\" = 2\n" +
                    kEnd);
    s.open(dir_);
    EXPECT_EQ(s.getInt("big"), 0);
    EXPECT_EQ(s.getInt("below"), 0);
    EXPECT_FALSE(s.getBool("future"));
    EXPECT_EQ(s.getInt("float"), 0);
    EXPECT_EQ(s.getInt("max"), INT_MAX);
    EXPECT_EQ(s.getInt("min"), INT_MIN);
    EXPECT_EQ(s.getInt("level3"), 2);
    EXPECT_EQ(rec_.count(EventKind::Warning), 0u);  // not a damaged file

    s.setInt("level1", 1);
    // Setting a key whose value could not be read replaces the kept text, so the file ends up with
    // 5 and not with both.
    s.setInt("below", 5);
    ASSERT_TRUE(s.flush());
    const std::string text = contents(file());
    for (const char* line :
         {"\"big\" = 99999999999\n", "\"future\" = \"a-word\"\n", "\"float\" = 1.5\n",
          "\"unusedKey\" = 4\n", "\"below\" = 5\n", "\"level1\" = 1\n", "\"level3\" = 2\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    reopen();
    EXPECT_EQ(s.getInt("unusedKey"), 4);
    EXPECT_EQ(s.getInt("below"), 5);
}

// One damaged file and what must survive it. An empty kept means no entry at all may remain, and a
// value of 0, as for "late", states that the key was not read.
struct Damaged {
    const char* name;
    std::string bytes;
    std::map<std::string, int> kept;  // what reads back after the open
};

// The cases draw the line between losing one entry and losing all. A missing header still keeps
// level1, but a header with a newer format number keeps nothing, even from lines that would parse.
// A value without its newline is dropped, since 12 could be the start of a longer number. When a
// key appears twice, the later value wins, and the file still counts as damaged.
std::vector<Damaged> damagedFiles() {
    // Each byte value 16 times over, NUL and line breaks included.
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>(i % 256);
    const std::string good = kHeader + "\"level1\" = 3\n" + kEnd;
    // A long file: entries, lines that do not parse past its first 1 MiB, and
    // an entry after that, which is not read.
    std::string longFile = kHeader + "\"UserConsent\" = true\n\"level1\" = 3\n";
    // Fills past 1 MiB by at least 100 bytes, so the "late" line below starts beyond the part that
    // is read.
    while (longFile.size() < (1 << 20) + 100)
        longFile += "not an entry\n";
    longFile += "\"late\" = 1\n" + kEnd;
    return {
        {"empty", "", {}},
        {"garbage", "hello world\nlevel1=3\n", {}},
        {"binary", binary, {}},
        {"header only", "# lunetta settings 1", {}},
        {"no header", "\"level1\" = 3\n" + kEnd, {{"level1", 3}}},
        {"newer format", "# lunetta settings 2\n\"level1\" = 3\n" + kEnd, {}},
        {"NUL in the header", "# lunetta\0 settings 1\n\"level1\" = 3\n"s + kEnd, {{"level1", 3}}},
        {"cut inside an entry", kHeader + "\"level1\" = ", {}},
        {"cut inside a value", kHeader + "\"level2\" = 1\n\"level1\" = 12", {{"level2", 1}}},
        {"cut before the end", kHeader + "\"level1\" = 3\n", {{"level1", 3}}},
        {"text after the end", good + "\"level2\" = 1\n", {{"level1", 3}, {"level2", 1}}},
        {"end twice", good + kEnd, {{"level1", 3}}},
        {"open quote", kHeader + "\"level1 = 3\n\"level2\" = 2\n" + kEnd, {{"level2", 2}}},
        {"unknown escape", kHeader + "\"lev\\q\" = 3\n" + kEnd, {}},
        {"bad hex escape", kHeader + "\"\\xZ1\" = 3\n" + kEnd, {}},
        {"short hex escape", kHeader + "\"\\x4\" = 3\n" + kEnd, {}},
        {"escape at the end", kHeader + "\"level1\\" + kEnd, {}},
        {"control byte in a key", kHeader + "\"lev\x01\" = 3\n" + kEnd, {}},
        {"unquoted key", kHeader + "level1 = 3\n\"level2\" = 2\n" + kEnd, {{"level2", 2}}},
        {"no '='", kHeader + "\"level1\" 3\n" + kEnd, {}},
        {"no value", kHeader + "\"level1\" =\n" + kEnd, {}},
        {"two words", kHeader + "\"level1\" = 3 4\n" + kEnd, {}},
        {"key twice",
         kHeader + "\"level1\" = 3\n\"level2\" = 2\n\"level1\" = 1\n" + kEnd,
         {{"level1", 1}, {"level2", 2}}},
        {"huge line",
         kHeader + "\"" + std::string(900000, 'a') + "\n\"level2\" = 2\n" + kEnd,
         {{"level2", 2}}},
        {"over 1 MiB",
         kHeader + "\"level1\" = 3\n" + std::string(1100000, '\n') + kEnd,
         {{"level1", 3}}},
        {"long, its first 1 MiB good", longFile, {{"UserConsent", 1}, {"level1", 3}, {"late", 0}}},
    };
}

TEST_F(SettingsTest, DamagedFileKeepsWhatParsesAndIsMovedAsideOnce) {
    for (const auto& [name, bytes, kept] : damagedFiles()) {
        SCOPED_TRACE(name);
        put(file(), bytes);
        rec_.clear();
        s.open(dir_);
        for (const auto& [key, value] : kept)
            EXPECT_EQ(s.getInt(key), value) << key;
        // When level1 is not listed as kept, its line must have been refused, not read as some
        // partial number.
        if (kept.count("level1") == 0) {
            EXPECT_EQ(s.getInt("level1"), 0);
        }
        EXPECT_EQ(s.entries().empty(), kept.empty());
        // One warning per damaged file, however many of its lines fail to parse.
        EXPECT_EQ(rec_.count(EventKind::Warning), 1u);
        EXPECT_TRUE(names().count("settings.txt.damaged-1"));
        // The copy holds the original bytes, including those that could not be parsed or lay past
        // the first 1 MiB.
        EXPECT_EQ(contents(at("settings.txt.damaged-1")), bytes);

        // What was kept is on disk already: a run that never flushes loses
        // nothing more.
        reopen();
        for (const auto& [key, value] : kept)
            EXPECT_EQ(s.getInt(key), value) << key;
        // Still one: the second open found either the sound file written by the first, or no file
        // when nothing was kept.
        EXPECT_EQ(rec_.count(EventKind::Warning), 1u);

        // The next flush writes a sound file and leaves the copy alone.
        s.setInt("level2", 2);
        ASSERT_TRUE(s.flush());
        reopen();
        EXPECT_EQ(s.getInt("level2"), 2);
        EXPECT_EQ(contents(at("settings.txt.damaged-1")), bytes);
        EXPECT_EQ(rec_.count(EventKind::Warning), 1u);
        // Both files go, so the next case starts in a clean folder and its copy gets the number 1
        // again.
        fs::remove(at("settings.txt.damaged-1"));
        fs::remove(file());
    }
}

// Cuts the file at each byte from 0 up to two short of its end. At the last of these the text ends
// in "# en": all four keys read back, yet the file is still reported as damaged.
TEST_F(SettingsTest, FileCutShortKeepsEveryWholeLineBeforeTheCut) {
    s.open(dir_);
    s.setBool("UserConsent", true);
    for (const char* key : {"level1", "level2", "level3"})
        s.setInt(key, 3);
    ASSERT_TRUE(s.flush());
    const std::string whole = contents(file());

    // Losing only the last newline loses no data; any shorter cut is damage
    // that costs the line it falls in and those after it.
    for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string part = whole.substr(0, cut);
        put(file(), part);
        rec_.clear();
        reopen();
        for (const char* key : {"UserConsent", "level1", "level2", "level3"}) {
            const std::size_t line = whole.find("\""s + key + "\"");
            // The part holds the bytes before index cut, so a line is whole only if its newline
            // lies below it. A newline at index 41 is in the part when cut is 42, but not when it
            // is 41.
            const bool complete = whole.find('\n', line) < cut;
            EXPECT_EQ(s.getInt(key), complete ? (key == "UserConsent"s ? 1 : 3) : 0) << key;
        }
        EXPECT_EQ(rec_.count(EventKind::Warning), 1u);
        EXPECT_TRUE(fs::remove(at("settings.txt.damaged-1")));
        // Not asserted, unlike the copy above: when the cut leaves no whole entry, there may be no
        // new file to remove.
        fs::remove(file());
    }
    put(file(), whole.substr(0, whole.size() - 1));
    rec_.clear();
    reopen();
    EXPECT_EQ(s.getInt("level3"), 3);
    EXPECT_EQ(rec_.count(EventKind::Warning), 0u);
}

// A copy takes the first free number. With 1 in use, the two opens move their files to 2 and 3,
// and since neither held an entry, no new settings file is written.
TEST_F(SettingsTest, MovedAsideCopiesAreNeverOverwritten) {
    put(at("settings.txt.damaged-1"), "older copy");
    put(file(), "first");
    s.open(dir_);
    put(file(), "second");
    s.open(dir_);
    EXPECT_EQ(contents(at("settings.txt.damaged-1")), "older copy");
    EXPECT_EQ(contents(at("settings.txt.damaged-2")), "first");
    EXPECT_EQ(contents(at("settings.txt.damaged-3")), "second");
    EXPECT_FALSE(fs::exists(file()));
}

// A folder in the way is treated like a damaged file: it is renamed with its contents, which frees
// the path for the next flush.
TEST_F(SettingsTest, SettingsPathThatIsAFolderIsMovedAside) {
    fs::create_directory(file());
    put(file() + "/inside", "kept");
    s.open(dir_);
    EXPECT_EQ(rec_.count(EventKind::Warning), 1u);
    EXPECT_EQ(contents(at("settings.txt.damaged-1/inside")), "kept");
    s.setInt("level1", 1);
    ASSERT_TRUE(s.flush());
    reopen();
    EXPECT_EQ(s.getInt("level1"), 1);
}

// With the names 1 to 1000 all taken, the damaged file stays where it is. A flush must then fail,
// since writing would destroy the only copy; the values set meanwhile stay readable in memory.
TEST_F(SettingsTest, DamagedFileThatCannotBeMovedAsideIsNotWrittenOver) {
    for (int n = 1; n <= 1000; ++n)
        put(at("settings.txt.damaged-" + std::to_string(n)), "");
    put(file(), "garbage");
    s.open(dir_);
    EXPECT_EQ(rec_.count(EventKind::Warning), 1u);
    s.setInt("level1", 2);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(contents(file()), "garbage");
    EXPECT_EQ(s.getInt("level1"), 2);
    ASSERT_EQ(rec_.count(EventKind::SettingsFlush), 1u);
    EXPECT_NE(rec_.of(EventKind::SettingsFlush)[0].detail, "ok");

    // Once a name is free the flush moves it there first.
    fs::remove(at("settings.txt.damaged-7"));
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(contents(at("settings.txt.damaged-7")), "garbage");
    reopen();
    EXPECT_EQ(s.getInt("level1"), 2);
}

// Each failed flush emits its own event with a reason, but only the first one after an open also
// warns. The recorder is cleared per folder, so the second round shows that opening again allows a
// new warning.
TEST_F(SettingsTest, UnwritableFolderKeepsValuesInMemoryAndLogsOnce) {
    put(at("plain"), "a regular file");
    // Tests run as root, so a read-only folder would not stop us; a path under
    // a regular file does.
    for (const std::string& folder : {at("plain/data"), at("missing")}) {
        SCOPED_TRACE(folder);
        rec_.clear();
        s.open(folder);
        EXPECT_EQ(s.filePath(), folder + "/settings.txt");
        EXPECT_EQ(rec_.count(EventKind::Warning), 0u);
        s.setInt("level1", 2);
        s.setBool("UserConsent", true);
        EXPECT_FALSE(s.flush());
        s.setInt("level1", 3);
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(s.getInt("level1"), 3);
        EXPECT_TRUE(s.getBool("UserConsent"));

        EXPECT_EQ(rec_.count(EventKind::Warning), 1u);
        const auto flushes = rec_.of(EventKind::SettingsFlush);
        ASSERT_EQ(flushes.size(), 2u);
        for (const auto& e : flushes) {
            EXPECT_EQ(e.subject, s.filePath());
            EXPECT_NE(e.detail, "ok");
            EXPECT_FALSE(e.detail.empty());
        }
        EXPECT_EQ(rec_.count(EventKind::FileWritten), 0u);
    }
    EXPECT_EQ(contents(at("plain")), "a regular file");
    // The flush did not create the missing folder, and no temporary was left behind.
    EXPECT_EQ(names(), std::set<std::string>{"plain"});
}

// The first pass uses the store as SetUp left it, closed; the second opens it with an empty path.
// Both must behave alike.
TEST_F(SettingsTest, StoreWithoutAFolderLivesInMemory) {
    for (const bool viaEmptyOpen : {false, true}) {
        SCOPED_TRACE(viaEmptyOpen);
        if (viaEmptyOpen) s.open("");
        s.setInt("level2", 2);
        EXPECT_EQ(s.getInt("level2"), 2);
        EXPECT_FALSE(s.flush());
        ASSERT_FALSE(rec_.of(EventKind::SettingsFlush).empty());
        EXPECT_EQ(rec_.of(EventKind::SettingsFlush).back().detail, "no folder");
        s.close();
    }
}

// Opening another folder neither carries values over nor saves them first: level2 was set but not
// flushed, so it is still 0 when the first folder is opened again.
TEST_F(SettingsTest, OpenForgetsWhatWasHeldBefore) {
    const std::string other = at("other");
    fs::create_directory(other);
    s.open(dir_);
    s.setInt("level1", 3);
    ASSERT_TRUE(s.flush());
    s.setInt("level2", 2);  // never flushed

    s.open(other);
    EXPECT_EQ(s.getInt("level1"), 0);
    EXPECT_EQ(s.getInt("level2"), 0);
    s.open(dir_);
    EXPECT_EQ(s.getInt("level1"), 3);
    EXPECT_EQ(s.getInt("level2"), 0);
}

}  // namespace

namespace {

// No file can be opened while it lives, as under `ulimit -n` with every
// descriptor taken; the limit comes back when it goes.
class NoFreeDescriptors {
public:
    // POSIX hands out the lowest free descriptor, and the limit is one above the highest number
    // allowed. If the probe gets 7, then 0 to 6 are taken, and a limit of 7 leaves none to give.
    // Only the soft limit moves, so the destructor can raise it again without privileges.
    explicit NoFreeDescriptors(const std::string& folder) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(lowestFree);
        rlimit none = saved_;
        none.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    // A copy would restore the limit when it was destroyed, while the original was still meant to
    // hold it down.
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit saved_{};
};

}  // namespace

// A file that cannot be opened is not a damaged one: it must be neither moved aside nor replaced
// by the defaults the program runs on meanwhile.
TEST_F(SettingsTest, FileThatCannotBeOpenedIsKeptAndReadAgainAtFlush) {
    const std::string stored =
        kHeader + "\"UserConsent\" = true\n\"level1\" = 2\n\"level2\" = 3\n" + kEnd;
    put(file(), stored);
    // The sanitizers check a virtual call's target through a pipe the first
    // time they meet it: the recorder's is met here, while descriptors are left.
    eng::events::emit(EventKind::SettingWrite, "warm-up");
    rec_.clear();
    {
        NoFreeDescriptors none(dir_);
        s.open(dir_);
        EXPECT_FALSE(s.getBool("UserConsent"));  // defaults meanwhile
        s.setInt("level2", 1);
        EXPECT_FALSE(s.flush());
    }
    // Checked only after the limit is restored, because listing the folder and reading the file
    // need descriptors themselves.
    EXPECT_EQ(names(), std::set<std::string>{"settings.txt"});
    EXPECT_EQ(contents(file()), stored);
    EXPECT_EQ(rec_.count(EventKind::Warning), 2u);  // the read at open, the failed flush
    ASSERT_EQ(rec_.count(EventKind::SettingsFlush), 1u);
    EXPECT_NE(rec_.of(EventKind::SettingsFlush)[0].detail.find("not written over"),
              std::string::npos);

    // Once it can be read, the flush keeps what it holds, this run's values on top.
    s.setInt("level3", 1);
    // This flush reads the file first and then lays the set values over it: level1 stays 2 from
    // disk, level2 becomes 1 instead of 3, and level3 is added. The loop checks the result in
    // memory and then from disk.
    ASSERT_TRUE(s.flush());
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened);
        if (reopened) reopen();
        EXPECT_TRUE(s.getBool("UserConsent"));
        EXPECT_EQ(s.getInt("level1"), 2);
        EXPECT_EQ(s.getInt("level2"), 1);
        EXPECT_EQ(s.getInt("level3"), 1);
    }
    EXPECT_EQ(names(), std::set<std::string>{"settings.txt"});
}

TEST_F(SettingsTest, OpenRemovesTheTemporariesOfEarlierProcesses) {
    // Yields a pid that belonged to a real process and no longer does. The wait matters: until it
    // is reaped, an exited child still holds its pid.
    const pid_t dead = ::fork();
    // _exit skips the exit handlers and buffered output the child inherited from the test program.
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const std::string gone = std::to_string(dead), mine = std::to_string(::getpid());
    const std::set<std::string> leftovers = {
        "settings.txt.tmp." + gone + ".0", "settings.txt.tmp." + gone + ".17",
        "settings.txt.tmp." + mine + ".3",  // an earlier process that had our pid
    };
    const std::set<std::string> kept = {
        "settings.txt",
        "settings.txt.tmp.1.0",  // a live process's may be in use
        "settings.txt.tmp.x.1",
        "settings.txt.tmp." + gone,
        "settings.txt.tmp." + gone + ".1.bak",
        "other.txt.tmp." + gone + ".1",
        "settings.txt.tmp." + gone + ".5",  // a folder
    };
    put(file(), kHeader + "\"level1\" = 1\n" + kEnd);
    for (const auto& name : leftovers)
        put(at(name), "half a flush");
    for (const auto& name : kept)
        if (name != "settings.txt") put(at(name), "not ours to remove");
    // The loop above made this one a plain file like the others; here it becomes a folder with a
    // name that otherwise matches a leftover.
    fs::remove(at("settings.txt.tmp." + gone + ".5"));
    fs::create_directory(at("settings.txt.tmp." + gone + ".5"));

    s.open(dir_);
    // Equality checks both directions: the leftovers are gone, and nothing that merely resembles
    // one was removed.
    EXPECT_EQ(names(), kept);
    EXPECT_EQ(s.getInt("level1"), 1);
}

TEST_F(SettingsTest, FlushWritesNothingTheReaderWouldRefuse) {
    s.open(dir_);
    s.setInt("level1", 1);
    ASSERT_TRUE(s.flush());
    // With this key the file is exactly 1 MiB, the most the reader takes.
    const std::size_t lines = std::string("\"level1\" = 1\n\"\" = true\n").size();
    const std::string key((1u << 20) - kHeader.size() - kEnd.size() - lines, 'k');
    s.setBool(key, true);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(fs::file_size(file()), 1u << 20);
    const std::string whole = contents(file());

    s.setInt("level2", 2);  // one line more
    rec_.clear();
    EXPECT_FALSE(s.flush());
    ASSERT_EQ(rec_.count(EventKind::SettingsFlush), 1u);
    EXPECT_NE(rec_.of(EventKind::SettingsFlush)[0].detail.find("larger than 1 MiB"),
              std::string::npos);
    // The refusal comes before the old file is touched: one more 13-byte line would have made a
    // file that the next open could not read in full.
    EXPECT_EQ(contents(file()), whole);
    reopen();
    EXPECT_TRUE(s.getBool(key));
    EXPECT_EQ(s.getInt("level1"), 1);
    EXPECT_EQ(s.getInt("level2"), 0);
    EXPECT_EQ(names(), std::set<std::string>{"settings.txt"});
}
