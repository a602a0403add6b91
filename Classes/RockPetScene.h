#pragma once
// Princess 1's rescue, second half: her pet sits among the rocks, a tool
// tray on the left. It is fed the strawberries, its rough hair is brushed
// smooth and a potion poured over it gives it a new look; then a next button
// records station 1 and returns to the map.
#include <span>
#include <string_view>

#include "Layout.h"
#include "RescueHelpers.h"
#include "ScreenShell.h"
#include "Tool.h"
#include "eng/Ref.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng

// The tray's tools that go back to it whole (the strawberries go one by one).
enum class PetTool { Brush, Potion, Count };

class RockPetScene : public lunetta::Screen<RockPetScene>, public lunetta::WebPages {
public:
    // Out of line: the retained members are incomplete types here.
    RockPetScene();
    ~RockPetScene() override;
    // The scene's nodes in creation order.
    static std::span<const lunetta::NodeRow> layout();
    // Places outside the table, in fractions of the window: where the hint hand
    // nods for a step ("strawberries", "comb", "potion"); the bar shown at the
    // right edge while the brush is held, sent off higher up by a release.
    static eng::Point hintPlace(std::string_view step);
    static constexpr eng::Point kGaugeShown{0.9f, 0.6f};
    static constexpr eng::Point kGaugeLetGo{1.2f, 0.8f};
    // The brush's tip sits left of and a little above the finger, in design units.
    static constexpr eng::Point kTipOffset{-40, 10};
    bool init() override;

    void createStarParticle();
    // The potion's red glow, made on the pouring bottle.
    void createParticle();
    // The strawberries are back in the tray.
    void strawberryset();
    // The brush is back in the tray after the brushing is done.
    void combend();
    // The potion is back in the tray after it has poured.
    void potionend();
    // The glow, from 2.3 s to 4.3 s after a drop.
    void particlestart();
    void particleend();

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onBackKey() override;

private:
    // All three steps done: the next button shows, at a touch's end or when the pour ends.
    void showNextIfDone();
    // The hint hand nods once at where the step's tool goes.
    void hint(const char* step);
    // The touch-down checks (their table is in onTouchesBegan).
    bool nextTapped(eng::Point p, PetTool);
    void toMap(eng::Point, PetTool);
    bool strawberryIconTapped(eng::Point p, PetTool);
    void takeStrawberries(eng::Point, PetTool);
    bool strawberriesTouched(eng::Point p, PetTool);
    void gripStrawberries(eng::Point, PetTool);
    bool iconTapped(eng::Point p, PetTool t);
    void takeFromTray(eng::Point, PetTool t);
    bool toolTapped(eng::Point p, PetTool t);
    void grip(eng::Point, PetTool t);
    void feed();
    void brushed();
    void pour();

    // Nodes; index N - 1 is strawberry N. `nodes` also knows where they go.
    lunetta::Layout nodes;
    eng::Sprite* background = nullptr;
    eng::Sprite* pet = nullptr;
    eng::Sprite* redbody = nullptr;
    eng::Sprite* pethair = nullptr;
    eng::Sprite* mouth = nullptr;
    eng::Sprite* tray = nullptr;
    eng::Sprite* potionhandle = nullptr;
    eng::Sprite* pouringpotion = nullptr;
    eng::Sprite* cap = nullptr;
    eng::Sprite* hairBrush = nullptr;
    eng::Sprite* brushtip = nullptr;
    eng::Sprite* strawberryIcon = nullptr;
    eng::Sprite* strawberry[4] = {};
    lunetta::BarGauge gauge;  // `barcover` and its bar
    eng::RefPtr<eng::ParticleSystem> glow;
    eng::Sprite* hintHand = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::RefPtr<eng::ParticleSystem> starBurst;

    // State. The brush's and the potion's icons can be tapped while the tool
    // is on the table (the game's combiconenabled, potioniconenabled); the
    // tool is out while in hand (brushout, potionhandleactive) and follows
    // the finger while held (brushing, potiondragging); its return to the
    // tray after a release (combset, potionset) is the release's end.
    lunetta::Tools<PetTool> tools;
    bool strawberryiconenabled = false;
    bool strawberriesout = false;
    bool strawberriesdragging = false;
    int strawberrydone = 0;
    int combdone = 0;
    int potiondone = 0;
};
