#pragma once
// What the player decides from its surroundings before it opens anything:
// the writable folder and whether there is a display to show a window on.
//
//   std::string data = lunetta::desktop::defaultDataFolder(getenv("XDG_DATA_HOME"),
//                                                          getenv("HOME"));
//   if (auto why = lunetta::desktop::displayProblem(SDL_GetCurrentVideoDriver(), ...))
//       ... print *why, exit 2 ...
#include <optional>
#include <string>

namespace lunetta::desktop {

// $XDG_DATA_HOME/lunetta, or $HOME/.local/share/lunetta; a relative or empty
// XDG_DATA_HOME is ignored, as the XDG base directory rules ask. Empty when
// neither gives an absolute folder.
std::string defaultDataFolder(const char* xdgDataHome, const char* home);

// The video drivers SDL may try, from the display variables: "x11",
// "wayland" or both; empty when neither is set. Naming them keeps SDL from
// falling back to a driver that draws nowhere, and from probing for a
// display that is not there (which prints lines of its own).
std::string videoDrivers(const char* display, const char* waylandDisplay);

// Why no window can be shown, as one line naming `make demo`; nothing when
// SDL has a real video driver. `driver` is SDL's current video driver (null
// when SDL_Init failed, with `initError` saying why). With no display SDL
// falls back to drivers that draw nowhere ("offscreen", "dummy"): those
// count as no display too.
std::optional<std::string> displayProblem(const char* driver, const char* initError,
                                          const char* display, const char* waylandDisplay);

}  // namespace lunetta::desktop
