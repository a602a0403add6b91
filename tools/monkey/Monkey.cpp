/*
 * Plays a seeded random session against the game through replay::Runner and turns what was seen
 * into one JSON line. Session picks a weighted move, plays it as runner commands, lets the oracles
 * judge it, then draws a frame and notes the screen. Watcher writes faults straight into the
 * shared Report, while the findings of Oracles are copied there by keepFindings before each
 * teardown. Both observers are made after the runner has opened and destroyed before it. The moves
 * and surface sizes come from one Rng, so adding, removing or reordering a draw changes what a
 * seed plays.
 */
#include "Monkey.h"

#include "ScreenTable.h"
#include "eng/Random.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "GameState.h"
#include "Json.h"
#include "Oracles.h"
#include "Runner.h"
#include "Steps.h"
#include "eng/Director.h"
#include "eng/Events.h"
#include "eng/Node.h"
#include "eng/Scene.h"

namespace monkey {
namespace {

namespace fs = std::filesystem;
using replay::Command;
using replay::Op;

// The moves must not depend on a library's distributions.
struct Rng {
    eng::Random r;
    // Gives 0 to n - 1 by remainder: a draw of 103 with n = 100 gives 3. For n of 0 or less it
    // returns 0 without drawing.
    long below(long n) {
        return n > 0 ? static_cast<long>(r.next64() % static_cast<std::uint64_t>(n)) : 0;
    }
    // Both ends are included: between(2, 12) asks for below(11), 0 to 10, and so gives 2 to 12.
    long between(long lo, long hi) { return lo + below(hi - lo + 1); }
};

enum class Move {
    TapAnywhere,
    TapNode,
    Drag,
    LongDrag,
    Back,
    GoAway,
    LoseContext,
    NewSurface,
    CancelledTouch,
    Wait,
    Ticks,
};

// A weight is a share of the table's total, and the name is the key under which Report::moves
// counts the move.
struct Weighted {
    Move move;
    const char* name;
    int weight;
};

// Node taps lead: they find the buttons and tools wherever a screen puts them.
constexpr Weighted kMoves[] = {
    {.move = Move::TapAnywhere, .name = "tap", .weight = 19},
    {.move = Move::TapNode, .name = "tap-node", .weight = 32},
    {.move = Move::Drag, .name = "drag", .weight = 12},
    {.move = Move::LongDrag, .name = "long-drag", .weight = 4},
    {.move = Move::Back, .name = "back", .weight = 5},
    {.move = Move::GoAway, .name = "pause-resume", .weight = 3},
    {.move = Move::LoseContext, .name = "lose-context", .weight = 1},
    {.move = Move::NewSurface, .name = "surface", .weight = 1},
    {.move = Move::CancelledTouch, .name = "cancel", .weight = 2},
    {.move = Move::Wait, .name = "wait", .weight = 14},
    {.move = Move::Ticks, .name = "tick", .weight = 7},
};

// Session::run swaps this row in for a back press while the oracles insist. It is found by index,
// so the assertion below stops the build if the rows are reordered.
constexpr const Weighted& kTapNode = kMoves[1];
static_assert(kTapNode.move == Move::TapNode, "kTapNode names the tap-node row");

// Small surfaces keep llvmpipe quick; the sizes differ so exact fit stretches.
constexpr int kSurfaces[][2] = {{384, 512}, {300, 400}, {480, 600}, {512, 384}, {768, 1024}};

// Walks the table, taking each weight off the draw until it falls inside a row. The weights add up
// to 100; a draw of 55 becomes 36 after tap, 4 after tap-node, and 4 is below 12, so drag is
// picked.
const Weighted& pick(Rng& rng) {
    int total = 0;
    for (const Weighted& w : kMoves)
        total += w.weight;
    long at = rng.below(total);
    for (const Weighted& w : kMoves) {
        if (at < w.weight) return w;
        at -= w.weight;
    }
    // The draw is below the total, so the loop has returned by now; this only gives the function a
    // value on every path.
    return kMoves[0];
}

// The faults the game reports, and the screens it shows, as they happen.
// The first few findings of each kind are enough to find the fault; the
// count tells the rest.
void keep(std::vector<std::string>& to, const std::string& line) {
    // Report::clean asks only whether a list is empty, so dropping lines after the twentieth
    // cannot change the verdict.
    if (to.size() < 20) to.push_back(line);
}

// Subscribed by address for its whole life, hence no copies: a copy would unsubscribe an object
// that never subscribed. The Report must outlive it.
class Watcher : public eng::EventObserver {
public:
    explicit Watcher(Report& r) : r_(r) { eng::events::subscribe(this); }
    ~Watcher() override { eng::events::unsubscribe(this); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    void onEvent(const eng::Event& e) override {
        switch (e.kind) {
            case eng::EventKind::Warning:
            case eng::EventKind::Error:
                // Counted besides being kept as a warning, and the count goes on after the list is
                // full.
                if (e.subject.find("GL error") != std::string::npos) ++r_.glErrors;
                keep(r_.warnings, e.subject);
                break;
            case eng::EventKind::AssetMissing:
                keep(r_.missing, e.subject);
                break;
            case eng::EventKind::AppEnd:
                // Only noted here. Session::run relaunches at the top of its next turn, because
                // launch destroys this very object.
                ended = true;
                break;
            default:
                break;
        }
    }
    bool ended = false;

private:
    Report& r_;
};

Command command(Op op, std::vector<double> numbers, long count = 1) {
    Command c;
    c.op = op;
    c.numbers = std::move(numbers);
    c.count = count;
    return c;
}

// The centres of every node a player could see and touch, in tree order.
std::vector<eng::Point> touchableCentres(eng::Size design) {
    std::vector<eng::Point> out;
    // A std::function, since a lambda held by auto could not call itself by name.
    std::function<void(const eng::Node*)> walk = [&](const eng::Node* n) {
        // A hidden node hides its children too, so the whole branch is left out.
        if (!n->isVisible()) return;
        const eng::Size s = n->contentSize();
        // A node without a size is not a target itself, but its children are still walked.
        if (s.width > 0 && s.height > 0) {
            const eng::Point c = replay::worldCentre(*n);
            if (c.x >= 0 && c.y >= 0 && c.x <= design.width && c.y <= design.height)
                out.push_back(c);
        }
        for (const eng::Node* child : n->children())
            walk(child);
    };
    // With no running scene the list stays empty, and TapNode plays a tick instead.
    if (const eng::Scene* root = eng::Director::instance().runningScene()) walk(root);
    return out;
}

class Session {
public:
    Session(const Options& o, Report& r) : o_(o), r_(r), rng_{eng::Random(o.seed)} {}

    void run() {
        launch();
        while (r_.events < o_.events) {
            if (!runner_) break;
            if (watcher_->ended) {
                ++r_.restarts;
                launch();
            }
            const Weighted* w = &pick(rng_);
            // A child who finds nothing that works keeps trying rather than
            // going back, so a screen with no way on is stayed on.
            if (w->move == Move::Back && oracles_ && oracles_->insisting()) w = &kTapNode;
            // Counted after the swap above, so a back press turned into a node tap counts as
            // tap-node.
            ++r_.moves[w->name];
            play(w->move);
            // Raised before afterMove, so the number in a dead-end report counts from 1.
            ++r_.events;
            // A relaunch that failed above leaves no runner; the move had no effect and the
            // session ends here.
            if (!runner_) break;
            if (oracles_) oracles_->afterMove(r_.events);
            runner_->draw();
            r_.screens.insert(replay::screenDescription());
        }
        // The dump and the settings need the live game, so they are taken before the teardown.
        if (runner_) {
            r_.finalDump = replay::treeDumpJson();
            r_.finalSettings = replay::settingsJson();
        }
        keepFindings();
        watcher_.reset();
        runner_.reset();
    }

private:
    // Copies the findings of one launch and drops its oracles. The limit in keep applies to the
    // session as a whole, not to each launch. Without oracles, as before the first launch, it does
    // nothing.
    void keepFindings() {
        if (!oracles_) return;
        for (const std::string& line : oracles_->leakedLoops)
            keep(r_.leakedLoops, line);
        for (const std::string& line : oracles_->deadEnds)
            keep(r_.deadEnds, line);
        oracles_.reset();
    }

    void launch() {
        keepFindings();
        watcher_.reset();
        runner_.reset();  // the old game ends before the new one starts
        replay::Options ro;
        ro.assets = o_.assets;
        ro.data = o_.dir + "/data";  // kept across launches, as the device keeps it
        // Numbered by restarts, launch-0 first, so a relaunch does not write into the folder of
        // the one before.
        ro.out = o_.dir + "/launch-" + std::to_string(r_.restarts);
        // The game gets the same seed at each launch, while rng_ runs on, so the moves after a
        // restart are new ones.
        ro.seed = o_.seed;
        runner_ = std::make_unique<replay::Runner>(ro, stdout);
        std::string why;
        if (!runner_->open(&why)) {
            r_.failures.push_back("open: " + why);
            runner_.reset();  // nothing more can be played
            return;
        }
        watcher_ = std::make_unique<Watcher>(r_);
        oracles_ = std::make_unique<Oracles>();
        const auto& s = kSurfaces[rng_.below(std::size(kSurfaces))];
        // Only the first launch plays the way to the chosen screen; a restart begins at the launch
        // itself. The surface size goes to reach here, in place of the Surface command below.
        if (r_.restarts == 0 && !o_.start.empty()) {
            const replay::Outcome out =
                screens::reach(*runner_, screens::find(o_.start), s[0], s[1]);
            if (out.status != replay::kOk) r_.failures.push_back("start: " + out.message);
            return;
        }
        run(command(Op::Surface, {double(s[0]), double(s[1])}));
    }

    // Adds up the ticks the command is laid out to take, then plays it. A command that fails is
    // noted, up to 20 of them, and the session goes on.
    void run(const Command& c) {
        if (!runner_) return;
        for (const replay::Step& s : replay::timedSteps(c))
            if (s.kind == replay::Step::Kind::Ticks) r_.ticks += s.ticks;
        const replay::Outcome out = runner_->run(c);
        if (out.status != replay::kOk && r_.failures.size() < 20)
            r_.failures.push_back(out.message);
    }

    // Whole design units with both edges included, so a width of 480 gives 0 to 480. Each call
    // uses up a draw.
    double x() { return static_cast<double>(rng_.between(0, long(design().width))); }
    double y() { return static_cast<double>(rng_.between(0, long(design().height))); }
    static eng::Size design() { return eng::Director::instance().winSize(); }

    // Moves listed here are bracketed by the oracles. A new move that uses a finger belongs in
    // this list, or its effect is not judged.
    static bool isTouch(Move m) {
        return m == Move::TapAnywhere || m == Move::TapNode || m == Move::Drag ||
               m == Move::LongDrag || m == Move::CancelledTouch;
    }

    // The comparison spans the whole move with its ticks, so a long drag of many commands counts
    // as one touch.
    void play(Move m) {
        if (isTouch(m) && oracles_) oracles_->beforeTouch();
        playMove(m);
        if (isTouch(m) && oracles_) oracles_->afterTouch();
    }

    void playMove(Move m) {
        switch (m) {
            case Move::TapAnywhere:
                // A braced list is evaluated left to right, so x is drawn before y with any
                // compiler. As plain function arguments the order would be open, and one seed
                // could play differently.
                run(command(Op::Tap, {x(), y()}));
                break;
            case Move::TapNode: {
                const auto centres = touchableCentres(design());
                if (centres.empty()) {
                    // Nothing to tap: a single tick lets the game move on, perhaps to a screen
                    // with nodes.
                    run(command(Op::Tick, {}, 1));
                    break;
                }
                const eng::Point p = centres[std::size_t(rng_.below(long(centres.size())))];
                run(command(Op::Tap, {std::round(p.x), std::round(p.y)}));
                break;
            }
            case Move::Drag: {
                const long steps = rng_.between(2, 12);
                // Between 0.05 and 0.60 seconds.
                const double secs = double(rng_.between(5, 60)) / 100.0;
                run(command(Op::Drag, {x(), y(), x(), y(), double(steps), secs}, steps));
                break;
            }
            case Move::LongDrag: {
                // A finger wandering over the screen: painting, rubbing, scrubbing.
                const long legs = rng_.between(3, 8);
                double px = x(), py = y();
                run(command(Op::Down, {px, py}));
                for (long i = 0; i < legs; ++i) {
                    const double nx = x(), ny = y();
                    const long steps = rng_.between(10, 30);
                    for (long k = 1; k <= steps; ++k) {
                        // Runs from 1/steps to 1, so the last step lands on the leg's end, where
                        // the next leg starts. From 100 to 200 in 10 steps, k = 3 gives 130.
                        const double f = double(k) / double(steps);
                        run(command(Op::Move, {std::round(px + (nx - px) * f),
                                               std::round(py + (ny - py) * f)}));
                        // One tick for each point, so the game handles the path bit by bit.
                        run(command(Op::Tick, {}, 1));
                    }
                    px = nx;
                    py = ny;
                }
                run(command(Op::Up, {px, py}));
                run(command(Op::Tick, {}, 1));
                break;
            }
            case Move::Back:
                run(command(Op::Back, {}));
                run(command(Op::Tick, {}, 1));
                break;
            case Move::GoAway:
                run(command(Op::Pause, {}));
                // May be 0 ticks: a resume straight after the pause.
                run(command(Op::Tick, {}, rng_.between(0, 120)));
                if (rng_.below(4) == 0)
                    run(command(Op::LoseContext, {}));  // the surface went with it
                run(command(Op::Resume, {}));
                break;
            case Move::LoseContext:
                run(command(Op::LoseContext, {}));
                break;
            case Move::NewSurface: {
                const auto& s = kSurfaces[rng_.below(std::size(kSurfaces))];
                run(command(Op::Surface, {double(s[0]), double(s[1])}));
                break;
            }
            case Move::CancelledTouch: {
                const double px = x(), py = y();
                run(command(Op::Down, {px, py}));
                run(command(Op::Tick, {}, rng_.between(1, 20)));
                run(command(Op::Move, {x(), y()}));
                run(command(Op::Tick, {}, 1));
                run(command(Op::Cancel, {px, py}));
                // Gives the game a tick to react to the cancel before afterTouch compares the
                // tree.
                run(command(Op::Tick, {}, 1));
                break;
            }
            case Move::Wait:
                run(command(Op::Tick, {}, rng_.between(6, 180)));
                break;
            case Move::Ticks:
                run(command(Op::Tick, {}, rng_.between(1, 8)));
                break;
        }
    }

    const Options& o_;
    Report& r_;
    Rng rng_;
    // Declared before the two observers so that it is destroyed after them, should run() not have
    // reset them.
    std::unique_ptr<replay::Runner> runner_;
    std::unique_ptr<Watcher> watcher_;
    std::unique_ptr<Oracles> oracles_;
};

// 64-bit FNV-1a as 16 hex digits, padded with zeros so the length is fixed; buf has one more place
// for the terminator. The loop takes unsigned char, since a negative char would set the high bits
// of the xor.
std::string fnv1a(const std::string& s) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

template <class List>
std::string array(const List& items) {
    std::string out = "[";
    for (const auto& s : items) {
        // The opening bracket is one character, so a longer string means an item is already there
        // and needs a comma.
        if (out.size() > 1) out += ',';
        out += replay::json::quoted(s);
    }
    return out + "]";
}

}  // namespace

Report runSession(const Options& options) {
    Report r;
    r.seed = options.seed;
    r.start = options.start;
    std::error_code ec;
    // Taking ec makes a folder that cannot be made no exception here.
    fs::create_directories(options.dir, ec);
    Session(options, r).run();
    return r;
}

std::string reportJson(const Report& r) {
    std::string out = "{\"seed\":" + std::to_string(r.seed);
    if (!r.start.empty()) out += ",\"start\":" + replay::json::quoted(r.start);
    out += ",\"clean\":" + std::string(r.clean() ? "true" : "false");
    out += ",\"events\":" + std::to_string(r.events);
    out += ",\"ticks\":" + std::to_string(r.ticks);
    out += ",\"restarts\":" + std::to_string(r.restarts);
    // The many-session runner in main.cpp searches for this key as literal text, followed at once
    // by the bracket and unspaced items, so its spelling and spacing must stay.
    out += ",\"screens\":" + array(r.screens);
    out += ",\"moves\":{";
    bool first = true;
    for (const auto& [name, n] : r.moves) {
        if (!first) out += ',';
        first = false;
        out += replay::json::quoted(name) + ":" + std::to_string(n);
    }
    out += "},\"glErrors\":" + std::to_string(r.glErrors);
    out += ",\"warnings\":" + array(r.warnings);
    out += ",\"missing\":" + array(r.missing);
    out += ",\"failures\":" + array(r.failures);
    out += ",\"leakedLoops\":" + array(r.leakedLoops);
    out += ",\"deadEnds\":" + array(r.deadEnds);
    out += ",\"dump\":\"" + fnv1a(r.finalDump) + "\"";
    out += ",\"settings\":\"" + fnv1a(r.finalSettings) + "\"}";
    return out;
}

}  // namespace monkey
