#pragma once
// A JSON dump of a node tree: what a tester or the headless runner sees of a
// screen. Every node is
//   {"type", "image", "tag", "z", "pos": [x, y], "anchor": [x, y],
//    "scale": [x, y], "rotation", "opacity", "visible", "flip": [x, y],
//    "box": [x, y, w, h], "world": [x, y, w, h], ..., "children": [...]}
// with "image" null where the node shows no picture, "box" in the parent's
// space and "world" in design space, then the node's own extras (its name,
// size, colour, running actions; progress bars add "percent", emitters
// "emitting" and "particles", scroll views "offset"); children come in
// drawing order (Node::describe).
//
//   std::string json = eng::dumpTree(Director::instance().runningScene());
#include <string>
#include <string_view>

#include "eng/Geometry.h"

namespace eng {

class Node;

// A JSON string, quotes included: escapes what JSON needs and writes bytes
// that are not well-formed UTF-8 as U+FFFD, so the output always parses.
void appendJsonString(std::string& out, std::string_view s);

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
    void pair(std::string_view key, bool a, bool b);
    void null(std::string_view key);
    const std::string& str() const { return out_; }

private:
    void key(std::string_view k);
    void comma();
    std::string out_;
    bool needComma_ = false;
};

std::string dumpTree(const Node* root);

}  // namespace eng
