/*
 * Plays seeded sessions through play and judges them by their reports alone. The first test
 * repeats one seed and compares everything the two reports hold, then changes the seed; the second
 * takes the assets away.
 */
#include "Monkey.h"

#include <gtest/gtest.h>

#include "TempDir.h"

namespace {

monkey::Report play(std::uint64_t seed, long events, const std::string& dir,
                    const std::string& assets = {}) {
    monkey::Options o;
    o.seed = seed;
    o.events = events;
    o.dir = dir;
    o.assets = assets;
    return monkey::runSession(o);
}

TEST(Monkey, SameSeedGivesTheSameGameByteForByte) {
    testing_support::TempDir tmp("lunetta-monkey");
    // Separate folders keep the second run from reading files the first one left.
    const monkey::Report a = play(11, 400, tmp.at("a"));
    const monkey::Report b = play(11, 400, tmp.at("b"));
    EXPECT_TRUE(a.clean()) << monkey::reportJson(a);
    EXPECT_EQ(a.events, 400);
    // Two empty dumps would also compare equal, so an empty one stops the test here.
    ASSERT_FALSE(a.finalDump.empty());
    EXPECT_EQ(a.finalDump, b.finalDump);
    EXPECT_EQ(a.finalSettings, b.finalSettings);
    EXPECT_EQ(a.moves, b.moves);
    EXPECT_EQ(a.screens, b.screens);
    EXPECT_EQ(monkey::reportJson(a), monkey::reportJson(b));
    // It gets past the first screen on its own.
    EXPECT_GE(a.screens.size(), 2u) << monkey::reportJson(a);

    const monkey::Report c = play(12, 400, tmp.at("c"));
    EXPECT_NE(a.moves, c.moves);
}

TEST(Monkey, AGameThatCannotFindItsAssetsIsUnclean) {
    testing_support::TempDir tmp("lunetta-monkey");
    // The folder is only named, never filled, so lookups there find nothing.
    const monkey::Report r = play(3, 20, tmp.at("run"), tmp.at("no-assets"));
    EXPECT_FALSE(r.clean());
    EXPECT_FALSE(r.missing.empty()) << monkey::reportJson(r);
    EXPECT_NE(monkey::reportJson(r).find("\"clean\":false"), std::string::npos);
}

}  // namespace
