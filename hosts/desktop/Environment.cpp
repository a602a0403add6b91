/*
 * Works out the data folder, the SDL driver list and the no-display message from strings the
 * caller passes in, without reading the environment itself. Null and empty values both count as
 * missing.
 */
#include "Environment.h"

#include <string_view>

namespace lunetta::desktop {
namespace {

bool absolute(const char* path) {
    return path && path[0] == '/';
}

bool set(const char* value) {
    return value && value[0] != '\0';
}

}  // namespace

std::string defaultDataFolder(const char* xdgDataHome, const char* home) {
    // With XDG_DATA_HOME "data" and HOME "/home/u", this test fails and the next one gives
    // /home/u/.local/share/lunetta.
    if (absolute(xdgDataHome)) return std::string(xdgDataHome) + "/lunetta";
    if (absolute(home)) return std::string(home) + "/.local/share/lunetta";
    return {};
}

std::string videoDrivers(const char* display, const char* waylandDisplay) {
    if (set(display) && set(waylandDisplay)) return "x11,wayland";
    if (set(display)) return "x11";
    if (set(waylandDisplay)) return "wayland";
    return {};
}

std::optional<std::string> displayProblem(const char* driver, const char* initError,
                                          const char* display, const char* waylandDisplay) {
    const std::string_view name = driver ? driver : "";
    // Any other named driver ends the check, whatever initError holds. A null driver becomes an
    // empty name and goes on to the message.
    if (!name.empty() && name != "offscreen" && name != "dummy") return std::nullopt;

    std::string why;
    if (!set(display) && !set(waylandDisplay)) {
        why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    } else {
        why = "cannot open a window on ";
        // At least one variable is set here, so waylandDisplay is not null when display is unset;
        // with both set, display is the one named.
        why += set(display) ? std::string("display ") + display
                            : std::string("Wayland display ") + waylandDisplay;
        if (!name.empty()) {
            why += " (only SDL's " + std::string(name) + " video driver answered)";
        } else if (set(initError)) {
            why += " (" + std::string(initError) + ")";
        }
    }
    return "lunetta: " + why + "; `make demo` runs the game without one";
}

}  // namespace lunetta::desktop
