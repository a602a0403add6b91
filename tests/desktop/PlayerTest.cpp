// The real `lunetta` binary: without a display it refuses in one line; under
// a virtual X server (Xvfb) it opens its window, draws the game into it and
// ends cleanly on SIGTERM or when told to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "XInput.h"
#include "eng/Image.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

std::size_t countContaining(const std::vector<std::string>& ls, const std::string& what) {
    std::size_t n = 0;
    for (const auto& l : ls)
        n += l.find(what) != std::string::npos;
    return n;
}

// A child process with its output in files and a chosen environment.
class Child {
public:
    // `unset` names variables removed; `set` are "NAME=value" added.
    Child(std::vector<std::string> argv, const fs::path& outDir, std::vector<std::string> set = {},
          std::vector<std::string> unset = {})
        : out_(outDir / "stdout.txt"), err_(outDir / "stderr.txt") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            const std::string name = kv.substr(0, kv.find('='));
            bool drop = false;
            for (const auto& u : unset)
                drop |= name == u;
            for (const auto& s : set)
                drop |= name == s.substr(0, s.find('='));
            if (!drop) env.push_back(kv);
        }
        env.insert(env.end(), set.begin(), set.end());
        std::vector<char*> cargv, cenv;
        for (auto& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        for (auto& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);
        const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            execve(cargv[0], cargv.data(), cenv.data());
            _exit(127);
        }
        close(out);
        close(err);
    }
    ~Child() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool running() {
        poll();
        return !status_;
    }
    // The exit status, or nothing if it was still running after `limit`
    // (then it is killed) or ended by a signal (-signal).
    std::optional<int> wait(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        if (!status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            status_ = -SIGKILL;
            return std::nullopt;
        }
        return status_;
    }
    void signal(int sig) { kill(pid_, sig); }
    std::string out() const { return readText(out_); }
    std::string err() const { return readText(err_); }

private:
    void poll() {
        if (status_ || pid_ <= 0) return;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
        }
    }
    fs::path out_, err_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::path(LUNETTA_PLAYER_TEST_OUT) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// No display, no video driver chosen: every way SDL could find one is gone.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

TEST(PlayerWithoutDisplay, SaysSoInOneLineNamingTheDemoAndExits2) {
    const fs::path dir = freshDir("no-display");
    Child player({LUNETTA_PLAYER, "--data", (dir / "data").string()}, dir, {}, kNoDisplay);
    ASSERT_EQ(player.wait(60s), 2);
    const auto err = lines(player.err());
    ASSERT_EQ(err.size(), 1u) << player.err();
    EXPECT_NE(err[0].find("no display"), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("make demo"), std::string::npos) << err[0];
    EXPECT_EQ(player.out(), "");
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing is written before the window opens";
}

TEST(PlayerWithoutDisplay, BadArgumentsExit2InOneLineAndHelpExits0) {
    const fs::path dir = freshDir("arguments");
    Child bad({LUNETTA_PLAYER, "--scale", "2", "--frobnicate"}, dir, {}, kNoDisplay);
    ASSERT_EQ(bad.wait(60s), 2);
    EXPECT_EQ(bad.err(), "lunetta: unknown option '--frobnicate' (see lunetta --help)\n");

    // A script that would stop half-way is refused before anything opens.
    const fs::path script = dir / "bad.replay";
    std::ofstream(script) << "wait 1\njump 3 4\n";
    Child badScript({LUNETTA_PLAYER, "--replay", script.string()}, dir, {}, kNoDisplay);
    ASSERT_EQ(badScript.wait(60s), 2);
    EXPECT_EQ(badScript.err(), "lunetta: " + script.string() + ":2: unknown command 'jump'\n");

    Child help({LUNETTA_PLAYER, "--help"}, dir, {}, kNoDisplay);
    ASSERT_EQ(help.wait(60s), 0);
    EXPECT_NE(help.out().find("usage: lunetta"), std::string::npos);
}

// --- under Xvfb -------------------------------------------------------------

// One RGB picture of the whole X screen, read from the file Xvfb keeps it in
// (-fbdir: XWD format, header in big-endian 32-bit words).
std::optional<eng::Image> readXvfbScreen(const fs::path& file) {
    const std::string bytes = readText(file);
    auto word = [&](std::size_t i) -> std::uint32_t {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
               p[3];
    };
    if (bytes.size() < 100 || word(1) != 7) return std::nullopt;  // XWD version 7
    const std::uint32_t headerSize = word(0), width = word(4), height = word(5);
    const std::uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12);
    const std::uint32_t redMask = word(14), greenMask = word(15), blueMask = word(16);
    const std::uint32_t colours = word(19);
    const std::size_t pixels = headerSize + std::size_t(colours) * 12;
    if (bitsPerPixel != 32 || bytes.size() < pixels + std::size_t(bytesPerLine) * height) {
        return std::nullopt;
    }
    auto channel = [](std::uint32_t v, std::uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint8_t>((v >> shift) & 0xFF);
    };
    eng::Image img(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + pixels +
                            std::size_t(y) * bytesPerLine + x * 4;
            const std::uint32_t v =
                byteOrder == 0 ? (std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0])
                               : (std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
            std::uint8_t* o = img.pixel(static_cast<int>(x), static_cast<int>(y));
            o[0] = channel(v, redMask);
            o[1] = channel(v, greenMask);
            o[2] = channel(v, blueMask);
            o[3] = 255;
        }
    }
    return img;
}

// Share of the pixels in a rectangle that are not black.
double litShare(const eng::Image& img, int x0, int y0, int w, int h) {
    long lit = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const std::uint8_t* p = img.pixel(x, y);
            lit += (p[0] | p[1] | p[2]) > 16;
        }
    }
    return double(lit) / (double(w) * h);
}

// Share of the frame's pixels that the screen shows at (x0, y0), within a few levels.
double sameShare(const eng::Image& frame, const eng::Image& screen, int x0, int y0) {
    long same = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* a = frame.pixel(x, y);
            const std::uint8_t* b = screen.pixel(x0 + x, y0 + y);
            same += std::abs(a[0] - b[0]) <= 8 && std::abs(a[1] - b[1]) <= 8 &&
                    std::abs(a[2] - b[2]) <= 8;
        }
    }
    return double(same) / (double(frame.width) * frame.height);
}

std::optional<eng::Image> readPng(const fs::path& p) {
    const std::string bytes = readText(p);
    return eng::decodePng(bytes.data(), bytes.size());
}

void writePng(const eng::Image& img, const fs::path& p) {
    if (const auto png = eng::encodePng(img)) std::ofstream(p, std::ios::binary) << *png;
}

bool waitForFile(const fs::path& p, Child& child, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(p) && child.running() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(50ms);
    }
    return fs::exists(p);
}

constexpr int kScreenW = 1280, kScreenH = 1024;

// Under the sanitizers the player keeps every check but the leak check at
// exit: SDL loads and unloads Mesa, the X libraries and D-Bus, whose
// allocations at exit are theirs and, once unloaded, cannot even be named.
std::string sanitizerOptions() {
    const char* given = std::getenv("ASAN_OPTIONS");
    std::string options = "ASAN_OPTIONS=";
    if (given && *given) options += std::string(given) + ":";
    return options + "detect_leaks=0";
}

class PlayerUnderXvfb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::string(LUNETTA_XVFB).empty()) return;
        // ctest runs each test in a process of its own, several at once.
        fbDir_ = new fs::path(freshDir("xvfb-" + std::to_string(getpid())));
        int ready[2];
        if (pipe(ready) != 0) return;
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(ready[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(ready[1]);
            const std::string screen =
                std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
            execl(LUNETTA_XVFB, LUNETTA_XVFB, "-displayfd", fd.c_str(), "-screen", "0",
                  screen.c_str(), "-fbdir", fbDir_->c_str(), "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes the display number it took once it accepts clients.
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty()) display_ = new std::string(":" + number);
    }
    static void TearDownTestSuite() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
        delete display_;
        if (fbDir_) fs::remove_all(*fbDir_);
        delete fbDir_;
        display_ = nullptr;
        fbDir_ = nullptr;
        xvfb_ = -1;
    }
    void SetUp() override {
        if (std::string(LUNETTA_XVFB).empty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(display_, nullptr) << "Xvfb did not start";
    }

    Child start(const fs::path& dir, std::vector<std::string> args) {
        args.insert(args.begin(),
                    {LUNETTA_PLAYER, "--data", (dir / "data").string(), "--seed", "7"});
        return Child(args, dir, {"DISPLAY=" + *display_, sanitizerOptions()},
                     {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    }

    // What the player says about sound: one line at most, and ALSA says nothing.
    static void expectQuietAboutSound(const std::string& err) {
        const auto ls = lines(err);
        EXPECT_EQ(countContaining(ls, "ALSA lib"), 0u) << err;
        const std::size_t said = countContaining(ls, "no sound device");
        EXPECT_LE(said, 1u) << err;
        if (!fs::exists("/dev/snd")) {
            EXPECT_EQ(said, 1u) << err;
        }
    }

    static inline pid_t xvfb_ = -1;
    static inline std::string* display_ = nullptr;
    static inline fs::path* fbDir_ = nullptr;
};

TEST_F(PlayerUnderXvfb, ShowsTheGameInAPortraitWindowAndEndsOnSigterm) {
    const fs::path dir = freshDir("window");
    const fs::path shot = dir / "frame.png";
    Child player = start(dir, {"--scale", "0.75", "--screenshot-after", "2", shot.string()});
    ASSERT_TRUE(waitForFile(shot, player, 90s)) << player.out() << player.err();
    std::this_thread::sleep_for(300ms);  // a few more frames on the screen
    ASSERT_TRUE(player.running()) << player.err();

    // The frame the player read back: 576 x 768 (0.75 of 768 x 1024), drawn.
    const auto frame = readPng(shot);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 576);
    EXPECT_EQ(frame->height, 768);
    EXPECT_GT(litShare(*frame, 0, 0, frame->width, frame->height), 0.2);

    // And what the X server shows: the window, centred, is not black.
    const auto screen = readXvfbScreen(*fbDir_ / "Xvfb_screen0");
    ASSERT_TRUE(screen) << "cannot read Xvfb's screen";
    writePng(*screen, dir / "screen.png");
    const int x0 = (kScreenW - 576) / 2, y0 = (kScreenH - 768) / 2;
    EXPECT_GT(litShare(*screen, x0 + 40, y0 + 40, 576 - 80, 768 - 80), 0.2);
    // ... and shows the frame the game drew (the consent screen is at rest by then).
    EXPECT_GT(sameShare(*frame, *screen, x0, y0), 0.9);

    player.signal(SIGTERM);
    EXPECT_EQ(player.wait(30s), 0) << player.err();
    const std::string out = player.out();
    EXPECT_NE(out.find("576x768 window"), std::string::npos) << out;
    EXPECT_NE(out.find("OpenGL ES"), std::string::npos) << out;
    EXPECT_NE(out.find("seed 7"), std::string::npos) << out;
    expectQuietAboutSound(player.err());
    // The settings store was flushed to the data folder on the way out.
    EXPECT_TRUE(fs::exists(dir / "data" / "settings.txt"));
}

TEST_F(PlayerUnderXvfb, SurvivesANewGlContextAndQuitsWhenTold) {
    const fs::path dir = freshDir("context");
    const fs::path shot = dir / "after-restore.png";
    Child player = start(dir, {"--scale", "0.5", "--lose-context-after", "1", "--screenshot-after",
                               "2", shot.string(), "--quit-after", "2.5"});
    ASSERT_EQ(player.wait(120s), 0) << player.err();
    EXPECT_NE(player.out().find("GL context re-created"), std::string::npos) << player.out();
    const auto frame = readPng(shot);
    ASSERT_TRUE(frame) << player.out() << player.err();
    EXPECT_EQ(frame->width, 384);
    EXPECT_EQ(frame->height, 512);
    // Textures came back with the new context: the picture is still there.
    EXPECT_GT(litShare(*frame, 0, 0, frame->width, frame->height), 0.2);
    EXPECT_EQ(countContaining(lines(player.err()), "error"), 0u) << player.err();
    expectQuietAboutSound(player.err());
}

TEST_F(PlayerUnderXvfb, AScreenshotThatCannotBeWrittenIsAFailure) {
    const fs::path dir = freshDir("bad-shot");
    Child player =
        start(dir, {"--scale", "0.5", "--screenshot-after", "0.5",
                    (dir / "missing" / "folder" / "x.png").string(), "--quit-after", "1"});
    EXPECT_EQ(player.wait(120s), 1);
    EXPECT_NE(player.err().find("cannot write the screenshot"), std::string::npos) << player.err();
}

// --- recording and replaying -------------------------------------------------

// The player at half size (384 x 512 pixels), with the settings and tree
// written when it closes; no --seed, so recordings use lunetta-replay's.
class ScriptedPlayerUnderXvfb : public PlayerUnderXvfb {
protected:
    Child startPlayer(const fs::path& dir, std::vector<std::string> args) {
        args.insert(args.begin(), {LUNETTA_PLAYER, "--scale", "0.5", "--dump-at-exit",
                                   (dir / "window-dump.json").string(), "--settings-at-exit",
                                   (dir / "window-settings.json").string()});
        return Child(args, dir, {"DISPLAY=" + *display_, sanitizerOptions()},
                     {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    }
    // Plays `script` headless with `extra` lines after it; the run's folder.
    static fs::path replayHeadless(const fs::path& dir, const fs::path& script,
                                   const std::string& extra) {
        const fs::path run = dir / "headless";
        fs::create_directories(run);
        const fs::path copy = run / "script.replay";
        std::ofstream(copy) << readText(script) << extra;
        Child replay({LUNETTA_REPLAY, "--data", (run / "data").string(), "--out", run.string(),
                      copy.string()},
                     run, {sanitizerOptions()});
        EXPECT_EQ(replay.wait(120s), 0) << replay.err();
        return run;
    }
    // Design units (768 x 1024, y up) to the half-size window's pixels.
    static std::pair<int, int> px(double x, double y) {
        return {static_cast<int>(x / 2), static_cast<int>((1024 - y) / 2)};
    }
    void click(xinput::Session& x, unsigned long w, double dx, double dy) {
        const auto [cx, cy] = px(dx, dy);
        x.press(w, cx, cy);
        std::this_thread::sleep_for(60ms);
        x.release(w, cx, cy);
    }

    static bool waitForOutput(Child& child, const std::string& what, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (child.out().find(what) == std::string::npos && child.running() &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(50ms);
        return child.out().find(what) != std::string::npos;
    }
};

TEST_F(ScriptedPlayerUnderXvfb, ARecordedSessionPlaysBackHeadlessToTheSameScreenTreeAndSettings) {
    const fs::path dir = freshDir("record");
    const fs::path script = dir / "session.replay";
    Child player =
        startPlayer(dir, {"--data", (dir / "data").string(), "--record", script.string()});
    auto x = xinput::Session::open(*display_);
    ASSERT_TRUE(x);
    const unsigned long w = x->findWindow("Lunetta", 90s);
    ASSERT_NE(w, 0u) << player.out() << player.err();
    ASSERT_TRUE(waitForOutput(player, "window", 30s)) << player.out();

    // Each click waits until the window shows what the game shows headless
    // at that moment: on a busy machine the window's game time falls behind
    // the wall clock, and a click at a fixed time can miss.
    const fs::path refs = dir / "refs";
    std::ofstream(dir / "refs.replay")
        << "surface 384 512\nwait 1.5\nshot " << (refs / "consent.png").string()
        << "\ntap-node GDPRView/i_agree.png\nwait 4.5\nshot " << (refs / "title.png").string()
        << "\n";
    fs::create_directories(refs);
    Child drawn({LUNETTA_REPLAY, "--data", (refs / "data").string(), "--out", refs.string(),
                 (dir / "refs.replay").string()},
                refs, {sanitizerOptions()});
    ASSERT_EQ(drawn.wait(120s), 0) << drawn.err();
    // The part of the window around the place about to be clicked.
    const auto shows = [&](const char* name, double dx, double dy) {
        const auto frame = readPng(refs / name);
        if (!frame) return false;
        const auto [cx, cy] = px(dx, dy);
        eng::Image want(80, 60);
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x)
                std::copy_n(frame->pixel(cx - 40 + x, cy - 30 + y), 4, want.pixel(x, y));
        const int sx = (kScreenW - frame->width) / 2 + cx - 40;
        const int sy = (kScreenH - frame->height) / 2 + cy - 30;
        const auto until = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            const auto screen = readXvfbScreen(*fbDir_ / "Xvfb_screen0");
            if (screen && sameShare(want, *screen, sx, sy) > 0.95) return true;
            if (!player.running() || std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(50ms);
        }
    };
    // The consent popup slides in; "I agree" leads to the title.
    ASSERT_TRUE(shows("consent.png", 504, 330)) << "the consent popup never came to rest";
    click(*x, w, 504, 330);
    // The title's pictures fly in; then Play.
    ASSERT_TRUE(shows("title.png", 384, 388)) << "the title never came to rest";
    click(*x, w, 384, 388);
    std::this_thread::sleep_for(1000ms);
    // A drag across the princess selection, a move every 30 ms.
    const auto [x0, y0] = px(200, 600);
    x->press(w, x0, y0);
    for (int i = 1; i <= 12; ++i) {
        std::this_thread::sleep_for(30ms);
        const auto [mx, my] = px(200 + 30 * i, 600 - 15 * i);
        x->move(w, mx, my);
    }
    const auto [x1, y1] = px(560, 420);
    x->release(w, x1, y1);
    std::this_thread::sleep_for(500ms);
    x->key(w, "Escape");  // back to the title
    // While the window is open, what happened so far is on disk already.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (readText(script).find("\nback\n") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(readText(script).find("\nback\n"), std::string::npos) << readText(script);
    std::this_thread::sleep_for(500ms);
    player.signal(SIGINT);
    ASSERT_EQ(player.wait(30s), 0) << player.err();

    const std::string recorded = readText(script);
    const auto ls = lines(recorded);
    EXPECT_EQ(countContaining(ls, "surface 384 512"), 1u) << recorded;
    EXPECT_EQ(countContaining(ls, "down "), 3u) << recorded;
    EXPECT_EQ(countContaining(ls, "up "), 3u) << recorded;
    EXPECT_GE(countContaining(ls, "move "), 6u) << recorded;
    ASSERT_FALSE(ls.empty());
    EXPECT_EQ(ls.back(), "expect scene MainScene") << recorded;

    const std::string windowDump = readText(dir / "window-dump.json");
    EXPECT_NE(windowDump.find("\"scene\":\"MainScene\""), std::string::npos);
    EXPECT_NE(readText(dir / "window-settings.json").find("\"UserConsent\":true"),
              std::string::npos);

    const fs::path run =
        replayHeadless(dir, script, "dump replay-dump.json\nsettings replay-settings.json\n");
    EXPECT_EQ(readText(run / "replay-dump.json"), windowDump);
    EXPECT_EQ(readText(run / "replay-settings.json"), readText(dir / "window-settings.json"));
}

TEST_F(ScriptedPlayerUnderXvfb, ReplayingAScriptInTheWindowReachesItsEndScreenAsHeadless) {
    const fs::path dir = freshDir("replay");
    const fs::path script = dir / "walk.replay";
    const std::string walk =
        "surface 384 512\n"
        "wait 1\n"
        "tap-node GDPRView/i_agree.png\n"
        "wait 4\n"
        "tap 384 388\n"
        "drag 200 600 560 420 6 0.25\n"
        "wait 1\n"
        "expect scene SelectionScene\n";
    std::ofstream(script) << walk << "dump " << (dir / "end.json").string() << "\nshot "
                          << (dir / "end.png").string() << "\n";
    Child player = startPlayer(dir, {"--replay", script.string()});
    auto x = xinput::Session::open(*display_);
    ASSERT_TRUE(x);
    const unsigned long w = x->findWindow("Lunetta", 90s);
    ASSERT_NE(w, 0u) << player.out() << player.err();
    // Clicks on "I agree" while the script plays change nothing.
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(150ms);
        click(*x, w, 504, 330);
    }
    ASSERT_TRUE(waitForOutput(player, "played to its end", 60s)) << player.out() << player.err();
    player.signal(SIGTERM);
    ASSERT_EQ(player.wait(30s), 0) << player.err();
    EXPECT_NE(player.out().find("walk.replay played to its end after 379 ticks, on SelectionScene"),
              std::string::npos)
        << player.out();
    const auto shot = readPng(dir / "end.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 384);
    EXPECT_EQ(shot->height, 512);

    // The same script headless gives the same tree at its end.
    std::ofstream(dir / "headless.replay") << walk;
    const fs::path run = replayHeadless(dir, dir / "headless.replay", "dump replay-dump.json\n");
    const std::string windowEnd = readText(dir / "end.json");
    EXPECT_NE(windowEnd.find("\"scene\":\"SelectionScene\",\"time\":6.31"), std::string::npos)
        << windowEnd.substr(0, 80);
    EXPECT_EQ(readText(run / "replay-dump.json"), windowEnd);

    // A failed expect is named with its line, and the exit says so.
    const fs::path failing = dir / "failing.replay";
    std::ofstream(failing) << "wait 0.2\nexpect scene MainScene\n";
    Child failed = startPlayer(dir, {"--replay", failing.string(), "--quit-after", "2"});
    EXPECT_EQ(failed.wait(90s), 1);
    EXPECT_NE(failed.err().find(failing.string() +
                                ":2: expect scene MainScene: the running screen is GDPRScene"),
              std::string::npos)
        << failed.err();
}

TEST_F(ScriptedPlayerUnderXvfb, F12WritesTheWindowIntoTheDataFolderAndTheWindowIsNamedWithAnIcon) {
    const fs::path dir = freshDir("f12");
    const fs::path data = dir / "data";
    Child player = startPlayer(dir, {"--data", data.string()});
    auto x = xinput::Session::open(*display_);
    ASSERT_TRUE(x);
    const unsigned long w = x->findWindow("Lunetta", 90s);
    ASSERT_NE(w, 0u) << "no window titled Lunetta: " << player.err();
    // The icon is set once the window exists: look after the player says it is open.
    ASSERT_TRUE(waitForOutput(player, "window", 30s));
    std::pair<long, long> icon{0, 0};
    for (int i = 0; i < 100 && icon.first == 0; ++i) {
        icon = x->iconSize(w);
        std::this_thread::sleep_for(20ms);
    }
    // The castle, 230 x 210, centred in a square.
    EXPECT_EQ(icon, (std::pair<long, long>{230, 230}));
    // The game's first frames may be black, and on a busy machine they can
    // take seconds: F12 goes once the centred window shows the game.
    const int x0 = (kScreenW - 384) / 2, y0 = (kScreenH - 512) / 2;
    const auto lit = [&] {
        const auto screen = readXvfbScreen(*fbDir_ / "Xvfb_screen0");
        return screen && litShare(*screen, x0 + 20, y0 + 20, 384 - 40, 512 - 40) > 0.2;
    };
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!lit() && player.running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(lit()) << "the window never showed the game";

    x->key(w, "F12");
    ASSERT_TRUE(waitForOutput(player, "screenshot 384x512 written to ", 30s)) << player.err();
    const std::string out = player.out();
    const std::size_t at = out.find("written to ") + std::string("written to ").size();
    const fs::path shot = out.substr(at, out.find('\n', at) - at);
    EXPECT_EQ(shot.parent_path(), data) << shot;
    EXPECT_EQ(shot.extension(), ".png");
    const auto frame = readPng(shot);
    ASSERT_TRUE(frame) << shot;
    EXPECT_EQ(frame->width, 384);
    EXPECT_EQ(frame->height, 512);
    EXPECT_GT(litShare(*frame, 0, 0, frame->width, frame->height), 0.2);

    // A second one does not overwrite the first.
    x->key(w, "F12");
    ASSERT_TRUE(waitForOutput(player, ".png\nlunetta: screenshot", 30s)) << player.out();
    player.signal(SIGTERM);
    EXPECT_EQ(player.wait(30s), 0) << player.err();
    long pngs = 0;
    for (const auto& e : fs::directory_iterator(data))
        pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, 2);
}

}  // namespace
