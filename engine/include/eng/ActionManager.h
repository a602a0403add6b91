#pragma once
// Advances the actions of every running node once per tick. Nodes register
// themselves when they get their first action and leave when they have none
// or die; the walk tolerates both during an update. An action started during
// a walk, on whichever node, takes its first step in the next walk. No
// allocation happens in a steady-state update.
#include <vector>

#include "eng/GameTime.h"

namespace eng {

class Node;

class ActionManager {
public:
    void update(TimeUnits dt);
    std::size_t nodesWithActions() const;
    void clear();
    // Walks begun so far; an action run now may step from walk walks() + 1.
    unsigned long long walks() const { return walks_; }

private:
    friend class Node;
    void add(Node* n);
    void remove(Node* n);

    std::vector<Node*> nodes_;
    unsigned long long walks_ = 0;
    bool updating_ = false;
    bool holes_ = false;
};

}  // namespace eng
