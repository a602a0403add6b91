// The program: its command line, exit statuses and the answer mode, in-process
// and as the real binary.
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ReplayFixture.h"
#include "eng/Image.h"

namespace replay_tests {
namespace {

namespace fs = std::filesystem;

// A final newline adds no empty entry, while blank lines in the middle are kept, so the counts
// checked below are true line counts.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

// Collects six bits per digit and emits a byte once eight are there. For "Zg==", Z is 25 and g is
// 32, so acc is 1632 with 12 bits; shifting right by 4 gives 102, the letter f. The '=' is no
// digit and ends the loop, dropping the 4 spare bits.
std::string unbase64(const std::string& s) {
    auto digit = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : s) {
        const int d = digit(c);
        if (d < 0) break;
        acc = acc << 6 | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

TEST_F(ReplayTest, ExitStatusesNameTheLine) {
    fs::create_directories(dir + "/out");
    // A path below a regular file cannot be created whatever the user's permissions, so the cases
    // that write to blocker/ must fail.
    std::ofstream(dir + "/out/blocker") << "a file where a folder would go";
    struct Case {
        const char* script;  // null: the script file does not exist
        int status;
        const char* says;  // in the message, after the script's name
        bool ran;          // events.jsonl was written
    } cases[] = {
        {"wait 0.1\nexpect scene GDPRScene\nshot a.png\n", replay::kOk, nullptr, true},
        {"wait 0.1\n\nexpect scene MainScene\nshot a.png\n", replay::kFailed,
         ":3: expect scene MainScene: the running screen is GDPRScene", true},
        {"# none there\ntap-node nothing.png\nshot a.png\n", replay::kFailed,
         ":2: tap-node: no visible node shows 'nothing.png'", true},
        {"wait 1\njump 3\nshot a.png\n", replay::kBroken, ":2: unknown command 'jump'", false},
        {"tap 1 x\n", replay::kBroken, ":1: tap: 'x' is not a number", false},
        {"wait 0.1\nshot blocker/a.png\n", replay::kBroken, ":2: cannot write", true},
        {"dump blocker/tree.json\n", replay::kBroken, ":1: cannot write", true},
        {nullptr, replay::kBroken, "cannot read", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "(no script)");
        // The cases share one output folder. A log or picture left by an earlier case would make
        // the exists checks below speak for the wrong run.
        fs::remove(dir + "/out/events.jsonl");
        fs::remove(dir + "/out/a.png");
        // A fresh script name per case lets the message check tell which script was named.
        const std::string name = "s" + std::to_string(++n) + ".replay";
        const std::string path = c.script ? writeScript(name, c.script) : dir + "/missing.replay";
        const int status = runMain({"--out", dir + "/out", "--data", dir + "/data", path});
        EXPECT_EQ(status, c.status) << errors;
        EXPECT_EQ(fs::exists(dir + "/out/events.jsonl"), c.ran);
        if (c.says) {
            EXPECT_NE(errors.find(std::string(c.script ? name : "missing.replay")),
                      std::string::npos)
                << errors;
            EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        } else {
            // A run that succeeds must leave the error stream empty, not merely free of a known
            // message.
            EXPECT_EQ(errors, "");
        }
        // A failure stops the run: the shot after it is never taken.
        EXPECT_EQ(fs::exists(dir + "/out/a.png"), c.status == replay::kOk);
    }
}

TEST_F(ReplayTest, BadCommandLinesAreRefused) {
    // The script itself is good, so a refusal can only come from the arguments.
    const std::string script = writeScript("ok.replay", "tick\n");
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--seed", "x", script},
        {"--seed", script},
        {"--out"},
        {"--bogus", script},
        {script, script},
        {"--stdin", script},
    };
    for (const auto& args : bad) {
        // The first argument labels a failure; the empty list has none to show.
        EXPECT_EQ(runMain(args), replay::kBroken) << (args.empty() ? "" : args[0]);
        EXPECT_NE(errors.find("usage: lunetta-replay"), std::string::npos) << errors;
    }
    // Asking for help is a success and prints to standard output, whereas the refusals above put
    // the usage text on standard error.
    EXPECT_EQ(runMain({"--help"}), replay::kOk);
    EXPECT_NE(printed.find("--draw-every-tick"), std::string::npos);
}

TEST_F(ReplayTest, AnswerModeAnswersEveryLine) {
    const std::string input =
        "wait 1\n"
        "\n"
        "# a note\n"
        "expect scene GDPRScene\n"
        "expect scene MainScene\n"
        "jump 2\n"
        "tap 1 x\n"
        "dump -\n"
        "settings -\n"
        "shot -\n"
        "tap-node GDPRView/i_agree.png\n"
        "settings -\n";
    const int status = runMain({"--stdin", "--out", dir + "/out", "--data", dir + "/data"}, input);
    EXPECT_EQ(status, replay::kBroken);  // the worst answer: a line that does not parse
    const auto answers = lines(printed);
    // Fatal, because the indexes below go up to 11.
    ASSERT_EQ(answers.size(), 12u) << printed;
    std::vector<Json> a;
    for (const auto& l : answers) {
        auto j = parseJson(l);
        ASSERT_TRUE(j) << l;
        a.push_back(*j);
    }
    for (int i : {0, 1, 2, 3, 7, 8, 9, 10, 11})
        EXPECT_TRUE(a[i]["ok"].boolean) << answers[i];
    EXPECT_EQ(answers[0], "{\"ok\":true}");
    for (int i : {4, 5, 6})
        EXPECT_FALSE(a[i]["ok"].boolean) << answers[i];
    // rfind with position 0 matches at the start only, so 0 means the text begins with this
    // prefix.
    EXPECT_EQ(a[4]["error"].text.rfind("line 5: expect scene MainScene", 0), 0u) << answers[4];
    EXPECT_EQ(a[5]["error"].text, "line 6: unknown command 'jump'");
    EXPECT_EQ(a[6]["error"].text.rfind("line 7: ", 0), 0u) << answers[6];

    const Json& dump = a[7]["result"];
    EXPECT_EQ(dump["scene"].text, "GDPRScene");
    EXPECT_EQ(dump["time"].number, 1.0);
    EXPECT_EQ(dump["root"]["type"].text, "eng::Scene");
    EXPECT_EQ(a[8]["result"].type, Json::Type::Object);
    EXPECT_TRUE(a[8]["result"].fields.empty());
    // With "-" a shot comes back as base64 text inside the JSON, so it is decoded to PNG bytes
    // first. No surface command was given, so the picture has the runner's starting size.
    const std::string png = unbase64(a[9]["result"].text);
    const auto picture = eng::decodePng(png.data(), png.size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 768);
    EXPECT_EQ(picture->height, 1024);
    EXPECT_TRUE(a[11]["result"]["UserConsent"].boolean);
    // Failed lines are reported in their answers, not on the error stream.
    EXPECT_EQ(errors, "");
}

// The binary itself, through the shell.
int shell(const std::string& command) {
    // std::system returns a wait status, not the exit code itself. A shell that did not exit
    // normally becomes -1, which equals none of the expected statuses.
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(ReplayTest, TheBinaryExitsWithTheStatusAndKeepsAnswersClean) {
    const std::string bin = LUNETTA_REPLAY_BIN;
    // The paths go into the command line unquoted, so neither the folders nor the script names may
    // contain spaces.
    const std::string common = " --assets " LUNETTA_ASSET_DIR " --out " + dir + "/out";
    // Plain numbers here and below pin what a calling shell sees: 0 for success, 1 for a failed
    // expectation, 2 for a script that does not parse.
    EXPECT_EQ(shell(bin + common + " " + writeScript("ok.replay", "tick\n") + " 2>/dev/null"), 0);
    EXPECT_EQ(
        shell(bin + common + " " + writeScript("x.replay", "expect scene X\n") + " 2>/dev/null"),
        1);
    EXPECT_EQ(shell(bin + common + " " + writeScript("bad.replay", "wait x\n") + " 2>/dev/null"),
              2);

    // The game prints "tag 1" when a station opens: it goes to the standard
    // error, the answers alone to the standard output.
    const std::string input = writeScript(
        "drive.txt",
        "tap-node GDPRView/i_agree.png\nwait 4\ntap-node mainscene/button.png\nwait 4.5\n"
        "tap-node selection/1.png\nwait 0.5\ntap-node selection/n-1.png\nwait 1\n"
        "tap-node \"level selection/1.png\"\nwait 2.5\ndump -\n");
    // Separate files for the two streams; with both in one, a stray game line among the answers
    // could not be told from error output.
    const std::string out = dir + "/answers.txt", err = dir + "/errors.txt";
    EXPECT_EQ(shell(bin + common + " --stdin < " + input + " > " + out + " 2> " + err), 0);
    const auto answers = lines(file(out));
    // Five taps, five waits and one dump. A game line leaking into standard output would raise the
    // count or fail to parse.
    ASSERT_EQ(answers.size(), 11u) << file(out);
    for (const auto& l : answers) {
        const auto j = parseJson(l);
        ASSERT_TRUE(j) << l;
        EXPECT_TRUE((*j)["ok"].boolean) << l;
    }
    EXPECT_NE(file(err).find("tag 1"), std::string::npos) << file(err);
    bool printedTag = false;
    // The same text must also be in the event log, as an event of kind stdout.
    for (const auto& e : ofKind(events("out"), "stdout"))
        printedTag |= e["text"].text == "tag 1";
    EXPECT_TRUE(printedTag);
}

TEST_F(ReplayTest, SameScriptSameBytesWhetherOrNotEveryTickIsDrawn) {
    // Separate processes, as the runner is used: effect ids count per process.
    // The hearts on the chosen princess come from the seeded particle source.
    const std::string script = writeScript(
        "hearts.replay",
        "tap-node GDPRView/i_agree.png\nwait 4\ntap-node mainscene/button.png\nwait 4.5\n"
        "tap-node selection/1.png\nwait 0.3\nshot hearts.png\ndump tree.json\n");
    // extra follows the folder name directly, so it has to begin with a space. Each name gets its
    // own output folder, which keeps the four runs comparable afterwards.
    auto run = [&](const std::string& name, const std::string& extra) {
        return shell(std::string(LUNETTA_REPLAY_BIN) + " --assets " LUNETTA_ASSET_DIR " --out " +
                     dir + "/" + name + extra + " " + script);
    };
    ASSERT_EQ(run("a", ""), 0);
    ASSERT_EQ(run("b", ""), 0);
    ASSERT_EQ(run("drawn", " --draw-every-tick"), 0);
    ASSERT_EQ(run("seeded", " --seed 2"), 0);

    // file() returns an empty string for a missing file, so two absent pictures would compare
    // equal without this check.
    EXPECT_FALSE(file("a/hearts.png").empty());
    for (const char* other : {"b", "drawn"}) {
        EXPECT_EQ(file("a/events.jsonl"), file(std::string(other) + "/events.jsonl")) << other;
        EXPECT_EQ(file("a/tree.json"), file(std::string(other) + "/tree.json")) << other;
        EXPECT_EQ(file("a/hearts.png"), file(std::string(other) + "/hearts.png")) << other;
    }
    // Another seed, other hearts (when the hearts exist at all).
    bool heartsMissing = false;
    // When the heart pictures are missing, the seed has nothing visible to change and the two
    // shots may well be identical. A path starting with this prefix in the first run's log skips
    // the comparison.
    for (const auto& m : ofKind(events("a"), "missing-asset"))
        heartsMissing |= m["path"].text.rfind("selection/heart", 0) == 0;
    if (!heartsMissing) {
        EXPECT_NE(file("a/hearts.png"), file("seeded/hearts.png"));
    }
    // The seed may change the picture but not the logged events or their times.
    EXPECT_EQ(file("a/events.jsonl"), file("seeded/events.jsonl"));
}

}  // namespace
}  // namespace replay_tests
