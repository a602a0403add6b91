#pragma once
// The makeup table: the chosen princess sits at a table; five category
// buttons open five scrolling grids (cheek shades, lipsticks, eye shades,
// ear rings, crowns). A colour puts a brush or lipstick in hand to paint
// onto the face; an ear ring or a crown flies to the ear or the head. Once
// one of each kind is chosen, a next button records the station and opens
// the dress-up room, which shows the choices again through the statics.
//
// Drawing order from the back: the body layer (background, body, dress);
// at z 2 the lips picture and the paint (PaintLayers, newest on top); the
// hidden hit areas (z 3); face, eyelids and hair (z 4), so paint shows only
// where the face picture lets it; the tray with its grids, crowns and ear
// rings (z 5); the tool in hand and the grid frame (z 6); the buttons (z 7);
// the next button and the star burst (z 10).
#include <span>
#include <vector>

#include "Layout.h"
#include "RunState.h"
#include "ScreenShell.h"
#include "eng/Ref.h"

class MaskLayer;
class PaintLayers;

namespace eng {
class Node;
class ParticleSystem;
class ScrollView;
class Sprite;
}  // namespace eng

class MakeupScene : public lunetta::Screen<MakeupScene> {
public:
    // The last choice of each kind, read by the dress-up room. 1 until the
    // first choice; kept for the whole run of the app, across visits and
    // princesses. A crown or ear ring counts once it lands; a colour once it
    // is painted onto its part of the face.
    static constinit inline int& crownselected = lunetta::run.makeup.crown;
    static constinit inline int& earringselected = lunetta::run.makeup.earring;
    static constinit inline int& cheekshadeselected = lunetta::run.makeup.cheekShade;
    static constinit inline int& lipstickselected = lunetta::run.makeup.lipstick;
    static constinit inline int& eyeshadeselected = lunetta::run.makeup.eyeShade;

    // The grids, in the order touches go through them; the first three are
    // the painted kinds.
    enum Grid { CheekShade, Lips, EyeShade, Earrings, Crowns, kGrids };
    // How a grid's items are made: item n shows `image` with n; the first
    // stands at x0 (window fraction), each next one a box width and `gap`
    // further; y is a window fraction plus `yOffset` design units; the
    // container is k window widths long. A tap on item n calls `chosen`
    // with n and the tap's point; a flight's tap first sparkles.
    struct GridRow {
        const char* image;
        int count;
        float k;
        float x0;
        float y;
        float yOffset;
        float scale;
        float gap;
        void (MakeupScene::*chosen)(int n, eng::Point from);
        bool sparkles = false;
    };
    static std::span<const GridRow> grids();
    // The screen's nodes for princess 1..3 in creation order, grids
    // included, their items not (made from grids()). Picture sizes the
    // places depend on (the tray, the next button) are read from the files.
    static std::vector<lunetta::NodeRow> layout(int princess);
    // Places outside the table, in design units: where a crown and an ear
    // ring land; where a painting kind's tool (CheekShade, Lips, EyeShade)
    // rests once chosen; how far above the finger a held tool stands.
    static constexpr eng::Point kCrownPlace{370.00095f, 910.00055f};
    static constexpr eng::Point kEarringPlace{384.00095f, 590.00055f};
    static eng::Point toolRest(Grid kind);
    static constexpr float kToolAboveFinger = 20;

    MakeupScene();
    ~MakeupScene() override;
    bool init() override;
    // Ends the button pop-in: the category buttons react from here on.
    void play();
    void showCrown(int item, eng::Point from);
    void showEarRing(int item, eng::Point from);
    void crownset();
    void earringset();
    void createStarParticle();
    // A tool of that kind, colour n, grows out of `from` and glides to its place.
    void showCheekShadeBrush(int n, eng::Point from);
    void showLipstick(int n, eng::Point from);
    void showEyeshadeBrush(int n, eng::Point from);
    // Where a stamp can land: the paint targets cover only this.
    eng::Rect paintArea() const;
    // Opens a new paint layer of colour n for the kind of the open grid.
    void setMaskingParamsForCream(int n);

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onBackKey() override;

private:
    struct PaintKind;
    static const PaintKind& paintKind(Grid kind);
    void showTool(Grid kind, int n, eng::Point from);
    // The touch checks.
    bool nextTapped(eng::Point p, Grid);
    void toDressUp(eng::Point, Grid);
    bool toolPressed(eng::Point p, Grid);
    void startPainting(eng::Point, Grid);
    bool itemTouched(eng::Point p, Grid g);
    void rememberDown(eng::Point p, Grid);
    bool buttonTapped(eng::Point p, Grid g);
    void openGrid(eng::Point, Grid g);
    bool tapCounts(eng::Point p, Grid g);
    void tapItems(eng::Point p, Grid g);
    struct Flight;
    static const Flight& flight(Grid kind);  // Earrings or Crowns
    // Item n flies from `from` to its place, where `land` puts it for good.
    void fly(Grid kind, int n, eng::Point from);
    void land(Grid kind);
    // With one of each kind chosen, the next button shows: at a touch's end,
    // and when a crown or an ear ring lands.
    void showNextIfDone();
    // The painted kind of the open grid: CheekShade, Lips, EyeShade, or kGrids for none.
    Grid paintedKind() const;

    // Nodes: the rows, kept while their layout lives, and what they made.
    std::vector<lunetta::NodeRow> rows;
    lunetta::Layout nodes;
    eng::Node* bodyLayer = nullptr;
    eng::Sprite* lipsImage = nullptr;
    eng::Sprite* eyelids = nullptr;
    eng::Sprite* button[kGrids] = {};  // by the grid each opens
    eng::Sprite* leftCheekArea = nullptr;
    eng::Sprite* rightCheekArea = nullptr;
    eng::Sprite* leftEyeArea = nullptr;
    eng::Sprite* rightEyeArea = nullptr;
    eng::ScrollView* grid[kGrids] = {};
    std::vector<eng::Sprite*> items[kGrids];  // children of the grids' containers
    eng::Sprite* nextButton = nullptr;
    eng::RefPtr<eng::ParticleSystem> starBurst;
    PaintLayers* paint = nullptr;

    // State.
    bool buttonsEnabled = false;
    bool itemTapEnabled = false;
    Grid currentGrid = Lips;  // the grid shown last
    bool gridOpen = false;    // currentGrid shows: none does until a button is tapped
    eng::Point touchDownPoint;
    eng::Point touchUpPoint;
    bool cheekShadeDone = false;
    bool lipstickDone = false;
    bool eyeShadeDone = false;
    bool earringDone = false;
    bool crownDone = false;
    int crownNumber = 0;
    int earringNumber = 0;
    eng::Sprite* flyingCrown = nullptr;
    eng::Sprite* placedCrown = nullptr;
    eng::Sprite* flyingEarring = nullptr;
    eng::Sprite* placedEarring = nullptr;
    int storedProgress = 0;

    eng::Sprite* toolSprite = nullptr;
    // The kind of the tool out on the table, which a press takes; kGrids while
    // none is (the hidden placeholder, or put away by a category button).
    Grid toolKind = kGrids;
    bool painting = false;  // the finger holds the tool
    int cheekShadeColour = 0;
    int lipstickColour = 0;
    int eyeShadeColour = 0;
    MaskLayer* cheekPaintLayer = nullptr;
    MaskLayer* lipsPaintLayer = nullptr;
    MaskLayer* eyePaintLayer = nullptr;
};
