// Atlases: property lists of formats 2 and 3, rotated and trimmed frames
// drawn in place, damaged lists; frame animation on the fixed clock.
#include <gtest/gtest.h>

#include "RenderTest.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/IntervalActions.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrame.h"
#include "eng/Texture.h"

using namespace eng;
using namespace render_testing;

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kBlack{0, 0, 0, 255};

void put(Image& img, int x, int y, Rgba c) {
    std::uint8_t* p = img.pixel(x, y);
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<std::uint8_t>(c[k]);
}

// The 8 x 4 picture of the sprite tests: red left, green right, blue top-left texel.
Rgba markedAt(int x, int y) {
    // Tested before the halves, since x = 0 is also in the red one. The single odd corner tells a
    // turned or mirrored picture from a correct one.
    if (x == 0 && y == 0) return kBlue;
    return x < 4 ? kRed : kGreen;
}

// 32 x 16 atlas: "plain" at (0, 0); "turned" stored turned clockwise at
// (10, 0) covering 4 x 8 texels; "trimmed": a 4 x 4 blue square cut from a
// 16 x 8 picture where it sat at (10, 1) (y down), stored at (16, 0).
Image atlasPicture() {
    Image img(32, 16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            put(img, x, y, markedAt(x, y));
            // A clockwise turn makes row y the column 3 - y from the left: texel (0, 0) goes to
            // (13, 0) and (7, 3) to (10, 7).
            put(img, 10 + (4 - 1 - y), x, markedAt(x, y));  // clockwise
        }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            put(img, 16 + x, y, kBlue);
    return img;
}

// One key and its dictionary; body is pasted in as it is, so it must already be well-formed.
std::string entry(const std::string& name, const std::string& body) {
    return "<key>" + name + "</key><dict>" + body + "</dict>";
}

// The strings go in unchecked, which lets the damaged-list test pass broken rectangles through the
// same helper.
std::string format2Frame(const char* frame, bool rotated, const char* offset, const char* colour,
                         const char* source) {
    return std::string("<key>frame</key><string>") + frame + "</string><key>offset</key><string>" +
           offset + "</string><key>rotated</key><" + (rotated ? "true" : "false") +
           "/><key>sourceColorRect</key><string>" + colour +
           "</string><key>sourceSize</key><string>" + source + "</string>";
}

// Format 3 names the same facts differently and can list aliases; without one the array is empty.
// The sprite size is {4,4} for every frame, yet the 8 x 4 ones are expected to draw whole.
std::string format3Frame(const char* rect, bool rotated, const char* offset, const char* source,
                         const char* alias = nullptr) {
    std::string s = std::string("<key>aliases</key><array>") +
                    (alias ? std::string("<string>") + alias + "</string>" : "") +
                    "</array><key>spriteOffset</key><string>" + offset +
                    "</string><key>spriteSize</key><string>{4,4}</string>"
                    "<key>spriteSourceSize</key><string>" +
                    source + "</string><key>textureRect</key><string>" + rect +
                    "</string><key>textureRotated</key><" + (rotated ? "true" : "false") + "/>";
    return s;
}

// The texture name is looked up beside the list: pack/atlas.plist naming atlas.png uses
// pack/atlas.png.
std::string plist(const std::string& frames, int format, const char* texture) {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>frames</key><dict>") +
           frames + "</dict><key>metadata</key><dict><key>format</key><integer>" +
           std::to_string(format) + "</integer><key>textureFileName</key><string>" + texture +
           "</string><key>size</key><string>{32,16}</string></dict></dict></plist>";
}

class AtlasTest : public RenderTest {
protected:
    // Draws the frame's sprite anchored at its lower-left corner at (x, y).
    Sprite* place(Scene* scene, const char* name, float x, float y) {
        Sprite* s = Sprite::createWithSpriteFrameName(name);
        // With the corner as anchor, picture column x lands on design column x plus the sprite's
        // own, which the pixel loops rely on.
        s->setAnchorPoint({0, 0});
        s->setPosition(x, y);
        scene->addChild(s);
        return s;
    }
};

TEST_F(AtlasTest, RotatedAndTrimmedFramesLandInPlaceInBothFormats) {
    writePicture("pack/atlas.png", atlasPicture());
    // A turned frame gives its upright size, {8,4}, though it covers 4 x 8 texels. The trimmed
    // offset runs from the centre of the full picture to the centre of the piece, y up: the
    // piece's centre is (12, 3) from the top left, the picture's is (8, 4), so the offset is
    // {4,1}.
    const std::string f2 =
        plist(entry("plain.png",
                    format2Frame("{{0,0},{8,4}}", false, "{0,0}", "{{0,0},{8,4}}", "{8,4}")) +
                  entry("turned.png",
                        format2Frame("{{10,0},{8,4}}", true, "{0,0}", "{{0,0},{8,4}}", "{8,4}")) +
                  entry("trimmed.png",
                        format2Frame("{{16,0},{4,4}}", false, "{4,1}", "{{10,1},{4,4}}", "{16,8}")),
              2, "atlas.png");
    // The same three frames again, so one set of pixel checks serves both formats. Only this list
    // carries an alias.
    const std::string f3 = plist(
        entry("plain.png", format3Frame("{{0,0},{8,4}}", false, "{0,0}", "{8,4}")) +
            entry("turned.png", format3Frame("{{10,0},{8,4}}", true, "{0,0}", "{8,4}")) +
            entry("trimmed.png",
                  format3Frame("{{16,0},{4,4}}", false, "{4,1}", "{16,8}", "trimmed-alias.png")),
        3, "atlas.png");
    for (const auto& [what, text] : {std::pair{"format 2", f2}, std::pair{"format 3", f3}}) {
        SCOPED_TRACE(what);
        // A new scene manager for each format; the view sizes belong to it and are set again next.
        Director::reset();
        setView(64, 64);
        // Both lists use the same frame names. Without this the second pass could draw frames left
        // by the first and prove nothing.
        SpriteFrameCache::instance().removeSpriteFrames();
        writeText("pack/atlas.plist", text);
        // At least three, because the count may or may not include the alias.
        EXPECT_GE(SpriteFrameCache::instance().addSpriteFramesWithFile("pack/atlas.plist"), 3);
        Scene* scene = runScene();
        place(scene, "plain.png", 2, 50);
        Sprite* turned = place(scene, "turned.png", 20, 50);
        Sprite* trimmed = place(scene, "trimmed.png", 2, 10);
        // The size must be the upright one, not the 4 x 8 area in the atlas.
        EXPECT_EQ(turned->contentSize(), (Size{8, 4}));
        EXPECT_EQ(trimmed->contentSize(), (Size{16, 8})) << "the untrimmed size";
        const Image f = frame();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                // Picture row y (top first) is design row 50 + 3 - y.
                EXPECT_TRUE(near(pixelUp(f, 2 + x, 53 - y), markedAt(x, y)))
                    << "plain " << x << "," << y;
                // The turned frame is held to the same upright pattern as the plain one, so the
                // drawing has to undo the turn.
                EXPECT_TRUE(near(pixelUp(f, 20 + x, 53 - y), markedAt(x, y)))
                    << "turned " << x << "," << y;
            }
        // The blue square sits where it was in the untrimmed picture:
        // x 10..13, rows 1..4 from the top of 8, i.e. y 3..6 up from the bottom.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                // With the sprite at (2, 10) this is x 12 to 15 and y 13 to 16 of the view. All 16
                // x 8 pixels are read, so a square that is shifted or too large fails as well.
                const bool in = x >= 10 && x < 14 && y >= 3 && y < 7;
                EXPECT_TRUE(near(pixelUp(f, 2 + x, 10 + y), in ? kBlue : kBlack)) << x << "," << y;
            }
    }
    // The cache now holds the frames of the last pass, format 3, where the alias was listed.
    EXPECT_NE(SpriteFrameCache::instance().spriteFrameByName("trimmed-alias.png"), nullptr);
}

TEST_F(AtlasTest, DamagedListsAddNoFramesAndAreReportedOnce) {
    writePicture("atlas.png", atlasPicture());
    // A sound frame body, so that the cases using it fail for their format or texture and not for
    // the frame.
    const std::string good =
        format2Frame("{{0,0},{8,4}}", false, "{0,0}", "{{0,0},{8,4}}", "{8,4}");
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not XML", "<plist><dict><key>frames"},
        {"not a property list", "<html><body/></html>"},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"bad rectangle", plist(entry("a.png", format2Frame("{{0,0},{8}}", false, "{0,0}",
                                                            "{{0,0},{8,4}}", "{8,4}")),
                                2, "atlas.png")},
        {"number out of reach",
         plist(entry("a.png",
                     format2Frame("{{0,0},{1e30,4}}", false, "{0,0}", "{{0,0},{8,4}}", "{8,4}")),
               2, "atlas.png")},
        {"frame not a dictionary",
         "<plist><dict><key>frames</key><dict><key>a.png</key><string>x</string></dict></dict>"
         "</plist>"},
        {"unknown format", plist(entry("a.png", good), 7, "atlas.png")},
        {"texture missing", plist(entry("a.png", good), 2, "nothing.png")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the counts below are not sums over the earlier ones.
        events.clear();
        // Each case has its own file name, because a list that was already reported stays quiet
        // when it is loaded again.
        const std::string name = "bad" + std::to_string(n++) + ".plist";
        writeText(name, c.text);
        EXPECT_EQ(SpriteFrameCache::instance().addSpriteFramesWithFile(name), 0);
        // The second load must fail the same way but add no report; the counts of one below cover
        // both loads.
        EXPECT_EQ(SpriteFrameCache::instance().addSpriteFramesWithFile(name), 0);
        EXPECT_EQ(SpriteFrameCache::instance().count(), 0u);
        EXPECT_EQ(events.count(EventKind::AssetMissing), 1u);
        EXPECT_EQ(events.count(EventKind::Warning), 1u);
    }
    // A frame that overreaches its texture is skipped, the others stay.
    writeText("over.plist",
              plist(entry("ok.png", good) +
                        entry("over.png", format2Frame("{{28,0},{8,4}}", false, "{0,0}",
                                                       "{{0,0},{8,4}}", "{8,4}")),
                    2, "atlas.png"));
    // The bad frame would span x 28 to 36 of a texture 32 wide. Unlike the cases above, the fault
    // costs only that frame and not the list.
    EXPECT_EQ(SpriteFrameCache::instance().addSpriteFramesWithFile("over.plist"), 1);
    EXPECT_NE(SpriteFrameCache::instance().spriteFrameByName("ok.png"), nullptr);
}

TEST_F(AtlasTest, AMissingFrameShowsThePlaceholderAndIsReportedOnce) {
    Scene* scene = runScene();
    Sprite* a = place(scene, "nobody.png", 10, 10);
    // Asks for the same missing name a second time; the report count must stay at one.
    place(scene, "nobody.png", 40, 10);
    EXPECT_TRUE(a->texture()->isPlaceholder());
    EXPECT_EQ(events.count(EventKind::AssetMissing, "nobody.png"), 1u);
    const Image f = frame();
    // A 16 x 16 checker of 4-texel magenta and white squares, top-left magenta.
    EXPECT_EQ(a->contentSize(), (Size{16, 16}));
    // The sprite covers x and y 10 to 25, so (11, 24) is column 1, row 1 from the top, in the
    // first square. At x = 15 the column is 5, in the second square, which is white.
    EXPECT_TRUE(near(pixelUp(f, 11, 24), {255, 0, 255, 255})) << "visible magenta";
    EXPECT_TRUE(near(pixelUp(f, 15, 24), {255, 255, 255, 255}));
}

// --- frame animation ---------------------------------------------------------------

class AnimateTest : public AtlasTest {
protected:
    // Builds a 6 x 2 strip in memory, two columns each of red, green and blue, and registers them
    // as f1.png to f3.png. Frame i starts at column 2 * i, so each shows one plain colour.
    void SetUp() override {
        AtlasTest::SetUp();
        Image img(6, 2);
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 2; ++y)
                put(img, x, y, x < 2 ? kRed : x < 4 ? kGreen : kBlue);
        Texture2D* t = Texture2D::createWithImage(img, "");
        const char* names[] = {"f1.png", "f2.png", "f3.png"};
        for (int i = 0; i < 3; ++i)
            SpriteFrameCache::instance().addSpriteFrame(
                SpriteFrame::create(t, {static_cast<float>(2 * i), 0, 2, 2}), names[i]);
    }
    // The frame helper the screens carry: count frames named by `format`.
    Animation* frames(const char* format, int count, float delay) {
        Animation* a = Animation::create();
        // The delay holds for each frame, so the whole lasts count times delay.
        a->setDelayPerUnit(delay);
        for (int i = 1; i <= count; ++i) {
            char name[64];
            // The format must take exactly one int; numbering starts at 1, like the registered
            // names.
            std::snprintf(name, sizeof name, format, i);
            // A name that is not registered adds no frame instead of an empty one, as the g%d case
            // below checks.
            a->addSpriteFrame(SpriteFrameCache::instance().spriteFrameByName(name));
        }
        return a;
    }
    // Gives 1 to 3 for f1.png to f3.png, or 0 when the sprite shows none of them.
    int shown(Sprite* s) {
        for (int i = 0; i < 3; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%d.png", i + 1);
            if (s->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName(name)))
                return i + 1;
        }
        return 0;
    }
};

TEST_F(AnimateTest, FramesSwitchOnExactTicksAndTheLastStays) {
    Scene* scene = runScene();
    Sprite* s = Sprite::createWithSpriteFrameName("f1.png");
    scene->addChild(s);
    Animate* a = Animate::create(frames("f%d.png", 3, 0.1f));
    // Time is counted in whole units, so three delays of 0.1 s must make exactly three tenths of a
    // second with no rounding left over.
    EXPECT_EQ(a->durationUnits(), 3 * kUnitsPerSecond / 10);
    s->runAction(a);
    // A tick is a sixtieth of a second, so 0.1 s is 6 ticks and the fifth must still show the
    // first frame.
    tick(5);
    EXPECT_EQ(shown(s), 1);
    tick(1);  // 0.1 s reached on tick 6
    EXPECT_EQ(shown(s), 2);
    tick(5);
    EXPECT_EQ(shown(s), 2);
    tick(1);
    EXPECT_EQ(shown(s), 3);
    tick(6);  // done on tick 18
    // The third frame also gets its full 6 ticks before the action ends.
    EXPECT_EQ(s->runningActionCount(), 0u);
    tick(30);
    EXPECT_EQ(shown(s), 3) << "the last frame stays";
}

TEST_F(AnimateTest, RepeatedForeverUnderATagUntilStopped) {
    Scene* scene = runScene();
    // Starts on a frame outside the two-frame loop, so seeing f1 on the first tick shows that the
    // animation put it there.
    Sprite* s = Sprite::createWithSpriteFrameName("f3.png");
    scene->addChild(s);
    Action* loop = RepeatForever::create(Animate::create(frames("f%d.png", 2, 0.1f)));
    loop->setTag(1);
    s->runAction(loop);
    std::vector<int> seen;
    for (int i = 0; i < 30; ++i) {
        tick();
        seen.push_back(shown(s));
    }
    // Ticks 1-5 f1, 6-11 f2, 12-17 f1, 18-23 f2, 24-29 f1, 30 f2.
    for (int i = 0; i < 30; ++i) {
        const int t = i + 1;
        // Whole sixes of ticks choose the frame: t = 5 gives 0 and f1, t = 6 gives 1 and f2, t =
        // 12 gives 2 and f1 again.
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], (t / 6) % 2 == 0 ? 1 : 2) << "tick " << t;
    }
    // Stopped on tick 30 with f2 showing. Had the loop gone on, tick 40 would show f1 (40 / 6 is
    // 6, even), so the check below tells the two apart.
    s->stopActionByTag(1);
    tick(10);
    EXPECT_EQ(shown(s), 2);
    EXPECT_EQ(s->runningActionCount(), 0u);
}

TEST_F(AnimateTest, NoFramesAnimatesNothingAndMissingNamesAreSkipped) {
    Scene* scene = runScene();
    Sprite* s = Sprite::createWithSpriteFrameName("f3.png");
    scene->addChild(s);
    // No frames means no duration: the action is over within one tick and leaves the sprite's own
    // frame alone.
    Animate* none = Animate::create(frames("f%d.png", 0, 0.1f));
    EXPECT_EQ(none->durationUnits(), 0);
    s->runAction(none);
    tick();
    EXPECT_EQ(shown(s), 3);
    EXPECT_EQ(s->runningActionCount(), 0u);
    // No frame is registered under g1.png or g2.png, so both lookups miss.
    Animation* holes = frames("g%d.png", 2, 0.1f);
    EXPECT_TRUE(holes->frames().empty());
    // A node that is not a sprite just waits the time out.
    Node* plain = Node::create();
    scene->addChild(plain);
    plain->runAction(Animate::create(frames("f%d.png", 2, 0.1f)));
    // Two frames of 6 ticks each; the action must end on time even with no picture to switch.
    tick(12);
    EXPECT_EQ(plain->runningActionCount(), 0u);
}

TEST_F(AnimateTest, AnimationShowsOnScreen) {
    Scene* scene = runScene();
    Sprite* s = Sprite::createWithSpriteFrameName("f1.png");
    s->setPosition(10, 10);
    scene->addChild(s);
    s->runAction(Animate::create(frames("f%d.png", 3, 0.1f)));
    // The 2 x 2 sprite is centred on (10, 10) and covers pixels 9 and 10 each way, so this reads
    // inside it.
    EXPECT_TRUE(near(pixelUp(frame(), 10, 10), kRed));
    // Twelve ticks are two full delays, which brings up the third frame, the blue one.
    tick(12);
    EXPECT_TRUE(near(pixelUp(frame(), 10, 10), kBlue));
}

}  // namespace
