#pragma once
// A small persistent key-value store: bools and integers by key.
//
//   auto& s = eng::Settings::instance();
//   s.open(eng::files::writablePath());   // once, at start (the host does it)
//   if (!s.getBool("UserConsent")) ...
//   s.setInt("level2", 3);
//   s.flush();                            // atomic write to disk
//
// Contract:
//  - An absent key reads false or 0. A value set is readable at once and is
//    reported as a SettingWrite event; it reaches the disk at the next flush.
//  - A key is any byte string, the empty one included.
//  - Reading the other type: an integer reads as a bool "not 0"; a bool reads
//    as the integer 1 or 0.
//  - The file ("settings.txt" in the folder) is human-readable text, one entry
//    a line, sorted by key, between a header and an end marker:
//        # lunetta settings 1
//        "UserConsent" = true
//        "level1" = 3
//        # end
//    Keys are quoted; '"', '\', tabs, line breaks and other control bytes are
//    escaped (\" \\ \t \n \r \xHH); UTF-8 text is kept as it is, other bytes
//    at or above 0x80 are written as \xHH. Spaces around '=' and blank lines
//    are allowed when reading.
//  - A value that is neither true, false nor a decimal int (an integer out of
//    int range, a word from a newer build) reads as absent but is kept as it
//    is when the file is rewritten, like any key the game never reads.
//  - A damaged file (no header, no end marker, anything after it, a line that
//    does not parse, a key twice, larger than 1 MiB) keeps every entry line
//    that parses (a key twice: the later line wins; of a larger file, what its
//    first 1 MiB holds), except a last line without a line break, which may
//    be cut short. It is moved aside to "settings.txt.damaged-N" (the first
//    free N, never overwriting), logged once, and what was kept is written
//    back at once. An empty file, one of another format version or one with
//    no line to keep (random bytes, a folder, a device) reads as an empty
//    store. A missing file is a fresh start, not damage.
//  - A file that cannot be opened or read (no file descriptors left, an I/O
//    error) is not damage: it stays where it is, the error is logged and the
//    store starts empty in memory. flush() reads it again first and writes
//    what it holds with this run's values on top; while it still cannot be
//    read, flush() fails rather than write over it.
//  - open() removes the temporary files ("settings.txt.tmp.PID.N") that
//    processes killed during a flush left behind.
//  - flush() never writes what open() would refuse: a store whose file would
//    be larger than 1 MiB is not written; flush() fails and the old file stays.
//  - An unwritable folder is logged once per open; flush() returns false and
//    reports the failure as a SettingsFlush event, the values stay in memory
//    and the game goes on. If a damaged file could not be moved aside, flush()
//    tries again and fails rather than write over it.
#include <map>
#include <string>
#include <string_view>

namespace eng {

class Settings {
public:
    static Settings& instance();
    static constexpr const char* kFileName = "settings.txt";

    // Loads the store from `folder`; forgets whatever was held before. An
    // empty folder means no file: the store lives in memory only.
    void open(std::string_view folder);
    // Forgets everything and detaches from any file (tests use it).
    void close();

    bool getBool(std::string_view key) const;
    int getInt(std::string_view key) const;
    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);
    // Writes the store to disk. Returns false when it could not be written.
    bool flush();

    const std::string& filePath() const { return path_; }

    // Every entry held, sorted by key, read-only (tools that show the store):
    // values as the file has them, "true", "false", a decimal integer, or a
    // word kept from the file.
    //   for (const auto& [key, value] : s.entries()) ...
    using Entries = std::map<std::string, std::string, std::less<>>;
    const Entries& entries() const { return values_; }

private:
    enum class Load { Missing, Read, Damaged, Unreadable };
    // Reads the file into `out`; `why` says what was wrong when not Read.
    Load load(Entries& out, std::string& why) const;
    void logUnreadableValues() const;
    void setAsideDamaged(const std::string& why);
    // For a file open() could not read: reads it now and puts this run's
    // values on top. False, with the reason, when it still cannot be read.
    bool readAgain(std::string& why);
    void removeLeftoverTemporaries() const;
    // The name the damaged file now has, or empty when it could not be moved.
    std::string moveDamagedAside();
    void warnUnwritable(const std::string& why);

    // Values as they appear in the file: "true", "false", a decimal integer, or
    // a word kept from the file.
    Entries values_;
    std::string path_;
    bool loggedUnwritable_ = false;
    bool damagedInPlace_ = false;  // a damaged file still sits at path_
    bool unread_ = false;          // a file sits at path_ that could not be read
};

}  // namespace eng
