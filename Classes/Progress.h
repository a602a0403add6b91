#pragma once
// The stored progress of each princess and the rule by which a finished
// station raises it.
//
// Progress P ("level1", "level2", "level3" for princesses 1 to 3) counts the
// stations finished in order, 0 to 3. A value outside 0..3 (never written by
// the game: a damaged or hand-edited store) reads as the nearest value in
// 0..3 and is not written back.
namespace lunetta {

// The settings key of princess 1, 2 or 3 ("level1" ...); null for others.
const char* progressKey(int princess);
// The stored progress of a princess, read as described above.
int storedProgress(int princess);

// Applied by a station's screen when its finishing button is tapped: if the
// chosen princess's progress P is below k (for station 4: at most 3), raises
// LevelSelection::CurrentLevel to k (station 4: 3), stores it and flushes.
// Replaying a finished station stores nothing. A princess outside 1..3 has
// no key: her P reads as 0, and the store is flushed without a write.
// Returns P as read.
int completeStation(int k);

}  // namespace lunetta
