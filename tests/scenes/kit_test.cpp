// The interaction kit on a screen of its own: tools taken, held and let go,
// and touch checks run from a table.
#include <array>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Layout.h"
#include "SceneTest.h"
#include "ScreenShell.h"
#include "Tool.h"
#include "TouchChecks.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/ParticleSystem.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {

// The brush and the tool made at run time both use this loop, so one name serves for comparing
// looping() while a tool is held and after it is let go.
constexpr const char* kBuzz = "sounds/nail_dryer.wav";

// clang-format off
constexpr lunetta::NodeRow kRows[] = {
    {.name = "brush", .shape = lunetta::Shape::Rect, .size = {40, 40}, .at = {0.8f, 0.5f}, .visible = false},
    {.name = "blades", .shape = lunetta::Shape::Rect, .size = {40, 40}, .at = {0.8f, 0.5f}, .opacity = 0},
    {.name = "brushIcon", .shape = lunetta::Shape::Rect, .size = {30, 30}, .at = {0.8f, 0.5f}},
    {.name = "cutterIcon", .shape = lunetta::Shape::Rect, .size = {30, 30}, .at = {0.8f, 0.2f}},
    {.name = "cutter", .shape = lunetta::Shape::Rect, .size = {40, 40}, .at = {0.8f, 0.2f}, .opacity = 0},
    {.name = "tweezers", .shape = lunetta::Shape::Rect, .size = {40, 40}, .at = {1.2f, 0.8f}, .to = {0.2f, 0.8f}},
};
// clang-format on

enum class KitTool { Brush, Cutter, Tweezers, Count };

// Three tools and a touch-down table: a tap on a tool's icon (or on the
// tweezers, their own tray picture, once they have come in) takes it and
// grips it; a lift lets every tool in hand go.
class KitScreen : public lunetta::Screen<KitScreen> {
public:
    // The layout has to be built before the tools, since each of them looks up its nodes in it by
    // row name.
    bool init() override {
        if (!beginScreen()) return false;
        nodes = lunetta::Layout(this, kRows, w, h);
        tools[KitTool::Brush] = lunetta::Tool(
            nodes, {.node = "brush", .twin = "blades", .icon = "brushIcon", .heldSound = kBuzz});
        tools[KitTool::Cutter] = lunetta::Tool(
            nodes, {.node = "cutter", .icon = "cutterIcon", .reveal = lunetta::Reveal::Opacity});
        // landed makes the row's `to` point the tool's home instead of `at`, and ready = false
        // keeps onTable() false, so canTake() refuses the tweezers until backOnTable() is called.
        tools[KitTool::Tweezers] =
            lunetta::Tool(nodes, {.node = "tweezers", .landed = true, .ready = false});
        // Sends a cancelled touch through the same path as a lift, so a tool in hand goes home
        // instead of staying stuck to a finger that is gone.
        cancelIsRelease = true;
        return finishScreen();
    }
    void onTouchesBegan(const TouchSet& touches) override {
        using Check = lunetta::TouchCheck<KitScreen, KitTool>;
        // The rows run in order and a row that runs does not end the pass: a press on the brush's
        // icon records "note", then "brush". The note row has no condition, so it runs at each
        // touch down, and it passes Count because it concerns no tool.
        static constexpr Check kDown[] = {
            {"note", nullptr, &KitScreen::note, KitTool::Count},
            {"brush", &KitScreen::canTake, &KitScreen::take, KitTool::Brush},
            {"cutter", &KitScreen::canTake, &KitScreen::take, KitTool::Cutter},
            {"tweezers", &KitScreen::canTake, &KitScreen::take, KitTool::Tweezers},
        };
        lunetta::runChecks(*this, kDown, touches.front()->location());
    }
    // Each tool is offered the move without a test here, so leaving a tool that is not held where
    // it is falls to follow().
    void onTouchesMoved(const TouchSet& touches) override {
        for (lunetta::Tool& t : tools)
            t.follow(touches.front()->location());
    }
    // Only tools in hand are released. One that is already gliding home, or was placed for its own
    // work, is left alone, so a second lift during the glide adds no second homecoming.
    void onTouchesEnded(const TouchSet&) override {
        for (lunetta::Tool& t : tools)
            if (t.inHand()) t.release(CallFunc::create([this] { ++homecomings; }));
    }

    // The touch is tested against the tray icon where there is one, as the tool's own node may be
    // hidden then; the tweezers have no icon, so their node is tested itself. A hit alone is not
    // enough: the tool must also be on the table.
    bool canTake(Point p, KitTool t) {
        const lunetta::Tool& tool = tools[t];
        return tool.onTable() && lunetta::hit(tool.icon() ? tool.icon() : tool.node(), p);
    }
    void take(Point, KitTool t) {
        // Indexed by the enum's value, so the names must stay in the order of KitTool. Count would
        // index past the end, but no row pairs it with take().
        constexpr const char* kNames[] = {"brush", "cutter", "tweezers"};
        checked.push_back(kNames[static_cast<int>(t)]);
        tools[t].take();
        tools[t].grip();
    }
    void note(Point, KitTool) { checked.push_back("note"); }

    // Keeps pointing at the rows it was given, which is why kRows has static storage.
    lunetta::Layout nodes;
    lunetta::Tools<KitTool> tools;
    // Names in the order their handlers ran; since note comes first in the table, a last entry of
    // "note" means that the latest press took no tool.
    std::vector<std::string> checked;
    int homecomings = 0;
};

class KitTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        startGame();
        director().replaceScene(KitScreen::scene());
        // The tick comes between the replacement and the call to layer(), which must already find
        // the new screen.
        tick();
        kit = dynamic_cast<KitScreen*>(layer());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use kit
        // without checking it again.
        ASSERT_TRUE(kit);
        // Drops the events of starting the game and entering the screen, so a test counts only its
        // own.
        events.clear();
    }
    lunetta::Tool& brush() { return kit->tools[KitTool::Brush]; }
    lunetta::Tool& cutter() { return kit->tools[KitTool::Cutter]; }
    Node* node(const char* name) { return kit->nodes.node(name); }
    // The row's `at` point, which is not the tool's home where the tool is landed: for the
    // tweezers that is `to`.
    Point home(const char* name) { return kit->nodes.at(name); }
    KitScreen* kit = nullptr;
};

}  // namespace

TEST_F(KitTest, AToolIsTakenHeldAndSentHomeToTheTable) {
    EXPECT_TRUE(brush().onTable());
    EXPECT_EQ(brush().home(), home("brush"));
    press(home("brushIcon"));
    EXPECT_EQ(kit->checked, (std::vector<std::string>{"note", "brush"}));
    EXPECT_TRUE(brush().inHand() && brush().held());
    EXPECT_TRUE(node("brush")->isVisible());
    EXPECT_FALSE(node("brushIcon")->isVisible());
    EXPECT_EQ(looping(), (std::vector<std::string>{kBuzz}));

    move({200, 300});
    EXPECT_EQ(node("brush")->position(), (Point{200, 300}));
    EXPECT_EQ(node("blades")->position(), (Point{200, 300}));  // the twin goes with it
    // Turned by hand, so that the check after the release can tell that letting go sets the brush
    // upright.
    node("brush")->setRotation(30);
    release({200, 300});
    EXPECT_TRUE(brush().away());
    EXPECT_FALSE(brush().held());
    EXPECT_TRUE(looping().empty());
    EXPECT_EQ(node("brush")->rotation(), 0);  // upright at once
    // The icon's place is touched while the brush is still gliding, so only the onTable() half of
    // canTake() can refuse it.
    press(home("brushIcon"));                 // not back yet: no take
    EXPECT_EQ(kit->checked.back(), "note");
    release(home("brushIcon"));
    wait(0.5);
    EXPECT_EQ(node("brush")->position(), home("brush"));
    EXPECT_TRUE(brush().onTable());
    EXPECT_FALSE(node("brush")->isVisible());
    EXPECT_TRUE(node("brushIcon")->isVisible());
    // Still one: the lift in the middle of the glide found no tool in hand.
    EXPECT_EQ(kit->homecomings, 1);
}

TEST_F(KitTest, TakingAToolStopsWhatItAndItsTwinWereStillDoing) {
    // Both actions last 2 s and are cut 0.5 s in. Had the take left them running, the 1 s wait
    // below would still fall within their time and the brush would have moved on from `at`.
    node("brush")->runAction(MoveTo::create(2, {0, 0}));
    node("blades")->runAction(FadeIn::create(2));
    wait(0.5);
    press(home("brushIcon"));
    const Point at = node("brush")->position();
    wait(1);
    EXPECT_EQ(node("brush")->position(), at);
    EXPECT_EQ(node("brush")->runningActionCount() + node("blades")->runningActionCount(), 0u);
}

TEST_F(KitTest, AToolShownByOpacityIsPlacedAndComesBackAfterItsWork) {
    press(home("cutterIcon"));
    EXPECT_TRUE(cutter().held());
    EXPECT_EQ(node("cutter")->opacity(), 255);
    EXPECT_TRUE(node("cutter")->isVisible());
    EXPECT_FALSE(node("cutterIcon")->isVisible());
    EXPECT_TRUE(looping().empty());  // no sound of its own
    // Placing takes the tool out of the hand without putting it on the table, so the lift below
    // skips it and it stays away until backOnTable().
    cutter().place();                // its own work takes it from here
    release(home("cutterIcon"));
    // Twice the 0.5 s that the other tests allow for a trip home, so a tool wrongly sent back
    // would have arrived.
    wait(1);
    EXPECT_TRUE(cutter().away());  // a placed tool is not sent home by a lift
    cutter().backOnTable();
    EXPECT_TRUE(cutter().onTable());
    EXPECT_EQ(node("cutter")->opacity(), 0);
    EXPECT_TRUE(node("cutterIcon")->isVisible());
}

TEST_F(KitTest, AToolWithNoTrayPictureComesInLaterAndShowsThroughout) {
    lunetta::Tool& tweezers = kit->tools[KitTool::Tweezers];
    const Point in = kit->nodes.to("tweezers");
    EXPECT_EQ(tweezers.home(), in);
    // Puts the tweezers where their entrance would end; the position alone does not make them
    // ready to take.
    node("tweezers")->setPosition(in);
    press(in);
    EXPECT_EQ(kit->checked.back(), "note");  // not in play yet
    release(in);
    tweezers.backOnTable();
    press(in);
    EXPECT_EQ(kit->checked.back(), "tweezers");
    move({100, 100});
    release({100, 100});
    wait(0.5);
    EXPECT_EQ(node("tweezers")->position(), in);
    EXPECT_TRUE(tweezers.onTable());
    EXPECT_TRUE(node("tweezers")->isVisible());
}

TEST_F(KitTest, AHeldTagLastsFromGripToLetGoAndAGlideIsAPlainMoveBackToTheTable) {
    Node* piece = node("tweezers");
    const Point start = piece->position();
    // Built on a bare node with no layout, so its home is where the node stands at this moment.
    // The screen has its own tool on the same node, but that one is not in play, and this test
    // sends no touches.
    lunetta::Tool tool(piece, {.heldSound = kBuzz, .heldTag = 7});  // a node made at run time
    EXPECT_EQ(tool.home(), start);
    EXPECT_TRUE(tool.onTable());

    tool.grip();
    EXPECT_EQ(piece->tag(), 7);
    // grip() without take() leaves the tool on the table throughout, so drop() only has to clear
    // the tag and the loop.
    tool.drop();  // let go where it is, still on the table
    EXPECT_EQ(piece->tag(), 0);
    EXPECT_TRUE(tool.onTable());
    EXPECT_TRUE(looping().empty());

    tool.take();
    tool.grip();
    piece->setRotation(30);
    const Point to{100, 100};
    // Unlike a release, this goes to a point of the caller's choice, keeps the rotation, and
    // leaves the tool on the table there rather than at its home.
    tool.glide(to, 1);
    EXPECT_EQ(piece->tag(), 0);
    EXPECT_TRUE(tool.away());
    EXPECT_TRUE(looping().empty());
    wait(0.5);
    // At 0.5 s of a 1 s move with constant speed, the piece is at the mean of start and end; the
    // half unit of tolerance leaves room for rounding.
    const Point half{(start.x + to.x) / 2, (start.y + to.y) / 2};
    EXPECT_NEAR(piece->position().x, half.x, 0.5f);  // no ease
    EXPECT_NEAR(piece->position().y, half.y, 0.5f);
    EXPECT_EQ(piece->rotation(), 30);  // no turn
    EXPECT_TRUE(tool.away());
    wait(0.5);
    EXPECT_EQ(piece->position(), to);
    EXPECT_TRUE(tool.onTable());
}

TEST_F(KitTest, ACancelledTouchIsAReleaseAndSilencedLoopsAreNotStoppedTwice) {
    press(home("brushIcon"));
    move({300, 300});
    for (TakenAway how : {TakenAway::Cancel, TakenAway::Pause}) {
        SCOPED_TRACE(nameOf(how));
        // The first round uses the press made before the loop; by the second the brush is back on
        // the table and must be taken again.
        if (how == TakenAway::Pause) {
            press(home("brushIcon"));
            move({300, 300});
        }
        takeAway(how);
        EXPECT_TRUE(looping().empty());
        EXPECT_TRUE(brush().away());
        wait(0.5);
        EXPECT_EQ(node("brush")->position(), home("brush"));
        EXPECT_TRUE(brush().onTable());
    }

    // The screen silences everything before the tool lets go: no second stop.
    press(home("brushIcon"));
    // Ends the loop behind the tool's back. The events are cleared afterwards, so a stop sent by
    // the release itself would be the only sound event counted.
    Audio::instance().stopAllEffects();
    events.clear();
    release(home("brushIcon"));
    EXPECT_EQ(events.count(EventKind::Sound), 0u);
}

namespace {

// A screen whose rows name their members, with two emitters.
class RowsScreen : public lunetta::Screen<RowsScreen> {
public:
    static std::span<const lunetta::NodeRow> layout() {
        // Static, as are the rows below, because the rows hold pointers to the emissions and the
        // layout points at the rows after this function has returned.
        static constexpr lunetta::Emission kFall{
            .started = true, .rate = 12, .life = 3, .gravity = Point{0, -50}, .additive = false};
        // Sets the sizes only; with `started` left out, the emitter waits stopped.
        static constexpr lunetta::Emission kBurst{.startSize = 7, .endSize = 9};
        // clang-format off
        static constexpr lunetta::NodeRow kLayout[] = {
            {.name = "sky", .into = lunetta::into<&RowsScreen::sky>, .shape = lunetta::Shape::Rect, .size = {10, 10}, .at = {0.5f, 0.5f}},
            {.name = "cloud", .index = 1, .into = lunetta::into<&RowsScreen::clouds>, .shape = lunetta::Shape::Empty, .parent = "sky"},
            {.name = "cloud", .index = 2, .into = lunetta::into<&RowsScreen::clouds>, .shape = lunetta::Shape::Empty, .parent = "sky"},
            {.name = "fall", .into = lunetta::into<&RowsScreen::fall>, .shape = lunetta::Shape::Emitter, .image = "Lunetta png/showerglow.plist", .at = {0.5f, 1.0f}, .z = 4, .scale = 0.5f, .emission = &kFall},
            {.name = "burst", .into = lunetta::into<&RowsScreen::burst>, .shape = lunetta::Shape::Emitter, .image = "Lunetta png/showerglow.plist", .parent = "sky", .emission = &kBurst},
            {.name = "plain", .into = lunetta::into<&RowsScreen::plain>, .shape = lunetta::Shape::Emitter, .image = "Lunetta png/showerglow.plist"},
            // Not a sprite: the member stays null.
            {.name = "wrong", .into = lunetta::into<&RowsScreen::wrong>, .shape = lunetta::Shape::Empty},
        };
        // clang-format on
        return kLayout;
    }
    bool init() override {
        if (!beginScreen()) return false;
        nodes = lunetta::Layout(this, layout(), w, h);
        return finishScreen();
    }

    lunetta::Layout nodes;
    Sprite* sky = nullptr;
    // The rows' index counts from one, so index 1 fills clouds[0] and index 2 fills clouds[1].
    Node* clouds[2] = {};
    RefPtr<ParticleSystem> fall;
    ParticleSystem* burst = nullptr;
    RefPtr<ParticleSystem> plain;
    // Starts as a non-null marker, so finding null later proves that the layout wrote to the
    // member. It is compared but not dereferenced.
    Sprite* wrong = reinterpret_cast<Sprite*>(1);
};

// Rows made for the call would die before the layout that points at them.
static_assert(!std::is_constructible_v<lunetta::Layout, RowsScreen*, std::vector<lunetta::NodeRow>,
                                       float, float>);
static_assert(
    !std::is_constructible_v<lunetta::Layout, Node*, std::vector<lunetta::NodeRow>, float, float>);
// A const lvalue is accepted, since its owner can keep the rows alive for as long as the layout
// needs them.
static_assert(std::is_constructible_v<lunetta::Layout, RowsScreen*,
                                      const std::vector<lunetta::NodeRow>&, float, float>);
using Rows1 = std::array<lunetta::NodeRow, 1>;
using CRows1 = lunetta::NodeRow[1];
static_assert(!std::is_constructible_v<lunetta::Layout, RowsScreen*, Rows1, float, float>);
static_assert(!std::is_constructible_v<lunetta::Layout, Node*, Rows1, float, float>);
static_assert(!std::is_constructible_v<lunetta::Layout, RowsScreen*, CRows1&&, float, float>);
static_assert(std::is_constructible_v<lunetta::Layout, RowsScreen*, const Rows1&, float, float>);
// Forwarding keeps the value category of R: a plain Rows1 is tried as a temporary, const Rows1& as
// an lvalue. That lets the asserts below check add() against the same rule as the constructor.
template <class R>
concept Addable = requires(lunetta::Layout l, R&& r) {
    l.add(std::forward<R>(r));
};
static_assert(!Addable<Rows1> && !Addable<CRows1&&> && !Addable<std::vector<lunetta::NodeRow>>);
static_assert(Addable<const Rows1&> && Addable<const std::vector<lunetta::NodeRow>&>);

}  // namespace

TEST_F(SceneTest, RowsFillTheMembersTheyNameAndEmittersTakeTheirOverrides) {
    startGame();
    director().replaceScene(RowsScreen::scene());
    tick();
    auto* s = dynamic_cast<RowsScreen*>(layer());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sky, s->nodes.node("sky"));
    EXPECT_EQ(s->clouds[0], s->nodes.node("cloud", 1));
    EXPECT_EQ(s->clouds[1], s->nodes.node("cloud", 2));
    EXPECT_EQ(s->clouds[1]->parent(), s->sky);
    EXPECT_EQ(s->wrong, nullptr);

    ParticleSystem* fall = s->fall.get();
    ASSERT_EQ(fall, s->nodes.node("fall"));
    EXPECT_TRUE(fall->isEmitting());
    EXPECT_FLOAT_EQ(fall->emissionRate(), 12);
    EXPECT_FLOAT_EQ(fall->life(), 3);
    EXPECT_EQ(fall->gravity(), (Point{0, -50}));
    EXPECT_FALSE(fall->isBlendAdditive());
    EXPECT_EQ(fall->position(), s->nodes.at("fall"));
    EXPECT_FLOAT_EQ(fall->scale(), 0.5f);
    EXPECT_EQ(fall->zOrder(), 4);

    ASSERT_EQ(s->burst, s->nodes.node("burst"));
    EXPECT_FALSE(s->burst->isEmitting());
    EXPECT_EQ(s->burst->parent(), s->sky);
    EXPECT_FLOAT_EQ(s->burst->startSize(), 7);
    EXPECT_FLOAT_EQ(s->burst->endSize(), 9);

    // Without overrides an emitter keeps its definition and waits stopped.
    ParticleSystem* plain = s->plain.get();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isEmitting());
    // A second emitter from the same definition gives the expected values, so the test does not
    // depend on the numbers in the plist.
    const RefPtr<ParticleSystem> fresh = ParticleSystem::create("Lunetta png/showerglow.plist");
    EXPECT_FLOAT_EQ(plain->emissionRate(), fresh->emissionRate());
    EXPECT_FLOAT_EQ(plain->startSize(), fresh->startSize());
    EXPECT_EQ(plain->isBlendAdditive(), fresh->isBlendAdditive());
}

// A tool whose row named no node (logged when the layout was read) does
// nothing, rather than crash the screen on its first touch.
TEST_F(KitTest, AToolWithoutANodeDoesNothing) {
    // The cast gives the null the type Node*, the same kind of argument as for a tool made at run
    // time.
    lunetta::Tool none(static_cast<Node*>(nullptr), {.node = "gone", .heldSound = kBuzz});
    none.take();
    none.grip();
    none.follow({10, 10});
    none.release(CallFunc::create([] {}));
    none.glide({20, 20}, 0.5f, nullptr);
    none.drop();
    // Gives anything the calls may have started a frame to run in before the checks.
    tick();
    EXPECT_FALSE(none.inHand());
    EXPECT_TRUE(looping().empty());
}
