// lunetta-monkey: the monkey (Monkey.h) for one seed, or for many seeds in
// parallel processes, each its own, so a crash, a sanitizer report or a leak
// found at exit belongs to one seed.
//
//   lunetta-monkey --seed 7 --events 5000 --dir out/monkey/seed-7
//   lunetta-monkey --sessions 1000 --events 5000 --jobs 15 --out out/monkey
//
// One session writes DIR/report.json (one line, Monkey.h's reportJson),
// DIR/dump.json and DIR/settings.json (the final tree dump and settings) and
// exits 0 when clean, 3 when the game reported a fault. --start SCREEN (a
// screen table row, "spa") first plays the table's way to that screen; many
// sessions take turns at the launch alone and each row. Many sessions print a
// line per unclean seed and a summary; folders of clean seeds are removed
// unless --keep. Exit 0 when every session was clean, 1 otherwise.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Monkey.h"
#include "ScreenTable.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUnclean = 3;

struct Args {
    std::uint64_t seed = 1;
    long events = 1000;
    std::string dir;
    std::string assets;
    std::string start;  // one session: a screen table row to start from
    long sessions = 0;  // more than 0: many sessions
    std::uint64_t firstSeed = 1;
    int jobs = 0;
    std::string out = "out/monkey";
    bool keep = false;
};

bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        if (k == "--keep") {
            a.keep = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string v = argv[++i];
        if (k == "--seed")
            a.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (k == "--events")
            a.events = std::atol(v.c_str());
        else if (k == "--dir")
            a.dir = v;
        else if (k == "--assets")
            a.assets = v;
        else if (k == "--start")
            a.start = v;
        else if (k == "--sessions")
            a.sessions = std::atol(v.c_str());
        else if (k == "--first-seed")
            a.firstSeed = std::strtoull(v.c_str(), nullptr, 10);
        else if (k == "--jobs")
            a.jobs = std::atoi(v.c_str());
        else if (k == "--out")
            a.out = v;
        else
            return false;
    }
    const auto& rows = screens::table();
    const bool knownStart =
        a.start.empty() ||
        std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.name == a.start; });
    return a.events > 0 && knownStart && (a.sessions > 0 || !a.dir.empty());
}

bool writeText(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
    return bool(f.flush());
}

std::string readText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int oneSession(const Args& a) {
    monkey::Options o;
    o.seed = a.seed;
    o.events = a.events;
    o.dir = a.dir;
    o.assets = a.assets;
    o.start = a.start;
    const monkey::Report r = monkey::runSession(o);
    const std::string line = monkey::reportJson(r);
    const bool written = writeText(fs::path(a.dir) / "dump.json", r.finalDump + "\n") &&
                         writeText(fs::path(a.dir) / "settings.json", r.finalSettings + "\n") &&
                         writeText(fs::path(a.dir) / "report.json", line + "\n");
    std::printf("%s\n", line.c_str());
    if (!written) {
        std::fprintf(stderr, "lunetta-monkey: cannot write the report in %s\n", a.dir.c_str());
        return 2;
    }
    return r.clean() ? 0 : kUnclean;
}

// The first line of a sanitizer's or the C++ runtime's report, if any.
std::string firstReportLine(const std::string& err) {
    static const char* kMarks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                   "runtime error:", "terminate called", "Assertion"};
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        for (const char* m : kMarks)
            if (line.find(m) != std::string::npos) return line;
    return {};
}

// The names in a report's "screens" array, read back without a JSON parser:
// the monkey wrote them, one quoted string each.
std::vector<std::string> screensOf(const std::string& report) {
    std::vector<std::string> out;
    const auto from = report.find("\"screens\":[");
    if (from == std::string::npos) return out;
    std::size_t i = from + 11;
    while (i < report.size() && report[i] == '"') {
        const auto end = report.find('"', i + 1);
        if (end == std::string::npos) break;
        out.push_back(report.substr(i + 1, end - i - 1));
        i = end + 1;
        if (i < report.size() && report[i] == ',') ++i;
    }
    return out;
}

struct Child {
    std::uint64_t seed;
    fs::path dir;
};

pid_t spawn(const Args& a, std::uint64_t seed, const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::vector<std::string> args = {
        "lunetta-monkey",         "--seed", std::to_string(seed), "--events",
        std::to_string(a.events), "--dir",  dir.string()};
    if (!a.assets.empty()) args.insert(args.end(), {"--assets", a.assets});
    // Seeds take turns: from the launch alone, then from each screen of the
    // table, so every screen is met however deep progress hides it.
    const auto& rows = screens::table();
    if (const std::uint64_t turn = seed % (rows.size() + 1); turn > 0)
        args.insert(args.end(), {"--start", rows[turn - 1].name});
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int out = ::open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
    std::vector<char*> argv;
    for (auto& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(126);
}

int manySessions(const Args& a) {
    const int jobs = a.jobs > 0 ? a.jobs : int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    const auto start = std::chrono::steady_clock::now();
    std::map<pid_t, Child> running;
    std::map<std::string, long> screens;  // screen -> sessions that reached it
    long clean = 0, unclean = 0, done = 0;
    std::uint64_t next = a.firstSeed;
    const std::uint64_t last = a.firstSeed + std::uint64_t(a.sessions);
    while (next < last || !running.empty()) {
        while (next < last && int(running.size()) < jobs) {
            const fs::path dir = fs::path(a.out) / ("seed-" + std::to_string(next));
            const pid_t pid = spawn(a, next, dir);
            if (pid < 0) {
                std::perror("lunetta-monkey: fork");
                return 2;
            }
            running[pid] = {next, dir};
            ++next;
        }
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid < 0) break;
        const auto it = running.find(pid);
        if (it == running.end()) continue;
        const Child c = it->second;
        running.erase(it);
        ++done;
        const std::string report = readText(c.dir / "report.json");
        for (const std::string& s : screensOf(report))
            ++screens[s];
        std::string why;
        if (WIFSIGNALED(status)) {
            why = "killed by signal " + std::to_string(WTERMSIG(status));
        } else if (WEXITSTATUS(status) == kUnclean) {
            why = "faults: " + report.substr(0, report.find('\n'));
        } else if (WEXITSTATUS(status) != 0) {
            why = "exit " + std::to_string(WEXITSTATUS(status));
        }
        if (why.empty() && report.empty()) why = "no report";
        if (!why.empty()) {
            const std::string line = firstReportLine(readText(c.dir / "stderr.txt"));
            if (!line.empty()) why += " | " + line;
            ++unclean;
            std::printf("seed %llu: %s (see %s)\n", static_cast<unsigned long long>(c.seed),
                        why.c_str(), c.dir.c_str());
        } else {
            ++clean;
            if (!a.keep) {
                std::error_code ec;
                fs::remove_all(c.dir, ec);
            }
        }
        std::fflush(stdout);
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "monkey: %ld sessions of %ld events on %d processes in %.1f s (%.2f sessions/s): "
        "%ld clean, %ld unclean\n",
        done, a.events, jobs, secs, secs > 0 ? double(done) / secs : 0.0, clean, unclean);
    std::printf("screens reached (sessions):\n");
    for (const auto& [name, n] : screens)
        std::printf("  %-40s %ld\n", name.c_str(), n);
    return unclean == 0 && done == a.sessions ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!parse(argc, argv, a)) {
        std::fprintf(
            stderr,
            "usage: lunetta-monkey --seed N --events N --dir DIR [--assets DIR] [--start SCREEN]\n"
            "       lunetta-monkey --sessions N --events N [--jobs N] [--out DIR]\n"
            "                      [--first-seed N] [--assets DIR] [--keep]\n");
        return 2;
    }
    return a.sessions > 0 ? manySessions(a) : oneSession(a);
}
