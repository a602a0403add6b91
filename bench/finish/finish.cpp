// lunetta-finish: what the dress-up room's done tap costs the game thread.
//
//   lunetta-finish [--runs N]      (release build; pin it: taskset -c 12,13)
//
// Plays to the dress-up room (the screen table's row), taps done and times
// the tick that takes her picture and builds the finale (its frame drawn and
// finished), then the worst tick of the finale's first second. Twice: with
// the picture's write awaited in that tick, as tests and the headless runner
// do (the same work on the game thread as an encode there), and in real time,
// as the player and Android run it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GameState.h"
#include "Runner.h"
#include "ScreenTable.h"
#include "Script.h"
#include "eng/Background.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

namespace {

// The done button: the praise placeholder shows the same picture off screen.
const eng::Node* doneButton() {
    const eng::Node* found = nullptr;
    std::function<void(const eng::Node*)> walk = [&](const eng::Node* n) {
        if (!n->isVisible()) return;
        if (auto* s = dynamic_cast<const eng::Sprite*>(n);
            s && s->texture() && s->position().x < 768 &&
            s->texture()->path().ends_with("spa/grid/next.png"))
            found = n;
        for (const eng::Node* c : n->children())
            walk(c);
    };
    walk(eng::Director::instance().runningScene());
    return found;
}

struct Times {
    double doneTick = 0, doneFrame = 0, worstAfter = 0;
};

bool once(bool awaited, Times& out) {
    replay::Options o;
    o.out = "out/finish";
    o.drawEveryTick = true;
    o.timeTicks = true;
    o.paceWhileWorking = true;
    replay::Runner run(o, stdout);
    std::string why;
    if (!run.open(&why)) {
        std::fprintf(stderr, "lunetta-finish: %s\n", why.c_str());
        return false;
    }
    eng::background::setAwaitResults(awaited);
    const replay::Outcome reached = screens::reach(run, screens::find("dress-up"), 768, 1024);
    // The done button shows once she wears something of each kind.
    for (const char* line : {"tap-node \"Lunetta png/Dresses/Selection grid/1.png\"", "wait 0.6",
                             "tap-node \"Lunetta png/Dresses/crown/grid/3.png\"", "wait 0.8",
                             "tap-node \"Lunetta png/Dresses/Selection grid/3.png\"", "wait 0.6",
                             "tap-node \"Lunetta png/Dresses/dresses/grid/1.png\"", "wait 2"}) {
        replay::ParseError e;
        const auto c = replay::parseLine(line, 0, &e);
        const replay::Outcome step = c ? run.run(*c) : replay::Outcome{};
        if (!c || step.status != replay::kOk) {
            std::fprintf(stderr, "lunetta-finish: %s: %s\n", line,
                         c ? step.message.c_str() : e.message.c_str());
            return false;
        }
    }
    const eng::Node* done = doneButton();
    if (reached.status != replay::kOk || !done) {
        std::fprintf(stderr, "lunetta-finish: cannot reach the done button: %s\n",
                     reached.message.c_str());
        return false;
    }
    const eng::Point p = replay::worldCentre(*done);
    run.clearTickTimes();
    replay::Command tap;
    tap.op = replay::Op::Tap;
    tap.numbers = {p.x, p.y};
    run.run(tap);
    replay::Command wait;
    wait.op = replay::Op::Tick;
    wait.count = 60;
    run.run(wait);
    bool seen = false;
    for (const replay::TickTime& t : run.tickTimes()) {
        const double ms = (t.tick + t.draw + t.finish) * 1000;
        if (!seen && t.screen.rfind("BeachScene", 0) == 0) {
            seen = true;
            out.doneTick = t.tick * 1000;
            out.doneFrame = ms;
        } else if (seen) {
            out.worstAfter = std::max(out.worstAfter, ms);
        }
    }
    eng::background::finish();
    eng::background::setAwaitResults(true);
    if (!seen) std::fprintf(stderr, "lunetta-finish: the finale never came\n");
    return seen;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
    std::printf("%-10s %10s %10s %14s   (ms, median of %d; each run)\n", "write", "done tick",
                "its frame", "worst after", runs);
    for (bool awaited : {true, false}) {
        std::vector<double> tick, frame, after;
        std::string each;
        for (int r = 0; r < runs; ++r) {
            Times t;
            if (!once(awaited, t)) return 1;
            tick.push_back(t.doneTick);
            frame.push_back(t.doneFrame);
            after.push_back(t.worstAfter);
            char buf[48];
            std::snprintf(buf, sizeof buf, " %.1f", t.doneTick);
            each += buf;
        }
        std::printf("%-10s %10.1f %10.1f %14.1f   done ticks:%s\n",
                    awaited ? "awaited" : "real time", median(tick), median(frame), median(after),
                    each.c_str());
    }
    return 0;
}
