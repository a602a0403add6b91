// The tree walk that draws; kept beside the drawing nodes.
#include "eng/Node.h"
#include "eng/Renderer.h"

namespace eng {

void Node::visit(Renderer& r, const AffineTransform& parentToTarget) {
    if (!visible_) return;
    const AffineTransform toTarget = nodeToParentTransform().concat(parentToTarget);
    std::size_t i = 0;
    const std::size_t n = children_.size();
    for (; i < n && children_[i]->zOrder_ < 0; ++i)
        children_[i]->visit(r, toTarget);
    r.setTransform(toTarget);
    draw(r);
    for (; i < n; ++i)
        children_[i]->visit(r, toTarget);
}

}  // namespace eng
