/*
 * Steps the actions of the listed nodes once per update. Each node stores its own index in the
 * list, so removal needs no search and leaves a null hole, which update() closes before and after
 * its walk. The list takes no reference to its nodes.
 */
#include "eng/ActionManager.h"

#include <algorithm>

#include "eng/Director.h"
#include "eng/Node.h"

namespace eng {

void ActionManager::add(Node* n) {
    n->actionSlot_ = static_cast<int>(nodes_.size());
    nodes_.push_back(n);
}

void ActionManager::remove(Node* n) {
    // Leave a hole; the list is compacted when nobody walks it.
    if (n->actionSlot_ >= 0 && static_cast<std::size_t>(n->actionSlot_) < nodes_.size() &&
        nodes_[static_cast<std::size_t>(n->actionSlot_)] == n) {
        nodes_[static_cast<std::size_t>(n->actionSlot_)] = nullptr;
        holes_ = true;
    }
    n->actionSlot_ = -1;
}

void ActionManager::update(TimeUnits dt) {
    // Closing up [A, null, C] gives [A, C] and moves C's slot from 2 to 1; a stale slot would make
    // remove() miss its node.
    auto compact = [this] {
        if (!holes_) return;
        std::size_t j = 0;
        for (Node* n : nodes_) {
            if (!n) continue;
            n->actionSlot_ = static_cast<int>(j);
            nodes_[j++] = n;
        }
        nodes_.resize(j);
        holes_ = false;
    };
    compact();
    updating_ = true;
    ++walks_;
    // Nodes that get their first action during this walk wait for the next tick.
    const std::size_t count = nodes_.size();
    const Director& director = Director::instance();
    for (std::size_t i = 0; i < count && !director.isSceneChangePending(); ++i) {
        Node* n = nodes_[i];
        if (!n || !n->isRunning()) continue;
        // An action may drop the last other reference to its node, so this one keeps it alive
        // until stepActions() returns.
        n->retain();
        n->stepActions(dt, walks_);
        n->release();
    }
    updating_ = false;
    compact();
}

std::size_t ActionManager::nodesWithActions() const {
    return static_cast<std::size_t>(
        std::count_if(nodes_.begin(), nodes_.end(), [](Node* n) { return n != nullptr; }));
}

void ActionManager::clear() {
    // Resetting the slots makes a later remove() of these nodes harmless.
    for (Node* n : nodes_)
        if (n) n->actionSlot_ = -1;
    nodes_.clear();
    holes_ = false;
}

}  // namespace eng
