#pragma once
// Princess 3's rescue: she stands crying in the snow, held by two chains,
// with four snow piles around her and tangled hair, while snow keeps falling
// and her pet sits nearby. A tray on the right holds four tools, taken with a
// tap and dragged: the dryer melts the piles, the cutter cuts a chain, the
// comb smooths the tangles and the potion gives her hair a new look. Each
// tool goes back to the tray when the finger lifts. With all four done a
// next button records the station and returns to the map.
#include <span>

#include "Layout.h"
#include "RescueHelpers.h"
#include "ScreenShell.h"
#include "Tool.h"
#include "eng/Ref.h"

namespace eng {
class ParticleSystem;
class ProgressTimer;
class Sprite;
}  // namespace eng

// The tray's tools, top to bottom as the touch checks take them.
enum class SnowTool { Dryer, Comb, Cutter, Potion, Count };

class SnowScene : public lunetta::Screen<SnowScene>,
                  public lunetta::FrameAnimations,
                  public lunetta::WebPages {
public:
    // Out of line: the retained members are incomplete types here.
    SnowScene();
    ~SnowScene() override;
    // The snow scene's nodes, in creation order.
    static std::span<const lunetta::NodeRow> layout();
    // Places outside the table, in fractions of the window. Both bars come in
    // at the right edge and leave above where they waited.
    static constexpr eng::Point kGaugeShown{0.9f, 0.8f};
    static constexpr eng::Point kGaugeGone{1.2f, 0.8f};
    // Hint hand 1 goes from beside the dryer icon towards the middle of the scene and back;
    // it points at the hair when the potion or the comb is taken, at chain 1 for the cutter.
    static constexpr eng::Point kHandTour[2] = {{0.828125f, 0.647461f}, {0.440105f, 0.514649f}};
    static constexpr eng::Point kHandAtHair{0.365886f, 0.802734f};
    static constexpr eng::Point kHandAtChain{0.46875f, 0.387695f};
    // Where the cutter snips: twice along chain 1, once on chain 2.
    static constexpr eng::Point kSnips1[2] = {{0.53776f, 0.350586f}, {0.255208f, 0.355469f}};
    static constexpr eng::Point kSnip2{0.467448f, 0.166992f};
    // In design units: the probes sit off the finger, under the dryer's nozzle and the
    // cutter's blades; a cut chain falls away this far to the left.
    static constexpr eng::Point kDryerProbeOffset{-80, 80};
    static constexpr eng::Point kCutterProbeOffset{-120, 80};
    static constexpr float kChainFall = 500;
    bool init() override;

    // The potion's glow, stopped until a pour.
    void createParticle();
    void createStarParticle();
    // The three snowfall emitters above the top edge, falling from the start.
    void showParticle1();
    // The glow of the pouring potion, from 2.3 s to 4.3 s after its drop.
    void particlestart();
    void particleend();
    // The potion has poured and is back in the tray.
    void potionend();
    // A cut has ended: the cutter is back in the tray and its task is done.
    void cutterAgain();

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onBackKey() override;

private:
    // All four tasks done: the next button shows and the tears go, at a touch's
    // end or when a cut or a pour ends.
    void showNextIfDone();
    // The touch-down checks (their table is in onTouchesBegan).
    bool nextTapped(eng::Point p, SnowTool);
    void toMap(eng::Point, SnowTool);
    bool iconHit(eng::Point p, SnowTool t);
    void takeFromTray(eng::Point, SnowTool t);
    bool toolHit(eng::Point p, SnowTool t);
    void grip(eng::Point, SnowTool t);
    void pour();
    void cutChain1(eng::Point p);
    void cutChain2(eng::Point p);
    void melt(eng::Point p);
    void combing(eng::Point p);

    // Nodes; index N - 1 is chain or snow pile N. `nodes` also knows where they go.
    lunetta::Layout nodes;
    eng::Sprite* background = nullptr;
    eng::Sprite* princess = nullptr;
    eng::Sprite* chain[2] = {};
    eng::Sprite* pet = nullptr;
    eng::Sprite* pile[4] = {};  // the list the dryer walks, in order
    eng::Sprite* petEyelids = nullptr;
    eng::ProgressTimer* tears = nullptr;
    eng::Sprite* eyelids = nullptr;
    eng::Sprite* hair = nullptr;
    eng::Sprite* newHair = nullptr;
    eng::Sprite* tangle[2] = {};
    eng::Sprite* tray = nullptr;
    eng::Sprite* potion = nullptr;
    eng::Sprite* pouringPotion = nullptr;
    eng::Sprite* cap = nullptr;
    eng::Sprite* combTool = nullptr;
    eng::Sprite* cutter = nullptr;
    eng::Sprite* closedCutter = nullptr;
    eng::Sprite* cutterProbe = nullptr;
    eng::Sprite* dryerProbe = nullptr;
    lunetta::BarGauge dryerGauge;
    lunetta::BarGauge combGauge;
    eng::Sprite* hintHand[2] = {};
    eng::Sprite* nextButton = nullptr;
    eng::RefPtr<eng::ParticleSystem> starBurst;
    eng::RefPtr<eng::ParticleSystem> glow;

    // State. A tool's icon can be tapped while it is on the table (the game's
    // dryericonenabled and the like), it is taken while in hand (dryertaken)
    // and follows the finger while held (dryerdragging); its return to the
    // tray (dryerset, combset, cutterset, potionset) is its release's end.
    lunetta::Tools<SnowTool> tools;
    int meltedcount = 0;
    int dryerdone = 0;
    int cutterdone = 0;
    int combdone = 0;
    int potiondone = 0;
    bool chainCut[2] = {};  // chain N - 1 has been cut and falls or has fallen
};
