// lunetta-perf: the frame budget. Every screen of the screen table played
// through its script at 768 x 1024 with a frame drawn, presented and finished
// after every tick; the cold start to the first frame; then ten whole
// journeys in a row in one session (demo/walk.replay from the princess
// selection on, and the finale back to it). `make perf` runs it on two cores
// with llvmpipe on two threads.
//
//   lunetta-perf [--seconds 10] [--journeys 10] [--walk demo/walk.replay]
//                [--only SCREEN]   (one row of the screen table)
//   lunetta-perf --decode ASSETS   (only the decode time of each screen's pictures)
//
// Per screen: the median and 99th percentile of a tick plus its frame, peak
// resident memory and peak texture memory while it plays. Per screen change
// of a journey: the worst frame from the tick that asked for it (a tap, or the
// tap that started a zoom) to the new screen's first frame, and per journey
// the frames over 16.7 ms. Targets: 99th percentile at most 8 ms, no frame of
// a journey over 16.7 ms, the first frame within 250 ms of start, the peak
// over ten journeys within 10 % of one journey's, the makeup table's textures
// in GL at most 19 MiB. Exits 1 when one is missed.
//
// Work handed to a worker thread (the princess picture's encoding and write)
// runs as the player and Android run it: the game thread does not wait for
// its result. Tests and the headless runner wait for it in the tick that gave
// it, so their logs stay the same run to run; lunetta-finish times both.
// While such work or a picture's decoding is under way, frames start 1/60 s
// apart, as a display's refresh paces a host, so the workers get the frames'
// idle time as on a device; otherwise frames follow at once. Screen changes
// still wait for their pictures where they are asked for.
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
#include "ScreenAssets.h"
#include "ScreenTable.h"
#include "SelectionScene.h"
#include "eng/Background.h"
#include "eng/Files.h"
#include "eng/HeadlessGL.h"
#include "eng/Image.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

extern char** environ;

#ifndef LUNETTA_ASSETS
#define LUNETTA_ASSETS "assets"
#endif
#ifndef LUNETTA_WALK
#define LUNETTA_WALK "demo/walk.replay"
#endif

namespace {

constexpr int kWidth = 768, kHeight = 1024;
constexpr double kFrameBudgetMs = 8;
constexpr double kFrameDeadlineMs = 1000.0 / 60;
constexpr double kFirstFrameBudgetMs = 250;
constexpr double kJourneyGrowth = 0.10;
// The makeup table's textures in GL: at most half of the 38 MiB it once took.
constexpr double kMakeupTextureMiB = 19;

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
    o.paceWhileWorking = true;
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

// Runs this program again with `args` and returns what it printed; empty
// when it could not start.
std::string childOutput(const char* self, const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFds[1]);
    std::string text;
    char buf[256];
    for (ssize_t got; (got = read(pipeFds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    if (rc != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

// Cold starts in fresh processes: the program's start to its first frame.
std::vector<double> coldStarts(const char* self, int n) {
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        const std::string text =
            childOutput(self, {"--first-frame", std::to_string(monotonicNanos())});
        const std::size_t at = text.find("first-frame ");
        if (at == std::string::npos) break;
        ms.push_back(std::atof(text.c_str() + at + 12));
    }
    return ms;
}

// The child: frames of nothing but fill, at the view's size, as llvmpipe
// draws them here: the clear alone, then one and three screens of an opaque
// picture, then of one at half alpha. Prints the median and 99th percentile
// of each.
int fillFloor() {
    std::string why;
    auto gl = eng::HeadlessGL::create(kWidth, kHeight, &why);
    if (!gl) {
        std::fprintf(stderr, "no headless GL: %s\n", why.c_str());
        return 2;
    }
    gl->makeCurrent();
    const auto picture = [](std::uint8_t alpha) {
        eng::Image img(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = img.pixel(x, y);
                p[0] = static_cast<std::uint8_t>(x * alpha / 255), p[1] = 0;
                p[2] = static_cast<std::uint8_t>(y * alpha / 255), p[3] = alpha;
            }
        return eng::Sprite::createWithTexture(eng::Texture2D::createWithImage(std::move(img), ""));
    };
    eng::Sprite* opaque = picture(255);
    eng::Sprite* blended = picture(128);
    for (eng::Sprite* s : {opaque, blended}) {
        s->retain();
        s->setAnchorPoint({0, 0});
    }
    eng::Renderer& r = eng::Renderer::instance();
    // The same frame again and again: its 99th percentile is the machine's
    // own jitter, which every screen's figure carries too.
    const auto timed = [&](eng::Sprite* s, int layers) {
        std::vector<double> ms;
        for (int i = 0; i < 420; ++i) {
            const long long start = monotonicNanos();
            gl->bindViewFramebuffer();
            r.beginFrame(kWidth, kHeight, {kWidth, kHeight}, {0, 0, 0, 1});
            for (int l = 0; l < layers && s; ++l)
                s->visit(r, eng::AffineTransform::identity());
            r.endFrame();
            gl->present();
            gl->finish();
            if (i >= 20) ms.push_back(static_cast<double>(monotonicNanos() - start) / 1e6);
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.2f/%.2f", percentile(ms, 0.5), percentile(ms, 0.99));
        return std::string(text);
    };
    const std::string clear = timed(nullptr, 0), opaque1 = timed(opaque, 1),
                      opaque3 = timed(opaque, 3), blended1 = timed(blended, 1),
                      blended3 = timed(blended, 3);
    std::printf(
        "floor (median/p99 ms): clear %s, opaque %s, 3 opaque %s, blended %s, 3 blended %s\n",
        clear.c_str(), opaque1.c_str(), opaque3.c_str(), blended1.c_str(), blended3.c_str());
    std::fflush(stdout);
    std::_Exit(0);
}

struct Figures {
    std::string what;
    long ticks = 0;
    double medianMs = 0, p99Ms = 0, worstMs = 0;
    // The 99th percentile of each part of a frame: the game's tick, drawing,
    // and the wait for GL to finish.
    double tickP99Ms = 0, drawP99Ms = 0, finishP99Ms = 0;
    // Pixels drawn a frame, in screens of 768 x 1024: median and 99th percentile.
    double fillMedian = 0, fillP99 = 0;
    long peakResidentKiB = 0;
    std::size_t peakTextureBytes = 0;
    // Textures in GL and texture pixels kept in memory beside them.
    std::size_t peakHeldBytes = 0;
};

Figures figuresOf(const std::string& what, const std::vector<replay::TickTime>& times) {
    Figures f;
    f.what = what;
    f.ticks = static_cast<long>(times.size());
    std::vector<double> ms, tick, draw, finish, fill;
    for (const replay::TickTime& t : times) {
        fill.push_back(t.pixels / (kWidth * kHeight));
        ms.push_back(t.seconds * 1000);
        tick.push_back(t.tick * 1000);
        draw.push_back(t.draw * 1000);
        finish.push_back(t.finish * 1000);
    }
    f.medianMs = percentile(ms, 0.5);
    f.p99Ms = percentile(ms, 0.99);
    f.worstMs = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    f.tickP99Ms = percentile(tick, 0.99);
    f.drawP99Ms = percentile(draw, 0.99);
    f.finishP99Ms = percentile(finish, 0.99);
    f.fillMedian = percentile(fill, 0.5);
    f.fillP99 = percentile(fill, 0.99);
    return f;
}

// A screen's ticks over many journeys, kept as counts in fixed bins: samples
// kept one by one would grow with every journey and be counted as the
// game's memory.
class Histogram {
public:
    Histogram(double step, std::size_t bins) : step_(step), bins_(bins, 0) {}
    void add(double v) {
        const auto i = static_cast<std::size_t>(std::max(0.0, v) / step_);
        ++bins_[std::min(i, bins_.size() - 1)];
        ++count_;
        worst_ = std::max(worst_, v);
    }
    // The bin's middle where the p-th sample falls.
    double percentile(double p) const {
        if (count_ == 0) return 0;
        const auto want = static_cast<long>(p * static_cast<double>(count_ - 1) + 0.5);
        long seen = 0;
        for (std::size_t i = 0; i < bins_.size(); ++i) {
            seen += bins_[i];
            if (seen > want) return (static_cast<double>(i) + 0.5) * step_;
        }
        return worst_;
    }
    double worst() const { return worst_; }
    long count() const { return count_; }

private:
    double step_;
    std::vector<long> bins_;
    long count_ = 0;
    double worst_ = 0;
};

struct ScreenTimes {
    // Milliseconds in 0.02 ms bins up to 200 ms; fill in hundredths of a screen.
    Histogram total{0.02, 10000}, tick{0.02, 10000}, draw{0.02, 10000}, finish{0.02, 10000};
    Histogram fill{0.01, 2000};
    void add(const replay::TickTime& t) {
        total.add(t.seconds * 1000);
        tick.add(t.tick * 1000);
        draw.add(t.draw * 1000);
        finish.add(t.finish * 1000);
        fill.add(t.pixels / (kWidth * kHeight));
    }
};

Figures figuresOf(const std::string& what, const ScreenTimes& t) {
    Figures f;
    f.what = what;
    f.ticks = t.total.count();
    f.medianMs = t.total.percentile(0.5);
    f.p99Ms = t.total.percentile(0.99);
    f.worstMs = t.total.worst();
    f.tickP99Ms = t.tick.percentile(0.99);
    f.drawP99Ms = t.draw.percentile(0.99);
    f.finishP99Ms = t.finish.percentile(0.99);
    f.fillMedian = t.fill.percentile(0.5);
    f.fillP99 = t.fill.percentile(0.99);
    return f;
}

void printHeader(const char* first) {
    std::printf("%-22s %7s %10s %8s %9s  %-18s %-11s %13s %12s %13s\n", first, "ticks", "median ms",
                "p99 ms", "worst ms", "p99 tick/draw/GL", "fill 50/99", "peak RSS MiB",
                "peak tex MiB", "peak held MiB");
}

void printRow(const Figures& f) {
    char parts[64];
    std::snprintf(parts, sizeof parts, "%.1f/%.1f/%.1f", f.tickP99Ms, f.drawP99Ms, f.finishP99Ms);
    char fill[32];
    std::snprintf(fill, sizeof fill, "%.1f/%.1f", f.fillMedian, f.fillP99);
    std::printf("%-22s %7ld %10.2f %8.2f %9.2f  %-18s %-11s %13.1f %12.1f %13.1f%s\n",
                f.what.c_str(), f.ticks, f.medianMs, f.p99Ms, f.worstMs, parts, fill,
                f.peakResidentKiB / 1024.0, mib(f.peakTextureBytes), mib(f.peakHeldBytes),
                f.p99Ms > kFrameBudgetMs ? "  over 8 ms" : "");
}

// The peak texture memory: in GL, and with the pixels kept beside it.
struct TexturePeak {
    std::size_t gl = 0, held = 0;
    void sample() {
        const std::size_t now = screens::textureBytes();
        gl = std::max(gl, now);
        held = std::max(held, now + screens::keptPixelBytes());
    }
};

// Plays commands, keeping the peak texture memory seen after each.
replay::Outcome playTracked(replay::Runner& run, const std::vector<replay::Command>& commands,
                            TexturePeak& peak) {
    for (const replay::Command& c : commands) {
        if (replay::Outcome o = run.run(c); o.status != replay::kOk) return o;
        peak.sample();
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

// One screen change of a journey: from the tick that asked for it to the
// new screen's first frame (the frame after the tick that made it).
struct Change {
    std::string from, to;
    long ticks = 0;  // frames in the window
    double worstMs = 0;
    double tickMs = 0, drawMs = 0, finishMs = 0;  // the worst frame's parts
};

std::vector<Change> changesOf(const std::vector<replay::TickTime>& times) {
    std::vector<Change> out;
    std::size_t windowStart = 0;  // the first tick after the previous change
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i].screen == times[i - 1].screen) continue;
        // The earliest ask since the previous change; none: this tick's tap.
        std::size_t from = i;
        for (std::size_t k = windowStart; k < i; ++k)
            if (times[k].asked) {
                from = k;
                break;
            }
        Change c{times[i - 1].screen, times[i].screen, static_cast<long>(i - from + 1)};
        for (std::size_t k = from; k <= i; ++k)
            if (times[k].seconds * 1000 > c.worstMs) {
                c.worstMs = times[k].seconds * 1000;
                c.tickMs = times[k].tick * 1000;
                c.drawMs = times[k].draw * 1000;
                c.finishMs = times[k].finish * 1000;
            }
        out.push_back(c);
        windowStart = i + 1;
    }
    return out;
}

long framesOver(const std::vector<replay::TickTime>& times, double ms) {
    return static_cast<long>(std::count_if(times.begin(), times.end(),
                                           [ms](const auto& t) { return t.seconds * 1000 > ms; }));
}

// Decoding the pictures each screen is made with (princess 1's, on one
// thread, the files read beforehand): what a change costs without the
// preloader, and what the workers have to do ahead of it.
void printDecodeTable(const std::string& assetDir) {
    eng::files::setAssetRoot(assetDir);
    SelectionScene::charSelected = 1;
    std::printf("\nDecoding each screen's pictures on one thread (%s)\n", assetDir.c_str());
    std::printf("%-16s %8s %12s %12s %10s\n", "screen", "pictures", "on disk KiB", "decoded MiB",
                "decode ms");
    double totalMs = 0;
    for (lunetta::ScreenId id : lunetta::kAllScreens) {
        std::vector<std::string> bytes;
        for (const std::string& p : lunetta::screenPictures(id))
            if (auto b = eng::files::readAsset(p)) bytes.push_back(std::move(*b));
        std::size_t disk = 0, decoded = 0;
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            decoded = 0;
            const long long start = monotonicNanos();
            for (const std::string& b : bytes) {
                disk += round == 0 ? b.size() : 0;
                if (auto img = eng::decodePng(b.data(), b.size())) decoded += img->rgba.size();
            }
            best = std::min(best, static_cast<double>(monotonicNanos() - start) / 1e6);
        }
        totalMs += best;
        std::printf("%-16s %8zu %12.1f %12.1f %10.2f\n", lunetta::screenClass(id), bytes.size(),
                    static_cast<double>(disk) / 1024, mib(decoded), best);
    }
    std::printf("%-16s %8s %12s %12s %10.2f\n", "all", "", "", "", totalMs);
    SelectionScene::charSelected = 0;
    eng::files::setAssetRoot("");
}
}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int journeys = 10;
    std::string walk = LUNETTA_WALK;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--first-frame") return firstFrame(std::atoll(v.c_str()));
        if (k == "--floor") return fillFloor();
        if (k == "--seconds") seconds = std::atof(v.c_str());
        if (k == "--journeys") journeys = std::atoi(v.c_str());
        if (k == "--walk") walk = v;
        if (k == "--only") only = v;
        if (k == "--decode") {
            printDecodeTable(v);
            return 0;
        }
    }
    bool met = true;
    eng::background::setAwaitResults(false);

    // Cold starts first, before this process has warmed the file cache less
    // than a player's phone would have.
    const std::vector<double> starts = coldStarts("/proc/self/exe", 7);
    std::vector<double> startsSorted = starts;
    // What fill alone costs, for reading the tables: a screen drawing two
    // screens of pixels blended cannot be faster than two "blended".
    std::string floorLine = childOutput("/proc/self/exe", {"--floor", "1"});
    if (floorLine.empty()) floorLine = "floor: could not be measured\n";
    std::sort(startsSorted.begin(), startsSorted.end());

    std::vector<Figures> rows;
    for (const screens::Screen& s : screens::table()) {
        if (!only.empty() && s.name != only) continue;
        replay::Runner run(timed(), stdout);
        std::string why;
        if (!run.open(&why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 2;
        }
        screens::resetPeakResident();
        TexturePeak peak;
        replay::Outcome o = screens::reach(run, s, kWidth, kHeight);
        screens::Activity more(s);
        while (o.status == replay::kOk && more.ticks() < replay::ticksFor(seconds)) {
            o = more.step(run);
            peak.sample();
        }
        if (o.status != replay::kOk) {
            std::fprintf(stderr, "%s: line %d: %s\n", s.name.c_str(), o.line, o.message.c_str());
            return 2;
        }
        // The ticks its own screen ran, its entrance included.
        std::vector<replay::TickTime> mine;
        for (const replay::TickTime& t : run.tickTimes())
            if (t.screen == classOf(s)) mine.push_back(t);
        Figures f = figuresOf(s.name, mine);
        f.peakResidentKiB = screens::peakResidentKiB();
        f.peakTextureBytes = peak.gl;
        f.peakHeldBytes = peak.held;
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
    std::map<std::string, ScreenTimes> byScreen;
    // Per change of the journey (the same changes every time): each journey's worst frame.
    std::vector<Change> changes;
    std::vector<std::vector<double>> changeWorsts;
    std::vector<Change> changeWorstFrames;  // the worst frame of each change over the journeys
    std::vector<long> overDeadline;
    {
        replay::Runner run(timed(), stdout);
        std::string why;
        if (!run.open(&why)) return 2;
        TexturePeak prologuePeak;
        if (playOne(run, "surface 768 1024").status != replay::kOk) return 2;
        replay::Outcome o = playTracked(run, prologue, prologuePeak);
        screens::resetPeakResident();
        for (int j = 0; j < journeys && o.status == replay::kOk; ++j) {
            run.clearTickTimes();
            TexturePeak tripPeak;
            o = playTracked(run, body, tripPeak);
            for (const replay::TickTime& t : run.tickTimes())
                byScreen[t.screen].add(t);
            const std::vector<Change> these = changesOf(run.tickTimes());
            if (changes.empty()) {
                changes = these;
                changeWorsts.resize(these.size());
                changeWorstFrames = these;
            }
            for (std::size_t k = 0; k < these.size() && k < changes.size(); ++k) {
                changes[k].ticks = std::max(changes[k].ticks, these[k].ticks);
                changeWorsts[k].push_back(these[k].worstMs);
                if (these[k].worstMs > changeWorstFrames[k].worstMs)
                    changeWorstFrames[k] = these[k];
            }
            overDeadline.push_back(framesOver(run.tickTimes(), kFrameDeadlineMs));
            Figures f = figuresOf("journey " + std::to_string(j + 1), run.tickTimes());
            f.peakResidentKiB = screens::peakResidentKiB();  // since the first began
            f.peakTextureBytes = tripPeak.gl;
            f.peakHeldBytes = tripPeak.held;
            trips.push_back(f);
            std::printf(
                "journey %d: %ld ticks; at its end textures %.1f MiB (%ld), heap in use %.1f MiB, "
                "resident %.1f MiB\n",
                j + 1, f.ticks, mib(screens::textureBytes()), screens::liveTextures(),
                mib(screens::heapInUseBytes()), screens::residentKiB() / 1024.0);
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
    for (const auto& [screen, times] : byScreen) {
        Figures f = figuresOf(screen, times);
        met = met && f.p99Ms <= kFrameBudgetMs;
        printRow(f);
    }
    std::printf("\nJourneys (peak RSS since the first began)\n");
    printHeader("journey");
    for (std::size_t j = 0; j < trips.size(); ++j) {
        printRow(trips[j]);
        std::printf("%-22s frames over 16.7 ms: %ld\n", "", overDeadline[j]);
    }

    std::printf(
        "\nEvery screen change of a journey: the worst frame from the tick that asked for it "
        "to the new screen's first frame, over %zu journeys\n",
        trips.size());
    std::printf("%-4s %-34s %7s %10s %9s %7s  %s\n", "", "change", "frames", "median ms",
                "worst ms", "> 16.7", "worst: tick/draw/GL");
    int changesOver = 0;
    for (std::size_t k = 0; k < changes.size(); ++k) {
        const std::vector<double>& v = changeWorsts[k];
        const double worst = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
        const long over =
            std::count_if(v.begin(), v.end(), [](double ms) { return ms > kFrameDeadlineMs; });
        changesOver += worst > kFrameDeadlineMs;
        const Change& w = changeWorstFrames[k];
        std::printf("%-4zu %-34s %7ld %10.2f %9.2f %7ld  %.1f/%.1f/%.1f\n", k + 1,
                    (changes[k].from + " -> " + changes[k].to).c_str(), changes[k].ticks,
                    percentile(v, 0.5), worst, over, w.tickMs, w.drawMs, w.finishMs);
    }
    long framesOverAll = 0;
    for (long n : overDeadline)
        framesOverAll += n;
    std::printf(
        "changes with a frame over 16.7 ms in some journey: %d of %zu; frames over 16.7 ms: %ld "
        "in %zu journeys (target none)\n",
        changesOver, changes.size(), framesOverAll, trips.size());
    met = met && framesOverAll == 0;

    const double firstMedian = startsSorted.empty() ? 0 : startsSorted[startsSorted.size() / 2];
    const double firstWorst = startsSorted.empty() ? 0 : startsSorted.back();
    std::printf(
        "\ncold start to the first frame: median %.1f ms, worst %.1f ms of %zu (target %.0f)\n",
        firstMedian, firstWorst, starts.size(), kFirstFrameBudgetMs);
    met = met && !starts.empty() && firstMedian <= kFirstFrameBudgetMs;
    std::printf("%s", floorLine.c_str());
    printDecodeTable(LUNETTA_ASSETS);
    if (!trips.empty()) {
        const double one = trips.front().peakResidentKiB / 1024.0;
        const double all = trips.back().peakResidentKiB / 1024.0;
        std::printf(
            "peak resident memory: one journey %.1f MiB, %zu journeys %.1f MiB (%+.1f %%, "
            "target within 10 %%)\n",
            one, trips.size(), all, (all / one - 1) * 100);
        met = met && all <= one * (1 + kJourneyGrowth);
    }
    for (const Figures& f : rows)
        if (f.what == "makeup") {
            std::printf(
                "makeup table's textures: peak %.1f MiB in GL (target at most %.0f), %.1f MiB "
                "with the pixels kept in memory\n",
                mib(f.peakTextureBytes), kMakeupTextureMiB, mib(f.peakHeldBytes));
            met = met && mib(f.peakTextureBytes) <= kMakeupTextureMiB;
        }
    std::printf("%s\n", met ? "every target met" : "a target missed");
    return met ? 0 : 1;
}
