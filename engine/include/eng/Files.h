#pragma once
// File services: the asset root (read-only pictures, sounds, atlases), the
// writable folder (settings, the princess pictures), whole-file reads and
// atomic writes.
//
// The host sets both folders before the game starts:
//   eng::files::setAssetRoot("/usr/share/lunetta/assets");
//   eng::files::setWritablePath(dataDir);       // created when missing
//   auto bytes = eng::files::readAsset("spa/tabel.png");
//   eng::files::writeFileAtomically(eng::files::writablePath() + "a.png", png.data(), png.size());
//
// Nothing here throws; failures come back as false or an empty optional.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng::files {

void setAssetRoot(std::string_view dir);
const std::string& assetRoot();  // ends with '/', or is empty
// An asset path relative to the root; an absolute path is returned unchanged.
std::string assetPath(std::string_view relative);

// Sets the writable folder (a relative one is taken from the working
// folder and held absolute) and creates it (and its parents) when missing.
// Returns false, logged once, when it cannot be created; the path is kept so
// later writes fail cleanly and are reported.
bool setWritablePath(std::string_view dir);
const std::string& writablePath();  // absolute, ends with '/'; or empty

// True when `path` names a regular file (symbolic links followed).
bool exists(const std::string& path);
// The whole file, or nothing when it cannot be read (missing, a folder, a pipe,
// an error opening or reading it); `why`, when given, gets a short reason.
std::optional<std::string> readFile(const std::string& path, std::string* why = nullptr);
std::optional<std::string> readAsset(std::string_view relative);
// Called with the path at every readFile, on the thread reading (a test
// lists what the game opens). Set it while no other thread reads; null: none.
void setReadObserver(std::function<void(const std::string&)> observer);

// Writes through a temporary file beside `path`: write, fsync, rename over the
// old file, fsync the folder. On failure the old file is untouched and the
// temporary removed; `why`, when given, gets a short reason. Reports a
// FileWritten event on success.
// One exception to "untouched": when the rename worked but syncing the folder
// failed, the new content is in place but may not survive a power cut; that
// is still reported as a failure.
// Removes the temporaries writes of `path` left when their process was
// killed: those of a process that is gone, and this process's own (call it
// with no write of `path` in flight). Returns how many it removed.
int removeLeftoverTemporaries(const std::string& path);
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* why = nullptr);

}  // namespace eng::files
