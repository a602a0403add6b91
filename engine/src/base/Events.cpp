/*
 * Passes events to registered observers and keeps the game clock that stamps them. emit() builds
 * one Event from its arguments and the tick and time last given to setClock(), then calls the
 * observers in the order they subscribed. Observers are held as plain pointers and not owned, so
 * each must unsubscribe before it is destroyed.
 */
#include "eng/Events.h"

#include <algorithm>
#include <vector>

namespace eng {
namespace {
std::vector<EventObserver*>& observers() {
    // Created on first use, so other static objects may subscribe during start-up.
    static std::vector<EventObserver*> o;
    return o;
}
std::uint64_t gTick = 0;
double gTime = 0;
}  // namespace

const char* eventKindName(EventKind k) {
    switch (k) {
        case EventKind::ScreenChange:
            return "screen";
        case EventKind::DebugLog:
            return "log";
        case EventKind::Warning:
            return "warning";
        case EventKind::Error:
            return "error";
        case EventKind::StdOut:
            return "stdout";
        case EventKind::SettingWrite:
            return "setting";
        case EventKind::SettingsFlush:
            return "flush";
        case EventKind::FileWritten:
            return "file";
        case EventKind::AssetMissing:
            return "missing";
        case EventKind::Notification:
            return "notification";
        case EventKind::Sound:
            return "sound";
        case EventKind::Music:
            return "music";
        case EventKind::HostCall:
            return "host";
        case EventKind::AppEnd:
            return "end";
    }
    return "?";
}

namespace events {

void subscribe(EventObserver* o) {
    auto& v = observers();
    // Null and repeated subscriptions are ignored, so an observer gets each event once.
    if (o && std::find(v.begin(), v.end(), o) == v.end()) v.push_back(o);
}

void unsubscribe(EventObserver* o) {
    auto& v = observers();
    // Null the slot rather than erase: we may be inside emit's loop.
    std::replace(v.begin(), v.end(), o, static_cast<EventObserver*>(nullptr));
}

bool hasObservers() {
    const auto& v = observers();
    // Slots nulled by unsubscribe() may still be in the list, so its size alone does not answer
    // this.
    return std::any_of(v.begin(), v.end(), [](EventObserver* o) { return o != nullptr; });
}

void emit(EventKind kind, std::string_view subject, std::string_view detail) {
    auto& v = observers();
    if (v.empty()) return;
    const Event e{kind, gTick, gTime, std::string(subject), std::string(detail)};
    // Goes by index and reads the size each time, because onEvent() may subscribe another observer
    // and make the vector reallocate. The new one then receives this event too.
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i]) v[i]->onEvent(e);
    }
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
}

void setClock(std::uint64_t tick, double time) {
    gTick = tick;
    gTime = time;
}
std::uint64_t currentTick() {
    return gTick;
}
double currentTime() {
    return gTime;
}

}  // namespace events
}  // namespace eng
