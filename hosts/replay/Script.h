#pragma once
// The replay script: one command a line, '#' starts a comment. Coordinates
// are design units with y up; times are seconds of game time.
//
//   surface 768 1024
//   wait 4.2
//   tap 384 300
//   drag 600 100 200 100 10 0.5
//   tap-node "Lunetta png/hand.png" 2
//   shot title.png
//   expect scene MainScene
//   setting level2 3
//
// Words that may hold spaces (an image, a file) are either quoted ("...",
// with \" and \\ inside) or run to the end of the line; tap-node's optional
// count is the last word when it is a whole number. A setting's key is one
// word or quoted; its value is true, false or a whole number in int range.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

enum class Op {
    Surface,
    Wait,
    Tick,
    Down,
    Move,
    Up,
    Cancel,
    Tap,
    Drag,
    TapNode,
    Back,
    Pause,
    Resume,
    LoseContext,
    Shot,
    Dump,
    Settings,
    Setting,
    ExpectScene,
};

struct Command {
    Op op = Op::Tick;
    int line = 0;
    std::vector<double> numbers;  // in the order written
    std::string text;             // image, file, scene name or setting key
    long count = 1;               // tick N, drag STEPS, tap-node N
    std::string value;            // setting: "true", "false" or a decimal int
};

struct ParseError {
    int line = 0;
    std::string message;
};

// One line; nothing for a blank or comment line.
std::optional<Command> parseLine(std::string_view line, int lineNo, ParseError* error);

struct Script {
    std::vector<Command> commands;
    std::optional<ParseError> error;  // the first bad line, if any
};
Script parseScript(std::string_view text);

}  // namespace replay
