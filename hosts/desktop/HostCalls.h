#pragma once
// What the player does with the game's calls into its host: print each one
// as a line, and with --open-urls hand web pages to the user's browser.
//
//   HostCalls calls({.openUrls = true});
//   lunetta::host::setSink([&](auto cls, auto method, auto arg) { calls.handle(cls, method, arg);
//   });
//   ... once a loop: calls.reap();
//
// One line on standard output per call:
//   host: com/quillmoth/lunetta/Lunetta showChartBoostInterstital "quit"
// The argument is quoted with '"', '\' and control characters escaped, so a
// call is always one line and never drives the terminal. With --open-urls an
// openURL line ends with what was done: only http and https addresses go to
// the browser (store addresses such as market: are printed only).
//
// The browser is started as `xdg-open URL`: fork and execvp, the address one
// argument of its own, never through a shell. The player does not wait for
// it; finished children are reaped by reap().
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace lunetta::desktop {

// The argument as printed: in double quotes, escaped.
std::string quoteArgument(std::string_view argument);

// An http or https address with a host, printable ASCII only, at most 2048
// bytes: what may go to the browser.
bool isBrowserUrl(std::string_view url);

class HostCalls {
public:
    struct Config {
        bool openUrls = false;
        // The program handed the address; tests put a stand-in here.
        std::string opener = "xdg-open";
    };
    explicit HostCalls(Config config);
    ~HostCalls();
    HostCalls(const HostCalls&) = delete;
    HostCalls& operator=(const HostCalls&) = delete;

    // The line for a call, without its newline.
    std::string line(std::string_view classPath, std::string_view method,
                     std::string_view argument) const;
    // Prints the line and, where asked for and allowed, opens the browser.
    void handle(std::string_view classPath, std::string_view method, std::string_view argument);
    // Starts the opener with the address; false (and `why`) if it could not be run.
    bool openInBrowser(const std::string& url, std::string* why = nullptr);
    // Collects children that have finished; returns how many are still running.
    std::size_t reap();

private:
    bool opens(std::string_view method, std::string_view argument) const;

    Config config_;
    std::vector<pid_t> children_;
};

}  // namespace lunetta::desktop
