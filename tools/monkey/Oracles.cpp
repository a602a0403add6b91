/*
 * Decides whether touches do anything and whether looping sounds outlive their screen. Events
 * raise a reaction counter, and stillSignature turns the scene into text; beforeTouch stores both
 * and afterTouch compares them. Touches without effect add up until afterMove reports a dead end
 * or insisting() says to keep trying. A screen change checks the loops noted so far and starts a
 * new stay. The calls must come in the order beforeTouch, the touch, afterTouch, afterMove.
 */
#include "Oracles.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"

namespace monkey {
namespace {

std::string seconds(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", t);
    return buf;
}

// Writes one line for each node, parents before children, so a node added, removed or moved in the
// tree changes the text.
void sign(std::string& out, const eng::Node& n) {
    char buf[160];
    const auto* sprite = dynamic_cast<const eng::Sprite*>(&n);
    std::snprintf(buf, sizeof buf, "%s v%d f%d%d a%zu c%zu", n.typeName().c_str(), n.isVisible(),
                  sprite && sprite->isFlippedX(), sprite && sprite->isFlippedY(),
                  n.runningActionCount(), n.children().size());
    out += buf;
    // Running actions may change these values at each tick, which would pass for an answer to the
    // touch.
    if (n.runningActionCount() == 0) {
        const eng::Point p = n.position();
        std::snprintf(buf, sizeof buf, " %.2f,%.2f s%.3f,%.3f r%.2f o%d", p.x, p.y, n.scaleX(),
                      n.scaleY(), n.rotation(), n.opacity());
        out += buf;
    }
    out += '\n';
    for (const eng::Node* child : n.children())
        sign(out, *child);
}

}  // namespace

std::string stillSignature() {
    std::string out;
    if (const eng::Scene* root = eng::Director::instance().runningScene()) sign(out, *root);
    return out;
}

Oracles::Oracles() {
    eng::events::subscribe(this);
}

Oracles::~Oracles() {
    eng::events::unsubscribe(this);
}

void Oracles::onEvent(const eng::Event& e) {
    switch (e.kind) {
        case eng::EventKind::Warning:
        case eng::EventKind::Error:
        case eng::EventKind::AssetMissing:
            return;  // faults, not answers to a touch
        case eng::EventKind::ScreenChange:
            ++reactions_;
            screenChanged(e.subject);
            return;
        case eng::EventKind::Sound:
            ++reactions_;
            if (e.subject == "play" && e.detail.find(" loop=1 ") != std::string::npos) {
                const unsigned id =
                    static_cast<unsigned>(std::strtoul(e.detail.c_str() + 3, nullptr, 10));
                // The 6 added below is the length of " path=", so the path is all that follows it.
                const std::size_t at = e.detail.find(" path=");
                loops_[id] = {.path = at == std::string::npos ? "" : e.detail.substr(at + 6),
                              .tick = e.tick,
                              .screen = screen_};
            }
            return;
        default:
            ++reactions_;
            return;
    }
}

void Oracles::screenChanged(const std::string& screen) {
    const std::uint64_t now = eng::events::currentTick();
    // The old screen has left (it is cleaned up before the new one enters):
    // its loops must have stopped.
    std::set<unsigned> live;
    for (unsigned id : eng::Audio::instance().loopingEffects())
        live.insert(id);
    // With a change at tick 500, a stopped loop is forgotten, a live one from tick 500 goes to the
    // new screen, and a live one from tick 480 is a leak. A leak is erased once reported, so later
    // changes do not repeat it. Erasing yields the next iterator, hence no increment in the loop
    // header.
    for (auto it = loops_.begin(); it != loops_.end();) {
        Loop& loop = it->second;
        if (!live.count(it->first)) {
            it = loops_.erase(it);
            continue;
        }
        if (loop.tick == now) {
            loop.screen = screen;  // started while the new screen was built
        } else {
            leakedLoops.push_back(loop.path + ": started on " + loop.screen +
                                  ", still playing on " + screen +
                                  " at t=" + seconds(eng::events::currentTime()));
            it = loops_.erase(it);
            continue;
        }
        ++it;
    }
    screen_ = screen;
    lastChangeTick_ = now;
    idleTouches_ = 0;
    flagged_ = false;
    changedScreen_ = true;
}

void Oracles::beforeTouch() {
    reactionsBefore_ = reactions_;
    changedScreen_ = false;
    before_ = stillSignature();
}

void Oracles::afterTouch() {
    if (changedScreen_) return;  // the new screen's stay starts afresh
    // The counters are compared first, so the tree is only walked again when no event came.
    if (reactions_ != reactionsBefore_ || stillSignature() != before_) {
        lastChangeTick_ = eng::Director::instance().ticks();
        idleTouches_ = 0;
        return;
    }
    ++idleTouches_;
}

// Game time, not wall time: at an interval of 1/60 s, 600 ticks are 10 seconds.
double Oracles::idleSeconds() const {
    const auto& d = eng::Director::instance();
    return static_cast<double>(d.ticks() - lastChangeTick_) * d.animationInterval();
}

void Oracles::afterMove(long move) {
    // Both limits must be met, so 200 seconds with 12 idle touches is no dead end. flagged_ allows
    // one report per stay, until screenChanged clears it.
    if (flagged_ || idleTouches_ < kDeadEndTaps || idleSeconds() < kDeadEndSeconds) return;
    flagged_ = true;
    deadEnds.push_back(screen_ + ": " + seconds(idleSeconds()) + " s and " +
                       std::to_string(idleTouches_) + " touches changed nothing, to move " +
                       std::to_string(move) +
                       " (t=" + seconds(eng::Director::instance().gameTime()) + ")");
}

// A touch that works sets idleTouches_ back to 0, which allows the back key again.
bool Oracles::insisting() const {
    return idleTouches_ >= kInsistTaps && idleSeconds() >= kInsistSeconds;
}

}  // namespace monkey
