/*
 * Plays a parsed script inside a host that owns the tick loop. The host calls prelude before the
 * game starts, then beforeTick and afterTick around each tick; both lead to runDue, which carries
 * out commands until one asks for ticks. A command becomes either an immediate action or a list of
 * steps, touches and tick counts, and that list is used up before the next command is taken. A
 * failure clears playing_, which stops everything that follows.
 */
#include "ScriptPlayer.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "GameState.h"
#include "Output.h"
#include "eng/Director.h"
#include "eng/Files.h"
#include "eng/Settings.h"
#include "lunetta/HostLifecycle.h"

namespace replay {
namespace {

// As the runner hands a touch over: design units to view pixels, touch 0.
void handTouch(Phase phase, double x, double y) {
    eng::Director& d = eng::Director::instance();
    const eng::Point view = d.convertToView({static_cast<float>(x), static_cast<float>(y)});
    const eng::TouchPoint p{0, view.x, view.y};
    // The cast keeps only the number, so Phase and eng::TouchPhase must number their phases alike.
    d.handleTouches(static_cast<eng::TouchPhase>(phase), &p, 1);
}

}  // namespace

// resize, loseContext and shot are called without a check, so a host must supply those its script
// reaches; output, waiting and mute may be left empty.
ScriptPlayer::ScriptPlayer(Script script, std::string name, Window window)
    : script_(std::move(script)), name_(std::move(name)), window_(std::move(window)) {}

// Commands taken here move next_ on, so runDue does not repeat them. With "setting a 1", "surface
// 768 1024", "wait 1", the setting is stored, 768 x 1024 is returned and the wait is left for the
// first beforeTick.
std::optional<ScriptPlayer::Surface> ScriptPlayer::prelude() {
    const auto& cs = script_.commands;
    while (next_ < cs.size() && cs[next_].op == Op::Setting && playing_)
        run(cs[next_++]);
    if (playing_ && next_ < cs.size() && cs[next_].op == Op::Surface) {
        const auto& n = cs[next_++].numbers;
        return Surface{static_cast<int>(n[0]), static_cast<int>(n[1])};
    }
    return std::nullopt;
}

// The tick about to run is counted off after the due commands. For "tick 2", pending_ becomes 2,
// then 1 before the first tick and 0 before the second, so the afterTick of the second goes on to
// the next command.
void ScriptPlayer::beforeTick() {
    runDue();
    if (pending_ > 0) --pending_;
}

void ScriptPlayer::afterTick() {
    ++ticks_;
    runDue();
}

void ScriptPlayer::runDue() {
    while (playing_ && pending_ == 0) {
        // Asked again on every pass, because a command just carried out, such as lose-context, may
        // be what makes the host wait. Nothing is consumed, so play resumes at the same step.
        if (window_.waiting && window_.waiting()) return;
        if (step_ < steps_.size()) {
            const Step& s = steps_[step_++];
            // A count of 0 leaves pending_ at 0, and the loop goes straight on.
            if (s.kind == Step::Kind::Ticks)
                pending_ = s.ticks;
            else
                handTouch(s.phase, s.x, s.y);
            continue;
        }
        if (next_ >= script_.commands.size()) {
            playing_ = false;
            std::printf("lunetta: %s played to its end after %ld ticks, on %s\n", name_.c_str(),
                        ticks_, screenDescription().c_str());
            std::fflush(stdout);
            return;
        }
        run(script_.commands[next_++]);
    }
}

void ScriptPlayer::fail(const Command& c, const std::string& why) {
    std::fprintf(stderr, "lunetta: %s:%d: %s\n", name_.c_str(), c.line, why.c_str());
    status_ = 1;
    failedLine_ = c.line;
    failure_ = why;
    playing_ = false;
}

bool ScriptPlayer::write(const Command& c, const std::string& bytes) {
    // The host's output comes first and receives "-" like any other name.
    if (window_.output) {
        std::string why;
        if (window_.output(c.text, bytes, &why)) return true;
        fail(c, "cannot write " + c.text + ": " + why);
        return false;
    }
    if (c.text == "-") {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
            std::fflush(stdout) == 0)
            return true;
        fail(c, "cannot write to the standard output");
        return false;
    }
    const std::filesystem::path path(c.text);
    std::error_code ec;
    // A bare name such as "title.png" has no parent, and an empty path must not reach
    // create_directories.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::string why = ec ? ec.message() : "";
    if (!ec && writeOutput(path.string(), bytes, why)) return true;
    fail(c, "cannot write " + path.string() + ": " + why);
    return false;
}

void ScriptPlayer::run(const Command& c) {
    steps_ = timedSteps(c);
    step_ = 0;
    // A wait too short to make a tick may have no steps, and is then already complete.
    if (!steps_.empty() || c.op == Op::Wait || c.op == Op::Tick) return;
    switch (c.op) {
        case Op::Surface: {
            const int w = static_cast<int>(c.numbers[0]), h = static_cast<int>(c.numbers[1]);
            window_.resize(w, h);
            lunetta::host::surfaceChanged(w, h);
            return;
        }
        case Op::TapNode: {
            // seen tells an image that is not shown at all from one shown fewer than N times.
            long seen = 0;
            const eng::Node* found = findShownNode(c.text, c.count, &seen);
            if (!found && seen == 0) {
                fail(c, "tap-node: no visible node shows '" + c.text + "'");
                return;
            }
            if (!found) {
                fail(c, "tap-node: " + std::to_string(seen) + " visible node(s) show '" + c.text +
                            "', not " + std::to_string(c.count));
                return;
            }
            const eng::Point centre = worldCentre(*found);
            // step_ is already 0, so runDue starts the tap on its next pass.
            steps_ = tapSteps(centre.x, centre.y);
            return;
        }
        case Op::Back:
            eng::Director::instance().handleBackKey();
            return;
        case Op::Pause:
            lunetta::host::enterBackground();
            return;
        case Op::Resume:
            lunetta::host::enterForeground();
            return;
        case Op::LoseContext:
            window_.loseContext();
            return;
        case Op::Shot: {
            std::string why;
            if (const auto png = window_.shot(&why))
                write(c, *png);
            else
                fail(c, "shot: " + why);
            return;
        }
        case Op::Dump:
            write(c, treeDumpJson() + "\n");
            return;
        case Op::Settings:
            write(c, settingsJson() + "\n");
            return;
        case Op::Setting: {
            auto& store = eng::Settings::instance();
            if (window_.mute) window_.mute(true);
            if (c.value == "true" || c.value == "false")
                store.setBool(c.text, c.value == "true");
            else
                store.setInt(c.text, std::stoi(c.value));
            const bool flushed = store.flush();
            // Unmuted before the result is looked at, so a failed flush cannot leave the host
            // muted.
            if (window_.mute) window_.mute(false);
            if (!flushed) fail(c, "setting: the settings store cannot be written");
            return;
        }
        case Op::ExpectScene: {
            const std::string now = screenDescription();
            // Either the full description or the class alone matches, so a layer's name is
            // optional in the script.
            if (now == c.text || eng::Director::instance().runningScreenName() == c.text) return;
            fail(c, "expect scene " + c.text + ": the running screen is " +
                        (now.empty() ? std::string("none") : now));
            return;
        }
        default:
            return;
    }
}

}  // namespace replay
