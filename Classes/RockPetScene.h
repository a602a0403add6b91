#pragma once
// Princess 1's rescue, second half: her pet sits among the rocks, a tool
// tray on the left. It is fed the strawberries, its rough hair is brushed
// smooth and a potion poured over it gives it a new look; then a next button
// records station 1 and returns to the map.
#include <span>

#include "Layout.h"
#include "RescueHelpers.h"
#include "ScreenShell.h"
#include "eng/Ref.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng

class RockPetScene : public lunetta::Screen<RockPetScene>, public lunetta::WebPages {
public:
    // Out of line: the retained members are incomplete types here.
    RockPetScene();
    ~RockPetScene() override;
    // The scene's nodes in creation order.
    static std::span<const lunetta::NodeRow> layout();
    bool init() override;

    void createStarParticle();
    // The potion's red glow, made on the pouring bottle.
    void createParticle();
    // The strawberries are back in the tray.
    void strawberryset();
    // The brush is back in the tray after a release, or after the brushing is done.
    void combset();
    void combend();
    // The potion is back in the tray after a release, or after it has poured.
    void potionset();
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
    eng::Sprite* potionIcon = nullptr;
    eng::Sprite* potionhandle = nullptr;
    eng::Sprite* pouringpotion = nullptr;
    eng::Sprite* cap = nullptr;
    eng::Sprite* hairBrush = nullptr;
    eng::Sprite* brushtip = nullptr;
    eng::Sprite* combIcon = nullptr;
    eng::Sprite* strawberryIcon = nullptr;
    eng::Sprite* strawberry[4] = {};
    lunetta::BarGauge gauge;  // `barcover` and its bar
    eng::RefPtr<eng::ParticleSystem> glow;
    eng::Sprite* hintHand = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::RefPtr<eng::ParticleSystem> starBurst;

    // State.
    bool strawberryiconenabled = false;
    bool combiconenabled = false;
    bool potioniconenabled = false;
    bool strawberriesout = false;
    bool strawberriesdragging = false;
    bool brushout = false;
    bool brushing = false;
    bool potionhandleactive = false;
    bool potiondragging = false;
    int strawberrydone = 0;
    int combdone = 0;
    int potiondone = 0;
};
