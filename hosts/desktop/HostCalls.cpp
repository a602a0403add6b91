/*
 * Prints each host call as one escaped line and, when configured to, starts a separate program for
 * web addresses. handle() drives this: line() builds the text, opens() decides, and
 * openInBrowser() forks and learns through a pipe whether the exec worked. Children that started
 * are remembered in children_ until reap() collects them, so reap() has to be called regularly or
 * finished ones stay as zombies.
 */
#include "HostCalls.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lunetta::desktop {

std::string quoteArgument(std::string_view argument) {
    std::string out = "\"";
    for (std::size_t i = 0; i < argument.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and fall into the
        // control character branch.
        const auto c = static_cast<unsigned char>(argument[i]);
        // UTF-8 of U+0080..U+009F: C1 controls, which some terminals obey.
        const bool c1 = c == 0xC2 && i + 1 < argument.size() &&
                        static_cast<unsigned char>(argument[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(argument[i + 1]) <= 0x9F;
        char buf[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else if (c1) {
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned char>(argument[++i]));
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

bool isBrowserUrl(std::string_view url) {
    if (url.size() > 2048) return false;
    std::size_t schemeEnd = 0;
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (url.size() >= scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
                return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
            })) {
            schemeEnd = scheme.size();
        }
    }
    if (schemeEnd == 0) return false;
    // A host must follow: not empty, not straight into a path or query.
    if (url.size() == schemeEnd || url[schemeEnd] == '/' || url[schemeEnd] == '?' ||
        url[schemeEnd] == '#') {
        return false;
    }
    // Spaces, control characters and non-ASCII bytes are refused anywhere in the address, so an
    // international host name has to arrive in its ASCII form.
    return std::all_of(url.begin(), url.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c > 0x20 && c < 0x7F;
    });
}

HostCalls::HostCalls(Config config) : config_(std::move(config)) {}

// This is a single pass that does not wait: a browser still running is left alone.
HostCalls::~HostCalls() {
    reap();
}

bool HostCalls::opens(std::string_view method, std::string_view argument) const {
    return config_.openUrls && method == "openURL" && isBrowserUrl(argument);
}

std::string HostCalls::line(std::string_view classPath, std::string_view method,
                            std::string_view argument) const {
    std::string out = "host: ";
    out += classPath;
    out += ' ';
    out += method;
    out += ' ';
    out += quoteArgument(argument);
    // The note gives the decision, not the outcome, since the line is printed before the launch is
    // tried.
    if (config_.openUrls && method == "openURL") {
        out += opens(method, argument) ? " (opening in the browser)"
                                       : " (not opened: only http and https addresses open)";
    }
    return out;
}

void HostCalls::handle(std::string_view classPath, std::string_view method,
                       std::string_view argument) {
    std::printf("%s\n", line(classPath, method, argument).c_str());
    std::fflush(stdout);
    if (!opens(method, argument)) return;
    std::string why;
    if (!openInBrowser(std::string(argument), &why)) {
        std::fprintf(stderr, "lunetta: cannot open the browser: %s\n", why.c_str());
    }
}

bool HostCalls::openInBrowser(const std::string& url, std::string* why) {
    // Everything the child needs is ready before fork: after it only
    // async-signal-safe calls are allowed (SDL runs threads).
    const char* argv[] = {config_.opener.c_str(), url.c_str(), nullptr};
    int report[2];
    // Close-on-exec is what makes the pipe report success: a working exec closes the child's write
    // end and the parent reads end of file, so n is 0.
    if (pipe2(report, O_CLOEXEC) != 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        if (why) *why = std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (pid == 0) {
        close(report[0]);
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            // If standard input was already closed, open() may return descriptor 0 itself, and
            // closing it would undo the redirection.
            if (devnull != STDIN_FILENO) close(devnull);
        }
        // The window's X connection and GL files are not the browser's.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        // The call above marks descriptors instead of closing them, so report[1] still works if
        // this exec fails.
        execvp(argv[0], const_cast<char* const*>(argv));
        // Saved at once, because write() may change errno.
        const int err = errno;
        [[maybe_unused]] const ssize_t n = write(report[1], &err, sizeof err);
        // _exit skips exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(127);
    }
    // The parent must drop its own write end first, or the read below would never see end of file.
    close(report[1]);
    // The pipe closes on a successful exec; otherwise it carries errno.
    int err = 0;
    ssize_t n;
    do {
        n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof err)) {
        // This child is already on its way out, so the wait is short; it is collected here and
        // never enters children_.
        waitpid(pid, nullptr, 0);
        if (why) *why = config_.opener + ": " + std::strerror(err);
        return false;
    }
    children_.push_back(pid);
    return true;
}

std::size_t HostCalls::reap() {
    std::erase_if(children_, [](pid_t pid) {
        // WNOHANG gives 0 for a child still running, which stays in the list. ECHILD means there
        // is nothing left to collect for that pid, so it is dropped too.
        const pid_t r = waitpid(pid, nullptr, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
    return children_.size();
}

}  // namespace lunetta::desktop
