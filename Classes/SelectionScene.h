#pragma once
// The princess selection: three princesses slide in; tapping one plays her
// voice, bursts hearts at her and pops up her highlighted picture; tapping
// that picture goes on to the station map.
#include <span>

#include "Layout.h"
#include "RunState.h"
#include "ScreenShell.h"
#include "eng/Geometry.h"
#include "eng/Ref.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng

class SelectionScene : public lunetta::Screen<SelectionScene> {
public:
    // The chosen princess: 1, 2 or 3; 0 for none yet.
    static constinit inline int& charSelected = lunetta::run.princess;

    // Out of line: the retained members are incomplete types here.
    // The screen's nodes in creation order, and each princess's highlighted
    // picture (made in the background when she is chosen).
    static std::span<const lunetta::NodeRow> layout();
    static std::span<const lunetta::NodeRow> continueRows();

    SelectionScene();
    ~SelectionScene() override;
    bool init() override;
    void createParticles1();
    void ScaleText();
    void ShowAd();
    void showNextScene();

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onBackKey() override;

private:
    // The touch checks, by princess 1 to 3 where they take one.
    bool continueTapped(eng::Point p, int);
    void goOn(eng::Point, int);
    bool princessHit(eng::Point p, int k);
    void choose(eng::Point, int k);

    eng::Sprite* background = nullptr;
    eng::Sprite* princess[3] = {};
    eng::Sprite* hitArea[3] = {};
    eng::Sprite* continuePicture = nullptr;
    eng::RefPtr<eng::ParticleSystem> hearts;
    bool touchEnabled = false;
    bool goingOn = false;  // this touch goes on to the map
};
