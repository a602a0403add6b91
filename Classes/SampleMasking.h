#pragma once
// The spa, station 2: the chosen princess's hair and face are washed,
// masked and tended in eight steps. A tool box rises and throws its tools
// out; then the princess shows, and each step lays its own tools on the
// table, the next and back arrows moving between the steps freely. From
// step 7 on a finish button records the station and goes on to the makeup
// table.
//
// Touches come one by one as well as all at once. Every touch down is
// claimed, so each touch's moves and its end arrive; each of the three
// handlers runs its checks in one fixed order for every touch, and one
// touch may set off several of them.
//
// The spa's rooms, each in a file of its own:
//   SampleMasking.cpp      the nodes, the opening, the touch dispatch, the eyes, the ways out
//   SpaHairWash.cpp        the shampoo, the conditioner, the hand shower
//   SpaFacePainting.cpp    the soap, the creams and brush, the rinse shower, the slices
//   SpaTowelsAndTools.cpp  the towels, the eye pads, the pimple remover, the tweezers, the steamer
//   SpaSteps.cpp           the eight steps and what they lay on the table
// SpaCommon.h holds the few constants and checks they share.
#include <cstdint>
#include <span>
#include <vector>

#include "Layout.h"
#include "ScreenShell.h"
#include "Tool.h"
#include "TouchChecks.h"
#include "eng/Ref.h"

class MaskLayer;
class PaintLayers;
namespace eng {
class ParticleSystem;
class Sprite;
class Touch;
}  // namespace eng

namespace spa_places {
// Where the steps lay the slices and the eye pads, in window fractions.
inline constexpr lunetta::Place kSliceA{0.76875, 0.101042};
inline constexpr lunetta::Place kCucumberB{0.90625, 0.094792};
inline constexpr lunetta::Place kStrawberryB{0.90875, 0.091042};
inline constexpr lunetta::Place kEyePadA{0.113542, 0.092708};
inline constexpr lunetta::Place kEyePadB{0.236667, 0.084375};
// Where a shower washes the slices back to, and where a slice that missed
// the eyes goes back on release (each list as the touch it belongs to has it).
inline constexpr lunetta::Place kWashedB{0.90875, 0.091042};
inline constexpr lunetta::Place kMissedStrawberryB{0.90875, 0.101042};
// The eyes a slice is tested on, and where a slice settles on each.
inline constexpr lunetta::Place kLeftEye{0.388802, 0.592708};
inline constexpr lunetta::Place kRightEye{0.621875, 0.593424};
inline constexpr lunetta::Place kStrawberryOnLeft{0.39375, 0.576628};
inline constexpr lunetta::Place kStrawberryOnRight{0.579948, 0.576628};
inline constexpr lunetta::Place kCucumberOnLeft{0.396354, 0.573698};
inline constexpr lunetta::Place kCucumberOnRight{0.583854, 0.574675};
// Where an eye pad is tested on its eye, and where B settles (A settles on
// its test point).
inline constexpr lunetta::Place kPadTestA{0.397917, 0.54375};
inline constexpr lunetta::Place kPadTestB{0.621042, 0.54375};
inline constexpr lunetta::Place kPadOnB{0.590885, 0.551628};
// In design units: how far the table tools are raised once the emitters
// exist; where the cream brush's and the soap's stamps lie from the finger;
// the height a plucked hair falls to.
inline constexpr float kToolRaise = 50;
inline constexpr eng::Point kBrushStamp{-60, 120};
inline constexpr eng::Point kSoapStamp{0, 30};
inline constexpr float kPluckedHairEndY = 250;
}  // namespace spa_places

// The table's tools, rows "tool" 0 to 18 in this order. As tools, each is
// what the finger takes from that place on the table: the bottle, pot or
// blemish tool itself, or the twin that moves in its stead (a shower, a
// towel, the soap); the plates and the soap stand are never taken.
enum class SpaTool {
    Shampoo,
    HairShower,
    Conditioner,
    ConditionerShower,
    Towel,
    SoapStand,
    Soap,
    SoapShower,
    GreenCream,
    ApricotCream,
    PinkCream,
    CreamShower,
    StrawberryPlate,
    CucumberPlate,
    EyePadPlate,
    PimpleRemover,
    Tweezers,
    Steamer,
    Towel2,
    Count
};

// The pieces laid on the face: the slices and the eye pads.
enum class SpaPiece { StrawberryA, StrawberryB, CucumberA, CucumberB, EyePadA, EyePadB, Count };

class SampleMasking : public lunetta::Screen<SampleMasking>, public lunetta::FrameAnimations {
public:
    static constexpr int kToolCount = static_cast<int>(SpaTool::Count);

    // The scene's nodes in creation order, with princess 1, 2 or 3's
    // pictures. The last kLateRows rows are made after the emitters exist
    // and the table tools are raised.
    static std::vector<lunetta::NodeRow> layout(int princess);
    static constexpr std::size_t kLateRows = 2;
    // The emitters, made after every row but the last kLateRows.
    static std::span<const lunetta::NodeRow> emitters();

    // Out of line: the retained members are incomplete types here.
    SampleMasking();
    ~SampleMasking() override;
    bool init() override;

    // The emitters' rows made, in this order: the hand shower's glow, the
    // rinse shower's glow, the steamer's steam, both star bursts, the box's
    // sparkles.
    void createParticle();
    void createParticle2();
    void createSteamParticle();
    void createStarParticle();
    void createMegicalParticle();
    // Restarts showerGlow.
    void showParticle();
    // Restarts magicSparkles.
    void showMegicalParticle();

    // The opening: the box rises and opens, its icons fly out, then the
    // princess and step 0's tools show.
    void showBox();
    void showTools();
    // Hides the open box; the princess and the table follow.
    void hideText();
    // Shows the princess.
    void showHideItems();
    // Shows the arrows and step 0's tools, and she starts blinking.
    void showGrid();

    // The hair wash: the bottles back on the table after a pour, the shower
    // back in place of the hand shower.
    void showShampoo();
    void showConditioner();
    void showTableShower();

    // The face painting: a new soap, cream or rinse layer over the older
    // ones, captured and ready for the stamp; the rinse shower back on the table.
    // Opens the soap's layer.
    void setMaskingParamsForSoap();
    // Opens the cream's layer, in creamColour.
    void setMaskingParamsForCream();
    // Opens the rinse's layer.
    void setMaskingParamsForShower();
    void showTableShower3();

    // A new brush of creamColour (1 to 3) at `point`, held, in place of the last.
    void showBrush(eng::Point point);
    // The wince over: her lips back, and her blinking.
    void setLips();
    // Resets the eye pads: both back on the table, free to be picked up.
    void setEyeDirts();
    // The towel that glided back swapped for its table twin.
    void showTableTowel();

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onBackKey() override;

private:
    // Every row, with an empty image where the princess's picture goes.
    static std::span<const lunetta::NodeRow> everyPrincess();

    // What a touch check hands its condition and action besides the
    // finger: the table tool or the piece, the node and the flag it works
    // on, a cream's colour; each row fills what its action reads.
    struct CheckArg {
        SpaTool tool = SpaTool::Count;
        SpaPiece piece = SpaPiece::Count;
        const char* row = nullptr;
        bool SampleMasking::*flag = nullptr;
        int n = 0;
    };
    using Check = lunetta::TouchCheck<SampleMasking, CheckArg>;
    // The row's node shows and is under the finger (no click).
    bool nodeShown(eng::Point finger, CheckArg a);
    // The row's table tool is tapped: it clicks.
    bool toolTapped(eng::Point finger, CheckArg a);
    // SampleMasking.cpp: the finish button and the arrows.
    void finishButtonTouched(eng::Point finger, CheckArg a);
    void nextArrowTouched(eng::Point finger, CheckArg a);
    void backArrowTouched(eng::Point finger, CheckArg a);
    // SpaHairWash.cpp.
    void shampooTouched(eng::Point finger, CheckArg a);
    void conditionerTouched(eng::Point finger, CheckArg a);
    void hairRubbed(eng::Point finger, CheckArg a);
    void handShowerMoved(eng::Point finger, CheckArg a);
    void handShowerReleased(eng::Point finger, CheckArg a);
    // SpaFacePainting.cpp: the face painting and the slices.
    void brushTouched(eng::Point finger, CheckArg a);
    void rinseShowerTouched(eng::Point finger, CheckArg a);
    void soapShowerTouched(eng::Point finger, CheckArg a);
    void creamShowerTouched(eng::Point finger, CheckArg a);
    void soapTouched(eng::Point finger, CheckArg a);
    void rinseOrBrushMoved(eng::Point finger, CheckArg a);
    void soapMoved(eng::Point finger, CheckArg a);
    void slicesMoved(eng::Point finger, CheckArg a);
    void rinsingEnds(eng::Point finger, CheckArg a);
    void brushReleased(eng::Point finger, CheckArg a);
    void brushPaintingEnds(eng::Point finger, CheckArg a);
    void rinseShowerReleased(eng::Point finger, CheckArg a);
    void soapReleased(eng::Point finger, CheckArg a);
    void slicesReleased(eng::Point finger, CheckArg a);
    void rinseGlowStops(eng::Point finger, CheckArg a);
    // SpaTowelsAndTools.cpp: the towels, the eye pads, the pimple remover,
    // the tweezers and the steamer.
    void steamerTouched(eng::Point finger, CheckArg a);
    void eyePadsMoved(eng::Point finger, CheckArg a);
    void pimpleRemoverMoved(eng::Point finger, CheckArg a);
    void tweezersMoved(eng::Point finger, CheckArg a);
    void steamerMoved(eng::Point finger, CheckArg a);
    void towelReleased(eng::Point finger, CheckArg a);
    void towel2Released(eng::Point finger, CheckArg a);
    void eyePadsReleased(eng::Point finger, CheckArg a);
    void pimpleRemoverReleased(eng::Point finger, CheckArg a);
    void tweezersReleased(eng::Point finger, CheckArg a);
    void steamerReleased(eng::Point finger, CheckArg a);

    // The tapped blob (row, its rubbing flag): rubbing starts.
    void takeFoam(eng::Point finger, CheckArg a);
    // A table shower (tool, its rubbing flag) taken: the hand shower in hand,
    // its water running.
    void takeHandShower(eng::Point finger, CheckArg a);
    // Pours a bottle's blob above the head; the table tool comes back after 1 s.
    void pour(SpaTool tool, eng::Sprite* bottle, const char* foam, void (SampleMasking::*back)());
    // A table shower of the face steps taken: the rinse shower in hand.
    void takeRinseShower(SpaTool tray, eng::Point finger);
    // A cream pot (tool) tapped: the brush of colour n at the finger.
    void pickCream(eng::Point finger, CheckArg a);
    // A slice (piece) taken if it is free (flag).
    void pickSlice(eng::Point finger, CheckArg a);
    // A table towel (tool) taken: its drag twin in hand where it last rested.
    void takeTowel(eng::Point finger, CheckArg a);
    // The towel (tool) at the finger, drying the drops it covers.
    void dryWith(eng::Point finger, CheckArg a);
    // A towel let go glides to `home` and is swapped for its table twin.
    void returnTowel(SpaTool towel, eng::Point home);
    // An eye pad (piece) taken if it is free (flag).
    void pickEyePad(eng::Point finger, CheckArg a);
    // A blemish tool (tool) taken from the table; it follows the finger while it is held and shows.
    void takeTool(eng::Point finger, CheckArg a);
    bool heldOnItsStep(SpaTool index) const;
    // Whether the hand shower or the rinse shower is held.
    bool handShowerHeld() const;
    // Whether the shampoo's, the conditioner's or the soap's tray picture shows:
    // where a let-go shower goes back to is decided by what the child sees on
    // the table (a bottle poured in the last step can come back into this one).
    bool trayShows(SpaTool tool) const;
    // The princess winces: the ouch mouth, shut eyes, and her lips back in 0.5 s.
    void wince();
    // A new layer from `object` and `stamp`, captured, then `picture` over it.
    MaskLayer* openMaskLayer(eng::Node* object, eng::Sprite* stamp, eng::Node* picture);
    // The brush back by its pot: the apricot's, or the green's (where the pink stands too).
    void brushToPot();
    // The apricot, pink or green cream: a cream step's pot is on the table.
    bool creamPotShown() const;

    // SpaSteps.cpp.
    // What a step change lays on the table once the step's own changes are
    // made and every tool is hidden: whether the step's mask layers go, the
    // tools in order (toolIndex ends at the last), and the cream whose brush
    // waits at the first of them (0: none). Cream steps log their first tool only.
    struct StepTurn {
        bool removeMasks;
        int count;
        SpaTool tools[4];
        int cream;
    };
    // One of the eight steps; a null entry is a way the step is never reached.
    struct Step {
        void (SampleMasking::*enterForward)();
        void (SampleMasking::*enterBack)();
        StepTurn forward;
        StepTurn back;
    };
    static const Step kSteps[8];

    void stepForward();
    void stepBack();
    void intoConditioner();
    void intoSoap();
    void intoApricotMask();
    void intoCucumberMask();
    void intoStrawberryMask();
    void intoBlemishes();
    void intoSteam();
    void backToShampoo();
    void backToConditioner();
    void backToSoap();
    void backToApricotMask();
    void backToCucumberMask();
    void backToStrawberryMask();
    void backToBlemishes();
    void hideTableTools();
    // Whether the step now on lays table tool `tool`, stepping forward or back.
    bool stepLays(SpaTool tool) const;
    // Whether a slice or an eye pad is in play: it shows with its step's plate.
    bool laid(SpaPiece piece) const;
    // What the new step lays on the table: its mask layers gone or not, its
    // tools, its cream and brush.
    void layStepTools(const StepTurn& turn);
    void removeMaskLayers();
    void clearFoam();
    void hideBrush();
    void layCucumbers();
    void layStrawberries();
    // A pair of slices on the table, small: `a` where both lie first, `b` at `bAt`.
    void laySlices(eng::Sprite* a, eng::Sprite* b, lunetta::Place bAt);
    void finish();

    // The eyes stay shut.
    void closeEyes();
    // The blink loop, in place of whatever eyesShut ran.
    void resumeBlinking();
    eng::Action* blinkLoop() const;
    eng::Point inWindow(lunetta::Place fraction) const;

    // State.
    int stepIndex = 0;
    int toolIndex = 1;    // the last tool a step change showed; back works above 1
    int creamColour = 0;  // 1 green, 2 apricot, 3 pink
    bool shampooRubbing = false;
    bool conditionerRubbing = false;
    bool foamApplied = false;
    bool brushPainting = false;
    bool rinsing = false;
    bool cucumberAFree = false;
    bool cucumberBFree = false;
    bool strawberryAFree = false;
    bool strawberryBFree = false;
    bool eyePadAFree = false;
    bool eyePadBFree = false;

    // What the finger picks up; the brush is made anew with each cream. A
    // shower's loop (the game's `showerSoundId`) is its tool's held sound.
    lunetta::Tools<SpaTool> tools;
    lunetta::Tools<SpaPiece> pieces;
    lunetta::Tool brushTool;

    // Nodes: the princess's rows, kept while the layout that reads them lives.
    std::vector<lunetta::NodeRow> rows;
    lunetta::Layout nodes;
    eng::Layer* faceLayer = nullptr;  // what the mask layers capture
    eng::Sprite* background = nullptr;
    eng::Sprite* hiddenFace = nullptr;
    eng::Sprite* body = nullptr;
    eng::Sprite* cloth = nullptr;
    eng::Sprite* face = nullptr;
    eng::Sprite* rinseShower = nullptr;
    eng::Sprite* showerNozzle = nullptr;
    eng::Sprite* hair = nullptr;
    eng::Sprite* wetHair = nullptr;
    eng::Sprite* lips = nullptr;
    eng::Sprite* ouchMouth = nullptr;
    eng::Sprite* eyesShut = nullptr;
    eng::Sprite* headTowel = nullptr;
    eng::Sprite* waterDrop = nullptr;
    eng::Sprite* shampooBottle = nullptr;
    eng::Sprite* conditionerBottle = nullptr;
    eng::Sprite* shampooFoam = nullptr;
    eng::Sprite* conditionerFoam = nullptr;
    eng::Sprite* table = nullptr;
    eng::Sprite* tableTools[kToolCount] = {};
    eng::Sprite* tableTool(SpaTool t) const { return tableTools[static_cast<int>(t)]; }
    eng::Sprite* removerTip = nullptr;
    eng::Sprite* tweezersTip = nullptr;
    eng::Sprite* dragSoap = nullptr;
    eng::Sprite* dragTowel = nullptr;
    eng::Sprite* handShower = nullptr;
    eng::Sprite* dragTowel2 = nullptr;
    eng::Sprite* strawberryA = nullptr;
    eng::Sprite* strawberryB = nullptr;
    eng::Sprite* cucumberA = nullptr;
    eng::Sprite* cucumberB = nullptr;
    eng::Sprite* eyePadA = nullptr;
    eng::Sprite* eyePadB = nullptr;
    eng::Sprite* darkCircleA = nullptr;
    eng::Sprite* darkCircleB = nullptr;
    eng::Sprite* nextArrow = nullptr;
    eng::Sprite* backArrow = nullptr;
    eng::Sprite* hairZoneLeft = nullptr;
    eng::Sprite* hairZoneTop = nullptr;
    eng::Sprite* hairZoneRight = nullptr;
    eng::Sprite* openBox = nullptr;
    eng::Sprite* closedBox = nullptr;
    eng::Sprite* finishButton = nullptr;
    eng::Sprite* hintHand = nullptr;
    eng::Sprite* brush = nullptr;       // none until a cream step
    std::vector<eng::Sprite*> pimples;  // a popped pimple leaves the list
    eng::Sprite* pluckHairs[12] = {};
    std::vector<eng::Sprite*> toolIcons;  // emptied when step 0 begins
    std::vector<eng::Sprite*> foamLeft, foamTop, foamRight;

    // Mask layers, in the bounded stack (at most 8 window-sized targets; the
    // oldest are folded into one): the soap and cream of the current step,
    // the latest paint and rinse. Null, or out of the list, once folded.
    PaintLayers* paint = nullptr;
    std::vector<MaskLayer*> maskLayers;
    MaskLayer* paintLayer = nullptr;
    MaskLayer* rinseLayer = nullptr;

    eng::RefPtr<eng::ParticleSystem> showerGlow;
    eng::RefPtr<eng::ParticleSystem> rinseGlow;
    eng::RefPtr<eng::ParticleSystem> steam;
    eng::RefPtr<eng::ParticleSystem> stars;
    eng::RefPtr<eng::ParticleSystem> smallStars;
    eng::RefPtr<eng::ParticleSystem> magicSparkles;
};
