#pragma once
// The system calls behind eng::files' reads and atomic writes, gathered in
// one table so that tests can make any step fail (a full disk, an I/O error,
// a short write, a refused rename) without touching the disk or the code path
// the game runs. Host-only: the game never sees it.
//
//   eng::files::FileCalls calls = eng::files::systemFileCalls();
//   calls.fsync = [](int) { errno = EIO; return -1; };
//   eng::files::setFileCalls(&calls);     // later reads and writes use it
//   ...
//   eng::files::setFileCalls(nullptr);    // the real calls again
//
// The table is read at each call, on the game thread or on the worker of a
// background write: set it before the write is given and put it back once
// its result has been collected (Background.h).
// The atomic write's steps, in order: open the temporary (O_CREAT | O_EXCL),
// write (maybe several times), fsync, close, rename, open the folder
// (O_DIRECTORY), fsync it, close it. A read opens with O_RDONLY.
#include <sys/types.h>

#include <cstddef>

namespace eng::files {

struct FileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buf, std::size_t n);
    ssize_t (*write)(int fd, const void* buf, std::size_t n);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};

// The real ones.
const FileCalls& systemFileCalls();
// Null puts the real ones back; the table must outlive its use.
void setFileCalls(const FileCalls* calls);

}  // namespace eng::files
