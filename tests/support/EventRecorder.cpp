/*
 * Answers queries by scanning the whole recorded list on each call, so returned lists keep the
 * order of recording and a cleared recorder yields empty results.
 */
#include "EventRecorder.h"

#include <algorithm>

namespace testing_support {

std::vector<eng::Event> EventRecorder::of(eng::EventKind kind) const {
    std::vector<eng::Event> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [&](const eng::Event& e) { return e.kind == kind; });
    return out;
}

std::vector<std::string> EventRecorder::subjects(eng::EventKind kind) const {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.kind == kind) out.push_back(e.subject);
    return out;
}

// The subject must match in full; a prefix does not count.
std::size_t EventRecorder::count(eng::EventKind kind, std::string_view subject) const {
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(),
                      [&](const eng::Event& e) { return e.kind == kind && e.subject == subject; }));
}

}  // namespace testing_support
