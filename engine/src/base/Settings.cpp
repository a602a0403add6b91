#include "eng/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "eng/Events.h"
#include "eng/Files.h"
#include "eng/Log.h"
#include "eng/Utf8.h"

namespace eng {
namespace {

constexpr std::string_view kHeader = "# lunetta settings 1";
// Written last, so a file that lost its tail can be told from a complete one.
constexpr std::string_view kEnd = "# end";
// Ours are a few dozen bytes; anything near this is not a settings file.
constexpr long long kMaxFileBytes = 1 << 20;
constexpr int kMaxAsideCopies = 1000;

using Values = std::map<std::string, std::string, std::less<>>;

// Newline is absent because parse has already split on it; '\r' is here so that files with CRLF
// line ends still read.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The inverse of the key part of parseEntry: what is escaped here must be understood there, or
// flush would write a file that the next open calls damaged.
std::string quoteKey(std::string_view key) {
    std::string out = "\"";
    for (std::size_t i = 0; i < key.size();) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (c >= 0x80) {
            // Sequences that utf8SequenceLength accepts are copied as they are. On 0 the single
            // byte falls through and is escaped, so 0xFF becomes \xFF and the key survives byte
            // for byte.
            if (const std::size_t n = utf8SequenceLength(key, i)) {
                out.append(key.substr(i, n));
                i += n;
                continue;
            }
        }
        ++i;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    // Room for the backslash, the x, two digits and the closing NUL.
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

// `"key" = value`, the line already trimmed. False when the line is not one.
bool parseEntry(std::string_view line, std::string& key, std::string_view& value) {
    // For "vol" = 7 the key becomes vol and value becomes 7. The value is a view into line, so it
    // lasts only as long as the text being parsed; key is the caller's buffer and may be partly
    // filled on false.
    if (line.empty() || line.front() != '"') return false;
    key.clear();
    std::size_t i = 1;
    for (;;) {
        if (i >= line.size()) return false;
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '"') break;
        // quoteKey always escapes these bytes, so a bare one cannot come from a file written here.
        if (c < 0x20 || c == 0x7F) return false;
        if (c != '\\') {
            key += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 >= line.size()) return false;
        const char e = line[i + 1];
        i += 2;
        switch (e) {
            case '"':
                key += '"';
                break;
            case '\\':
                key += '\\';
                break;
            case 'n':
                key += '\n';
                break;
            case 'r':
                key += '\r';
                break;
            case 't':
                key += '\t';
                break;
            case 'x': {
                // i now stands just after the x and both digits must be on the line. For \x41 they
                // give 4 * 16 + 1 = 65, the letter A.
                if (i + 2 > line.size()) return false;
                const int h = hexDigit(line[i]), l = hexDigit(line[i + 1]);
                if (h < 0 || l < 0) return false;
                key += static_cast<char>(h * 16 + l);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    const std::string_view rest = trim(line.substr(i + 1));
    if (rest.empty() || rest.front() != '=') return false;
    value = trim(rest.substr(1));
    if (value.empty()) return false;
    // Values are single words of printable ASCII, which holds for what setBool and setInt store.
    // Blanks inside a value make the line invalid.
    for (const char ch : value) {
        const auto u = static_cast<unsigned char>(ch);
        if (u <= 0x20 || u >= 0x7F) return false;
    }
    return true;
}

// Fills `out` from `text`; false, with the reason for the first fault, when
// the text is damaged. Damage costs only the lines it touches: every entry
// that parses is kept (a key given twice: the later line wins), except a last
// line with no line break, which is where the file was cut and may hold half
// a value. A header of another version keeps nothing: its lines may mean
// something else.
bool parse(std::string_view text, Values& out, std::string& why) {
    why.clear();
    auto fault = [&why](std::string reason) {
        if (why.empty()) why = std::move(reason);
    };
    if (text.empty()) {
        why = "empty";
        return false;
    }
    bool ended = false;
    int lineNo = 0;
    std::string key;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const bool cut = nl == std::string_view::npos;
        const std::size_t end = cut ? text.size() : nl;
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (lineNo == 1) {
            if (line == kHeader) continue;
            if (line.starts_with("# lunetta settings ")) {
                why = "another version's header";
                return false;
            }
            fault("no header");
        }
        if (line.empty()) continue;
        if (ended) fault("text after the end marker");
        if (line == kEnd) {
            ended = true;
            continue;
        }
        std::string_view value;
        if (!parseEntry(line, key, value)) {
            fault("line " + std::to_string(lineNo) + " does not parse");
            continue;
        }
        if (cut) {
            fault("no end marker, cut short");
            continue;
        }
        if (!out.insert_or_assign(key, std::string(value)).second)
            fault("line " + std::to_string(lineNo) + " repeats a key");
    }
    if (!ended) fault("no end marker, cut short");
    return why.empty();
}

// Reads "true" as 1, "false" as 0 and otherwise a decimal int that must fill the whole text.
// "12a", an empty text or a number beyond int gives nothing.
std::optional<int> asInt(std::string_view v) {
    if (v == "true") return 1;
    if (v == "false") return 0;
    int n = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size()) return std::nullopt;
    return n;
}

}  // namespace

Settings& Settings::instance() {
    static Settings s;
    return s;
}

void Settings::open(std::string_view folder) {
    close();
    if (folder.empty()) return;
    path_ = std::string(folder);
    if (path_.back() != '/') path_ += '/';
    path_ += kFileName;
    removeLeftoverTemporaries();

    std::string why;
    switch (load(values_, why)) {
        case Load::Missing:
            return;
        case Load::Read:
            logUnreadableValues();
            return;
        case Load::Unreadable:
            // Most likely passing (no file descriptors left, an I/O error): not
            // damage, so the file stays, and the next flush reads it again.
            unread_ = true;
            logWarning("settings: cannot read %s (%s); running on defaults, the file is kept",
                       path_.c_str(), why.c_str());
            return;
        case Load::Damaged:
            setAsideDamaged(why);
            // What was kept goes back to disk now, or a run that ends before
            // its first flush would leave the next one nothing to start from.
            if (!values_.empty() && !damagedInPlace_) flush();
            return;
    }
}

Settings::Load Settings::load(Entries& out, std::string& why) const {
    out.clear();
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        // Missing is a first start; an unreachable folder shows up at flush.
        if (errno == ENOENT || errno == ENOTDIR) return Load::Missing;
        why = std::string("stat: ") + std::strerror(errno);
        return Load::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return Load::Damaged;
    }
    // A file too large to be ours is damage, but what its first 1 MiB holds
    // is kept like any damaged file's lines.
    const bool large = st.st_size > kMaxFileBytes;
    const std::optional<std::string> text =
        files::readFile(path_, &why, static_cast<std::size_t>(kMaxFileBytes));
    if (!text) return Load::Unreadable;
    if (parse(*text, out, why) && !large) return Load::Read;
    if (large) why = "larger than 1 MiB";
    return Load::Damaged;
}

void Settings::logUnreadableValues() const {
    const auto unreadable = std::count_if(values_.begin(), values_.end(), [](const auto& kv) {
        return !asInt(kv.second).has_value();
    });
    if (unreadable > 0) {
        log("settings: %ld values in %s are not bools or ints; kept as they are",
            static_cast<long>(unreadable), path_.c_str());
    }
}

void Settings::setAsideDamaged(const std::string& why) {
    damagedInPlace_ = true;
    const std::string aside = moveDamagedAside();
    const std::string kept = values_.empty() ? std::string("starting empty")
                                             : "keeping the " + std::to_string(values_.size()) +
                                                   (values_.size() == 1 ? " entry" : " entries") +
                                                   " that could be read";
    if (!aside.empty()) {
        logWarning("settings: %s is damaged (%s); moved aside to %s, %s", path_.c_str(),
                   why.c_str(), aside.c_str(), kept.c_str());
    } else {
        logWarning("settings: %s is damaged (%s) and could not be moved aside; %s", path_.c_str(),
                   why.c_str(), kept.c_str());
    }
}

bool Settings::readAgain(std::string& why) {
    Entries held;
    const Load found = load(held, why);
    switch (found) {
        case Load::Unreadable:
            why = "the file could not be read (" + why + "), so it is not written over";
            return false;
        case Load::Missing:
            break;
        case Load::Damaged:
        case Load::Read: {
            const bool damaged = found == Load::Damaged;
            // What this run set goes on top of what the file held.
            for (auto& [key, value] : values_)
                held.insert_or_assign(key, std::move(value));
            values_ = std::move(held);
            if (damaged) {
                setAsideDamaged(why);
            } else {
                log("settings: %s could be read at last", path_.c_str());
                logUnreadableValues();
            }
            break;
        }
    }
    unread_ = false;
    return true;
}

void Settings::removeLeftoverTemporaries() const {
    const int removed = files::removeLeftoverTemporaries(path_);
    if (removed > 0) {
        log("settings: removed %d temporary files left by earlier runs in %s", removed,
            path_.substr(0, path_.size() - std::strlen(kFileName)).c_str());
    }
}

// Forgets everything without writing, so a caller who wants the values kept must flush() first.
void Settings::close() {
    values_.clear();
    path_.clear();
    loggedUnwritable_ = false;
    damagedInPlace_ = false;
    unread_ = false;
}

// Returns the new name, or an empty string if the file could not be moved. Names are tried from
// .damaged-1 upwards until one is free.
std::string Settings::moveDamagedAside() {
    for (int n = 1; n <= kMaxAsideCopies; ++n) {
        const std::string aside = path_ + ".damaged-" + std::to_string(n);
        // link() never replaces an existing name, so no earlier copy is lost.
        if (::link(path_.c_str(), aside.c_str()) == 0) {
            ::unlink(path_.c_str());
            damagedInPlace_ = false;
            return aside;
        }
        if (errno == EEXIST) continue;
        // No hard link possible (a folder, a file system without them): rename
        // to a name checked to be free.
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        // Only ENOENT shows that the name is free. rename would replace an existing file, so any
        // other lstat error ends the attempt before rename runs.
        if (errno != ENOENT || ::rename(path_.c_str(), aside.c_str()) != 0) break;
        damagedInPlace_ = false;
        return aside;
    }
    return {};
}

void Settings::warnUnwritable(const std::string& why) {
    // Warns once per opened folder, as close() resets the flag; otherwise each failing flush would
    // repeat the line.
    if (loggedUnwritable_) return;
    loggedUnwritable_ = true;
    logWarning("settings: cannot write %s (%s); values are kept in memory",
               path_.empty() ? "(no folder)" : path_.c_str(), why.c_str());
}

bool Settings::getBool(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return false;
    const auto n = asInt(it->second);
    // Any int other than 0 counts as true, so a stored 7 gives true. A missing or unreadable value
    // gives false.
    return n.has_value() && *n != 0;
}

int Settings::getInt(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // Bools can be read as ints: a stored "true" gives 1. A missing or unreadable value gives 0.
    return asInt(it->second).value_or(0);
}

void Settings::setBool(std::string_view key, bool value) {
    const char* text = value ? "true" : "false";
    values_.insert_or_assign(std::string(key), text);
    events::emit(EventKind::SettingWrite, key, text);
}

void Settings::setInt(std::string_view key, int value) {
    std::string text = std::to_string(value);
    // The event goes out before the store because the next line moves text away.
    events::emit(EventKind::SettingWrite, key, text);
    values_.insert_or_assign(std::string(key), std::move(text));
}

// Each branch before the last names a reason not to write. Their order matters: readAgain may find
// the file damaged and set damagedInPlace_, which the next test then has to see. On failure the
// values stay in memory, so a later flush can still succeed.
bool Settings::flush() {
    std::string why;
    if (path_.empty()) {
        why = "no folder";
    } else if (unread_ && !readAgain(why)) {
        // Writing now would replace values this run never saw.
    } else if (damagedInPlace_ && moveDamagedAside().empty()) {
        // Writing now would replace the only copy of the damaged file.
        why = "a damaged file could not be moved aside";
    } else {
        std::string text(kHeader);
        text += '\n';
        // The map is ordered by key, so the same values always give the same file.
        for (const auto& [key, value] : values_) {
            text += quoteKey(key);
            text += " = ";
            text += value;
            text += '\n';
        }
        text += kEnd;
        text += '\n';
        // Uses the same bound as load(): exactly 1 MiB is both written and read back, one byte
        // more is refused in both places.
        if (static_cast<long long>(text.size()) > kMaxFileBytes) {
            // open() would call it damaged and start empty.
            why = "the store would be larger than 1 MiB and could not be read back";
        } else if (files::writeFileAtomically(path_, text.data(), text.size(), &why)) {
            events::emit(EventKind::SettingsFlush, path_, "ok");
            return true;
        }
    }
    events::emit(EventKind::SettingsFlush, path_, why);
    warnUnwritable(why);
    return false;
}

}  // namespace eng
