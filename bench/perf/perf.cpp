// lunetta-perf: the frame budget. Every screen of the screen table played
// through its script at 768 x 1024 with a frame drawn, presented and finished
// after every tick; the cold start to the first frame; then ten whole
// journeys in a row in one session (demo/walk.replay from the princess
// selection on, and the finale back to it). `make perf` runs it on two cores
// with llvmpipe on two threads.
//
//   lunetta-perf [--seconds 10] [--journeys 10] [--walk demo/walk.replay]
//
// Per screen: the median and 99th percentile of a tick plus its frame, peak
// resident memory and peak texture memory while it plays. Targets: 99th
// percentile at most 8 ms, the first frame within 250 ms of start, the peak
// over ten journeys within 10 % of one journey's. Exits 1 when one is missed.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Probe.h"
#include "Runner.h"
#include "ScreenTable.h"

extern char** environ;

#ifndef LUNETTA_WALK
#define LUNETTA_WALK "demo/walk.replay"
#endif

namespace {

constexpr int kWidth = 768, kHeight = 1024;
constexpr double kFrameBudgetMs = 8;
constexpr double kFirstFrameBudgetMs = 250;
constexpr double kJourneyGrowth = 0.10;

long long monotonicNanos() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

double mib(std::size_t bytes) {
    return static_cast<double>(bytes) / (1 << 20);
}

replay::Options timed() {
    replay::Options o;
    o.out = "out/perf";
    o.drawEveryTick = true;
    o.timeTicks = true;
    return o;
}

replay::Outcome playOne(replay::Runner& run, const std::string& line) {
    replay::ParseError e;
    const auto c = replay::parseLine(line, 0, &e);
    if (!c) {
        replay::Outcome o;
        o.status = replay::kBroken;
        o.message = e.message;
        return o;
    }
    return run.run(*c);
}

// The child: launch, one tick and its frame, finished; prints the
// milliseconds since the parent's clock reading `since`.
int firstFrame(long long since) {
    replay::Runner run(timed(), stdout);
    std::string why;
    if (!run.open(&why)) return 2;
    if (playOne(run, "surface 768 1024").status != replay::kOk) return 2;
    if (playOne(run, "tick").status != replay::kOk) return 2;
    std::printf("first-frame %.1f\n", static_cast<double>(monotonicNanos() - since) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);  // the teardown is not the start's
}

// Cold starts in fresh processes: the program's start to its first frame.
std::vector<double> coldStarts(const char* self, int n) {
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) break;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
        const std::string since = std::to_string(monotonicNanos());
        const char* argv[] = {self, "--first-frame", since.c_str(), nullptr};
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, self, &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(pipeFds[1]);
        std::string text;
        char buf[256];
        for (ssize_t got; (got = read(pipeFds[0], buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(got));
        close(pipeFds[0]);
        if (rc != 0) break;
        int status = 0;
        waitpid(pid, &status, 0);
        const std::size_t at = text.find("first-frame ");
        if (at != std::string::npos) ms.push_back(std::atof(text.c_str() + at + 12));
    }
    return ms;
}

struct Figures {
    std::string what;
    long ticks = 0;
    double medianMs = 0, p99Ms = 0, worstMs = 0;
    long peakResidentKiB = 0;
    std::size_t peakTextureBytes = 0;
};

Figures figuresOf(const std::string& what, const std::vector<double>& seconds) {
    Figures f;
    f.what = what;
    f.ticks = static_cast<long>(seconds.size());
    std::vector<double> ms;
    for (double s : seconds)
        ms.push_back(s * 1000);
    f.medianMs = percentile(ms, 0.5);
    f.p99Ms = percentile(ms, 0.99);
    f.worstMs = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    return f;
}

void printHeader(const char* first) {
    std::printf("%-22s %7s %10s %10s %10s %13s %12s\n", first, "ticks", "median ms", "p99 ms",
                "worst ms", "peak RSS MiB", "peak tex MiB");
}

void printRow(const Figures& f) {
    std::printf("%-22s %7ld %10.2f %10.2f %10.2f %13.1f %12.1f%s\n", f.what.c_str(), f.ticks,
                f.medianMs, f.p99Ms, f.worstMs, f.peakResidentKiB / 1024.0, mib(f.peakTextureBytes),
                f.p99Ms > kFrameBudgetMs ? "  over 8 ms" : "");
}

// Plays commands, keeping the peak texture memory seen after each.
replay::Outcome playTracked(replay::Runner& run, const std::vector<replay::Command>& commands,
                            std::size_t& peakTextures) {
    for (const replay::Command& c : commands) {
        if (replay::Outcome o = run.run(c); o.status != replay::kOk) return o;
        peakTextures = std::max(peakTextures, screens::textureBytes());
    }
    return {};
}

std::string classOf(const screens::Screen& s) {
    return s.expect.substr(0, s.expect.find(' '));
}

// The walk from the princess selection on, without its pictures and files:
// a journey that ends where it began, so it can follow itself.
bool journeyScripts(const std::string& walkPath, std::vector<replay::Command>& prologue,
                    std::vector<replay::Command>& body) {
    std::ifstream f(walkPath);
    if (!f) return false;
    std::stringstream text;
    text << f.rdbuf();
    const replay::Script walk = replay::parseScript(text.str());
    if (walk.error) return false;
    bool inBody = false;
    for (const replay::Command& c : walk.commands) {
        if (c.op == replay::Op::Shot || c.op == replay::Op::Dump || c.op == replay::Op::Settings ||
            c.op == replay::Op::Surface)
            continue;
        (inBody ? body : prologue).push_back(c);
        if (!inBody && c.op == replay::Op::ExpectScene && c.text == "SelectionScene") inBody = true;
    }
    // The walk ends back at the princess selection, so a journey can follow itself.
    if (body.empty() || body.back().op != replay::Op::ExpectScene ||
        body.back().text != "SelectionScene")
        return false;
    return inBody;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int journeys = 10;
    std::string walk = LUNETTA_WALK;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--first-frame") return firstFrame(std::atoll(v.c_str()));
        if (k == "--seconds") seconds = std::atof(v.c_str());
        if (k == "--journeys") journeys = std::atoi(v.c_str());
        if (k == "--walk") walk = v;
    }
    bool met = true;

    // Cold starts first, before this process has warmed the file cache less
    // than a player's phone would have.
    const std::vector<double> starts = coldStarts("/proc/self/exe", 7);
    std::vector<double> startsSorted = starts;
    std::sort(startsSorted.begin(), startsSorted.end());

    std::vector<Figures> rows;
    for (const screens::Screen& s : screens::table()) {
        replay::Runner run(timed(), stdout);
        std::string why;
        if (!run.open(&why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 2;
        }
        screens::resetPeakResident();
        std::size_t peakTextures = 0;
        replay::Outcome o = screens::reach(run, s, kWidth, kHeight);
        screens::Activity more(s);
        while (o.status == replay::kOk && more.ticks() < replay::ticksFor(seconds)) {
            o = more.step(run);
            peakTextures = std::max(peakTextures, screens::textureBytes());
        }
        if (o.status != replay::kOk) {
            std::fprintf(stderr, "%s: line %d: %s\n", s.name.c_str(), o.line, o.message.c_str());
            return 2;
        }
        // The ticks its own screen ran, its entrance included.
        std::vector<double> mine;
        for (const replay::TickTime& t : run.tickTimes())
            if (t.screen == classOf(s)) mine.push_back(t.seconds);
        Figures f = figuresOf(s.name, mine);
        f.peakResidentKiB = screens::peakResidentKiB();
        f.peakTextureBytes = peakTextures;
        met = met && f.p99Ms <= kFrameBudgetMs;
        rows.push_back(f);
    }

    // Ten journeys in one session.
    std::vector<replay::Command> prologue, body;
    if (!journeyScripts(walk, prologue, body)) {
        std::fprintf(stderr, "cannot read the journey from %s\n", walk.c_str());
        return 2;
    }
    std::vector<Figures> trips;
    std::map<std::string, std::vector<double>> byScreen;
    {
        replay::Runner run(timed(), stdout);
        std::string why;
        if (!run.open(&why)) return 2;
        std::size_t peakTextures = 0;
        if (playOne(run, "surface 768 1024").status != replay::kOk) return 2;
        replay::Outcome o = playTracked(run, prologue, peakTextures);
        screens::resetPeakResident();
        for (int j = 0; j < journeys && o.status == replay::kOk; ++j) {
            run.clearTickTimes();
            std::size_t tripTextures = 0;
            o = playTracked(run, body, tripTextures);
            std::vector<double> all;
            for (const replay::TickTime& t : run.tickTimes()) {
                all.push_back(t.seconds);
                byScreen[t.screen].push_back(t.seconds);
            }
            Figures f = figuresOf("journey " + std::to_string(j + 1), all);
            f.peakResidentKiB = screens::peakResidentKiB();  // since the first began
            f.peakTextureBytes = tripTextures;
            trips.push_back(f);
            std::printf("journey %d: %ld ticks, end texture memory %.1f MiB (%ld textures)\n",
                        j + 1, f.ticks, mib(screens::textureBytes()), screens::liveTextures());
            std::fflush(stdout);
        }
        if (o.status != replay::kOk) {
            std::fprintf(stderr, "journey: line %d: %s\n", o.line, o.message.c_str());
            return 2;
        }
    }

    std::printf("\nEvery screen, %.0f s of its script after reaching it, %d x %d, a frame a tick\n",
                seconds, kWidth, kHeight);
    printHeader("screen");
    for (const Figures& f : rows)
        printRow(f);

    std::printf("\nThe same screens over %d journeys in one session\n", journeys);
    printHeader("screen (class)");
    for (const auto& [screen, secs] : byScreen) {
        Figures f = figuresOf(screen, secs);
        met = met && f.p99Ms <= kFrameBudgetMs;
        printRow(f);
    }
    std::printf("\nJourneys (peak RSS since the first began)\n");
    printHeader("journey");
    for (const Figures& f : trips)
        printRow(f);

    const double firstMedian = startsSorted.empty() ? 0 : startsSorted[startsSorted.size() / 2];
    const double firstWorst = startsSorted.empty() ? 0 : startsSorted.back();
    std::printf(
        "\ncold start to the first frame: median %.1f ms, worst %.1f ms of %zu (target %.0f)\n",
        firstMedian, firstWorst, starts.size(), kFirstFrameBudgetMs);
    met = met && !starts.empty() && firstMedian <= kFirstFrameBudgetMs;
    if (!trips.empty()) {
        const double one = trips.front().peakResidentKiB / 1024.0;
        const double all = trips.back().peakResidentKiB / 1024.0;
        std::printf(
            "peak resident memory: one journey %.1f MiB, %zu journeys %.1f MiB (%+.1f %%, "
            "target within 10 %%)\n",
            one, trips.size(), all, (all / one - 1) * 100);
        met = met && all <= one * (1 + kJourneyGrowth);
    }
    std::printf("%s\n", met ? "every target met" : "a target missed");
    return met ? 0 : 1;
}
