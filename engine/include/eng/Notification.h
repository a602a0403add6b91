#pragma once
// Named notifications. An observer is a Ref target and a call-back; a target
// that dies is never called, and its entries are dropped.
//
//   NotificationCenter::instance().addObserver(this, "event_come_to_foreground",
//                                              [this](Ref*) { reloadPictures(); });
//   NotificationCenter::instance().post("event_come_to_foreground");
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/Ref.h"

namespace eng {

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;
    static NotificationCenter& instance();

    void addObserver(Ref* target, std::string_view name, Callback cb);
    void removeObserver(Ref* target, std::string_view name);
    void removeAllObservers(Ref* target);
    // Observers added or removed while posting take effect from the next post.
    void post(std::string_view name, Ref* object = nullptr);
    std::size_t observerCount(std::string_view name) const;
    void clear();

private:
    struct Entry {
        WeakRef<Ref> target;
        Ref* key;
        std::string name;
        Callback cb;
    };
    std::vector<Entry> entries_;
};

}  // namespace eng
