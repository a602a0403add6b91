#pragma once
// The title screen: its pictures fly in one after another; a play button to
// the princess selection, store buttons, a privacy button, and a quit
// dialog that the back key pops open.
#include <span>

#include "Layout.h"
#include "ScreenShell.h"
#include "eng/Geometry.h"

namespace eng {
class MenuItem;
class Node;
class Sprite;
}  // namespace eng

class MainScene : public lunetta::Screen<MainScene>, public lunetta::WebPages {
public:
    // The title's nodes, in creation order.
    static std::span<const lunetta::NodeRow> layout();
    bool init() override;
    void rotateText();
    void CreatePrivacyPolicyButton();
    void OnPrivacyPolicyButtonClicked(eng::Node* sender);

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onBackKey() override;

private:
    // The touch checks: a button tapped (its click plays), and what it does.
    using Button = eng::Sprite* MainScene::*;
    bool pressed(eng::Point p, Button button);
    bool answered(eng::Point p, Button answer);
    void quit(eng::Point, Button);
    void closeQuitDialog(eng::Point, Button);
    void play(eng::Point, Button);
    void openMoreGames(eng::Point, Button);
    void openRatePage(eng::Point, Button);

    eng::Sprite* background = nullptr;
    eng::Sprite* titleText = nullptr;
    eng::Sprite* princess1 = nullptr;
    eng::Sprite* princess2 = nullptr;
    eng::Sprite* playButton = nullptr;
    eng::Sprite* moreGamesButton = nullptr;
    eng::Sprite* rateButton = nullptr;
    eng::Sprite* quitDialog = nullptr;
    eng::Sprite* dialogNo = nullptr;
    eng::Sprite* dialogYes = nullptr;
    eng::MenuItem* privacyButton = nullptr;
};
