#pragma once
// Princess 1's rescue, first half: she lies crying under two rocks while
// four flies buzz around her. Swatting the flies and tapping the rocks away
// brings a spray bottle; touching a wound with it opens a close-up of the
// wound, which heals as the spray is rubbed over it. Both wounds healed and
// every fly gone, a next button leads on to her pet; nothing is recorded here.
#include <span>

#include "Layout.h"
#include "RescueHelpers.h"
#include "ScreenShell.h"
#include "eng/Ref.h"

namespace eng {
class ParticleSystem;
class ProgressTimer;
class Sprite;
}  // namespace eng

class StoneScene : public lunetta::Screen<StoneScene>,
                   public lunetta::FrameAnimations,
                   public lunetta::WebPages {
public:
    // Out of line: the retained members are incomplete types here.
    StoneScene();
    ~StoneScene() override;
    // The scene's nodes in creation order; the last row, the tears, is made by tearstart.
    static std::span<const lunetta::NodeRow> layout();
    // Places outside the table, in fractions of the window. The bar shows at
    // the right edge while a wound heals and leaves to the right.
    static constexpr eng::Point kGaugeShown{0.9f, 0.58f};
    static constexpr eng::Point kGaugeLeaves{1.2f, 0.58f};
    // The spray leaves to the right after a healing, and comes back for the other wound.
    static constexpr float kSprayAwayX = 1.2f;
    static constexpr float kSprayBackX = 0.7f;
    // Once the spray is in, the hint hand shows the way from it to the princess.
    static constexpr eng::Point kHandAtSpray{0.873698f, 0.289063f};
    static constexpr eng::Point kHandTowardPrincess{0.466146f, 0.286133f};
    bool init() override;

    void createStarParticle();
    // The crying starts: the rocks and flies may be tapped, the tears run down.
    void tearstart();
    // The end of a rock's flight: with both rocks gone, the spray comes in.
    void popuparmfun();
    // A pop-up has opened: the spray may be taken again.
    void popup();
    // The call-backs of each fly's patrol: its wings beat while it flies and
    // rest when it stops (one body for the four, bound to the fly's index).
    void fly1start() { flapWings(0); }
    void fly2start() { flapWings(1); }
    void fly3start() { flapWings(2); }
    void fly4start() { flapWings(3); }
    void fly1stop() { restWings(0); }
    void fly2stop() { restWings(1); }
    void fly3stop() { restWings(2); }
    void fly4stop() { restWings(3); }
    void flapWings(int fly);
    void restWings(int fly);

    // Whether a rock (0 the arm rock, 1 the leg rock) or fly N - 1 can still be tapped.
    bool rockActive(int rock) const { return rock == 0 ? armrockactive : legrockactive; }
    bool flyActive(int fly) const { return flyactive[fly]; }

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onBackKey() override;

private:
    // The touch-down checks (their table is in onTouchesBegan), with a fly's
    // index or a rock's (0 the arm rock, 1 the leg rock).
    bool nextTapped(eng::Point p, int);
    void toRockPet(eng::Point, int);
    bool sprayTouched(eng::Point p, int);
    void takeSpray(eng::Point, int);
    bool flyTapped(eng::Point p, int fly);
    void swat(eng::Point, int fly);
    bool rockTapped(eng::Point p, int rock);
    // The rock flies off the princess, hops away and spins while it hops.
    void flyAway(eng::Point, int rock);
    void openPopup(eng::Sprite* wound, eng::Sprite* popup);
    // One move of the spray inside an open pop-up.
    void heal(eng::Sprite* popup, eng::Sprite* popupWound, eng::Sprite* wound);
    void healed(eng::Sprite* popup, eng::Sprite* popupWound, eng::Sprite* wound);
    bool popupOpen() const;
    // Neither close-up is opening, open or closing.
    bool popupsClosed() const;

    // Nodes; index N - 1 is fly N. `nodes` also knows where they go.
    lunetta::Layout nodes;
    eng::Sprite* background = nullptr;
    eng::Sprite* princess = nullptr;
    eng::Sprite* armwound = nullptr;
    eng::Sprite* legwound = nullptr;
    eng::Sprite* spray = nullptr;
    eng::Sprite* spraynozzle = nullptr;
    eng::RefPtr<eng::ParticleSystem> showerglow;
    eng::Sprite* dimmer = nullptr;
    eng::Sprite* armpopup = nullptr;
    eng::Sprite* armpopupwound = nullptr;
    eng::Sprite* legpopup = nullptr;
    eng::Sprite* legpopupwound = nullptr;
    eng::Sprite* roughHair = nullptr;
    eng::Sprite* eyelids = nullptr;
    eng::Sprite* sadlips = nullptr;
    eng::Sprite* happylips = nullptr;
    eng::Sprite* rock[2] = {};
    eng::Sprite* armrock = nullptr;
    eng::Sprite* legrock = nullptr;
    eng::Sprite* fly[4] = {};
    lunetta::BarGauge gauge;  // `barcover` and its bar
    eng::Sprite* hinthand1 = nullptr;
    eng::Sprite* hinthand2 = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::RefPtr<eng::ParticleSystem> starBurst;
    eng::ProgressTimer* tears = nullptr;

    // State; flyactive[N - 1] is fly N's flag.
    bool armrockactive = false;
    bool legrockactive = false;
    bool flyactive[4] = {};
    bool sprayenabled = false;
    bool spraying = false;
    // From the start of a close-up's opening until its wound heals: no other may open.
    bool popupOpening = false;
};
