#pragma once
// What the browser host hands the page besides sound (host.js): the game's
// events as the replay runner's JSON lines, its saves, the host calls.
//
//   lunetta::web::PageEvents events("/data/", "/assets/");   // observes while alive
//   lunetta::web::saveToIndexedDB();    // files written under /data/ go there too
//   lunetta::host::setSink(&lunetta::web::hostCall);
//
// Saves: the last step of every atomic write (the rename) hands the file to
// the page, which puts it in IndexedDB in one transaction. The event that
// reports the write (a settings flush, a file written) reaches the page's
// event list only once that transaction is complete, or as a failure naming
// IndexedDB's error; so do the events after it, in order.
#include <string>
#include <string_view>

#include "eng/Events.h"

namespace lunetta::web {

class PageEvents : public eng::EventObserver {
public:
    PageEvents(std::string writableFolder, std::string assetRoot);
    ~PageEvents() override;
    PageEvents(const PageEvents&) = delete;
    PageEvents& operator=(const PageEvents&) = delete;
    void onEvent(const eng::Event& e) override;
    // While muted nothing reaches the page (a script's own setting commands).
    void setMuted(bool muted) { muted_ = muted; }

private:
    std::string writable_, assets_;
    bool muted_ = false;
};

void saveToIndexedDB();

// openURL goes to a new tab (a market: address as the store's web page);
// the advertising calls show nothing (their events are the record).
void hostCall(std::string_view classPath, std::string_view method, std::string_view argument);

}  // namespace lunetta::web
