/*
 * Keeps a list of named observers and calls those matching a posted name, in the order they were
 * added. Each entry holds its target weakly, so registering does not keep it alive, plus the raw
 * pointer, which serves only as a key for removal.
 */
#include "eng/Notification.h"

#include <algorithm>

#include "eng/Events.h"

namespace eng {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter c;
    return c;
}

void NotificationCenter::addObserver(Ref* target, std::string_view name, Callback cb) {
    entries_.push_back(Entry{WeakRef<Ref>(target), target, std::string(name), std::move(cb)});
}

void NotificationCenter::removeObserver(Ref* target, std::string_view name) {
    std::erase_if(entries_, [&](const Entry& e) { return e.key == target && e.name == name; });
}

void NotificationCenter::removeAllObservers(Ref* target) {
    std::erase_if(entries_, [&](const Entry& e) { return e.key == target; });
}

void NotificationCenter::post(std::string_view name, Ref* object) {
    events::emit(EventKind::Notification, name);
    // Dead targets go first; then call a snapshot so observers may change the list.
    std::erase_if(entries_, [](const Entry& e) { return e.target.expired(); });
    std::vector<Entry> snapshot;
    for (const Entry& e : entries_)
        if (e.name == name) snapshot.push_back(e);
    for (const Entry& e : snapshot) {
        // Checked again because an earlier callback in this round may have destroyed the target.
        // An observer removed during the round is still called while its target lives; one added
        // waits for the next post.
        if (e.target.get() && e.cb) e.cb(object);
    }
}

std::size_t NotificationCenter::observerCount(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [&](const Entry& e) { return e.name == name && !e.target.expired(); }));
}

void NotificationCenter::clear() {
    entries_.clear();
}

}  // namespace eng
