#pragma once
// What the spa's rooms (SampleMasking.cpp and the Spa*.cpp files) share:
// its click, the tag a held node carries, the hint hand's places, the shower's
// loop and the foam and mask places.
#include <cstddef>

#include "Layout.h"
#include "ScreenShell.h"
#include "eng/Geometry.h"
#include "eng/Node.h"

namespace spa_common {
inline constexpr const char* kClick = "sounds/click.mp3";
inline constexpr int kHeld = 1;  // the tag a held node carries (written, never read)
// Shown and under the finger (no click).
inline bool shown(const eng::Node* n, eng::Point finger) {
    return n->isVisible() && lunetta::hit(n, finger);
}

// Where the hint hand rests (the single-precision value just above 236) and
// where it points, on the face.
inline constexpr eng::Point kHandRest{72, 236.00003f};
inline constexpr eng::Point kHandFace{230, 520};

inline constexpr const char* kShowerSound = "sounds/shower.wav";
// Where a shower let go rests on the table, in design units: the hand shower
// by the conditioner, the rinse shower by the cream pots or the strawberries,
// or by the soap.
inline constexpr eng::Point kHandShowerByConditioner{180, 150};
inline constexpr eng::Point kRinseShowerByCream{130, 150};
inline constexpr eng::Point kRinseShowerBySoap{430, 150};
// How far a poured blob comes down.
inline constexpr eng::Point kPourDrop{0, -100};
inline constexpr std::size_t kFoamPerZone = 31;

// The soap and cream pictures stand on the face's centre.
inline constexpr lunetta::Place kFaceMask{0.496094, 0.550781};
}  // namespace spa_common
