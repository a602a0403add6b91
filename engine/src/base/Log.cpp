/*
 * Formats printf-style messages, writes them to stderr or stdout as one flushed line, and passes
 * each on as an event without its prefix.
 */
#include "eng/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "eng/Events.h"

namespace eng {
namespace {
bool gQuiet = false;

std::string format(const char* fmt, va_list ap) {
    char buf[1024];
    va_list copy;
    // vsnprintf uses up the list it is given, so the first try works on a copy and ap stays fresh
    // for the second.
    va_copy(copy, ap);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof buf)
        return std::string(buf, static_cast<std::size_t>(n));
    // n leaves out the closing NUL, hence the extra byte, which the resize below cuts off again.
    // Text of 1023 characters still fits buf; 1024 comes here.
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

void emitLine(EventKind kind, FILE* stream, const char* prefix, const char* fmt, va_list ap) {
    const std::string line = format(fmt, ap);
    // Quiet mode silences stderr only; stdout lines are still printed, and the event goes out
    // either way.
    if (stream == stdout || !gQuiet) {
        std::fprintf(stream, "%s%s\n", prefix, line.c_str());
        std::fflush(stream);
    }
    events::emit(kind, line);
}
}  // namespace

void setLogQuiet(bool quiet) {
    gQuiet = quiet;
}

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    emitLine(EventKind::DebugLog, stderr, "", fmt, ap);
    va_end(ap);
}

void logWarning(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    emitLine(EventKind::Warning, stderr, "warning: ", fmt, ap);
    va_end(ap);
}

void logError(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    emitLine(EventKind::Error, stderr, "error: ", fmt, ap);
    va_end(ap);
}

void printStdout(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    emitLine(EventKind::StdOut, stdout, "", fmt, ap);
    va_end(ap);
}

}  // namespace eng
