#pragma once
// Advances the actions of every running node once per tick. Nodes register
// themselves when they get their first action and leave when they have none
// or die; the walk tolerates both during an update. No allocation happens in
// a steady-state update.
#include <vector>

#include "eng/GameTime.h"

namespace eng {

class Node;

class ActionManager {
public:
    void update(TimeUnits dt);
    std::size_t nodesWithActions() const;
    void clear();

private:
    friend class Node;
    void add(Node* n);
    void remove(Node* n);

    std::vector<Node*> nodes_;
    bool updating_ = false;
    bool holes_ = false;
};

}  // namespace eng
