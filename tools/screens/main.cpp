// lunetta-screens: the screen table (ScreenTable.h) played row by row, a
// picture of each screen as reached and after a while of its activity.
//
//   lunetta-screens --out out/screens [--ticks 300] [--only makeup]
//
// Writes OUT/NAME-reached.png and OUT/NAME-later.png; exits 1 when a row's
// script fails (its line and message printed).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runner.h"
#include "ScreenTable.h"

int main(int argc, char** argv) {
    std::string out = "out/screens", only;
    long ticks = 300;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--out")
            out = v;
        else if (k == "--ticks")
            ticks = std::atol(v.c_str());
        else if (k == "--only")
            only = v;
    }
    std::string why;
    if (!screens::parseAll(&why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    int failed = 0;
    for (const screens::Screen& s : screens::table()) {
        if (!only.empty() && s.name != only) continue;
        replay::Options o;
        o.out = out;
        replay::Runner run(o, stdout);
        if (!run.open(&why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        auto shot = [&](const char* what) {
            replay::ParseError e;
            return run.run(*replay::parseLine("shot \"" + s.name + "-" + what + ".png\"", 0, &e));
        };
        replay::Outcome r = screens::reach(run, s, 384, 512);
        if (r.status == replay::kOk) r = shot("reached");
        screens::Activity more(s);
        if (r.status == replay::kOk) r = more.play(run, ticks);
        if (r.status == replay::kOk) r = shot("later");
        std::printf("%-10s %s\n", s.name.c_str(),
                    r.status == replay::kOk
                        ? "ok"
                        : ("line " + std::to_string(r.line) + ": " + r.message).c_str());
        failed += r.status != replay::kOk;
    }
    return failed ? 1 : 0;
}
