// The command line and the answer mode around the runner.
#include <stdio.h>

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "Json.h"
#include "Runner.h"
#include "eng/Files.h"

namespace replay {
namespace {

constexpr const char* kUsage =
    "usage: lunetta-replay [--assets DIR] [--data DIR] [--out DIR] [--seed N]\n"
    "                      [--draw-every-tick] [--stdin] [SCRIPT]\n";

struct Args {
    Options options;
    std::string script;
    bool answerMode = false;
    bool help = false;
};

// Fills a from left to right and stops at the first bad argument with the reason in why; what was
// parsed before it stays in a. How the options combine is checked only after the loop, so their
// order does not matter.
bool parseArgs(int argc, const char* const* argv, Args& a, std::string& why) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the value whatever it looks like, and moves i past it: "--out
        // --stdin" names a folder "--stdin" and does not turn on the answer mode.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                why = std::string(arg) + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--assets") {
            if (!value(a.options.assets)) return false;
        } else if (arg == "--data") {
            if (!value(a.options.data)) return false;
        } else if (arg == "--out") {
            if (!value(a.options.out)) return false;
        } else if (arg == "--seed") {
            std::string n;
            if (!value(n)) return false;
            const auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), a.options.seed);
            // from_chars stops at the first character that does not fit, so the end pointer is
            // compared too: "12x" parses 12 but leaves p at the x and is refused.
            if (n.empty() || ec != std::errc() || p != n.data() + n.size()) {
                why = "--seed takes a whole number, not '" + n + "'";
                return false;
            }
        } else if (arg == "--draw-every-tick") {
            a.options.drawEveryTick = true;
        } else if (arg == "--stdin") {
            a.answerMode = true;
        } else if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else if (arg.size() > 1 && arg.front() == '-') {
            why = "unknown option " + std::string(arg);
            return false;
        } else if (!a.script.empty()) {
            why = "one SCRIPT only";
            return false;
        } else {
            a.script = arg;
        }
    }
    // Help needs neither SCRIPT nor --stdin, so it leaves before that check. A bad argument
    // anywhere on the line has already won over it.
    if (a.help) return true;
    // Exactly one source of commands is allowed. The two sides are equal in both bad cases:
    // --stdin with a SCRIPT (true == true) and neither of them (false == false).
    if (a.answerMode == !a.script.empty()) {
        why = a.answerMode ? "--stdin reads no SCRIPT" : "no SCRIPT given";
        return false;
    }
    return true;
}

std::string answer(const Outcome& o) {
    if (o.status == kOk)
        return o.result.empty() ? "{\"ok\":true}" : "{\"ok\":true,\"result\":" + o.result + "}";
    return "{\"ok\":false,\"error\":" +
           json::quoted("line " + std::to_string(o.line) + ": " + o.message) + "}";
}

// Reads until getline gives -1 and returns the largest status met. A failed command does not end
// the loop, so later lines still run against the same game.
int answerCommands(Runner& runner, std::FILE* in, std::FILE* out) {
    int worst = kOk;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    int lineNo = 0;
    ssize_t got = 0;
    while ((got = getline(&buffer, &capacity, in)) >= 0) {
        ++lineNo;
        std::string_view line(buffer, static_cast<std::size_t>(got));
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        ParseError e;
        Outcome o;
        // parseLine gives no command for a bad line and for a blank one alike; only the bad one
        // sets e.line. For the blank one o keeps its defaults and is answered as ok.
        if (auto cmd = parseLine(line, lineNo, &e)) {
            // Inline output puts a "-" target into the answer itself; written to out separately it
            // would break the pairing of lines.
            o = runner.run(*cmd, true);
        } else if (e.line != 0) {
            o.status = kBroken;
            o.line = e.line;
            o.message = e.message;
        }
        // Blank and comment lines are answered too: one line in, one line out.
        const std::string text = answer(o) + "\n";
        std::fwrite(text.data(), 1, text.size(), out);
        // The sender may wait for this answer before it sends its next line, so it cannot stay in
        // the buffer.
        std::fflush(out);
        if (o.status > worst) worst = o.status;
    }
    // getline allocates and grows the buffer with malloc, and the caller has to free it, also
    // after the end of input.
    std::free(buffer);
    return worst;
}

}  // namespace

// The script is read and parsed before the Runner exists, so an unreadable or bad script leaves no
// output folder and no event log behind. The streams are parameters and the result is the exit
// status.
int runMain(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
    Args args;
    std::string why;
    if (!parseArgs(argc, argv, args, why)) {
        std::fprintf(err, "lunetta-replay: %s\n%s", why.c_str(), kUsage);
        return kBroken;
    }
    if (args.help) {
        std::fputs(kUsage, out);
        return kOk;
    }

    Script script;
    if (!args.answerMode) {
        const auto text = eng::files::readFile(args.script);
        if (!text) {
            std::fprintf(err, "lunetta-replay: cannot read %s\n", args.script.c_str());
            return kBroken;
        }
        script = parseScript(*text);
        // A bad line stops the run before anything plays.
        if (script.error) {
            std::fprintf(err, "lunetta-replay: %s:%d: %s\n", args.script.c_str(),
                         script.error->line, script.error->message.c_str());
            return kBroken;
        }
    }

    Runner runner(args.options, out);
    if (!runner.open(&why)) {
        std::fprintf(err, "lunetta-replay: %s\n", why.c_str());
        return kBroken;
    }
    int status = kOk;
    if (args.answerMode) {
        status = answerCommands(runner, in, out);
    } else {
        const Outcome o = runner.runScript(script);
        if (o.status != kOk)
            std::fprintf(err, "lunetta-replay: %s:%d: %s\n", args.script.c_str(), o.line,
                         o.message.c_str());
        status = o.status;
    }
    // Checked last, since any command may have added events. An incomplete log turns even a good
    // run into kBroken.
    if (!runner.eventsWritten()) {
        std::fprintf(err, "lunetta-replay: cannot write %s/events.jsonl\n",
                     args.options.out.c_str());
        status = kBroken;
    }
    return status;
}

}  // namespace replay
