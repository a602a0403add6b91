/*
 * Puts a block of bytes at a path in the way that suits what is already there. writeOutput looks
 * at the path first: new names and regular files go to the engine's atomic write, pipes and
 * character devices to writeInto, and the rest is refused. Both functions report failure by false
 * with a reason in why.
 */
#include "Output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "eng/Files.h"

namespace replay {
namespace {
namespace fs = std::filesystem;

// Writes straight into an open pipe or character device.
bool writeInto(const std::string& path, const std::string& bytes, std::string& why) {
    // O_NONBLOCK: a pipe nobody reads fails at once instead of hanging the run.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = errno == ENXIO ? "a pipe nobody reads" : std::strerror(errno);
        return false;
    }
    // The type is asked again on the open descriptor, because the path may have been replaced
    // since writeOutput looked. Without this the bytes could land over the start of a regular
    // file.
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
    if (!ok) why = "it changed while it was opened";
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode was wanted for the open only. With it left on, a slow reader and a full
    // pipe would make write fail with EAGAIN instead of waiting.
    if (ok && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
        why = std::strerror(errno);
        ok = false;
    }
    // write may take only part of the bytes, so the loop goes on from done; a call interrupted by
    // a signal is simply repeated. Empty bytes skip the loop and succeed.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "nothing written";
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // An error at close counts as a failed write, but does not hide an earlier reason.
    if (::close(fd) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

bool writeOutput(const std::string& path, const std::string& bytes, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            why = std::strerror(errno);
            return false;
        }
        struct stat link {};
        // stat follows links, so ENOENT means either a free name or a link whose target is gone.
        // lstat looks at the link itself and tells the two apart.
        if (::lstat(path.c_str(), &link) == 0) {
            why = "a symbolic link to nothing";
            return false;
        }
        return eng::files::writeFileAtomically(path, bytes.data(), bytes.size(), &why);
    }
    if (S_ISREG(st.st_mode)) {
        // Through a link: the file it names is replaced, the link stays.
        std::error_code ec;
        const fs::path target = fs::canonical(path, ec);
        if (ec) {
            why = ec.message();
            return false;
        }
        return eng::files::writeFileAtomically(target.string(), bytes.data(), bytes.size(), &why);
    }
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return writeInto(path, bytes, why);
    why = S_ISDIR(st.st_mode) ? "a folder" : "not a regular file, a pipe or a character device";
    return false;
}

}  // namespace replay
