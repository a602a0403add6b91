/*
 * Reads whole files, replaces them atomically and resolves relative names against an asset root.
 * Open, read, write, fsync, close and rename go through the table that gCalls points to, so
 * another table can stand in for the system's, while stat, mkdir, unlink and folder scans call the
 * system directly. A write goes to a temporary beside the target, which is synced and renamed over
 * it before the folder itself is synced. The roots, the table pointer and the read observer are
 * shared by the whole process and consulted at each call.
 */
#include "eng/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <new>

#include "eng/Events.h"
#include "eng/FileCalls.h"
#include "eng/Log.h"

namespace eng::files {
namespace {

// ::open is variadic, so its address does not fit a pointer that takes exactly three arguments;
// this wrapper does.
int systemOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

const FileCalls kSystemCalls = {
    .open = systemOpen,
    .read = ::read,
    .write = ::write,
    .fsync = ::fsync,
    .close = ::close,
    .rename = ::rename,
};
const FileCalls* gCalls = &kSystemCalls;

std::string& assetRootStore() {
    static std::string s;
    return s;
}
std::string& writableStore() {
    static std::string s;
    return s;
}

// An empty folder stays empty: adding the slash would turn an unset root into "/", the top of the
// file system.
std::string withSlash(std::string_view dir) {
    std::string s(dir);
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

std::string reason(const char* what, int err) {
    return std::string(what) + ": " + std::strerror(err);
}

// The result is false in every case, so a caller can report and return in one statement.
bool fail(std::string* why, const char* what, int err) {
    if (why) *why = reason(what, err);
    return false;
}

// mkdir -p: every prefix that ends at a '/' and then the whole path.
bool makeFolders(const std::string& dir, std::string& why) {
    // For "/a/b" this tries "/a" at i = 2 and "/a/b" at i = 4. Starting at 1 skips the empty
    // prefix before a leading slash.
    for (std::size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        const std::string prefix = dir.substr(0, i);
        if (::mkdir(prefix.c_str(), 0755) == 0 || errno == EEXIST) continue;
        // Some systems refuse mkdir on an ancestor we may not write (EACCES)
        // even though it is there.
        const int err = errno;
        struct stat st {};
        if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        why = reason(prefix.c_str(), err);
        return false;
    }
    // EEXIST above is also what mkdir gives for a plain file, so only this check proves that the
    // path is a folder. An empty path skips the loop and fails here.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        why = reason(dir.c_str(), errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = dir + ": not a folder";
        return false;
    }
    return true;
}

// "a/b" gives "a", "b" gives "." and "/b" gives "/", so the result can be opened as a folder in
// each case.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A single write may take only part of the data, so p and n advance by what was accepted. On
// false, errno still holds the reason. With n = 0 nothing is called and p may be null.
bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = gCalls->write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// A name beside the target that nobody else holds; O_EXCL makes sure of it.
int openTemporary(const std::string& path, std::string& tmp) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        const int fd = gCalls->open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a taken name is worth another try; other errors go straight back, with errno left
        // for the caller.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

const FileCalls& systemFileCalls() {
    return kSystemCalls;
}

// The table is not copied: it must stay alive until another one is set. Null restores the
// system's, so gCalls is never null.
void setFileCalls(const FileCalls* calls) {
    gCalls = calls ? calls : &kSystemCalls;
}

void setAssetRoot(std::string_view dir) {
    assetRootStore() = withSlash(dir);
}

const std::string& assetRoot() {
    return assetRootStore();
}

std::string assetPath(std::string_view relative) {
    if (!relative.empty() && relative.front() == '/') return std::string(relative);
    return assetRootStore() + std::string(relative);
}

bool setWritablePath(std::string_view dir) {
    // Held absolute: a path built from it must not read as an asset path
    // (relative ones go under the asset root) or be prefixed with it again.
    std::error_code ec;
    const std::filesystem::path full =
        dir.empty() ? std::filesystem::path() : std::filesystem::absolute(dir, ec);
    // Stored before the folder is created, so writablePath() names it even when this function
    // returns false.
    writableStore() = withSlash(ec ? std::string(dir) : full.string());
    if (dir.empty()) {
        logWarning("files: no writable folder given");
        return false;
    }
    std::string why;
    if (!makeFolders(std::string(dir), why)) {
        logWarning("files: cannot create the writable folder (%s)", why.c_str());
        return false;
    }
    return true;
}

const std::string& writablePath() {
    return writableStore();
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {
std::function<void(const std::string&)>& readObserver() {
    // Never deleted, so a read made while other statics are being destroyed still finds a live
    // object.
    static auto* o = new std::function<void(const std::string&)>();
    return *o;
}
}  // namespace

void setReadObserver(std::function<void(const std::string&)> observer) {
    readObserver() = std::move(observer);
}

std::optional<std::string> readFile(const std::string& path, std::string* why) {
    // Called before the open, so the observer also hears of files that turn out to be missing.
    if (readObserver()) readObserver()(path);
    // O_NONBLOCK so that a pipe at this path cannot hang us before the check below.
    const int fd = gCalls->open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) {
        fail(why, "open", errno);
        return std::nullopt;
    }
    // Stays empty until the read loop meets the end of the file, so a read that fails halfway
    // never returns partial contents.
    std::optional<std::string> out;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        fail(why, "fstat", errno);
    } else if (!S_ISREG(st.st_mode)) {
        if (why) *why = "not a regular file";
    } else {
        try {
            std::string data;
            // The size is only a hint to save reallocations; the loop reads to the end even if the
            // file has grown or shrunk since fstat.
            data.reserve(static_cast<std::size_t>(st.st_size));
            char buf[65536];
            for (;;) {
                const ssize_t n = gCalls->read(fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    fail(why, "read", errno);
                    break;
                }
                if (n == 0) {
                    out = std::move(data);
                    break;
                }
                data.append(buf, static_cast<std::size_t>(n));
            }
        } catch (const std::bad_alloc&) {
            // Caught here so that a file too big for memory fails like any other and the
            // descriptor below is still closed.
            out.reset();
            if (why) *why = "out of memory";
        }
    }
    gCalls->close(fd);
    return out;
}

std::optional<std::string> readAsset(std::string_view relative) {
    return readFile(assetPath(relative));
}

int removeLeftoverTemporaries(const std::string& path) {
    // Temporaries are named "NAME.tmp.PID.N" (openTemporary). One of a
    // process that still lives may be in use; one of ours is not, as no
    // write of the file is in flight.
    if (path.empty() || path.back() == '/') return 0;
    const std::string folder = folderOf(path);
    const std::size_t slash = path.rfind('/');
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    // The whole text must be one number without a minus sign: "12" passes, while "", "-1" and
    // "12x" do not.
    auto number = [](std::string_view t, long long& n) {
        const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        return !t.empty() && t.front() != '-' && ec == std::errc() && p == t.data() + t.size();
    };
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = name.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        long long pid = 0, counter = 0;
        // kill() gives zero and negative pids a group meaning, and a value above INT_MAX would not
        // survive the cast to pid_t.
        if (dot == std::string_view::npos || !number(rest.substr(0, dot), pid) ||
            !number(rest.substr(dot + 1), counter) || pid <= 0 || pid > INT_MAX)
            continue;
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone proves
        // it gone; EPERM, for one, means it lives under another user, so the file stays.
        if (pid != ::getpid() && !(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* why) {
    if (path.empty() || path.back() == '/') return fail(why, "no file name", EINVAL);
    if (size > 0 && data == nullptr) return fail(why, "no data", EINVAL);
    // Deletes this process's own temporaries for the path too, so two writes of one path must not
    // overlap.
    removeLeftoverTemporaries(path);

    std::string tmp;
    const int fd = openTemporary(path, tmp);
    if (fd < 0) return fail(why, "create temporary", errno);

    const char* step = nullptr;
    if (!writeAll(fd, static_cast<const char*>(data), size)) {
        step = "write";
    } else if (gCalls->fsync(fd) != 0) {
        step = "fsync";
    }
    // Saved at once, because the close and unlink below may change errno.
    int err = errno;
    // The close runs whatever happened before, but its error counts only if no earlier step
    // failed, so the first reason is reported.
    if (gCalls->close(fd) != 0 && !step) {
        step = "close";
        err = errno;
    }
    // Must follow the fsync: otherwise a crash could leave the new name pointing at data that
    // never reached the disk. Readers see either the old file or the complete new one.
    if (!step && gCalls->rename(tmp.c_str(), path.c_str()) != 0) {
        step = "rename";
        err = errno;
    }
    if (step) {
        ::unlink(tmp.c_str());
        return fail(why, step, err);
    }

    // The rename is only durable once the folder's entry is on disk too.
    const std::string folder = folderOf(path);
    const int dfd = gCalls->open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    // From here on false means only that durability is unconfirmed: the target already has the new
    // contents.
    if (dfd < 0) return fail(why, "open folder", errno);
    // EINVAL: the file system cannot sync folders; nothing more can be done.
    const bool synced = gCalls->fsync(dfd) == 0 || errno == EINVAL;
    err = errno;
    gCalls->close(dfd);
    if (!synced) return fail(why, "fsync folder", err);

    events::emit(EventKind::FileWritten, path);
    return true;
}

}  // namespace eng::files
