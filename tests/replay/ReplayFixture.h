#pragma once
// Runs the replay runner in-process in a fresh folder and reads back what it
// wrote. The game runs as it is, with whatever assets exist: nothing here
// depends on what the pictures show.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "JsonRead.h"
#include "Runner.h"

namespace replay_tests {

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Options for a run in this test's folder: assets of the build, data and
    // output folders of their own.
    replay::Options options(const std::string& name = "run") const;
    // A whole script through the runner; what "-" printed goes to `printed`.
    replay::Outcome play(const std::string& script, const replay::Options& o);
    replay::Outcome play(const std::string& script) { return play(script, options()); }
    // One script line on an open runner.
    static replay::Outcome command(replay::Runner& r, const std::string& line);

    // The program itself, in-process: arguments after the program name,
    // standard input from `input`. Returns the exit status.
    int runMain(const std::vector<std::string>& args, const std::string& input = "");

    // Every line of OUT/events.jsonl, each a JSON object (checked).
    std::vector<Json> events(const std::string& name = "run") const;
    std::string file(const std::string& path) const;
    std::string writeScript(const std::string& name, const std::string& text) const;

    std::string dir;      // this test's folder
    std::string printed;  // standard output of the last run
    std::string errors;   // standard error of the last runMain
};

// The events of one kind, in order.
std::vector<Json> ofKind(const std::vector<Json>& events, const std::string& kind);

// The first node of a tree dump, depth first, showing `image`; null if none does.
const Json* findImage(const Json& node, const std::string& image);

}  // namespace replay_tests
