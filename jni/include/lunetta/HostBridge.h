#pragma once
// The game's calls into its host: static void Java methods that take one
// string, signature "(Ljava/lang/String;)V".
//
// With a Java VM (handed over when Android loads the library) a call looks the
// method up by class path, name and signature and calls it with the argument
// as a Java string. A class or method that is not there is skipped silently,
// and no Java exception is left pending, whether from the look-up or thrown by
// the Java method. Without a Java VM (the desktop player, headless runs,
// tests) the call goes to the sink the running host installed, if any.
//
// Either way every call is reported as an eng::EventKind::HostCall event:
// subject "<class path>.<method>" with the class path in slash form, so the
// method is what follows the last '.'; detail the argument, byte for byte.
// hostCallOf() splits such an event again.
//
// Threads: call from the game thread. Another thread also reaches Java (it is
// attached to the VM until it ends), but its event is sent on that thread and
// the event stream is not thread-safe. The host moves any user-interface work
// to its own main thread; the game never waits for a result.
//
// The argument is UTF-8 (invalid bytes arrive as U+FFFD); null counts as "".
//
//   lunetta::host::openURL("https://quillmoth.example/privacy");
//   lunetta::host::showChartBoostInterstital("quit");
//   lunetta::host::setSink([](std::string_view cls, std::string_view method,
//                             std::string_view arg) { std::printf(...); });
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "eng/Events.h"

namespace lunetta::host {

// The engine's host activity (openURL) and the app's own activity, which
// derives from it (advertising).
inline constexpr std::string_view kHostActivityClass =
    "com/quillmoth/lunetta/engine/LunettaActivity";
inline constexpr std::string_view kAppActivityClass = "com/quillmoth/lunetta/Lunetta";
inline constexpr std::string_view kStringMethodSignature = "(Ljava/lang/String;)V";

// Opens a web or store page in the host.
void openURL(const char* url);
// Shows a full-screen advertisement for a placement ("quit", "main", "mid").
void showChartBoostInterstital(const char* placement);
// "true" shows the banner advertisement.
void setAdmobBannerVisibility(const char* visible);

// Any static void method taking one String; the three above come through
// here. A class path that is not in slash form ("a/b/C") or a method name
// that is not a plain identifier is reported but never looked up.
void callStatic(std::string_view classPath, std::string_view method, std::string_view argument);

// Where calls go when there is no Java VM. An empty function removes the
// sink. The host installs it before the game starts; it is called on the
// calling thread, after the event.
using Sink = std::function<void(std::string_view classPath, std::string_view method,
                                std::string_view argument)>;
void setSink(Sink sink);

// One call as the event stream reports it.
struct HostCall {
    std::string classPath;
    std::string method;
    std::string argument;
    bool operator==(const HostCall&) const = default;
};
// The call an event reports; nothing for any other kind of event.
std::optional<HostCall> hostCallOf(const eng::Event& e);

}  // namespace lunetta::host
