// The manifest parser: expansion, derived files, units and the faults it must refuse.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Manifest.h"

using assetgen::Manifest;

TEST(ManifestTest, ExpandsPatternsAndNamesDerivedFiles) {
    Manifest m = Manifest::parse(
        "# a comment\n"
        "image \"a b/%d.png\" n=2..4 size=10x20 draw=x   # trailing comment\n"
        "atlas \"fx/fly.plist\" sheet=\"fly.png\" frames=\"fly%d.png\" n=1..2 size=8x8 draw=fly\n"
        "particle \"p/star.plist\" texture=\"star.png\" preset=stars tex=star\n"
        "sound \"sounds/x y.mp3\" synth=click\n"
        "runtime \"shot%d.png\" n=1..3\n");
    // The range 2..4 gives three paths in line order. The atlas and the particle add only their
    // .plist, and the runtime line adds nothing.
    EXPECT_EQ(m.openedPaths(),
              (std::vector<std::string>{"a b/2.png", "a b/3.png", "a b/4.png", "fx/fly.plist",
                                        "p/star.plist", "sounds/x y.mp3"}));
    auto files = m.generatedFiles();
    // A derived picture takes the folder of its .plist: sheet "fly.png" of "fx/fly.plist" becomes
    // "fx/fly.png".
    EXPECT_NE(std::find(files.begin(), files.end(), "fx/fly.png"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "p/star.png"), files.end());
    // Three pictures, two .plist files and one sound make six, and the two derived pictures bring
    // it to eight.
    EXPECT_EQ(files.size(), 8u);
    // entries() has one item per manifest line, so index 1 is the atlas line.
    EXPECT_EQ(Manifest::frameNames(m.entries()[1]),
              (std::vector<std::string>{"fly1.png", "fly2.png"}));
    EXPECT_EQ(m.runtimePatterns(), std::vector<std::string>{"shot%d.png"});
    // assets() has one item per expanded file, so index 1 is "a b/3.png" and its n is the number
    // put in the pattern.
    EXPECT_EQ(m.assets()[1].n, 3);
    EXPECT_EQ(m.entries()[0].size(), (std::pair<int, int>{10, 20}));
}

TEST(ManifestTest, NumbersMayBeFractionsOfTheScreen) {
    // The suffix multiplies by a screen side: 0.5 of 768 is 384, and below 0.25 of 1024 is 256.
    EXPECT_DOUBLE_EQ(assetgen::parseNumber("0.5w"), 384.0);
    EXPECT_DOUBLE_EQ(assetgen::parseNumber("0.25h"), 256.0);
    EXPECT_DOUBLE_EQ(assetgen::parseNumber("-12.5"), -12.5);
    EXPECT_THROW(assetgen::parseNumber("12px"), std::runtime_error);
    // A unit needs a number in front of it.
    EXPECT_THROW(assetgen::parseNumber("w"), std::runtime_error);
}

TEST(ManifestTest, PatternsMatchOnlyNumbers) {
    EXPECT_TRUE(assetgen::matchesPattern("lock/%d.png", "lock/12.png"));
    // %d stands for at least one digit, so an empty match is refused.
    EXPECT_FALSE(assetgen::matchesPattern("lock/%d.png", "lock/.png"));
    EXPECT_FALSE(assetgen::matchesPattern("lock/%d.png", "lock/a.png"));
    // The match has to cover the whole path, so text left over after the pattern's end refuses it.
    EXPECT_FALSE(assetgen::matchesPattern("lock/%d.png", "lock/1.png.png"));
    EXPECT_TRUE(assetgen::matchesPattern("bg.png", "bg.png"));
}

TEST(ManifestTest, RefusesFaultyLines) {
    // A repeated path and a repeated group take two lines to show, while the other faults fit on
    // one.
    const char* bad[] = {
        "picture \"a.png\" size=1x1\n",                          // unknown kind
        "image size=1x1\n",                                      // no path
        "image \"a.png\n",                                       // open quote
        "image \"a.png\" size\n",                                // not key=value
        "image \"a%d.png\" size=1x1\n",                          // %d without n
        "image \"a.png\" n=1..2 size=1x1\n",                     // n without %d
        "image \"a%d.png\" n=3..1 size=1x1\n",                   // empty range
        "image \"a.png\" k=1 k=2\n",                             // duplicate key
        "atlas \"a.plist\" frames=\"f%d.png\" n=1..2\n",         // no sheet
        "particle \"a.plist\" preset=stars\n",                   // no texture
        "image \"a.png\" size=1x1\nimage \"a.png\" size=1x1\n",  // written twice
        "image \"a.png\" size=1x1 group=none\n",                 // unknown group
        "image \"a.png\" size=1x1 in=\"b.png\"\n",               // unknown parent
        "group name=g\ngroup name=g\n",                          // duplicate group
    };
    for (const char* text : bad)
        EXPECT_THROW(Manifest::parse(text), std::runtime_error) << text;
}

TEST(ManifestTest, BadSizeIsReportedWithItsLine) {
    Manifest m = Manifest::parse("\nimage \"a.png\" size=0x5\n");
    try {
        m.entries()[0].size();
        // Reached only if size() returns. By default FAIL() records the failure and leaves the
        // test, so the handler below does not take it for the expected error.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("a.png:2:"), std::string::npos) << e.what();
    }
}

TEST(ManifestTest, TheShippedManifestLoads) {
    Manifest m = Manifest::load(LUNETTA_ASSET_MANIFEST);
    EXPECT_GT(m.generatedFiles().size(), 500u);
}
