/*
 * Reads the running game through the engine's Director and Settings singletons and changes
 * nothing. One part finds a node by the image it shows and gives the world point to tap; the rest
 * describes the screen, the scene tree and the settings as text. The functions keep no state
 * between calls, so each answer holds for the moment of the call.
 */
#include "GameState.h"

#include <functional>

#include "Json.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Scene.h"
#include "eng/Settings.h"
#include "eng/TreeDump.h"

namespace replay {

const eng::Node* findShownNode(std::string_view image, long count, long* seen) {
    const eng::Node* found = nullptr;
    long left = count, met = 0;
    // Parents come before their children, and a hidden node cuts off its whole subtree. Once found
    // is set the remaining calls return at once, so with count 2 and three matches met ends at 2.
    // A count below 1 never brings left to 0 and finds nothing.
    std::function<void(const eng::Node*)> walk = [&](const eng::Node* n) {
        if (found || !n->isVisible()) return;
        if (n->imageName() == image) {
            ++met;
            if (--left == 0) {
                found = n;
                return;
            }
        }
        for (const eng::Node* child : n->children())
            walk(child);
    };
    if (const eng::Scene* root = eng::Director::instance().runningScene()) walk(root);
    if (seen) *seen = met;
    return found;
}

eng::Point worldCentre(const eng::Node& node) {
    // The box starts at 0,0 in the node's own space; the transform carries position and scale of
    // the node and its ancestors into world units.
    const eng::Size size = node.contentSize();
    const eng::Rect world =
        node.nodeToWorldTransform().apply(eng::Rect{0, 0, size.width, size.height});
    return {world.midX(), world.midY()};
}

std::string screenDescription() {
    const eng::Director& d = eng::Director::instance();
    std::string out = d.runningScreenName();
    const eng::Scene* s = d.runningScene();
    // During a transition the running scene is the transition itself, so the layer name is taken
    // from the scene coming in. The cast gives null for a null scene.
    if (auto* t = dynamic_cast<const eng::TransitionScene*>(s); t && t->next()) s = t->next();
    if (s && !s->children().empty() && !s->children().front()->name().empty())
        out += " " + s->children().front()->name();
    return out;
}

std::string treeDumpJson() {
    const eng::Director& d = eng::Director::instance();
    std::string out = "{\"scene\":" + json::quoted(d.runningScreenName());
    out += ",\"time\":" + json::number(d.gameTime());
    out += ",\"root\":" + eng::dumpTree(d.runningScene()) + "}";
    return out;
}

std::string settingsJson() {
    std::string out = "{";
    for (const auto& [key, value] : eng::Settings::instance().entries()) {
        // Only the opening brace is there before the first entry, so a size above 1 means a comma
        // is due.
        if (out.size() > 1) out += ',';
        out += json::quoted(key) + ":" + json::settingValue(value);
    }
    return out + "}";
}

}  // namespace replay
