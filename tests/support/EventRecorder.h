#pragma once
// Records the engine's event stream for the lifetime of the recorder.
#include <string>
#include <string_view>
#include <vector>

#include "eng/Events.h"

namespace testing_support {

class EventRecorder : public eng::EventObserver {
public:
    EventRecorder() { eng::events::subscribe(this); }
    ~EventRecorder() override { eng::events::unsubscribe(this); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    void onEvent(const eng::Event& e) override { events.push_back(e); }

    std::vector<eng::Event> of(eng::EventKind kind) const;
    // Subjects of the events of one kind, in order.
    std::vector<std::string> subjects(eng::EventKind kind) const;
    std::size_t count(eng::EventKind kind) const { return of(kind).size(); }
    std::size_t count(eng::EventKind kind, std::string_view subject) const;
    void clear() { events.clear(); }

    std::vector<eng::Event> events;
};

}  // namespace testing_support
