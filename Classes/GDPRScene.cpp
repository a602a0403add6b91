#include "GDPRScene.h"

#include "Links.h"
#include "eng/Easing.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Menu.h"
#include "eng/Settings.h"
#include "lunetta/HostBridge.h"

using namespace eng;

int currentAccountTag = 0;
Scene* sceneName = nullptr;

Scene* GDPRScene::scene(int accountIndex, Scene* next) {
    currentAccountTag = accountIndex;
    if (next) next->retain();
    if (sceneName) sceneName->release();
    sceneName = next;
    return Screen<GDPRScene>::scene();
}

bool GDPRScene::init() {
    if (!beginScreen()) return false;
    if (Settings::instance().getBool("UserConsent")) {
        runAction(Sequence::create(
            {DelayTime::create(0.2), CallFunc::create(this, &GDPRScene::isAgreeButtonClicked)}));
    } else {
        getUserConsent();
    }
    return finishScreen(false);  // no back key on this screen
}

void GDPRScene::getUserConsent() {
    backdrop = Sprite::create();
    backdrop->setTextureRect({0, 0, w, h});
    backdrop->setColor({0, 0, 0});
    backdrop->setOpacity(255);
    backdrop->setPosition(0.5f * w, 0.5f * h);
    addChild(backdrop, 0);

    const Size b = backdrop->contentSize();
    popup = Sprite::create("GDPRView/gdpr_popup.png");
    popup->setPosition(0.5f * b.width, 0.5f * b.height + h);  // above the screen
    backdrop->addChild(popup);

    const Size p = popup->contentSize();
    auto* privacy = MenuItem::create(Sprite::create("GDPRView/privacy_policy.png"),
                                     Sprite::create("GDPRView/privacy_policy.png"), this,
                                     &GDPRScene::onPrivacyPolicyButtonClicked);
    privacy->setPosition(0.3f * p.width, 0.15f * p.height);
    privacy->setTag(currentAccountTag);
    auto* agree = MenuItem::create(Sprite::create("GDPRView/i_agree.png"),
                                   Sprite::create("GDPRView/i_agree.png"), this,
                                   &GDPRScene::onAgreeButtonClicked);
    agree->setPosition(0.7f * p.width, 0.15f * p.height);
    Menu* menu = Menu::create({privacy, agree});
    menu->setPosition(0, 0);
    popup->addChild(menu);

    popup->runAction(EaseBackInOut::create(MoveTo::create(0.7, {0.5f * b.width, 0.5f * b.height})));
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
    Director::instance().replaceScene(sceneName);
    // The scene manager holds it now.
    sceneName->release();
    sceneName = nullptr;
}

void GDPRScene::showAdmobBannerAd() {
    lunetta::host::setAdmobBannerVisibility("true");
}

void GDPRScene::onPrivacyPolicyButtonClicked(Node* sender) {
    if (const char* page = lunetta::links::privacyPage(sender ? sender->tag() : 0)) openURL(page);
}
