#pragma once
// A JSON dump of a node tree: what a tester or the headless runner sees of a
// screen. Every node gives its type, name, tag, z-order, position, anchor,
// size, scale, rotation, opacity, colour, visibility, bounding box (in its
// parent's space and in world space), number of running actions and its
// children in drawing order; node types add their own fields (Node::describe).
//
//   std::string json = eng::dumpTree(Director::instance().runningScene());
#include <string>
#include <string_view>

#include "eng/Geometry.h"

namespace eng {

class Node;

// A small streaming JSON writer with correct string escaping.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray(std::string_view key);
    void endArray();
    void field(std::string_view key, std::string_view value);
    void field(std::string_view key, const char* value) { field(key, std::string_view(value)); }
    void field(std::string_view key, double value);
    void field(std::string_view key, int value) { field(key, static_cast<double>(value)); }
    void field(std::string_view key, bool value);
    void field(std::string_view key, Point p);
    void field(std::string_view key, Size s);
    void field(std::string_view key, const Rect& r);
    const std::string& str() const { return out_; }

private:
    void key(std::string_view k);
    void comma();
    std::string out_;
    bool needComma_ = false;
};

std::string dumpTree(const Node* root);

}  // namespace eng
