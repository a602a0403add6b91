#pragma once
// What a child picks up, as data: a tool is its node (and a twin that moves
// with it, if any), its home (where its layout row makes it), the tray
// picture it swaps with, its state and the sound it makes while held. A
// screen asks the tool where it is, never a tag or another node's visibility.
//
// States:
//  - OnTable: at home; its tray picture shows and it can be taken. A tool
//    with no tray picture is its own: it shows on the table too.
//  - InHand: out of the tray, in play for this touch. `held()` says the finger
//    has it too: only then does it follow the finger and make its sound.
//  - Away: not to be taken until it is back: gliding home, placed where its
//    work plays out (a pour, a cut), or not come into play yet.
//
// Rules kept here, so that no screen writes them again:
//  - a take stops what the tool's nodes were still doing (unless its row
//    says `takeKeepsActions`);
//  - its sound while held starts with the grip (once, unless `soundEachGrip`)
//    and stops when it is let go;
//  - a release sends it home upright (back-in, 0.5 s) and puts it back on the
//    table there; `backOnTable` does the same at the end of a placed tool's work;
//  - a tool with a held tag carries it from the grip until it is let go (a
//    screen whose dumps show what is held); the tag is written, never read.
// A cancelled touch is a release where it last was: a screen with tools sets
// the shell's `cancelIsRelease`, so its touch-up path lets the tools go.
// Looped sounds stop with their screen (screen_loops), held ones included.
//
//   tools[SnowTool::Dryer] = lunetta::Tool(nodes, {.node = "dryer", .icon = "dryerIcon",
//                                                  .heldSound = "sounds/nail_dryer.wav"});
//   if (tools[SnowTool::Dryer].onTable() && hit(icon, p)) tools[SnowTool::Dryer].take();
//   ...
//   if (tool.inHand()) tool.release();
//
// A tool belongs to the screen whose tree holds its nodes and lives as long
// as that screen (a member of it): its actions die with its nodes first.
#include <cstddef>
#include <vector>

#include "eng/Geometry.h"

namespace eng {
class Action;
class Node;
}  // namespace eng

namespace lunetta {

class Layout;

enum class ToolState { OnTable, InHand, Away };

// How a tool's node shows while it is out of the tray.
enum class Reveal {
    Visible,  // shown and hidden
    Opacity,  // opaque and transparent (a node kept visible for its actions)
};

// One tool, named by the rows of the screen's layout table.
struct ToolRow {
    const char* node = "";            // the tool; its row's `at` is its home
    int index = 0;                    // with `node`, for a numbered set
    const char* twin = nullptr;       // a second node that moves with it (closed blades)
    const char* icon = nullptr;       // the tray picture shown while it is on the table
    const char* heldSound = nullptr;  // looped while the finger holds it
    Reveal reveal = Reveal::Visible;
    bool landed = false;  // its home is where its row's entrance brings it (`to`)
    bool ready = true;    // on the table from the start; otherwise away until backOnTable
    int heldTag = 0;      // the tag its node carries while held, 0 once let go (0: none)
    int iconIndex = 0;    // with `icon`, for a numbered set
    // A take leaves what its nodes are doing running: a motion of its work
    // that ends after the tool is back on the table (the cutter turning upright).
    bool takeKeepsActions = false;
    // Each grip while held starts its sound again over the first (the dryer
    // under a second finger); all stop when it is let go.
    bool soundEachGrip = false;
};

class Tool {
public:
    Tool() = default;
    // The tool of `row` in a built layout; it starts on the table.
    Tool(const Layout& nodes, const ToolRow& row);
    // A tool whose node is made at run time (the spa's brush): its home is
    // where the node stands now; `row` gives its sound, tag and looks.
    Tool(eng::Node* node, const ToolRow& row);

    eng::Node* node() const { return node_; }
    eng::Node* icon() const { return icon_; }
    eng::Point home() const { return home_; }
    ToolState state() const { return state_; }
    bool onTable() const { return state_ == ToolState::OnTable; }
    bool inHand() const { return state_ == ToolState::InHand; }
    bool away() const { return state_ == ToolState::Away; }
    bool held() const { return held_; }

    // Out of the tray and into play: what its nodes were doing stops (unless
    // `takeKeepsActions`), its tray picture (if any) hides and the tool shows.
    void take();
    // The finger has it: it follows moves and its sound starts.
    void grip();
    // While held: the tool and its twin stand at `p`.
    void follow(eng::Point p);
    // Let go where its work plays out: the screen's actions take it from here.
    void place();
    // Let go: upright, home in 0.5 s (back-in), then on the table and `then`
    // runs (an autoreleased action, taken over; may be null).
    void release(eng::Action* then = nullptr);
    // Let go: a plain move to `to` in `seconds` (no ease, no turn), then on
    // the table there and `then` runs (may be null).
    void glide(eng::Point to, float seconds, eng::Action* then = nullptr);
    // Let go where it is, in the state it is in: a piece that stays where
    // the finger left it, or one the screen's own actions take back.
    void drop();
    // Back at home after its work: its tray picture (if any) shows in place
    // of the tool, and it can be taken again.
    void backOnTable();

private:
    void letGo(ToolState to);
    void show(bool out);

    eng::Node* node_ = nullptr;
    eng::Node* twin_ = nullptr;
    eng::Node* icon_ = nullptr;
    eng::Point home_{};
    const char* heldSound_ = nullptr;
    Reveal reveal_ = Reveal::Visible;
    bool takeKeepsActions_ = false;
    bool soundEachGrip_ = false;
    ToolState state_ = ToolState::OnTable;
    bool held_ = false;
    std::vector<unsigned> sounds_;  // the held sound's loops while they play
    int heldTag_ = 0;
};

// A screen's tools, named by an enum whose last member is `Count`:
//   enum class SnowTool { Dryer, Comb, Cutter, Potion, Count };
//   lunetta::Tools<SnowTool> tools;
//   tools[SnowTool::Comb].take();
template <class Name>
struct Tools {
    static constexpr std::size_t kCount = static_cast<std::size_t>(Name::Count);
    Tool all[kCount];

    Tool& operator[](Name n) { return all[static_cast<std::size_t>(n)]; }
    const Tool& operator[](Name n) const { return all[static_cast<std::size_t>(n)]; }
    Tool* begin() { return all; }
    Tool* end() { return all + kCount; }
};

}  // namespace lunetta
