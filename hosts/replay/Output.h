#pragma once
// Where a script's shot, dump and settings go: a file path from the script.
//
// A new name or a regular file (through a link too: the file it names) is
// replaced whole through a temporary file. Anything else is never replaced
// (renaming over /dev/null as root would leave a regular file in its place):
// a pipe or a character device is written into as it is, and the rest (a
// folder, a dangling link, a socket) is refused with the reason in `why`.
#include <string>

namespace replay {

bool writeOutput(const std::string& path, const std::string& bytes, std::string& why);

}  // namespace replay
