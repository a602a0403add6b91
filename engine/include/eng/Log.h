#pragma once
// Log lines. Each goes to its stream and to the event stream (Events.h).
//
//   eng::log("tapped %d", tag);          // debug line, stderr
//   eng::printStdout("tag %d", tag);     // a line on standard output
//   eng::logWarning("missing %s", path); // smoke runs fail on these
#include <string_view>

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void printStdout(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Silences the debug and warning lines on stderr (events are still sent).
void setLogQuiet(bool quiet);

}  // namespace eng
