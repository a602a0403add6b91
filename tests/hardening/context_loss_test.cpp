// Context losses on every screen of the table (ScreenTable.h): at random
// moments, with paint, particles and actions on screen, the game goes to the
// background, its GL context is thrown away and a new one made, and it comes
// back, as a phone does it. The frame after the restore must equal the frame
// before (within 2 a channel) and the frame a run without losses shows at the
// same moment; textures, GL objects and resident memory must stay flat.
//
// LUNETTA_CONTEXT_LOSSES sets the losses per screen (10 unless given;
// `make context-loss` runs 100).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Probe.h"
#include "Runner.h"
#include "ScreenTable.h"
#include "TempDir.h"
#include "eng/Events.h"
#include "eng/Image.h"
#include "eng/Random.h"
#include "eng/Renderer.h"

namespace {

constexpr int kWidth = 384, kHeight = 512;
constexpr int kTolerance = 2;  // a channel
// The heap the game and the driver hold may move with what the screen does
// (a step's tools, the particles alive), not by a loss's worth; resident
// memory also wanders with what the allocator keeps, so it is held to the
// middle of the first and last thirds of the run, more loosely.
constexpr long kHeapSlackKiB = 2 * 1024;
constexpr long kResidentSlackKiB = 16 * 1024;

long middle(std::vector<long> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

int losses() {
    const char* n = std::getenv("LUNETTA_CONTEXT_LOSSES");
    const int v = n ? std::atoi(n) : 0;
    return v > 0 ? v : 10;
}

std::vector<long> moments(const std::string& name, int n) {
    // Seeded by the screen's name: the same moments every run.
    eng::Random rng(std::hash<std::string>{}(name));
    std::vector<long> gaps;
    for (int i = 0; i < n; ++i)
        gaps.push_back(1 + static_cast<long>(rng.next64() % 45));  // ticks of play before each
    return gaps;
}

// Pixels of `a` and `b` further apart than the tolerance in some channel.
long differing(const eng::Image& a, const eng::Image& b, int* worst) {
    if (a.rgba.size() != b.rgba.size()) return -1;
    long n = 0;
    *worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c)
            d = std::max(d, std::abs(a.rgba[i + c] - b.rgba[i + c]));
        *worst = std::max(*worst, d);
        n += d > kTolerance;
    }
    return n;
}

class Faults : public eng::EventObserver {
public:
    Faults() { eng::events::subscribe(this); }
    ~Faults() override { eng::events::unsubscribe(this); }
    void onEvent(const eng::Event& e) override {
        if (e.kind == eng::EventKind::Warning || e.kind == eng::EventKind::Error ||
            e.kind == eng::EventKind::AssetMissing)
            lines.push_back(e.subject);
    }
    std::vector<std::string> lines;
};

replay::Outcome line(replay::Runner& run, const char* text) {
    replay::ParseError e;
    return run.run(*replay::parseLine(text, 0, &e));
}

}  // namespace

namespace screens {
void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}
}  // namespace screens

namespace {

class ContextLoss : public ::testing::TestWithParam<screens::Screen> {};

TEST_P(ContextLoss, FramesTexturesAndMemoryComeThroughUnchanged) {
    const screens::Screen& screen = GetParam();
    const int n = losses();
    const std::vector<long> gaps = moments(screen.name, n);
    testing_support::TempDir tmp("lunetta-context-loss");

    // The same play without losses: the frames a player would have seen.
    std::vector<eng::Image> expected(n);
    {
        replay::Options o;
        o.out = tmp.at("reference");
        replay::Runner run(o, stdout);
        std::string why;
        ASSERT_TRUE(run.open(&why)) << why;
        replay::Outcome r = screens::reach(run, screen, kWidth, kHeight);
        ASSERT_EQ(r.status, replay::kOk) << "line " << r.line << ": " << r.message;
        screens::Activity more(screen);
        for (int i = 0; i < n; ++i) {
            r = more.play(run, gaps[i]);
            ASSERT_EQ(r.status, replay::kOk) << "line " << r.line << ": " << r.message;
            line(run, "pause");
            line(run, "resume");
            ASSERT_TRUE(run.readFrame(expected[i]));
        }
    }

    Faults faults;
    replay::Options o;
    o.out = tmp.at("losses");
    replay::Runner run(o, stdout);
    std::string why;
    ASSERT_TRUE(run.open(&why)) << why;
    replay::Outcome r = screens::reach(run, screen, kWidth, kHeight);
    ASSERT_EQ(r.status, replay::kOk) << "line " << r.line << ": " << r.message;
    const unsigned long glErrors = eng::Renderer::instance().glErrorCount();
    screens::Activity more(screen);
    eng::Image before, after;
    screens::GLObjects firstObjects;
    long firstTextures = 0;
    std::vector<long> heap, resident;
    std::vector<std::size_t> shown;  // texture bytes at each loss
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("loss " + std::to_string(i + 1) + " of " + std::to_string(n));
        r = more.play(run, gaps[i]);
        ASSERT_EQ(r.status, replay::kOk) << "line " << r.line << ": " << r.message;
        ASSERT_TRUE(run.readFrame(before));
        const long textures = screens::liveTextures();
        const std::size_t bytes = screens::textureBytes();

        ASSERT_EQ(line(run, "pause").status, replay::kOk);
        ASSERT_EQ(line(run, "lose-context").status, replay::kOk);
        ASSERT_EQ(line(run, "resume").status, replay::kOk);
        ASSERT_TRUE(run.readFrame(after));

        int worst = 0;
        EXPECT_EQ(differing(before, after, &worst), 0) << "worst channel off by " << worst;
        EXPECT_EQ(differing(expected[i], after, &worst), 0)
            << "against the run without losses, worst channel off by " << worst;
        EXPECT_EQ(screens::liveTextures(), textures) << "nothing is made twice";
        EXPECT_EQ(screens::textureBytes(), bytes);

        // The new context holds what the live textures need and no more,
        // the same at every loss while the screen shows the same textures.
        const screens::GLObjects objects = screens::countGLObjects();
        if (i == 0) {
            firstObjects = objects;
            firstTextures = textures;
        } else if (textures == firstTextures) {
            EXPECT_EQ(objects, firstObjects)
                << screens::describe(objects) << " against " << screens::describe(firstObjects);
        }
        // (The view's own colour texture is the one more.)
        EXPECT_LE(objects.textures, textures + 1) << screens::describe(objects);
        heap.push_back(static_cast<long>(screens::heapInUseBytes() / 1024));
        shown.push_back(bytes);
        resident.push_back(screens::residentKiB());
    }
    // From the first loss that showed the textures the last one shows (a
    // screen may make a paint layer on the way).
    const std::size_t from = static_cast<std::size_t>(
        std::find(shown.begin(), shown.end(), shown.back()) - shown.begin());
    EXPECT_LE(heap.back() - heap[from], kHeapSlackKiB)
        << "heap in use after loss " << from + 1 << " " << heap[from] << " KiB, after the last "
        << heap.back() << " KiB";
    const auto start = resident.begin() + static_cast<long>(from);
    const long third = std::max<long>(1, (resident.end() - start) / 3);
    const long early = middle({start, start + third});
    const long late = middle({resident.end() - third, resident.end()});
    if (screens::residentFollowsHeap()) {
        EXPECT_LE(late - early, kResidentSlackKiB)
            << "resident memory " << early << " KiB early, " << late << " KiB late";
    }
    EXPECT_EQ(eng::Renderer::instance().glErrorCount(), glErrors);
    EXPECT_TRUE(faults.lines.empty()) << faults.lines.front();
    std::printf(
        "context loss: %s: %d losses, %ld live textures; in the new context %s; heap "
        "%ld -> %ld KiB; resident %ld -> %ld KiB\n",
        screen.name.c_str(), n, firstTextures, screens::describe(firstObjects).c_str(), heap[from],
        heap.back(), early, late);
}

// A browser drops its context with no warning: nothing is read back first.
// What was painted since (spa soap over the face; makeup strokes, enough
// of them that older layers fold into one picture) must come back all the
// same, and so after a second loss with more paint since the first.
TEST(ContextLossWithoutWarning, PaintComesBack) {
    const std::string soap =
        "down 384 120\ntick\ndrag 230 420 405 420 8 0.14\ndrag 405 560 230 560 8 0.14\n"
        "up 230 560\ntick\n";
    struct Case {
        const char* screen;
        std::string thereAndPainted;  // after the row's reach
        std::string paintMore;
    };
    const Case cases[] = {
        {"spa", "wait 7\ntap-node spa/next.png\nwait 0.5\ntap-node spa/next.png\nwait 6.2\n" + soap,
         "down 384 120\ntick\ndrag 250 640 400 700 8 0.14\nup 400 700\ntick\n"},
        {"makeup", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const screens::Screen& screen = screens::find(c.screen);
        ASSERT_EQ(screen.name, c.screen);
        testing_support::TempDir tmp("lunetta-context-loss");
        replay::Options o;
        o.out = tmp.path();
        replay::Runner run(o, stdout);
        std::string why;
        ASSERT_TRUE(run.open(&why)) << why;
        replay::Outcome r = screens::reach(run, screen, kWidth, kHeight);
        ASSERT_EQ(r.status, replay::kOk) << "line " << r.line << ": " << r.message;
        r = run.runScript(replay::parseScript(c.thereAndPainted));
        ASSERT_EQ(r.status, replay::kOk) << "line " << r.line << ": " << r.message;
        Faults faults;
        const unsigned long glErrors = eng::Renderer::instance().glErrorCount();
        screens::Activity more(screen);
        for (int loss = 0; loss < 2; ++loss) {
            SCOPED_TRACE("loss " + std::to_string(loss + 1));
            if (loss > 0) {
                r = c.paintMore.empty() ? more.play(run, 12 * 60)
                                        : run.runScript(replay::parseScript(c.paintMore));
                ASSERT_EQ(r.status, replay::kOk) << "line " << r.line << ": " << r.message;
            }
            eng::Image before, after;
            ASSERT_TRUE(run.readFrame(before));
            ASSERT_EQ(line(run, "lose-context").status, replay::kOk);
            ASSERT_TRUE(run.readFrame(after));
            int worst = 0;
            EXPECT_EQ(differing(before, after, &worst), 0) << "worst channel off by " << worst;
        }
        EXPECT_EQ(eng::Renderer::instance().glErrorCount(), glErrors);
        EXPECT_TRUE(faults.lines.empty()) << faults.lines.front();
    }
}

std::string testName(const ::testing::TestParamInfo<screens::Screen>& info) {
    std::string s = info.param.name;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ContextLoss, ::testing::ValuesIn(screens::table()), testName);

}  // namespace
