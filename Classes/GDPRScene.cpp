#include "GDPRScene.h"

#include "Layout.h"
#include "Links.h"
#include "Motion.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Menu.h"
#include "eng/Settings.h"
#include "lunetta/HostBridge.h"

using namespace eng;

int currentAccountTag = 0;
// Never destroyed: a scene still held at exit must not be released after the
// engine's own statics are gone.
eng::RefPtr<eng::Scene>& sceneName = *new eng::RefPtr<eng::Scene>();

// The popup, made only until the player has agreed once.
std::span<const lunetta::NodeRow> GDPRScene::popupLayout() {
    using lunetta::into;
    using lunetta::Shape;
    using lunetta::Units;
    // clang-format off
    static constexpr lunetta::NodeRow kPopupLayout[] = {
        {.name = "backdrop", .into = into<&GDPRScene::backdrop>, .shape = Shape::Rect, .size = {1, 1}, .sizeUnits = Units::Window, .at = {0.5f, 0.5f}, .color = {0, 0, 0}},
        {.name = "popup", .into = into<&GDPRScene::popup>, .image = "GDPRView/gdpr_popup.png", .parent = "backdrop", .at = {0.5f, 1.5f}, .to = {0.5f, 0.5f}},
        {.name = "menu", .shape = Shape::Menu, .parent = "popup", .units = Units::Design},
        {.name = "privacy", .into = into<&GDPRScene::privacyButton>, .shape = Shape::Button, .image = "GDPRView/privacy_policy.png", .parent = "menu", .at = {0.3f, 0.15f}, .units = Units::Parent},
        {.name = "agree", .into = into<&GDPRScene::agreeButton>, .shape = Shape::Button, .image = "GDPRView/i_agree.png", .parent = "menu", .at = {0.7f, 0.15f}, .units = Units::Parent},
    };
    // clang-format on
    return kPopupLayout;
}

Scene* GDPRScene::scene(int accountIndex, Scene* next) {
    currentAccountTag = accountIndex;
    sceneName = next;
    return Screen<GDPRScene>::scene();
}

bool GDPRScene::init() {
    if (!beginScreen()) return false;
    if (Settings::instance().getBool("UserConsent"))
        runAction(lunetta::after(0.2, CallFunc::create(this, &GDPRScene::isAgreeButtonClicked)));
    else
        getUserConsent();
    return finishScreen(false);  // no back key on this screen
}

void GDPRScene::getUserConsent() {
    const lunetta::Layout nodes(this, popupLayout(), w, h);
    privacyAccount = currentAccountTag;
    privacyButton->setTag(privacyAccount);
    privacyButton->setCallback(this, &GDPRScene::onPrivacyPolicyButtonClicked);
    agreeButton->setCallback(this, &GDPRScene::onAgreeButtonClicked);
    // The popup drops in from above the screen.
    popup->runAction(
        lunetta::eased(lunetta::Ease::BackInOut, MoveTo::create(0.7, nodes.to("popup"))));
}

void GDPRScene::onAgreeButtonClicked(Node*) {
    Settings& s = Settings::instance();
    s.setBool("UserConsent", true);
    // Flushed at once: an app closed right after the tap must not ask again.
    s.flush();
    isAgreeButtonClicked();
}

void GDPRScene::isAgreeButtonClicked() {
    if (!sceneName) return;  // already handed over
    showAdmobBannerAd();
    // The scene manager holds it from here on.
    Director::instance().replaceScene(sceneName);
    sceneName = nullptr;
}

void GDPRScene::showAdmobBannerAd() {
    lunetta::host::setAdmobBannerVisibility("true");
}

void GDPRScene::onPrivacyPolicyButtonClicked(Node*) {
    if (const char* page = lunetta::links::privacyPage(privacyAccount)) openURL(page);
}
