#pragma once
// The engine's event stream: everything a player would notice, or a tester
// would want to check, reported through one observer interface and stamped
// with game time. Tests and the headless runner read the game through it.
//
//   struct Recorder : eng::EventObserver {
//       void onEvent(const eng::Event& e) override { seen.push_back(e); }
//       std::vector<eng::Event> seen;
//   } rec;
//   eng::events::subscribe(&rec);
//
// Observers are called synchronously, on the game thread, in subscription
// order. An observer may unsubscribe itself from inside onEvent.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

enum class EventKind : std::uint8_t {
    ScreenChange,   // subject: the running screen's class name; detail: transition
    DebugLog,       // subject: the line
    Warning,        // subject: the line
    Error,          // subject: the line
    StdOut,         // subject: the line
    SettingWrite,   // subject: key; detail: value
    SettingsFlush,  // subject: the file; detail: "ok" or the failure
    FileWritten,    // subject: the path
    AssetMissing,   // subject: the asset path; detail: why
    Notification,   // subject: the notification name
    Sound,          // subject: the call ("play", "stop" ...); detail: file or id
    Music,          // subject: the call; detail: file
    HostCall,       // subject: "Class.method"; detail: the argument
    AppEnd,         // the game asked the host to end the app
};

const char* eventKindName(EventKind k);

struct Event {
    EventKind kind{};
    std::uint64_t tick = 0;  // ticks since the scene manager started
    double time = 0;         // game time in seconds: tick * animation interval
    std::string subject;
    std::string detail;
};

class EventObserver {
public:
    virtual ~EventObserver() = default;
    virtual void onEvent(const Event& e) = 0;
};

namespace events {

void subscribe(EventObserver* o);
void unsubscribe(EventObserver* o);
bool hasObservers();
// Cheap when nobody listens: no string is built.
void emit(EventKind kind, std::string_view subject, std::string_view detail = {});
// The scene manager sets the stamp once per tick.
void setClock(std::uint64_t tick, double time);
std::uint64_t currentTick();
double currentTime();

}  // namespace events
}  // namespace eng
