#pragma once
// Princess 2's rescue: she sits crying in the forest among four bees and
// four bushes. Tapping them all away brings a hair brush for her tangled
// hair; once it is smooth her pet comes in with a tool tray: its hair is
// brushed and potions are poured over it, each giving it another look. A
// next button then records the station and returns to the map.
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

class ForestScene : public lunetta::Screen<ForestScene>,
                    public lunetta::FrameAnimations,
                    public lunetta::WebPages {
public:
    // Out of line: the retained members are incomplete types here.
    ForestScene();
    ~ForestScene() override;
    // The forest's nodes, in creation order.
    static std::span<const lunetta::NodeRow> layout();
    // Places outside the table, in fractions of the window. The brush's bar
    // shows at the right edge.
    static constexpr eng::Point kGaugeShown{0.9f, 0.6f};
    // The hint hand's second loop, over the pet brush in its tray.
    static constexpr eng::Point kHandAtBrush{0.225261f, 0.582031f};
    static constexpr eng::Point kHandTowardBrush{0.199219f, 0.639649f};
    // Where the pet brush rests once the pet is brushed: a hair below its tray place.
    static constexpr float kPetBrushRestY = 0.68398f;
    bool init() override;

    // Wings of bee N flap while it flies, and stop when it rests.
    void beestart1();
    void beestart2();
    void beestart3();
    void beestart4();
    void beestop1();
    void beestop2();
    void beestop3();
    void beestop4();
    void createParticle();
    void createParticle2();
    void createParticle3();
    void createStarParticle();
    // Glow N of the pouring potion, from 2.3 s to 4.3 s after its drop.
    void particlestart();
    void particlestart2();
    void particlestart3();
    void particleend();
    void particleend2();
    void particleend3();
    // Potion N has poured and is back in the tray.
    void potionagain1();
    void potionagain2();
    void potionagain3();
    // Potion N's icon has returned to the tray after a release.
    void setpotionagain1();
    void setpotionagain2();
    void setpotionagain3();
    // The pet and its tray are in: its brush may be taken.
    void handstart();

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onBackKey() override;

private:
    // The touch-down checks (their table is in onTouchesBegan), with a
    // potion's, bee's or bush's index.
    bool nextTapped(eng::Point p, int);
    void toMap(eng::Point, int);
    bool potionTouched(eng::Point p, int potion);
    void takePotion(eng::Point, int potion);
    bool hairBrushTapped(eng::Point p, int);
    void takeHairBrush(eng::Point, int);
    bool petBrushTapped(eng::Point p, int);
    void takePetBrush(eng::Point, int);
    bool beeTapped(eng::Point p, int bee);
    void swat(eng::Point, int bee);
    bool bushTapped(eng::Point p, int bush);
    void clearBush(eng::Point, int bush);
    void startWings(int bee);
    void stopWings(int bee);
    void createGlow(int potion);
    void startGlow(int potion);
    void endGlow(int potion);
    bool brushing(eng::Node* hair);
    void princessDone();
    void petBrushed();
    void pour(int potion);
    void potionAgain(int potion);

    // Nodes; index N - 1 is bee, bush or potion N. `nodes` also knows where they go.
    lunetta::Layout nodes;
    eng::Sprite* background = nullptr;
    eng::Sprite* princess = nullptr;
    eng::ProgressTimer* tears = nullptr;
    eng::Sprite* eyelids = nullptr;
    eng::Sprite* princessHair = nullptr;
    eng::Sprite* bush[4] = {};
    eng::Sprite* bee[4] = {};
    eng::Sprite* hairBrush = nullptr;
    lunetta::BarGauge gauge;
    eng::Sprite* pet = nullptr;
    eng::Sprite* petHair = nullptr;
    eng::Sprite* petSmile = nullptr;
    eng::Sprite* petLashes = nullptr;
    eng::Sprite* petLook[3] = {};  // looks 2, 3, 4: those of potions 1, 2, 3
    eng::Sprite* tray = nullptr;
    eng::Sprite* petBrushButton = nullptr;
    eng::Sprite* potionIcon[3] = {};
    eng::Sprite* pouringPotion[3] = {};
    eng::Sprite* cap[3] = {};
    eng::Sprite* dropTarget = nullptr;
    eng::Sprite* hintHand = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::RefPtr<eng::ParticleSystem> glow[3];
    eng::RefPtr<eng::ParticleSystem> starBurst;

    // State; beeactive[N - 1] is bee N's flag, and so on.
    bool beeactive[4] = {};
    bool bushactive[4] = {};
    int removedcount = 0;
    bool combenabled = false;
    bool combmoving = false;
    // The pet brush button is in play from the pet's entrance (the game's
    // petcombenabled: not away) and follows the finger while held
    // (petcombmoving); its return to the tray (petcomb) is its release's end.
    lunetta::Tool petBrush;
    bool potionenabled[3] = {};
    bool potionmoving[3] = {};
    int petstepcount = 0;
};
