// Each engine event as the runner's log line.
#include <gtest/gtest.h>

#include "EventLog.h"
#include "Json.h"
#include "JsonRead.h"

namespace replay_tests {
namespace {

using eng::EventKind;

// The time is fixed at 0.05, which the table test expects back as "t". The two prefixes are the
// data and asset folders, so a path below either should be logged relative to it. If the line does
// not parse, a null value is returned and the caller's checks fail without a crash.
Json line(EventKind kind, std::string subject, std::string detail = {}) {
    const eng::Event e{kind, 3, 0.05, std::move(subject), std::move(detail)};
    const std::string text = replay::eventLine(e, "/data/", "/assets/");
    auto j = parseJson(text);
    EXPECT_TRUE(j) << text;
    return j ? *j : Json{};
}

// The fields after "t" and "kind", as compact JSON text, in order.
std::string rest(const Json& j) {
    std::string out;
    for (std::size_t i = 2; i < j.fields.size(); ++i) {
        const auto& [k, v] = j.fields[i];
        out += (out.empty() ? "" : " ") + k + "=";
        switch (v.type) {
            // Quotes keep types apart in the comparison: the text 'true' differs from the boolean
            // true.
            case Json::Type::String:
                out += "'" + v.text + "'";
                break;
            case Json::Type::Bool:
                out += v.boolean ? "true" : "false";
                break;
            case Json::Type::Number:
                // Uses the runner's own formatting, so 3 appears as 3 and not with trailing zeros.
                out += replay::json::number(v.number);
                break;
            default:
                out += "null";
        }
    }
    return out;
}

TEST(EventLine, EveryKindHasItsShape) {
    // Comparing the fields as one string fixes their order and types as well as their values. The
    // sound detail "id=3 loop=1 path=sounds/a b.mp3" must come out as path, loop, id, with loop as
    // a boolean and the space kept in the path.
    struct Case {
        EventKind kind;
        const char* subject;
        // Not every detail reaches the line: "fade" for a screen change and the reason for a
        // missing asset are dropped.
        const char* detail;
        // This does not follow from the event kind alone. A sound's "play" is logged as sound but
        // its "stop" as audio, and the three message kinds share log with differing levels.
        const char* jsonKind;
        // Setting values are typed, so "true" becomes a boolean and "-3" a number. A flush detail
        // other than "ok" appears as the error.
        const char* fields;
    } cases[] = {
        {EventKind::ScreenChange, "MainScene", "fade", "scene", "name='MainScene'"},
        {EventKind::Sound, "play", "id=3 loop=1 path=sounds/a b.mp3", "sound",
         "path='sounds/a b.mp3' loop=true id=3"},
        {EventKind::Sound, "play", "id=12 loop=0 path=sounds/click.wav", "sound",
         "path='sounds/click.wav' loop=false id=12"},
        {EventKind::Sound, "stop", "id=3", "audio", "op='stop' id=3"},
        {EventKind::Sound, "pause", "id=4", "audio", "op='pause' id=4"},
        {EventKind::Sound, "stopAll", "", "audio", "op='stopAll'"},
        {EventKind::Sound, "pauseAll", "", "audio", "op='pauseAll'"},
        {EventKind::Sound, "resumeAll", "", "audio", "op='resumeAll'"},
        {EventKind::Music, "play", "loop=1 path=sounds/theme.mp3", "music",
         "path='sounds/theme.mp3' loop=true"},
        {EventKind::Music, "pause", "", "audio", "op='pauseMusic'"},
        {EventKind::Music, "resume", "", "audio", "op='resumeMusic'"},
        {EventKind::Music, "stop", "", "audio", "op='stopMusic'"},
        {EventKind::HostCall, "com/quillmoth/lunetta/Lunetta.showChartBoostInterstital", "quit",
         "host",
         "class='com/quillmoth/lunetta/Lunetta' method='showChartBoostInterstital' arg='quit'"},
        {EventKind::DebugLog, "character 1", "", "log", "level='debug' text='character 1'"},
        {EventKind::Warning, "asset x: missing", "", "log",
         "level='warning' text='asset x: missing'"},
        {EventKind::Error, "no GL", "", "log", "level='error' text='no GL'"},
        {EventKind::StdOut, "tag 1", "", "stdout", "text='tag 1'"},
        {EventKind::SettingWrite, "UserConsent", "true", "settings",
         "op='set' key='UserConsent' value=true"},
        {EventKind::SettingWrite, "level2", "-3", "settings", "op='set' key='level2' value=-3"},
        {EventKind::SettingsFlush, "/data/settings.txt", "ok", "settings", "op='flush' ok=true"},
        {EventKind::SettingsFlush, "/data/settings.txt", "read-only", "settings",
         "op='flush' ok=false error='read-only'"},
        {EventKind::FileWritten, "/data/princess1.png", "", "file",
         "op='write' path='princess1.png'"},
        {EventKind::FileWritten, "/elsewhere/a.png", "", "file",
         "op='write' path='/elsewhere/a.png'"},
        {EventKind::AssetMissing, "/assets/mainscene/bg.png", "missing", "missing-asset",
         "path='mainscene/bg.png'"},
        {EventKind::AssetMissing, "sounds/bee.mp3", "not found", "missing-asset",
         "path='sounds/bee.mp3'"},
        {EventKind::Notification, "event_come_to_foreground", "", "notification",
         "name='event_come_to_foreground'"},
        {EventKind::AppEnd, "end", "", "end", ""},
    };
    for (const auto& c : cases) {
        const Json j = line(c.kind, c.subject, c.detail);
        // Exact equality on purpose: the written time must read back as the same double.
        EXPECT_EQ(j["t"].number, 0.05) << c.subject;
        EXPECT_EQ(j["kind"].text, c.jsonKind) << c.subject;
        EXPECT_EQ(rest(j), c.fields) << c.subject;
    }
}

TEST(EventLine, AnyBytesMakeValidJson) {
    // Control bytes, quotes and bytes that are not UTF-8 still give one valid line.
    const std::string nasty = std::string("a\"b\\c\n\t\x01\x7f") + "\xff\xc3(" + "\xc3\xa9";
    // The subject carries the bytes too, so the method name is escaped along with the argument.
    const eng::Event e{EventKind::HostCall, 0, 0, "a/B.open" + nasty, nasty};
    const std::string text = replay::eventLine(e, "", "");
    // The log holds one event per line; a raw newline would split this one in two.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const auto j = parseJson(text);
    ASSERT_TRUE(j) << text;
    // 0xFF can start no sequence and 0xC3 is followed by '(', so each becomes U+FFFD, the bytes EF
    // BF BD. The valid pair C3 A9 passes unchanged.
    EXPECT_EQ((*j)["arg"].text,
              std::string("a\"b\\c\n\t\x01\x7f") + "\xEF\xBF\xBD\xEF\xBF\xBD(" + "\xc3\xa9");
}

TEST(Json, NumbersReadBackExactly) {
    // Values such as 1.0 / 60 have no exact decimal form, so they survive only if enough digits
    // are written.
    for (double v : {0.0, 1.0, -2.5, 1.0 / 60, 721.0 / 60, 1e-7, 123456789.125}) {
        const auto j = parseJson(replay::json::number(v));
        ASSERT_TRUE(j);
        EXPECT_EQ(j->number, v);
    }
    // Compared as text, because -0.0 == 0.0 would hide a minus sign.
    EXPECT_EQ(replay::json::number(-0.0), "0");
    // JSON has no way to write infinity.
    EXPECT_EQ(replay::json::number(1.0 / 0.0), "null");
    EXPECT_EQ(replay::json::settingValue("99999999999"), "\"99999999999\"");  // not an int
    EXPECT_EQ(replay::json::settingValue("newer"), "\"newer\"");
    EXPECT_EQ(replay::json::base64(""), "");
    // One byte left over gives two digits and two '='. Two bytes give three digits and one '=',
    // and six bytes need no padding.
    EXPECT_EQ(replay::json::base64("f"), "Zg==");
    EXPECT_EQ(replay::json::base64("fo"), "Zm8=");
    EXPECT_EQ(replay::json::base64("foobar"), "Zm9vYmFy");
}

}  // namespace
}  // namespace replay_tests
