/*
 * Looks up a princess's settings key, reads her progress clamped to 0..3, and lets a finished
 * station raise it in the run state and the store together.
 */
#include "Progress.h"

#include <algorithm>

#include "RunState.h"
#include "eng/Settings.h"

namespace lunetta {

const char* progressKey(int princess) {
    switch (princess) {
        case 1:
            return "level1";
        case 2:
            return "level2";
        case 3:
            return "level3";
        default:
            return nullptr;
    }
}

int storedProgress(int princess) {
    const char* key = progressKey(princess);
    if (!key) return 0;
    return std::clamp(eng::Settings::instance().getInt(key), 0, 3);
}

int completeStation(int k) {
    const int princess = run.princess;
    const int p = storedProgress(princess);
    // Since p is at most 3, station 4 passes for every p and stores min(4, 3) = 3; station 2
    // passes only from 0 or 1.
    const bool raises = k == 4 ? p <= 3 : p < k;
    if (!raises) return p;
    const int value = std::min(k, 3);
    run.progress = value;
    auto& s = eng::Settings::instance();
    // A princess with no key still finishes the station for this visit.
    if (const char* key = progressKey(princess)) s.setInt(key, value);
    s.flush();
    return p;
}

}  // namespace lunetta
