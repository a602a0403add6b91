/*
 * Passes the game's events, its completed file renames and its requests to open a URL on to the
 * page's lunettaHost object. PageEvents subscribes itself on construction and unsubscribes on
 * destruction, so events flow only while one exists. saveToIndexedDB installs a file-call table
 * whose rename step also notifies the page.
 */
#include "PageBridge.h"

#include <emscripten/emscripten.h>

#include "EventLog.h"
#include "eng/FileCalls.h"

namespace lunetta::web {
namespace {

// clang-format off
EM_JS(void, jsEvent, (const char* line, const char* savedPath), {
    lunettaHost.event(UTF8ToString(line), UTF8ToString(savedPath));
});
EM_JS(void, jsFileRenamed, (const char* from, const char* to), {
    lunettaHost.fileRenamed(UTF8ToString(from), UTF8ToString(to));
});
EM_JS(void, jsOpenURL, (const char* url), { lunettaHost.openURL(UTF8ToString(url)); });
// clang-format on

int renameAndSave(const char* from, const char* to) {
    const int r = eng::files::systemFileCalls().rename(from, to);
    // Only a rename that succeeded is announced; the caller gets the result code either way.
    if (r == 0) jsFileRenamed(from, to);
    return r;
}

}  // namespace

PageEvents::PageEvents(std::string writableFolder, std::string assetRoot)
    : writable_(std::move(writableFolder)), assets_(std::move(assetRoot)) {
    eng::events::subscribe(this);
}

PageEvents::~PageEvents() {
    eng::events::unsubscribe(this);
}

void PageEvents::onEvent(const eng::Event& e) {
    if (muted_) return;
    // A settings flush whose detail is not "ok" goes out with an empty path, so the page sees the
    // event but no saved file.
    const bool saved = (e.kind == eng::EventKind::SettingsFlush && e.detail == "ok") ||
                       e.kind == eng::EventKind::FileWritten;
    const std::string line = replay::eventLine(e, writable_, assets_);
    jsEvent(line.c_str(), saved ? e.subject.c_str() : "");
}

void saveToIndexedDB() {
    // Static because setFileCalls is given its address, which has to stay valid after this
    // function returns.
    static eng::files::FileCalls calls = [] {
        eng::files::FileCalls c = eng::files::systemFileCalls();
        c.rename = &renameAndSave;
        return c;
    }();
    eng::files::setFileCalls(&calls);
}

void hostCall(std::string_view, std::string_view method, std::string_view argument) {
    if (method == "openURL") jsOpenURL(std::string(argument).c_str());
}

}  // namespace lunetta::web
