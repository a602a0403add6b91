#pragma once
// What one run of the app carries from screen to screen, in one place. A
// process starts with it fresh; hosts that start the game again in the same
// process (tests, the headless runner) put it back first.
//
// The screens read it through the names the game gives each piece
// (`SelectionScene::charSelected` is `lunetta::run.princess`): those are
// references to these fields, so `SelectionScene::charSelected = 2` and
// `&MakeupScene::crownselected` work as they always have.
namespace lunetta {

// The makeup table's last choice of each kind, shown again by the dress-up
// room: 1 until the first choice, 0 for none.
struct MakeupChoices {
    int crown = 1;
    int earring = 1;
    int cheekShade = 1;
    int lipstick = 1;
    int eyeShade = 1;
};

struct RunState {
    int princess = 1;    // SelectionScene::charSelected: 1 to 3, 0 for none chosen
    int progress = 0;    // LevelSelection::CurrentLevel: the chosen princess's, 0 to 3
    int mapEntries = 1;  // LevelSelection::adcount: paces the map's interstitial
    MakeupChoices makeup;
};

// The run in progress. Constant-initialised, so the names bound to its
// fields are ready before any other static is made.
inline constinit RunState run{};

// Every piece of the run back to its value at process start (the run state,
// the consent screen's account index and wrapped scene, the praise draws
// started again from the engine-wide seed).
void resetRunState();

}  // namespace lunetta
