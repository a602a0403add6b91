#pragma once
// The consent screen: first at every launch. Until the player has agreed
// once it shows a popup with an agree button and a privacy-policy button;
// afterwards it hands over to the screen it wraps after 0.2 s. Handing over
// always turns the host's banner on.
#include <span>

#include "Layout.h"
#include "ScreenShell.h"
#include "eng/Ref.h"

namespace eng {
class MenuItem;
class Node;
class Sprite;
}  // namespace eng

// The account index (1 to 5) whose privacy page the button opens.
extern int currentAccountTag;
// The screen shown after consent, held until the hand-over.
extern eng::RefPtr<eng::Scene>& sceneName;

class GDPRScene : public lunetta::Screen<GDPRScene>, public lunetta::WebPages {
public:
    static eng::Scene* scene(int accountIndex, eng::Scene* next);
    // The consent popup's nodes, in creation order.
    static std::span<const lunetta::NodeRow> popupLayout();
    bool init() override;

    void getUserConsent();
    void onAgreeButtonClicked(eng::Node* sender);
    // Hands over to the wrapped screen (once) and turns the host's banner on.
    void isAgreeButtonClicked();
    void showAdmobBannerAd();
    void onPrivacyPolicyButtonClicked(eng::Node* sender);

private:
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* popup = nullptr;
    eng::MenuItem* privacyButton = nullptr;
    eng::MenuItem* agreeButton = nullptr;
    int privacyAccount = 0;  // the account index the privacy button was made with
};
