/*
 * Turns engine events into lines of JSON and appends them to an open file. EventLog subscribes
 * itself for as long as it lives; each event goes through eventLine, which picks the fields by
 * kind and builds them with a Line. Details packed as key=value words are taken apart by
 * detailField, and paths under the run's own folders are shortened by relativeTo. The file belongs
 * to the caller and must stay open until the log is destroyed.
 */
#include "EventLog.h"

#include <charconv>
#include <string_view>

#include "Json.h"
#include "lunetta/HostBridge.h"

namespace replay {
namespace {

using json::appendNumber;
using json::appendString;

// "key=value" pairs joined by one space; `last` runs to the end (a path).
std::optional<std::string_view> detailField(std::string_view detail, std::string_view key,
                                            bool last = false) {
    // Looks for the key only at the start of a word, so "id" does not match inside "grid=3". In
    // "id=3 loop=0 path=a b.ogg" the key "loop" fails at 0, the space at 4 moves at to 5, and the
    // value is cut at the next space to "0". With last set, "path" gives "a b.ogg", space
    // included, which is why a path has to be the final pair.
    std::size_t at = 0;
    // at may equal the size after a trailing space; substr then gives an empty view, which matches
    // nothing and ends the search.
    while (at <= detail.size()) {
        const std::string_view rest = detail.substr(at);
        if (rest.substr(0, key.size()) == key && rest.size() > key.size() &&
            rest[key.size()] == '=') {
            std::string_view v = rest.substr(key.size() + 1);
            if (!last) v = v.substr(0, v.find(' '));
            return v;
        }
        const auto space = rest.find(' ');
        if (space == std::string_view::npos) break;
        at += space + 1;
    }
    return std::nullopt;
}

// Parses and prints again instead of copying, so that what comes out is a JSON number: "007"
// becomes 7. Empty text, trailing characters or a value beyond long long become null, which keeps
// the line valid JSON.
void appendInteger(std::string& out, std::string_view digits) {
    long long n = 0;
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc() && p == digits.data() + digits.size())
        out += std::to_string(n);
    else
        out += "null";
}

// Cuts a plain text prefix and adds or removes no separator: the folder "/d/" turns "/d/save/a"
// into "save/a". A path equal to the folder, or any path with an empty folder, comes back whole.
// The result is a view into path.
std::string_view relativeTo(std::string_view path, const std::string& folder) {
    if (!folder.empty() && path.size() > folder.size() && path.substr(0, folder.size()) == folder)
        return path.substr(folder.size());
    return path;
}

// Builds one JSON object from left to right. The constructor writes "t" and "kind", so name() can
// put a comma before each later key without asking whether it is the first. Keys are not checked
// for repeats.
class Line {
public:
    Line(double t, std::string_view kind) {
        out_ = "{\"t\":";
        appendNumber(out_, t);
        field("kind", kind);
    }
    void field(std::string_view key, std::string_view text) {
        name(key);
        appendString(out_, text);
    }
    // The value goes in unquoted and unescaped, so it must be finished JSON, such as true or a
    // number.
    void raw(std::string_view key, std::string_view json) {
        name(key);
        out_ += json;
    }
    void flag(std::string_view key, bool b) { raw(key, b ? "true" : "false"); }
    void integer(std::string_view key, std::string_view digits) {
        name(key);
        appendInteger(out_, digits);
    }
    // Closes the object and moves the text out, so a Line is spent after this call.
    std::string done() {
        out_ += '}';
        return std::move(out_);
    }

private:
    void name(std::string_view key) {
        out_ += ',';
        appendString(out_, key);
        out_ += ':';
    }
    std::string out_;
};

// Writes the fields after "kind" for an effect; eventLine has already chosen "sound" or "audio" by
// the same subject. A started effect has its id in the line even when the detail lacks one (as
// null), while the other calls leave the field out, since those on all effects have no id.
void soundLine(Line& l, const eng::Event& e) {
    const std::string_view call = e.subject;
    if (call == "play") {
        l.field("path", detailField(e.detail, "path", true).value_or(""));
        l.flag("loop", detailField(e.detail, "loop").value_or("0") == "1");
        l.integer("id", detailField(e.detail, "id").value_or(""));
        return;
    }
    l.field("op", call);
    if (auto id = detailField(e.detail, "id")) l.integer("id", *id);
}

// Effects and music share the "audio" kind, so the music calls get names of their own; a plain
// "pause" there means one effect. A call not listed passes through unchanged.
std::string musicOp(std::string_view call) {
    if (call == "pause") return "pauseMusic";
    if (call == "resume") return "resumeMusic";
    if (call == "stop") return "stopMusic";
    return std::string(call);
}

}  // namespace

// Each case returns its own line. The switch has no default, so a kind without a case drops to the
// end and is still logged under its engine name with its subject as text.
std::string eventLine(const eng::Event& e, const std::string& writable, const std::string& assets) {
    using K = eng::EventKind;
    switch (e.kind) {
        case K::ScreenChange: {
            Line l(e.time, "scene");
            l.field("name", e.subject);
            return l.done();
        }
        case K::Sound: {
            const bool play = e.subject == "play";
            Line l(e.time, play ? "sound" : "audio");
            soundLine(l, e);
            return l.done();
        }
        case K::Music: {
            if (e.subject == "play") {
                Line l(e.time, "music");
                l.field("path", detailField(e.detail, "path", true).value_or(""));
                l.flag("loop", detailField(e.detail, "loop").value_or("0") == "1");
                return l.done();
            }
            Line l(e.time, "audio");
            l.field("op", musicOp(e.subject));
            return l.done();
        }
        case K::HostCall: {
            Line l(e.time, "host");
            // An event that does not resolve to a class and method keeps its subject as the method
            // and gets an empty class, so the line has the same fields either way.
            const auto call = lunetta::host::hostCallOf(e);
            l.field("class", call ? std::string_view(call->classPath) : "");
            l.field("method", call ? std::string_view(call->method) : std::string_view(e.subject));
            l.field("arg", e.detail);
            return l.done();
        }
        case K::DebugLog:
        case K::Warning:
        case K::Error: {
            Line l(e.time, "log");
            l.field("level", e.kind == K::DebugLog  ? "debug"
                             : e.kind == K::Warning ? "warning"
                                                    : "error");
            l.field("text", e.subject);
            return l.done();
        }
        case K::StdOut: {
            Line l(e.time, "stdout");
            l.field("text", e.subject);
            return l.done();
        }
        case K::SettingWrite: {
            Line l(e.time, "settings");
            l.field("op", "set");
            l.field("key", e.subject);
            // The detail is the stored text; settingValue gives it the JSON type, so a stored "5"
            // is logged as 5 and not as "5".
            l.raw("value", json::settingValue(e.detail));
            return l.done();
        }
        case K::SettingsFlush: {
            Line l(e.time, "settings");
            l.field("op", "flush");
            l.flag("ok", e.detail == "ok");
            // Any detail other than "ok" is taken as the reason of the failure and kept in the
            // line.
            if (e.detail != "ok") l.field("error", e.detail);
            return l.done();
        }
        case K::FileWritten: {
            Line l(e.time, "file");
            l.field("op", "write");
            l.field("path", relativeTo(e.subject, writable));
            return l.done();
        }
        case K::AssetMissing: {
            Line l(e.time, "missing-asset");
            l.field("path", relativeTo(e.subject, assets));
            return l.done();
        }
        case K::Notification: {
            Line l(e.time, "notification");
            l.field("name", e.subject);
            return l.done();
        }
        case K::AppEnd:
            return Line(e.time, "end").done();
    }
    Line l(e.time, eng::eventKindName(e.kind));
    l.field("text", e.subject);
    return l.done();
}

EventLog::EventLog(std::FILE* file, std::string writableFolder, std::string assetRoot)
    : file_(file), writable_(std::move(writableFolder)), assets_(std::move(assetRoot)) {
    // Subscribing comes last, when the fields an event needs are already set.
    eng::events::subscribe(this);
}

EventLog::~EventLog() {
    eng::events::unsubscribe(this);
}

// A failed write or flush clears healthy_ for good, but later events are still tried. The flush
// after each line keeps the log complete up to the last event if the process dies, and makes a
// full disk show here rather than at the close.
void EventLog::onEvent(const eng::Event& e) {
    if (!file_ || muted_) return;
    const std::string line = eventLine(e, writable_, assets_) + '\n';
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
        healthy_ = false;
}

}  // namespace replay
