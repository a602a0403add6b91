#pragma once
// Each screen's files, known before the screen is made, and the change that
// gets them ready first.
//
// A screen's list holds the pictures of its layout table rows (and their
// atlases), then what its code loads later: pictures, atlases, particle
// definitions and sounds. The native preloader decodes the pictures; a host
// that downloads files (the browser) fetches the whole list. A test plays
// every screen and checks that each file it loads is on its list.
//
//   lunetta::prepareScreen(lunetta::ScreenId::Spa);   // the tap that starts the zoom
//   ...
//   lunetta::changeScreen(lunetta::ScreenId::Spa);    // made once its pictures are ready
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Scene;
}

namespace lunetta {

enum class ScreenId {
    Consent,
    Title,
    Selection,
    Map,
    Stone,
    RockPet,
    Forest,
    Snow,
    Spa,
    Makeup,
    DressUp,
    Finale,
};

inline constexpr ScreenId kAllScreens[] = {
    ScreenId::Consent, ScreenId::Title,   ScreenId::Selection, ScreenId::Map,
    ScreenId::Stone,   ScreenId::RockPet, ScreenId::Forest,    ScreenId::Snow,
    ScreenId::Spa,     ScreenId::Makeup,  ScreenId::DressUp,   ScreenId::Finale,
};

// The screen's class name, as the director reports it ("LevelSelection").
const char* screenClass(ScreenId id);
// The screen of a class name; nothing for a name that is not a screen.
std::optional<ScreenId> screenOfClass(std::string_view className);

// Every file the screen loads, as asset paths, each once: its layout's
// pictures and atlases first, in creation order, then the rest.
std::span<const std::string> screenAssets(ScreenId id);
// The pictures (PNG files) it loads as it is made: what the native
// preloader decodes ahead. Pictures only some later tap loads are on
// screenAssets alone.
std::span<const std::string> screenPictures(ScreenId id);

// A new scene of that screen. The consent screen wraps the title screen, as
// at launch.
eng::Scene* makeScreen(ScreenId id);

// The screen whose scene makeScreen is making now, if any (a test sorts the
// files loaded meanwhile to it).
std::optional<ScreenId> screenBeingMade();

// Starts getting the screen's pictures ready, as soon as a change to it is
// known. Harmless to repeat.
void prepareScreen(ScreenId id);
// The change to that screen, by a fade of 0 seconds (the title screen's
// hand-over to the selection: a cross-fade of 0 seconds). The scene is made
// once the screen's pictures are ready: at once in the headless runner and
// tests (waiting for them here), after a frame or two in an interactive host,
// the old screen drawing meanwhile.
void changeScreen(ScreenId id);

}  // namespace lunetta
