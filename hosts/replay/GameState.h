#pragma once
// What a script reads from the running game, the same for every host that
// plays scripts (the headless runner, the window's --replay): the node a
// tap-node aims at, the screen an expect compares, and the text of dump and
// settings.
//
//   long seen = 0;
//   if (const eng::Node* n = replay::findShownNode("Lunetta png/hand.png", 2, &seen))
//       tapAt(replay::worldCentre(*n));
//   write(replay::treeDumpJson());
#include <string>
#include <string_view>

#include "eng/Geometry.h"

namespace eng {
class Node;
}

namespace replay {

// The count-th node (from 1), in tree order, of the running scene that shows
// `image` and is visible with all its ancestors; null when there is none.
// `seen` is how many such nodes were met before giving up.
const eng::Node* findShownNode(std::string_view image, long count, long* seen);
// The centre of a node's box in world (design) units.
eng::Point worldCentre(const eng::Node& node);

// The running screen's class, then its layer's name when it has one (the
// game's screens have none); empty with no scene.
std::string screenDescription();
// {"scene", "time", "root"} as one line of JSON (TreeDump.h).
std::string treeDumpJson();
// The settings store as one JSON object.
std::string settingsJson();

}  // namespace replay
