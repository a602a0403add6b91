#pragma once
// The state the game keeps between its screens, in static storage. A process
// starts with it fresh; hosts that start the game again in the same process
// (tests, the headless runner) put it back first.
namespace lunetta {

// Every screen's static state to its value at process start: no princess
// chosen beyond the default, no progress loaded, the interstitial count and
// the consent screen's account index and wrapped scene cleared, the praise
// draws started again from the engine-wide seed.
void resetRunState();

}  // namespace lunetta
